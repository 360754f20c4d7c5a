#pragma once
// A pixel surface that is a cairo ARGB32 image surface: 32-bit premultiplied words, alpha in bits 24-31.

#include "Kit.h"

#include <cairo.h>

#include <cstdint>
#include <string_view>

class cCairoPixelSurface final : public cPixelSurface {
public:
    // Takes over one reference to Surface, an ARGB32 image surface whose status is good.
    explicit cCairoPixelSurface(cairo_surface_t* Surface);
    ~cCairoPixelSurface() override;
    cCairoPixelSurface(const cCairoPixelSurface&) = delete;
    cCairoPixelSurface& operator=(const cCairoPixelSurface&) = delete;

    std::string_view ClassName() const override { return "cPixelSurface"; }

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    // cairo's stride; 0 for a surface without pixels.
    std::int32_t Stride() const override;
    // Flushes cairo's pending drawing first, so View shows what was drawn.
    bool MapPixels(cPixelView& View) override;
    // Tells cairo that the pixels changed and clears View.
    void UnmapPixels(cPixelView& View) override;

    cairo_surface_t* CairoSurface() const { return Surface; }
    // Counts the accesses to the pixels that may have changed them.
    std::uint64_t ContentVersion() const { return Version; }

private:
    cairo_surface_t* Surface;
    std::uint64_t Version = 0;
};
