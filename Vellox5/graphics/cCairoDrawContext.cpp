/*
 * Draws rectangles, text and surfaces on a cairo context that the object holds a reference to.
 * Rectangle only collects shapes in Path; Fill and Stroke replay them into cairo and then drop
 * them unless told to keep them, while text and surfaces go to cairo at once. Colour, line width
 * and font stay set between calls, so drawing calls put their temporary sources, clips and
 * transforms between cairo_save and cairo_restore. They also clear Under, which ends DrawSurface's
 * chance to leave out a redundant copy.
 */
#include "cCairoDrawContext.h"

#include "cFontMap.h"
#include "cKitPatternMatrix.h"
#include "graphics/CairoAccess.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Comparisons with NaN are false, so std::clamp would hand a NaN through; the test before it turns
// NaN into 0.
double ClampOpacity(double Alpha) {
    return std::isnan(Alpha) ? 0.0 : std::clamp(Alpha, 0.0, 1.0);
}

// Kit colours are 24-bit with red in the low byte; cairo takes 0-1 components.
void ColourComponents(std::int32_t Colour, double& Red, double& Green, double& Blue) {
    // For example 0xFF8000 gives red 0, green 128 / 255 = 0.502 and blue 1; bits 24-31 are
    // ignored.
    Red = (Colour & 0xFF) / 255.0;
    Green = ((Colour >> 8) & 0xFF) / 255.0;
    Blue = ((Colour >> 16) & 0xFF) / 255.0;
}

// Points to pixels: the desktop convention of 96 pixels per inch.
constexpr double PixelsPerPoint = 96.0 / 72.0;

} // namespace

cCairoDrawContext::cCairoDrawContext(cairo_t* Target, cairo_surface_t* Under)
    : Cr(cairo_reference(Target)), Under(Under) {
    // Cairo starts with a line width of 2, so it is brought in line with the members' defaults
    // here. The font starts at 10 points, which is 10 * 96 / 72 = 13.33 units.
    cairo_set_line_width(Cr, LineWidth);
    cairo_select_font_face(Cr, FontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Cr, 10 * PixelsPerPoint);
}

cCairoDrawContext::~cCairoDrawContext() {
    cairo_destroy(Cr);
}

// A cairo context that has failed stays failed and ignores later drawing, so one check after a
// group of calls catches an error in any of them. An error from an earlier unchecked call is
// reported under the next Operation checked.
void cCairoDrawContext::Check(const char* Operation) const {
    const cairo_status_t Status = cairo_status(Cr);
    if (Status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("drawing failed in ") + Operation + ": " +
                                 cairo_status_to_string(Status));
}

void cCairoDrawContext::SetSourceColor(std::int32_t Colour, double Alpha, double AlphaFactor) {
    double Red, Green, Blue;
    ColourComponents(Colour, Red, Green, Blue);
    // The product is clamped, not its factors: an Alpha of 2 with a factor of 0.25 gives 0.5.
    cairo_set_source_rgba(Cr, Red, Green, Blue, ClampOpacity(Alpha * AlphaFactor));
    Check("SetSourceColor");
}

void cCairoDrawContext::SetLineWidth(double Width, double /*Reserved*/) {
    // The negated comparison also refuses NaN, for which Width >= 0 is false; Width < 0 would let
    // it pass.
    if (!(Width >= 0))
        throw std::invalid_argument("SetLineWidth: a line cannot be " + std::to_string(Width) + " wide");
    // Stroke computes its insets from this copy, so it must stay equal to cairo's own width.
    LineWidth = Width;
    cairo_set_line_width(Cr, Width);
}

void cCairoDrawContext::Rectangle(double x, double y, double Width, double Height, bool PixelAligned) {
    // A rectangle at x 10 with width -4 becomes one at x 6 with width 4. Stroke's size tests and
    // insets count on extents that are not negative.
    if (Width < 0) x += Width, Width = -Width;
    if (Height < 0) y += Height, Height = -Height;
    Path.push_back({x, y, Width, Height, PixelAligned});
}

// Callers run this after cairo_save, so that their cairo_restore brings back the colour that the
// pattern displaces.
void cCairoDrawContext::UseSource(const std::shared_ptr<cSurfacePattern>& Pattern) {
    if (!Pattern) return;
    const auto Surface = Pattern->Surface();
    cairo_surface_t* Source = Surface ? Vellox5::CairoSurfaceOf(*Surface) : nullptr;
    if (Source == nullptr) throw std::invalid_argument("the pattern's surface was not made by this kit");
    cairo_pattern_t* Cairo = cairo_pattern_create_for_surface(Source);
    const auto Matrix = Pattern->Matrix();
    if (Matrix) {
        // Cairo reads a pattern's matrix as going from user space to the surface's pixels, so it
        // says where a drawn point samples, not where the surface is placed.
        const cairo_matrix_t M = cKitPatternMatrix::ToCairo(*Matrix);
        cairo_pattern_set_matrix(Cairo, &M);
    }
    cairo_pattern_set_filter(Cairo, CAIRO_FILTER_NEAREST);
    const cairo_status_t Status = cairo_pattern_status(Cairo);
    // cairo_set_source takes its own reference, so the local one is released below in either case.
    // A pattern in error is kept away from Cr, which would otherwise take over the error for good.
    if (Status == CAIRO_STATUS_SUCCESS) cairo_set_source(Cr, Cairo);
    cairo_pattern_destroy(Cairo);
    if (Status != CAIRO_STATUS_SUCCESS)
        throw std::invalid_argument(std::string("the pattern cannot be used: ") +
                                    cairo_status_to_string(Status));
}

void cCairoDrawContext::Fill(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) {
    Under = nullptr;
    cairo_save(Cr);
    UseSource(Pattern);
    // Cairo's current path is not part of what cairo_save keeps, so leftovers are dropped before
    // the rectangles are added.
    cairo_new_path(Cr);
    for (const cRect& R : Path)
        cairo_rectangle(Cr, R.x, R.y, R.Width, R.Height);
    cairo_fill(Cr);
    cairo_restore(Cr);
    if (!KeepPath) Path.clear();
    Check("Fill");
}

void cCairoDrawContext::Stroke(bool KeepPath, const std::shared_ptr<cSurfacePattern>& Pattern) {
    Under = nullptr;
    cairo_save(Cr);
    UseSource(Pattern);
    // Pixel-aligned rectangles too small to hold a ring of the line width are covered whole; cairo
    // would stroke their degenerate inner path as a thin line with half-covered ends.
    cairo_new_path(Cr);
    bool AnySolid = false;
    for (const cRect& R : Path) {
        // With a line width of 1, a rectangle of 5 x 1 is filled whole, while one of 5 x 2 goes on
        // to the ring pass below.
        if (R.PixelAligned && (R.Width <= LineWidth || R.Height <= LineWidth)) {
            cairo_rectangle(Cr, R.x, R.y, R.Width, R.Height);
            AnySolid = true;
        }
    }
    if (AnySolid && LineWidth > 0) cairo_fill(Cr);
    cairo_new_path(Cr);
    // With a line width of 1, a rectangle from 10 to 15 is stroked along 10.5 to 14.5, so the line
    // covers 10 to 11 and 14 to 15, which are whole pixels on an unscaled target.
    const double Inset = LineWidth / 2;
    for (const cRect& R : Path) {
        if (!R.PixelAligned)
            cairo_rectangle(Cr, R.x, R.y, R.Width, R.Height);
        else if (R.Width > LineWidth && R.Height > LineWidth)
            cairo_rectangle(Cr, R.x + Inset, R.y + Inset, R.Width - LineWidth, R.Height - LineWidth);
    }
    if (LineWidth > 0) cairo_stroke(Cr);
    cairo_new_path(Cr);
    cairo_restore(Cr);
    if (!KeepPath) Path.clear();
    Check("Stroke");
}

// Covers everything within the target's current clip; the collected rectangles play no part and
// stay in Path.
void cCairoDrawContext::Paint(double Alpha, const std::shared_ptr<cSurfacePattern>& Pattern) {
    Under = nullptr;
    cairo_save(Cr);
    UseSource(Pattern);
    cairo_paint_with_alpha(Cr, ClampOpacity(Alpha));
    cairo_restore(Cr);
    Check("Paint");
}

void cCairoDrawContext::SelectFont(std::string_view Name, double Size, std::int32_t Colour, bool Bold,
                                   bool Italic, bool Underline, bool Strikeout) {
    if (!(Size >= 0))
        throw std::invalid_argument("SelectFont: a font cannot be " + std::to_string(Size) + " points");
    const cFontMap::cFont Font = cFontMap::Resolve(Name);
    FontFamily = Font.Family;
    SymbolFont = Font.Symbol;
    // The text colour is kept apart from cairo's source, so choosing a font does not change the
    // colour that Fill and Stroke use.
    FontColour = Colour;
    FontUnderline = Underline;
    FontStrikeout = Strikeout;
    cairo_select_font_face(Cr, FontFamily.c_str(), Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // 9 points become 9 * 96 / 72 = 12 units.
    cairo_set_font_size(Cr, Size * PixelsPerPoint);
    Check("SelectFont");
}

void cCairoDrawContext::DrawText(double x, double y, std::string_view Text, std::int32_t AlignH,
                                 double AlignV, std::int32_t /*Flags*/) {
    Under = nullptr;
    if (AlignH < 0 || AlignH > 2)
        throw std::invalid_argument("DrawText: horizontal alignment " + std::to_string(AlignH) +
                                    " is none of 0 (left), 1 (centre), 2 (right)");
    const std::string Utf8 = cFontMap::ToUnicode(Text, SymbolFont);
    cairo_font_extents_t Font;
    cairo_font_extents(Cr, &Font);
    cairo_text_extents_t Extents;
    cairo_text_extents(Cr, Utf8.c_str(), &Extents);
    cairo_matrix_t FontMatrix;
    cairo_get_font_matrix(Cr, &FontMatrix);
    // cairo_set_font_size puts the size on the font matrix's diagonal, so yy is the em in user
    // units.
    const double Em = FontMatrix.yy;

    // For an advance of 40, the text starts at x, x - 20 or x - 40. The advance, unlike the inked
    // width, includes spaces at the ends.
    const double Left = x - Extents.x_advance * (AlignH / 2.0);
    // With an em of 12, ascent 11, descent 3 and AlignV 0.5, Top is y - 1. The text's middle, 7
    // further down, then falls on y + 6, the middle of the em.
    const double Top = y + AlignV * (Em - (Font.ascent + Font.descent));
    const double Baseline = Top + Font.ascent;

    cairo_save(Cr);
    double Red, Green, Blue;
    ColourComponents(FontColour, Red, Green, Blue);
    cairo_set_source_rgb(Cr, Red, Green, Blue);
    cairo_move_to(Cr, Left, Baseline);
    cairo_show_text(Cr, Utf8.c_str());
    // The toy text interface draws no decorations, so underline and strike-out are drawn as bars.
    const double Bar = std::max(1.0, Em / 14);
    if (FontUnderline) cairo_rectangle(Cr, Left, Baseline + Font.descent / 2, Extents.x_advance, Bar);
    if (FontStrikeout) cairo_rectangle(Cr, Left, Baseline - Font.ascent / 3, Extents.x_advance, Bar);
    // This runs without decorations too: it then paints nothing but clears the current point that
    // cairo_show_text leaves behind.
    cairo_fill(Cr);
    cairo_restore(Cr);
    Check("DrawText");
}

// Converts and measures just as DrawText does, so the result is the advance by which DrawText
// aligns. Nothing is drawn, so Under stays.
double cCairoDrawContext::TextWidth(std::string_view Text) {
    const std::string Utf8 = cFontMap::ToUnicode(Text, SymbolFont);
    cairo_text_extents_t Extents;
    cairo_text_extents(Cr, Utf8.c_str(), &Extents);
    Check("TextWidth");
    return Extents.x_advance;
}

void cCairoDrawContext::DrawSurface(const std::shared_ptr<cPixelSurface>& Surface, double x, double y,
                                    double Width, double Height, std::int32_t Mode, double Alpha,
                                    std::int32_t Flags) {
    if (!Surface) throw std::invalid_argument("DrawSurface: the surface is none");
    if (Mode != 0 && Mode != 1)
        throw std::invalid_argument("DrawSurface: mode " + std::to_string(Mode) +
                                    " is none of 0 (copy), 1 (over)");
    cairo_surface_t* Source = Vellox5::CairoSurfaceOf(*Surface);
    if (Source == nullptr) throw std::invalid_argument("DrawSurface: the surface was not made by this kit");
    const int OwnWidth = cairo_image_surface_get_width(Source);
    const int OwnHeight = cairo_image_surface_get_height(Source);
    // The target's pixels to a unit of the drawing: the display's scale (1 when it is not scaled).
    double PixelsPerUnitX = 1, PixelsPerUnitY = 1, Zero = 0, Zero2 = 0;
    cairo_user_to_device_distance(Cr, &PixelsPerUnitX, &Zero);
    // Each call overwrites both of its values, and a turned context can make the first Zero
    // nonzero, so this axis gets a fresh one.
    cairo_user_to_device_distance(Cr, &Zero2, &PixelsPerUnitY);
    // A size of 0 means the surface's own pixels: at a display scale of 2, a surface 200 pixels
    // wide is shown 100 units wide.
    const double ShownWidth = Width != 0 ? Width : OwnWidth / PixelsPerUnitX;
    const double ShownHeight = Height != 0 ? Height : OwnHeight / PixelsPerUnitY;
    if (OwnWidth == 0 || OwnHeight == 0 || ShownWidth == 0 || ShownHeight == 0) return;
    const bool AtOwnSize =
        ShownWidth * PixelsPerUnitX == OwnWidth && ShownHeight * PixelsPerUnitY == OwnHeight;
    if (!AtOwnSize) Stretched = true;
    // This must be compared before Under is cleared. Under is cleared even if the drawing is then
    // left out, so a second drawing of the same surface is carried out in full.
    const bool OverItself = Source == Under;
    Under = nullptr;
    if (OverItself && AtOwnSize && Mode == 1 && ClampOpacity(Alpha) == 1 &&
        (Flags & SurfaceOpaqueOrClear) != 0) {
        // Each pixel would be drawn over the same pixel of itself, which an opaque or clear pixel
        // leaves as it is; so nothing is drawn where the surface lies on its own pixels unturned.
        double OriginX = x, OriginY = y;
        cairo_user_to_device(Cr, &OriginX, &OriginY);
        cairo_matrix_t M;
        cairo_get_matrix(Cr, &M);
        if (OriginX == 0 && OriginY == 0 && M.xy == 0 && M.yx == 0) return;
    }

    cairo_save(Cr);
    cairo_translate(Cr, x, y);
    // The clip has to be set before the scaling, while units are still the caller's. Without it,
    // the padding set below would spread the edge pixels over the rest of the target.
    cairo_rectangle(Cr, 0, 0, ShownWidth, ShownHeight);
    cairo_clip(Cr);
    cairo_scale(Cr, ShownWidth / OwnWidth, ShownHeight / OwnHeight);
    cairo_set_source_surface(Cr, Source, 0, 0);
    // Padding keeps a stretched surface's edge pixels from being blended with the transparent outside.
    cairo_pattern_set_filter(cairo_get_source(Cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(Cr, Mode == 0 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint_with_alpha(Cr, ClampOpacity(Alpha));
    cairo_restore(Cr);
    Check("DrawSurface");
}

namespace Vellox5 {

std::shared_ptr<cDrawContext> NewDrawContext(cairo_t* Target, cairo_surface_t* Under) {
    return std::make_shared<cCairoDrawContext>(Target, Under);
}

bool DrewStretchedSurface(const cDrawContext& CC) {
    // The pointer form of the cast gives null for a context of another class, which then counts as
    // not stretched.
    const auto* Cairo = dynamic_cast<const cCairoDrawContext*>(&CC);
    return Cairo != nullptr && Cairo->DrewStretched();
}

} // namespace Vellox5
