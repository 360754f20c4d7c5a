// Draws the program's icon: a rounded square that shows the whole set in the viewer's own colours,
// computed by the worker library's numeric core, over a deep blue ground with a light rim. Writes
// one PNG of Size x Size pixels: OrvaneAppIcon SIZE PATH. The same drawing serves every size, from
// the window's icon to the menus' largest.

#include "CairoDrawing.h"
#include "modOrvane.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The part of the plane the icon shows: the whole set, a little off centre as the viewer opens on it.
constexpr double CentreX = -0.62, CentreY = 0.0, Span = 2.9;
// Samples per pixel along each axis, so the set's edge is smooth at the small sizes too.
constexpr int Samples = 3;

// The picture of the set at Side x Side pixels, each the mean of Samples x Samples points.
cairo_surface_t* DrawSet(int Side) {
    modOrvane::cPalette Palette;
    modOrvane::BuildPalette(Palette);
    cairo_surface_t* Set = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Side, Side);
    cairo_surface_flush(Set);
    unsigned char* Data = cairo_image_surface_get_data(Set);
    const int Stride = cairo_image_surface_get_stride(Set);
    const double Step = Span / (Side * Samples);
    for (int Row = 0; Row < Side; ++Row)
        for (int Col = 0; Col < Side; ++Col) {
            // Palette colours are opaque or (inside the set) transparent black, so their mean is a
            // premultiplied colour again.
            unsigned Sum[4] = {0, 0, 0, 0};
            for (int Sy = 0; Sy < Samples; ++Sy)
                for (int Sx = 0; Sx < Samples; ++Sx) {
                    const double x = CentreX - Span / 2 + ((Col * Samples + Sx) + 0.5) * Step;
                    const double y = CentreY - Span / 2 + ((Row * Samples + Sy) + 0.5) * Step;
                    // Points out of the disc of radius 2 escape before the first step; they take the
                    // colour of the quickest escape, not the ground that shows inside the set.
                    const std::int32_t Count = x * x + y * y >= 4 ? 1 : modOrvane::EscapeCount(x, y);
                    const std::uint32_t Colour = Palette[Count % 256];
                    for (int Channel = 0; Channel < 4; ++Channel)
                        Sum[Channel] += (Colour >> (8 * Channel)) & 0xFF;
                }
            std::uint32_t Mean = 0;
            for (int Channel = 0; Channel < 4; ++Channel)
                Mean |= ((Sum[Channel] + Samples * Samples / 2) / (Samples * Samples)) << (8 * Channel);
            std::memcpy(Data + Row * Stride + Col * 4, &Mean, 4);
        }
    cairo_surface_mark_dirty(Set);
    return Set;
}

bool DrawIcon(int Size, const std::string& Path) {
    cairo_surface_t* Icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size, Size);
    cairo_t* Cr = cairo_create(Icon);

    // A margin of a sixteenth, as icon themes leave around a square icon.
    const double Margin = Size / 16.0, Side = Size - 2 * Margin, Radius = Side * 0.2;
    RoundedRect(Cr, Margin, Margin, Side, Side, Radius);
    cairo_save(Cr);
    cairo_clip(Cr);

    cairo_pattern_t* Ground =
        cairo_pattern_create_radial(Size * 0.55, Size * 0.5, 0, Size * 0.55, Size * 0.5, Side * 0.75);
    cairo_pattern_add_color_stop_rgb(Ground, 0, 0.24, 0.36, 0.70);
    cairo_pattern_add_color_stop_rgb(Ground, 1, 0.06, 0.09, 0.24);
    cairo_set_source(Cr, Ground);
    cairo_paint(Cr);
    cairo_pattern_destroy(Ground);

    const int SetSide = static_cast<int>(Side + 0.5);
    cairo_surface_t* Set = DrawSet(SetSide);
    cairo_set_source_surface(Cr, Set, Margin, Margin);
    cairo_paint(Cr);
    cairo_surface_destroy(Set);
    cairo_restore(Cr);

    // A light rim keeps the square apart from dark panels.
    const double Rim = Size / 64.0 < 1 ? 1 : Size / 64.0;
    RoundedRect(Cr, Margin + Rim / 2, Margin + Rim / 2, Side - Rim, Side - Rim, Radius - Rim / 2);
    cairo_set_line_width(Cr, Rim);
    cairo_set_source_rgba(Cr, 0.80, 0.88, 1.0, 0.75);
    cairo_stroke(Cr);

    return FinishPng(Cr, Icon, Path, "OrvaneAppIcon");
}

} // namespace

int main(int argc, char** argv) {
    const int Size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (Size < 16 || Size > 1024) {
        std::fprintf(stderr, "usage: OrvaneAppIcon <size, 16 to 1024> <output file>\n");
        return 2;
    }
    const bool Ok = DrawIcon(Size, argv[2]);
    cairo_debug_reset_static_data();
    return Ok ? 0 : 1;
}
