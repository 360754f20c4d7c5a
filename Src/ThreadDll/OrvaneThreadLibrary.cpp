// The worker library's boundary: the description that a loader checks before anything else, and
// the factory that creates the library's one class by its name.

#include "LibraryInterface.h"
#include "cOrvaneThread.h"
#include "modBandContract.h"

#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

using cType = Variant::cType;

// The reference orbit of a deep picture (the band contract's deep part).
constexpr Kit::cParameterInfo CalcReferenceOrbitParameters[] = {
    {"CentreX", cType::Text},
    {"CentreY", cType::Text},
    {"PrecisionBits", cType::Int32},
    {"StepLimit", cType::Int32},
};

// The reference orbit of a picture's middle pixel, with the picture for the choice of a better one.
constexpr Kit::cParameterInfo CalcPictureOrbitParameters[] = {
    {"CentreX", cType::Text},        {"CentreY", cType::Text},         {"PrecisionBits", cType::Int32},
    {"StepLimit", cType::Int32},     {"Dx0Mantissa", cType::Double},   {"Dx0Exponent", cType::Int32},
    {"Dy0Mantissa", cType::Double},  {"Dy0Exponent", cType::Int32},    {"xStepMantissa", cType::Double},
    {"xStepExponent", cType::Int32}, {"yStepMantissa", cType::Double}, {"yStepExponent", cType::Int32},
    {"Columns", cType::Int32},       {"Rows", cType::Int32},
};

// The bilinear approximation table of an orbit, for pictures up to a bound of |dc|.
constexpr Kit::cParameterInfo CalcSkipTableParameters[] = {
    {"Orbit", cType::Object},
    {"DcBoundMantissa", cType::Double},
    {"DcBoundExponent", cType::Int32},
};

// A reference orbit computed on to a higher step limit.
constexpr Kit::cParameterInfo CalcLongerOrbitParameters[] = {
    {"Orbit", cType::Object},
    {"StepLimit", cType::Int32},
};

// A deep band: the band request's shape, the orbit, then wide numbers as mantissa and exponent.
constexpr Kit::cParameterInfo CalcOrvaneDeepPartParameters[] = {
    {"RowStartIdx", cType::Int32},   {"RowCount", cType::Int32},       {"RowWidth", cType::Int32},
    {"Orbit", cType::Object},        {"Dx0Mantissa", cType::Double},   {"Dx0Exponent", cType::Int32},
    {"Dy0Mantissa", cType::Double},  {"Dy0Exponent", cType::Int32},    {"xStepMantissa", cType::Double},
    {"xStepExponent", cType::Int32}, {"yStepMantissa", cType::Double}, {"yStepExponent", cType::Int32},
    {"StepLimit", cType::Int32},
};
static_assert(std::size(CalcOrvaneDeepPartParameters) == DeepBand::DeepPartValues);

// The band methods as the band contract describes them, then the deep ones.
constexpr Kit::cMethodInfo OrvaneThreadMethods[] = {
    modBandContract::MethodInfo(modBandContract::CalcOrvanePart),
    modBandContract::MethodInfo(modBandContract::CalcOrvanePartAtLimit),
    modBandContract::MethodInfo(modBandContract::CalcOrvaneTile),
    modBandContract::MethodInfo(modBandContract::CalcOrvaneSmoothTile),
    {DeepBand::ReferenceOrbitMethod, CalcReferenceOrbitParameters, std::size(CalcReferenceOrbitParameters),
     cType::Object},
    {DeepBand::PictureOrbitMethod, CalcPictureOrbitParameters, std::size(CalcPictureOrbitParameters),
     cType::Object},
    {DeepBand::DeepPartMethod, CalcOrvaneDeepPartParameters, std::size(CalcOrvaneDeepPartParameters),
     cType::Array},
    {DeepBand::SkipTableMethod, CalcSkipTableParameters, std::size(CalcSkipTableParameters), cType::Object},
    {DeepBand::LongerOrbitMethod, CalcLongerOrbitParameters, std::size(CalcLongerOrbitParameters),
     cType::Object},
};

constexpr Kit::cClassInfo LibraryClasses[] = {
    {"cOrvaneThread", OrvaneThreadMethods, std::size(OrvaneThreadMethods)},
};

constexpr Kit::cLibraryInfo LibraryInfo = {
    Kit::InterfaceVersion, sizeof(Variant), "OrvaneThread", "1.00", LibraryClasses, std::size(LibraryClasses),
};

} // namespace

KIT_LIBRARY_ENTRY_POINTS(LibraryInfo, [](std::string_view Name) -> std::shared_ptr<cDispatch> {
    if (Name == "cOrvaneThread") return std::make_shared<cOrvaneThread>();
    return nullptr;
})
