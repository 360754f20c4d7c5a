// What Vellox5.so exports: its description and the factory of its root class.

#include "LibraryInterface.h"
#include "instantiation/cKitConstructor.h"

#include <exception>

namespace {

constexpr Kit::cClassInfo Classes[] = {{"cConstructor", nullptr, 0}};
constexpr Kit::cLibraryInfo Library = {Kit::InterfaceVersion, sizeof(Variant), "Vellox5", "1.00", Classes,
                                       std::size(Classes)};

} // namespace

KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {
    return &Library;
}

KIT_EXPORT bool KitCreateInstance(const char* ClassName, std::shared_ptr<cDispatch>* Instance,
                                  std::string* Error) {
    try {
        if (ClassName == nullptr || Instance == nullptr || Error == nullptr) return false;
        if (std::string_view(ClassName) != "cConstructor") {
            *Error = std::string("Vellox5 has no class '") + ClassName + "'";
            return false;
        }
        *Instance = std::make_shared<cKitConstructor>();
        return true;
    } catch (const std::exception& Failure) {
        if (Error != nullptr)
            *Error = std::string("Vellox5 could not create its cConstructor: ") + Failure.what();
        return false;
    } catch (...) {
        return false;
    }
}
