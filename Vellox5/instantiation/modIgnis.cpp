// Ignis.so, the kit's instantiation library: creates a class of a library opened by path, after
// checking the library's description, without any registration.

#include "LibraryInterface.h"
#include "utilities/modLibraryLoading.h"

#include <exception>
#include <stdexcept>
#include <string>

// Flag is accepted for the system's call and changes nothing.
KIT_EXPORT bool GetInstanceEx(const char* LibraryPath, const char* ClassName, std::int32_t /*Flag*/,
                              std::shared_ptr<cDispatch>* Instance, std::string* Error) {
    try {
        if (LibraryPath == nullptr || ClassName == nullptr || Instance == nullptr)
            throw std::invalid_argument(
                "GetInstanceEx needs a library path, a class name and a place for the instance");
        // The library stays loaded for the rest of the process: the instance's code lives in it.
        *Instance = modLibraryLoading::CreateFromLibrary(LibraryPath, ClassName).Object;
        return true;
    } catch (const std::exception& Failure) {
        if (Error != nullptr) *Error = Failure.what();
    } catch (...) {
        if (Error != nullptr) *Error = "GetInstanceEx failed with an exception that is no std::exception";
    }
    return false;
}
