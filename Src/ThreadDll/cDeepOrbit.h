#pragma once
// The reference orbit of one deep picture as the viewer holds it: made by one worker's
// CalcReferenceOrbit and passed to the deep bands of every worker. Read-only once made, so the
// workers share it without locks. CalcSkipTable makes a second one of the same points that carries
// their bilinear approximation table for pictures up to a bound of |dc|.

#include "Dispatch.h"
#include "cBlaTable.h"
#include "modDeepOrbit.h"
#include "modDeepReference.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cDeepOrbit : public cDispatch {
public:
    explicit cDeepOrbit(std::shared_ptr<const modDeepOrbit::cOrbit> Orbit,
                        std::shared_ptr<const cBlaTable> Table = nullptr,
                        modDeepReference::cChoice Better = {})
        : Orbit(std::move(Orbit)), Table(std::move(Table)), Better(Better) {}

    std::string_view ClassName() const override { return "cDeepOrbit"; }
    // "Steps", "Escaped", "Truncated" (stopped at the step budget), "Period" (above 0 where the orbit
    // keeps one period of a nucleus), "CentreX" and "CentreY" (the orbit's point, as the binary
    // library's hexadecimal text: a picture's nucleus lies off its middle), "StepLimit", "BytesPerStep",
    // "SkipTable" (whether it carries a table) and "TableBytes" (the table's memory, 0 without one),
    // "BetterColumn" and "BetterRow" (the pixel of the picture that CalcPictureOrbit found a better reference
    // than this orbit's point, or -1); nothing can be written.
    Variant GetProperty(std::string_view Name) override {
        if (Name == "Steps") return Variant(Orbit->Steps());
        if (Name == "Escaped") return Variant(Orbit->Escaped);
        if (Name == "Truncated") return Variant(Orbit->Truncated);
        if (Name == "Period") return Variant(Orbit->Period);
        if (Name == "CentreX") return Variant(Orbit->CentreRe);
        if (Name == "CentreY") return Variant(Orbit->CentreIm);
        if (Name == "StepLimit") return Variant(Orbit->StepLimit);
        if (Name == "BytesPerStep") return Variant(std::int32_t{modDeepOrbit::cOrbit::BytesPerPoint});
        if (Name == "SkipTable") return Variant(Table != nullptr);
        if (Name == "TableBytes") return Variant(Table ? static_cast<double>(Table->Bytes()) : 0.0);
        if (Name == "BetterColumn") return Variant(Better.Column);
        if (Name == "BetterRow") return Variant(Better.Row);
        UnknownMember("property", Name);
    }

    const modDeepOrbit::cOrbit& Points() const { return *Orbit; }
    const std::shared_ptr<const modDeepOrbit::cOrbit>& SharedPoints() const { return Orbit; }
    // The bilinear approximation table, or null.
    const cBlaTable* SkipTable() const { return Table.get(); }

private:
    const std::shared_ptr<const modDeepOrbit::cOrbit> Orbit;
    const std::shared_ptr<const cBlaTable> Table;
    const modDeepReference::cChoice Better;
};
