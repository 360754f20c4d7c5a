#pragma once
// Calls by member name: the few classes that the system reaches by name at run time implement
// this interface. A call to a name a class does not know fails with an error that names both.

#include "Variant.h"
#include "cCallStop.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

class cDispatch : public std::enable_shared_from_this<cDispatch> {
public:
    virtual ~cDispatch() = default;

    // The class's own name, as errors and the library descriptions write it.
    virtual std::string_view ClassName() const = 0;

    // Reads the property Name.
    virtual Variant GetProperty(std::string_view Name) { UnknownMember("property", Name); }
    // Writes the property Name.
    virtual void SetProperty(std::string_view Name, const Variant& /*Value*/) {
        UnknownMember("property", Name);
    }
    // Calls the method Name with Args and returns its result (Empty for a method without one).
    virtual Variant CallMethod(std::string_view Name, std::span<const Variant> /*Args*/) {
        UnknownMember("method", Name);
    }
    // Given once by the thread that hosts the object, before its first call: what a long call may poll
    // (on that thread) to stop early once its outcome is no longer wanted. Objects that never run
    // long ignore it.
    virtual void SetCallStop(const cCallStop* /*Stop*/) {}

protected:
    cDispatch() = default;
    cDispatch(const cDispatch&) = default;
    cDispatch& operator=(const cDispatch&) = default;

    [[noreturn]] void UnknownMember(std::string_view Kind, std::string_view Name) const {
        throw std::invalid_argument(std::string(ClassName()) + " has no " + std::string(Kind) + " '" +
                                    std::string(Name) + "'");
    }
    // Fails unless a call of Method got exactly Count arguments.
    void ExpectArguments(std::string_view Method, std::span<const Variant> Args, std::size_t Count) const {
        if (Args.size() != Count)
            throw std::invalid_argument(std::string(ClassName()) + "." + std::string(Method) + " takes " +
                                        std::to_string(Count) + " arguments, not " +
                                        std::to_string(Args.size()));
    }
};
