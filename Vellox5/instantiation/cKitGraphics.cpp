/*
 * Hands out the shared image store and form set and makes new drawing objects on request. The
 * store exists from construction; the form set is built later from the message loop and that same
 * store, so forms and callers of ImageStore see the same images.
 */
#include "cKitGraphics.h"

#include "KitServices.h"

#include <stdexcept>
#include <string>

cKitGraphics::cKitGraphics(std::shared_ptr<cMessageLoop> Loop)
    : Loop(std::move(Loop)), Images(Vellox5::NewImageStore()) {}

// If making the set throws, Forms stays empty and the next call tries again.
std::shared_ptr<cFormSet> cKitGraphics::FormSet() {
    if (!Forms) Forms = Vellox5::NewFormSet(Loop, Images);
    return Forms;
}

std::shared_ptr<cWidgetCore> cKitGraphics::NewWidgetCore() {
    return Vellox5::NewWidgetCore();
}

std::shared_ptr<cPixelSurface> cKitGraphics::NewSurface(std::int32_t Width, std::int32_t Height,
                                                        std::int32_t /*Format*/, const Variant& /*Source*/,
                                                        std::int32_t /*Flag1*/, std::int32_t /*Flag2*/) {
    // A width or height of zero is passed on.
    if (Width < 0 || Height < 0)
        throw std::invalid_argument("cGraphics.NewSurface: the size " + std::to_string(Width) + " x " +
                                    std::to_string(Height) + " is negative");
    return Vellox5::NewPixelSurface(Width, Height);
}

std::shared_ptr<cSurfacePattern>
cKitGraphics::NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) {
    if (!Surface) throw std::invalid_argument("cGraphics.NewSurfacePattern: there is no surface");
    return Vellox5::NewSurfacePattern(Surface);
}

std::shared_ptr<cPatternMatrix> cKitGraphics::NewMatrix() {
    return Vellox5::NewPatternMatrix();
}
