// A library that describes itself with a kit interface version other than the program's: loaders
// must refuse it before they create anything from it.

#include "LibraryInterface.h"

namespace {

constexpr Kit::cLibraryInfo LibraryInfo = {
    Kit::InterfaceVersion + 1, sizeof(Variant), "OrvaneThread", "1.00", nullptr, 0,
};

} // namespace

// A loader that creates from it anyway is told why nothing comes.
KIT_LIBRARY_ENTRY_POINTS(LibraryInfo, [](std::string_view) -> std::shared_ptr<cDispatch> {
    throw std::logic_error("a library of another interface version creates nothing");
})
