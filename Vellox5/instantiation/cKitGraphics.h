#pragma once
// The kit's graphics engine: one image store and one form set for the program, and the factories
// of widget cores, surfaces, patterns and matrices. User-interface thread only.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cMessageLoop;

class cKitGraphics final : public cGraphics {
public:
    explicit cKitGraphics(std::shared_ptr<cMessageLoop> Loop);

    std::string_view ClassName() const override { return "cGraphics"; }
    // Made at its first use: it opens the display.
    std::shared_ptr<cFormSet> FormSet() override;
    std::shared_ptr<cImageStore> ImageStore() override { return Images; }
    std::shared_ptr<cWidgetCore> NewWidgetCore() override;
    std::shared_ptr<cPixelSurface> NewSurface(std::int32_t Width, std::int32_t Height, std::int32_t Format,
                                              const Variant& Source, std::int32_t Flag1,
                                              std::int32_t Flag2) override;
    std::shared_ptr<cSurfacePattern>
    NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) override;
    std::shared_ptr<cPatternMatrix> NewMatrix() override;

private:
    std::shared_ptr<cMessageLoop> Loop;
    std::shared_ptr<cImageStore> Images;
    std::shared_ptr<cFormSet> Forms;
};
