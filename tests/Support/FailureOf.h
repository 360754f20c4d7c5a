#pragma once
// The message of the exception a call throws, for tests that compare failure messages.

#include <exception>
#include <string>

// What Call throws, or "(no failure)" when it throws nothing.
template <class tCall> std::string FailureOf(tCall Call) {
    try {
        Call();
    } catch (const std::exception& Failure) {
        return Failure.what();
    }
    return "(no failure)";
}
