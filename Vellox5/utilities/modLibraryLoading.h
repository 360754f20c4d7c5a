#pragma once
// Opening a library of this system by path: the one way the kit's instantiation library and its
// worker threads load code, so both refuse the same libraries with the same words.

#include "LibraryInterface.h"

#include <memory>
#include <string>

namespace modLibraryLoading {

// What CreateFromLibrary gives: the open library, the description of the class, and the object.
struct cCreated {
    void* Handle = nullptr;
    const Kit::cClassInfo* Class = nullptr;
    std::shared_ptr<cDispatch> Object;
};

// Opens the library at the absolute Path (never through the search path or the current folder),
// checks its description and creates one object of ClassName through its factory. On failure the
// library is closed again and the reason is thrown, naming the library. The caller closes Handle
// once Object and everything the library made are gone.
cCreated CreateFromLibrary(const std::string& Path, const std::string& ClassName);

} // namespace modLibraryLoading
