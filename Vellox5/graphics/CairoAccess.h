#pragma once
// What the kit's other parts (the widget tree, the window backend) need of the graphics part beyond
// the interface: the cairo surface behind a pixel surface, and a draw context over a cairo context.

#include "Kit.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace Vellox5 {

// The cairo image surface behind Surface; null when Surface was not made by this kit.
cairo_surface_t* CairoSurfaceOf(const cPixelSurface& Surface);

// A number that changes whenever Surface's pixels may have changed (its pixels were mapped and
// unmapped); 0 for a surface not made by this kit.
std::uint64_t ContentVersion(const cPixelSurface& Surface);

// A draw context that draws on Target, which it references for its own life. Widgets get one per paint.
// Under, when given, is a surface that Target holds at its own pixels (its top-left pixel on the
// target's device origin, one of its pixels on each of the target's) with nothing drawn over it
// where the widget draws, until the widget's first drawing.
std::shared_ptr<cDrawContext> NewDrawContext(cairo_t* Target, cairo_surface_t* Under = nullptr);

// Whether CC (one of NewDrawContext's) drew a surface stretched or shrunk on its target's pixels: such
// pixels depend on where the painting of the area around them starts, so only a paint of the same
// area gives them again.
bool DrewStretchedSurface(const cDrawContext& CC);

} // namespace Vellox5
