// A library built as if for another version of the kit's interface: every loader must refuse it
// before it creates anything.

#include "LibraryInterface.h"

#include <cstdlib>

namespace {

constexpr Kit::cClassInfo Classes[] = {{"cKitTestWorker", nullptr, 0}};
constexpr Kit::cLibraryInfo Library = {
    Kit::InterfaceVersion + 1, sizeof(Variant), "KitMismatchedWorker", "9.00", Classes, 1};

} // namespace

// Creating anything would mean the description was not checked first.
KIT_LIBRARY_ENTRY_POINTS(Library, [](std::string_view) -> std::shared_ptr<cDispatch> { std::abort(); })
