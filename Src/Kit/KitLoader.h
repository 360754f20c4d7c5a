#pragma once
// Opening the kit: its instantiation library first, then the root object through it.

#include "LibraryInterface.h"
#include "cConstructor.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace KitLoader {

// Opens the kit's instantiation library at the absolute IgnisPath and returns its GetInstanceEx.
// The library stays loaded for the life of the process. Fails with the loader's own words.
inline Kit::cGetInstanceExFn OpenIgnis(const std::string& IgnisPath) {
    void* Handle = dlopen(IgnisPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) throw std::runtime_error(std::string("cannot load the kit: ") + dlerror());
    auto* Fn = reinterpret_cast<Kit::cGetInstanceExFn>(dlsym(Handle, Kit::GetInstanceExSymbol));
    if (Fn == nullptr)
        throw std::runtime_error("cannot load the kit: " + IgnisPath + " exports no GetInstanceEx");
    return Fn;
}

// Creates ClassName from the library at the absolute LibraryPath through GetInstanceEx.
inline std::shared_ptr<cDispatch> GetInstance(Kit::cGetInstanceExFn GetInstanceEx,
                                              const std::string& LibraryPath, const std::string& ClassName) {
    std::shared_ptr<cDispatch> Instance;
    std::string Error;
    if (!GetInstanceEx(LibraryPath.c_str(), ClassName.c_str(), -1, &Instance, &Error) || !Instance)
        throw std::runtime_error("cannot load the kit: " + (Error.empty() ? LibraryPath : Error));
    return Instance;
}

// The kit's root from the kit folder below BasePath (which ends in "/").
inline std::shared_ptr<cConstructor> LoadKit(const std::string& BasePath) {
    auto GetInstanceEx = OpenIgnis(BasePath + "Vellox5Bin/Ignis.so");
    auto Root = std::dynamic_pointer_cast<cConstructor>(
        GetInstance(GetInstanceEx, BasePath + "Vellox5Bin/Vellox5.so", "cConstructor"));
    if (!Root)
        throw std::runtime_error("cannot load the kit: " + BasePath +
                                 "Vellox5Bin/Vellox5.so made no cConstructor");
    return Root;
}

} // namespace KitLoader
