// A library that describes itself with a kit interface version other than the program's: loaders
// must refuse it before they create anything from it.

#include "LibraryInterface.h"

namespace {

constexpr Kit::cLibraryInfo LibraryInfo = {
    Kit::InterfaceVersion + 1, sizeof(Variant), "OrvaneThread", "1.00", nullptr, 0,
};

} // namespace

KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {
    return &LibraryInfo;
}

KIT_EXPORT bool KitCreateInstance(const char* /*ClassName*/, std::shared_ptr<cDispatch>* /*Instance*/,
                                  std::string* Error) {
    if (Error != nullptr) *Error = "a library of another interface version creates nothing";
    return false;
}
