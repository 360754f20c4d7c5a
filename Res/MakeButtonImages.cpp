// Draws the image strips of the two history buttons: Undo.png and Redo.png in the folder given as
// the only argument, and Undo@2x.png and Redo@2x.png, the same drawing at twice the pixels for a
// display scaled by 2 (so their edges and gradients are drawn at its density, not enlarged). Each
// strip holds five frames of 21 x 24 units, top to bottom: normal, glow, pressed, pressed with
// glow, disabled; a unit is one pixel of the plain strip and two of the dense one. The button draws its arrow
// at (4, 5) in an 11-point symbol font, which centres it on a face of that size. The button paints the glow
// frame over the normal or pressed one with a fading opacity and draws its black arrow glyph on top, so the
// faces are light and glassy, which keeps the arrow readable and stands out on the dark parts of the picture.

#include "CairoDrawing.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr int FrameWidth = 21;
constexpr int FrameHeight = 24;
constexpr int FrameCount = 5;

struct cRgba {
    double R, G, B, A;
};

// A face with a vertical gradient from Top to Bottom, a thin dark outline and a light inner rim.
// Mirror moves the sheen to the other side, so the two buttons differ a little, like their arrows.
void DrawFace(cairo_t* Cr, double Top, cRgba Upper, cRgba Lower, cRgba Outline, bool Sunken, bool Mirror) {
    const double x = 1.5, y = Top + 1.5, w = FrameWidth - 3, h = FrameHeight - 3, r = 5;

    cairo_pattern_t* Fill = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(Fill, 0, Upper.R, Upper.G, Upper.B, Upper.A);
    cairo_pattern_add_color_stop_rgba(Fill, 1, Lower.R, Lower.G, Lower.B, Lower.A);
    RoundedRect(Cr, x, y, w, h, r);
    cairo_set_source(Cr, Fill);
    cairo_fill_preserve(Cr);
    cairo_pattern_destroy(Fill);
    cairo_set_line_width(Cr, 1.0);
    cairo_set_source_rgba(Cr, Outline.R, Outline.G, Outline.B, Outline.A);
    cairo_stroke(Cr);

    // The sheen: a soft highlight in the upper half (lower half when sunken, as if lit from below).
    const double SheenTop = Sunken ? y + h * 0.55 : y + 1;
    cairo_pattern_t* Sheen = cairo_pattern_create_linear(Mirror ? x + w : x, 0, Mirror ? x : x + w, 0);
    cairo_pattern_add_color_stop_rgba(Sheen, 0, 1, 1, 1, Sunken ? 0.18 : 0.55);
    cairo_pattern_add_color_stop_rgba(Sheen, 1, 1, 1, 1, Sunken ? 0.05 : 0.15);
    RoundedRect(Cr, x + 1.5, SheenTop, w - 3, h * 0.42, r - 1.5);
    cairo_set_source(Cr, Sheen);
    cairo_fill(Cr);
    cairo_pattern_destroy(Sheen);
}

// The glow: a light-blue halo inside the outline, strongest at the rim, over a transparent centre,
// so that painted over a face it tints the rim and brightens the face.
void DrawGlow(cairo_t* Cr, double Top) {
    const double Cx = FrameWidth / 2.0, Cy = Top + FrameHeight / 2.0;
    cairo_pattern_t* Halo = cairo_pattern_create_radial(Cx, Cy, 2, Cx, Cy, FrameHeight * 0.62);
    cairo_pattern_add_color_stop_rgba(Halo, 0, 0.85, 0.95, 1.0, 0.35);
    cairo_pattern_add_color_stop_rgba(Halo, 0.7, 0.45, 0.80, 1.0, 0.55);
    cairo_pattern_add_color_stop_rgba(Halo, 1, 0.25, 0.65, 1.0, 0.95);
    RoundedRect(Cr, 1.5, Top + 1.5, FrameWidth - 3, FrameHeight - 3, 5);
    cairo_set_source(Cr, Halo);
    cairo_fill_preserve(Cr);
    cairo_pattern_destroy(Halo);
    cairo_set_line_width(Cr, 1.5);
    cairo_set_source_rgba(Cr, 0.55, 0.85, 1.0, 1.0);
    cairo_stroke(Cr);
}

// Draws the strip at PixelsPerUnit pixels to a unit of the frames.
bool DrawStrip(const std::string& Path, bool Mirror, int PixelsPerUnit) {
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FrameWidth * PixelsPerUnit,
                                                          FrameHeight * FrameCount * PixelsPerUnit);
    cairo_t* Cr = cairo_create(Surface);
    cairo_scale(Cr, PixelsPerUnit, PixelsPerUnit);

    const cRgba Outline{0.10, 0.12, 0.16, 0.9};
    const cRgba NormalTop{0.93, 0.95, 0.98, 0.92}, NormalBottom{0.66, 0.71, 0.79, 0.92};
    const cRgba PressedTop{0.55, 0.60, 0.68, 0.95}, PressedBottom{0.80, 0.84, 0.90, 0.95};

    DrawFace(Cr, 0 * FrameHeight, NormalTop, NormalBottom, Outline, false, Mirror);
    DrawGlow(Cr, 1 * FrameHeight);
    DrawFace(Cr, 2 * FrameHeight, PressedTop, PressedBottom, Outline, true, Mirror);
    DrawFace(Cr, 3 * FrameHeight, PressedTop, PressedBottom, Outline, true, Mirror);
    DrawGlow(Cr, 3 * FrameHeight);
    DrawFace(Cr, 4 * FrameHeight, {0.55, 0.56, 0.58, 0.55}, {0.42, 0.43, 0.45, 0.55}, {0.2, 0.2, 0.22, 0.6},
             false, Mirror);

    return FinishPng(Cr, Surface, Path, "OrvaneButtonImages");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: OrvaneButtonImages <output folder>\n");
        return 2;
    }
    const std::string Folder = argv[1];
    bool Ok = true;
    for (const auto& [Name, Mirror] : {std::pair{"Undo", false}, std::pair{"Redo", true}}) {
        Ok = Ok && DrawStrip(Folder + "/" + Name + ".png", Mirror, 1);
        Ok = Ok && DrawStrip(Folder + "/" + Name + "@2x.png", Mirror, 2);
    }
    cairo_debug_reset_static_data();
    return Ok ? 0 : 1;
}
