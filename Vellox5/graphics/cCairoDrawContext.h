#pragma once
// A draw context on a cairo context. Its path is a list of rectangles (the only shape the interface
// draws), kept here so that pixel-aligned rectangles can be filled and stroked on whole pixels alike.

#include "Kit.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cCairoDrawContext final : public cDrawContext {
public:
    // Draws on Target, holding a reference to it; Under as NewDrawContext takes it.
    explicit cCairoDrawContext(cairo_t* Target, cairo_surface_t* Under = nullptr);
    ~cCairoDrawContext() override;
    cCairoDrawContext(const cCairoDrawContext&) = delete;
    cCairoDrawContext& operator=(const cCairoDrawContext&) = delete;

    std::string_view ClassName() const override { return "cDrawContext"; }
    // Whether DrawSurface drew a surface at another size than its own pixels.
    bool DrewStretched() const { return Stretched; }

    // NaN opacity counts as 0.
    void SetSourceColor(std::int32_t Colour, double Alpha, double AlphaFactor) override;
    // Fails for a negative or NaN width.
    void SetLineWidth(double Width, double Reserved) override;
    // With PixelAligned, Fill covers the rectangle's pixels and Stroke runs inside it, half the line
    // width in from its edges, so a line of width 1 covers exactly its outer ring of pixels; a
    // rectangle too small for that ring is covered whole. A negative extent extends to the left/up.
    void Rectangle(double x, double y, double Width, double Height, bool PixelAligned) override;
    void Fill(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) override;
    void Stroke(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) override;
    // Alpha is clamped to 0 to 1. A pattern samples its surface's nearest pixel, so a fractional
    // offset picks whole rows and columns (rounded to the nearest) instead of blending neighbours.
    void Paint(double Alpha, const std::shared_ptr<cSurfacePattern>& Pattern) override;
    // Size is in points at 96 pixels per inch. Fails for a negative or NaN size.
    void SelectFont(std::string_view Name, double Size, std::int32_t Colour, bool Bold, bool Italic,
                    bool Underline, bool Strikeout) override;
    // AlignH: 0 starts the text at x, 1 centres it on x, 2 ends it at x. AlignV places the point that
    // far down the text's height at that far down the em line starting at y (0 top, 0.5 centre, 1 bottom).
    void DrawText(double x, double y, std::string_view Text, std::int32_t AlignH, double AlignV,
                  std::int32_t Flags) override;
    double TextWidth(std::string_view Text) override;
    // Mode 1 draws over what is there, Mode 0 replaces it within the surface's rectangle. A stretched
    // surface is filtered smoothly; one at its own size on whole pixels is copied exactly. Drawn over
    // itself (the surface under the context, at the same pixels) with SurfaceOpaqueOrClear, it is
    // left out, since it would change no pixel.
    void DrawSurface(const std::shared_ptr<cPixelSurface>& Surface, double x, double y, double Width,
                     double Height, std::int32_t Mode, double Alpha, std::int32_t Flags) override;

private:
    struct cRect {
        double x, y, Width, Height;
        bool PixelAligned;
    };

    cairo_t* Cr;
    // The surface that the target holds alone under the widget at its own pixels, until the first
    // drawing; none when unknown.
    cairo_surface_t* Under;
    bool Stretched = false;
    std::vector<cRect> Path;
    double LineWidth = 1.0;
    std::string FontFamily = "DejaVu Sans";
    bool SymbolFont = false;
    std::int32_t FontColour = 0;
    bool FontUnderline = false;
    bool FontStrikeout = false;

    // Sets Pattern as cairo's source, or leaves the source colour when Pattern is null.
    void UseSource(const std::shared_ptr<cSurfacePattern>& Pattern);
    // Fails naming Operation when cairo has gone into an error state.
    void Check(const char* Operation) const;
};
