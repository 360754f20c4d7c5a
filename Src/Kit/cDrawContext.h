#pragma once
// Drawing on a widget during its Paint event. The context's origin is the widget's top-left corner.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cDrawContext : public cDispatch {
public:
    // A flag of DrawSurface: every pixel of the surface is opaque or wholly clear (transparent black),
    // so drawn over itself it changes nothing. Where all that lies under the widget is that very
    // surface at its own pixels (a window's background that the widget shows again), the kit may
    // leave the drawing out.
    static constexpr std::int32_t SurfaceOpaqueOrClear = 1;

    // Colour is 24-bit (red in bits 0 to 7); the source's opacity is Alpha x AlphaFactor, clamped to 0 to 1.
    virtual void SetSourceColor(std::int32_t Colour, double Alpha, double AlphaFactor = 1.0) = 0;
    virtual void SetLineWidth(double Width, double Reserved = 0) = 0;
    // Adds a rectangle to the current path. With PixelAligned a line of width 1 along it covers whole
    // pixels: Stroke runs through the centres of the rectangle's outer pixels, Fill covers its pixels.
    virtual void Rectangle(double x, double y, double Width, double Height, bool PixelAligned = true) = 0;
    // Fills the path with the source colour, or with Pattern when given; keeps the path when KeepPath.
    virtual void Fill(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern = nullptr) = 0;
    virtual void Stroke(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern = nullptr) = 0;
    // Paints the whole widget with Pattern (through its matrix) at opacity Alpha, or with the source
    // colour when Pattern is null.
    virtual void Paint(double Alpha, const std::shared_ptr<cSurfacePattern>& Pattern = nullptr) = 0;
    // Selects a font by family name and size in points. "WingDings" selects the symbol font whose
    // codes 0xE7 and 0xE8 are arrows pointing left and right.
    virtual void SelectFont(std::string_view Name, double Size, std::int32_t Colour = 0, bool Bold = false,
                            bool Italic = false, bool Underline = false, bool Strikeout = false) = 0;
    // Draws UTF-8 Text with its top-left corner at (x, y) in the font's colour. With AlignV 0.5 the
    // text is centred vertically on the line of height one em that starts at y.
    virtual void DrawText(double x, double y, std::string_view Text, std::int32_t AlignH = 0,
                          double AlignV = 0.5, std::int32_t Flags = 0) = 0;
    // The width that DrawText gives Text in the font selected now.
    virtual double TextWidth(std::string_view Text) = 0;
    // Draws Surface with its top-left corner at (x, y); Width and Height 0 take the surface's own
    // size in drawable pixels (each of its pixels on one of the display's, so a scaled display shows
    // it at full resolution), other values stretch it. Mode 1 draws it over what is there; Alpha is its
    // opacity; Flags may say SurfaceOpaqueOrClear.
    virtual void DrawSurface(const std::shared_ptr<cPixelSurface>& Surface, double x, double y,
                             double Width = 0, double Height = 0, std::int32_t Mode = 1, double Alpha = 1.0,
                             std::int32_t Flags = 0) = 0;
};
