#pragma once
// The reference orbit of one deep picture as the viewer holds it: made by one worker's
// CalcReferenceOrbit and passed to the deep bands of every worker. Read-only once made, so the
// workers share it without locks.

#include "Dispatch.h"
#include "modDeepOrbit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cDeepOrbit : public cDispatch {
public:
    explicit cDeepOrbit(std::shared_ptr<const modDeepOrbit::cOrbit> Orbit) : Orbit(std::move(Orbit)) {}

    std::string_view ClassName() const override { return "cDeepOrbit"; }
    // "Steps", "Escaped", "StepLimit" and "BytesPerStep"; nothing can be written.
    Variant GetProperty(std::string_view Name) override {
        if (Name == "Steps") return Variant(Orbit->Steps());
        if (Name == "Escaped") return Variant(Orbit->Escaped);
        if (Name == "StepLimit") return Variant(Orbit->StepLimit);
        if (Name == "BytesPerStep") return Variant(std::int32_t{modDeepOrbit::cOrbit::BytesPerPoint});
        UnknownMember("property", Name);
    }

    const modDeepOrbit::cOrbit& Points() const { return *Orbit; }

private:
    const std::shared_ptr<const modDeepOrbit::cOrbit> Orbit;
};
