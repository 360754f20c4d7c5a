// The program's entry point. A start-up failure (no display, the kit, an image or the worker
// library missing or refused) ends the program with one line on standard error and status 1.

#include "App/modMain.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int ReportFailure(std::string Reason) {
    for (char& C : Reason)
        if (C == '\n' || C == '\r') C = ' ';
    std::fprintf(stderr, "Orvane: %s\n", Reason.c_str());
    return 1;
}

} // namespace

int main() {
    try {
        return Main();
    } catch (const std::exception& Failure) {
        return ReportFailure(Failure.what());
    } catch (...) {
        return ReportFailure("start-up failed for an unknown reason");
    }
}
