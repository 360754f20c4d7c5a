// What Vellox5.so exports: its description and the factory of its root class.

#include "LibraryInterface.h"
#include "instantiation/cKitConstructor.h"

#include <exception>

namespace {

constexpr Kit::cClassInfo Classes[] = {{"cConstructor", nullptr, 0}};
constexpr Kit::cLibraryInfo Library = {Kit::InterfaceVersion, sizeof(Variant), "Vellox5", "1.00", Classes,
                                       std::size(Classes)};

} // namespace

KIT_LIBRARY_ENTRY_POINTS(Library, [](std::string_view Name) -> std::shared_ptr<cDispatch> {
    if (Name == "cConstructor") return std::make_shared<cKitConstructor>();
    return nullptr;
})
