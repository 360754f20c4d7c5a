// A library built as if for another version of the kit's interface: every loader must refuse it
// before it creates anything.

#include "LibraryInterface.h"

#include <cstdlib>

namespace {

constexpr Kit::cClassInfo Classes[] = {{"cKitTestWorker", nullptr, 0}};
constexpr Kit::cLibraryInfo Library = {
    Kit::InterfaceVersion + 1, sizeof(Variant), "KitMismatchedWorker", "9.00", Classes, 1};

} // namespace

KIT_EXPORT const Kit::cLibraryInfo* KitDescribeLibrary() {
    return &Library;
}

KIT_EXPORT bool KitCreateInstance(const char*, std::shared_ptr<cDispatch>* Instance, std::string*) {
    // Creating anything would mean the description was not checked first.
    *Instance = nullptr;
    std::abort();
}
