/*
 * Turns an absolute library path and a class name into a live object in fixed steps: open the
 * library, look up its two exported functions, check its description, find the class, then call
 * the factory. A failure after the open closes the library and rethrows, so the caller gets either
 * a complete result or an exception.
 */
#include "modLibraryLoading.h"

#include <dlfcn.h>

#include <stdexcept>

namespace modLibraryLoading {

cCreated CreateFromLibrary(const std::string& Path, const std::string& ClassName) {
    // Loading through the library search path or the current folder could pick up a stranger's file.
    if (Path.empty() || Path.front() != '/')
        throw std::invalid_argument("the library path '" + Path + "' is not absolute");
    cCreated Created;
    // dlerror's text is per thread, so it is read right here, on the thread that called dlopen.
    Created.Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Created.Handle == nullptr)
        throw std::runtime_error(std::string("cannot open the library: ") + dlerror());
    try {
        auto* Describe =
            reinterpret_cast<Kit::cDescribeLibraryFn>(dlsym(Created.Handle, Kit::DescribeLibrarySymbol));
        auto* Create =
            reinterpret_cast<Kit::cCreateInstanceFn>(dlsym(Created.Handle, Kit::CreateInstanceSymbol));
        if (Describe == nullptr || Create == nullptr)
            throw std::runtime_error(Path + " exports no " + Kit::DescribeLibrarySymbol + " and " +
                                     Kit::CreateInstanceSymbol + ": it is no library of this system");
        const Kit::cLibraryInfo* Info = Describe();
        if (const std::string Refused = Kit::CheckLibraryInfo(Info, Path); !Refused.empty())
            throw std::runtime_error(Refused);
        Created.Class = Kit::FindClass(*Info, ClassName);
        if (Created.Class == nullptr) throw std::runtime_error(Path + " has no class '" + ClassName + "'");
        std::string Error;
        // A factory that reports success but leaves no object counts as failed too; its own text
        // is appended only when it gave one.
        if (!Create(ClassName.c_str(), &Created.Object, &Error) || !Created.Object)
            throw std::runtime_error(Path + " could not create a " + ClassName +
                                     (Error.empty() ? std::string() : ": " + Error));
        return Created;
    } catch (...) {
        // The object goes before the library is closed, because its destructor's code may lie in
        // that library, which dlclose can unmap.
        Created.Object.reset();
        dlclose(Created.Handle);
        throw;
    }
}

} // namespace modLibraryLoading
