#pragma once
// The kit's windows, widgets, drawing and images.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>

class cGraphics : public cDispatch {
public:
    virtual std::shared_ptr<cFormSet> FormSet() = 0;
    virtual std::shared_ptr<cImageStore> ImageStore() = 0;
    // A widget core that belongs to no tree yet; a program widget owns it and offers it as Widget.
    virtual std::shared_ptr<cWidgetCore> NewWidgetCore() = 0;
    // A 32-bit surface (alpha in bits 24 to 31, premultiplied, all pixels 0). Width or Height 0 gives
    // an empty surface; negative sizes fail. Format, Source and the two flags are unused.
    virtual std::shared_ptr<cPixelSurface> NewSurface(std::int32_t Width, std::int32_t Height,
                                                      std::int32_t Format = 0, const Variant& Source = {},
                                                      std::int32_t Flag1 = 0, std::int32_t Flag2 = 0) = 0;
    virtual std::shared_ptr<cSurfacePattern>
    NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) = 0;
    // The identity matrix.
    virtual std::shared_ptr<cPatternMatrix> NewMatrix() = 0;
};
