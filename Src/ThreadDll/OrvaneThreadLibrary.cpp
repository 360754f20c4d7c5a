// The worker library's boundary: the description that a loader checks before anything else, and
// the factory that creates the library's one class by its name.

#include "LibraryInterface.h"
#include "cOrvaneThread.h"

#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

using cType = Variant::cType;

// The band request, in the order in which callers pass it.
constexpr Kit::cParameterInfo CalcOrvanePartParameters[] = {
    {"RowStartIdx", cType::Int32}, {"RowCount", cType::Int32}, {"RowWidth", cType::Int32},
    {"MX", cType::Double},         {"MY", cType::Double},      {"xStep", cType::Double},
    {"yStep", cType::Double},
};

// The same band request with the step limit as an eighth value.
constexpr Kit::cParameterInfo CalcOrvanePartAtLimitParameters[] = {
    {"RowStartIdx", cType::Int32}, {"RowCount", cType::Int32},  {"RowWidth", cType::Int32},
    {"MX", cType::Double},         {"MY", cType::Double},       {"xStep", cType::Double},
    {"yStep", cType::Double},      {"StepLimit", cType::Int32},
};

constexpr Kit::cMethodInfo OrvaneThreadMethods[] = {
    {"CalcOrvanePart", CalcOrvanePartParameters, std::size(CalcOrvanePartParameters), cType::Array},
    {"CalcOrvanePartAtLimit", CalcOrvanePartAtLimitParameters, std::size(CalcOrvanePartAtLimitParameters),
     cType::Array},
};

constexpr Kit::cClassInfo LibraryClasses[] = {
    {"cOrvaneThread", OrvaneThreadMethods, std::size(OrvaneThreadMethods)},
};

constexpr Kit::cLibraryInfo LibraryInfo = {
    Kit::InterfaceVersion, sizeof(Variant), "OrvaneThread", "1.00", LibraryClasses, std::size(LibraryClasses),
};

} // namespace

KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {
    return &LibraryInfo;
}

KIT_EXPORT bool KitCreateInstance(const char* ClassName, std::shared_ptr<cDispatch>* Instance,
                                  std::string* Error) {
    // Nothing may escape through this C boundary, so every failure becomes the false result and its text.
    const auto Fail = [Error](std::string Why) {
        if (Error != nullptr) *Error = std::move(Why);
        return false;
    };
    try {
        if (Instance == nullptr) return Fail("OrvaneThread: no place was given for the new object");
        const std::string_view Name = ClassName != nullptr ? ClassName : "";
        if (Name != "cOrvaneThread") return Fail("OrvaneThread has no class '" + std::string(Name) + "'");
        *Instance = std::make_shared<cOrvaneThread>();
        return true;
    } catch (const std::exception& E) {
        return Fail(std::string("OrvaneThread could not create cOrvaneThread: ") + E.what());
    } catch (...) {
        return Fail("OrvaneThread could not create cOrvaneThread: an unknown error");
    }
}
