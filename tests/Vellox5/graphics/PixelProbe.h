#pragma once
// Reading and writing the pixels of kit surfaces in tests, and a draw context over a surface.

#include "KitServices.h"
#include "graphics/CairoAccess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace PixelProbe {

inline std::uint32_t Get(cPixelSurface& Surface, int x, int y) {
    cPixelView View;
    if (!Surface.MapPixels(View)) throw std::runtime_error("the surface has no pixels");
    std::uint32_t Word;
    std::memcpy(&Word, View.Row(y) + 4 * x, 4);
    Surface.UnmapPixels(View);
    return Word;
}

inline void Set(cPixelSurface& Surface, int x, int y, std::uint32_t Word) {
    cPixelView View;
    if (!Surface.MapPixels(View)) throw std::runtime_error("the surface has no pixels");
    std::memcpy(View.Row(y) + 4 * x, &Word, 4);
    Surface.UnmapPixels(View);
}

inline std::string Hex(std::uint32_t Word) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08X", Word);
    return Text;
}

// Whether every channel of two premultiplied words differs by at most Tolerance.
inline ::testing::AssertionResult Near(std::uint32_t Expected, std::uint32_t Actual, int Tolerance = 1) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        const int E = (Expected >> Shift) & 0xFF, A = (Actual >> Shift) & 0xFF;
        if (E - A > Tolerance || A - E > Tolerance)
            return ::testing::AssertionFailure() << "expected " << Hex(Expected) << ", got " << Hex(Actual);
    }
    return ::testing::AssertionSuccess();
}

// A transparent surface with a cairo context and a kit draw context on it.
struct cCanvas {
    std::shared_ptr<cPixelSurface> Surface;
    cairo_t* Cr;
    std::shared_ptr<cDrawContext> CC;

    cCanvas(int Width, int Height)
        : Surface(Vellox5::NewPixelSurface(Width, Height)),
          Cr(cairo_create(Vellox5::CairoSurfaceOf(*Surface))), CC(Vellox5::NewDrawContext(Cr)) {}
    ~cCanvas() { cairo_destroy(Cr); }
    cCanvas(const cCanvas&) = delete;
    cCanvas& operator=(const cCanvas&) = delete;

    std::uint32_t At(int x, int y) {
        cairo_surface_flush(Vellox5::CairoSurfaceOf(*Surface));
        return Get(*Surface, x, y);
    }
};

} // namespace PixelProbe
