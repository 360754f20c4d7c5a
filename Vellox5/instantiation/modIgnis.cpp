// Ignis.so, the kit's instantiation library: creates a class of a library opened by path, after
// checking the library's description, without any registration.

#include "LibraryInterface.h"

#include <dlfcn.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Opens the library, checks it and creates the class; fails with the reason.
std::shared_ptr<cDispatch> Instantiate(const std::string& LibraryPath, const std::string& ClassName) {
    // Loading through the library search path or the current folder could pick up a stranger's file.
    if (LibraryPath.empty() || LibraryPath.front() != '/')
        throw std::invalid_argument("the library path '" + LibraryPath + "' is not absolute");
    void* Handle = dlopen(LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) throw std::runtime_error(std::string("cannot open the library: ") + dlerror());
    try {
        auto* Describe = reinterpret_cast<Kit::cDescribeLibraryFn>(dlsym(Handle, Kit::DescribeLibrarySymbol));
        auto* Create = reinterpret_cast<Kit::cCreateInstanceFn>(dlsym(Handle, Kit::CreateInstanceSymbol));
        if (Describe == nullptr || Create == nullptr)
            throw std::runtime_error(LibraryPath + " exports no " + Kit::DescribeLibrarySymbol + " and " +
                                     Kit::CreateInstanceSymbol + ": it is no library of this system");
        const Kit::cLibraryInfo* Info = Describe();
        if (const std::string Refused = Kit::CheckLibraryInfo(Info, LibraryPath); !Refused.empty())
            throw std::runtime_error(Refused);
        if (Kit::FindClass(*Info, ClassName) == nullptr)
            throw std::runtime_error(LibraryPath + " has no class '" + ClassName + "'");
        std::shared_ptr<cDispatch> Instance;
        std::string Error;
        if (!Create(ClassName.c_str(), &Instance, &Error) || !Instance)
            throw std::runtime_error(LibraryPath + " could not create a " + ClassName +
                                     (Error.empty() ? std::string() : ": " + Error));
        // The library stays loaded for the rest of the process: the instance's code lives in it.
        return Instance;
    } catch (...) {
        dlclose(Handle);
        throw;
    }
}

} // namespace

// Flag is accepted for the system's call and changes nothing.
KIT_EXPORT bool GetInstanceEx(const char* LibraryPath, const char* ClassName, std::int32_t /*Flag*/,
                              std::shared_ptr<cDispatch>* Instance, std::string* Error) {
    try {
        if (LibraryPath == nullptr || ClassName == nullptr || Instance == nullptr)
            throw std::invalid_argument("GetInstanceEx needs a library path, a class name and a place for the instance");
        *Instance = Instantiate(LibraryPath, ClassName);
        return true;
    } catch (const std::exception& Failure) {
        if (Error != nullptr) *Error = Failure.what();
    } catch (...) {
        if (Error != nullptr) *Error = "GetInstanceEx failed with an exception that is no std::exception";
    }
    return false;
}
