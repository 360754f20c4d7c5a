// The draw context, surfaces and patterns, checked by the pixels they leave.

#include "PixelProbe.h"
#include "graphics/cFontMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using PixelProbe::cCanvas;
using PixelProbe::Hex;
using PixelProbe::Near;

namespace {

constexpr std::uint32_t Transparent = 0x00000000;
// Yellow (65535) at 0.5, premultiplied.
constexpr std::uint32_t HalfYellow = 0x80808000;
// Green (65280) at 0.75 over HalfYellow.
constexpr std::uint32_t GreenOverYellow = 0xDF20DF00;

// The selection rectangle's look: a translucent yellow fill and a green border 1 wide at 0.75.
void DrawSelection(cDrawContext& CC, double x, double y, double Width, double Height) {
    CC.SetLineWidth(1.0, 0);
    // The last argument asks for pixel alignment, which puts the 1-wide border on whole pixels
    // instead of across their edges.
    CC.Rectangle(x, y, Width, Height, true);
    CC.SetSourceColor(65535, 0.5, 1.0);
    // The path has to outlive the fill, since the stroke below draws the border from it without a
    // second Rectangle call.
    CC.Fill(true, nullptr);
    // Opacity is the product 0.75. Over the half-opaque fill, alpha and green become 0.75 + 0.5 x
    // 0.25 = 0.875 (0xDF), while the fill's red is cut to 0.5 x 0.25 = 0.125 (0x20).
    CC.SetSourceColor(65280, 0.5 * 1.5, 1.0);
    CC.Stroke(false, nullptr);
}

struct cPixelCase {
    int x, y;
    std::uint32_t Expected;
};

TEST(DrawContext, TranslucentFillWithPixelAlignedBorder) {
    cCanvas Canvas(8, 7);
    DrawSelection(*Canvas.CC, 1, 1, 6, 5); // covers columns 1-6, rows 1-5
    // The border takes columns 1 and 6 and rows 1 and 5, which leaves columns 2-5 of rows 2-4 with
    // the fill alone. Border pixels hold both colours because the fill reaches under the border.
    // The tolerance of 2 is for rounding in the blend.
    const std::vector<cPixelCase> Cases{
        {0, 0, Transparent},     {7, 6, Transparent},     {0, 3, Transparent},     {7, 3, Transparent},
        {1, 1, GreenOverYellow}, {6, 5, GreenOverYellow}, {3, 1, GreenOverYellow}, {1, 3, GreenOverYellow},
        {6, 3, GreenOverYellow}, {3, 5, GreenOverYellow}, {2, 2, HalfYellow},      {5, 4, HalfYellow},
        {3, 3, HalfYellow},
    };
    for (const auto& C : Cases)
        EXPECT_TRUE(Near(C.Expected, Canvas.At(C.x, C.y), 2)) << "at (" << C.x << ", " << C.y << ")";
}

TEST(DrawContext, OneByOneRectangleIsItsBorderPixel) {
    cCanvas Canvas(3, 3);
    // At this size the fill and the whole border share pixel (1, 1), so it must show both colours.
    // The loops check the eight pixels around it too, where a border that spilled over would be
    // seen.
    DrawSelection(*Canvas.CC, 1, 1, 1, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(Near(x == 1 && y == 1 ? GreenOverYellow : Transparent, Canvas.At(x, y), 2))
                << "at (" << x << ", " << y << ")";
}

TEST(DrawContext, StrokeWithoutAlignmentStraddlesThePath) {
    cCanvas Canvas(6, 6);
    // No line width is set here, so the result also rests on a new context starting with a width
    // of 1. The left edge at x = 1 then covers 0.5 to 1.5, half of column 0 and half of column 1;
    // a width of 2 would fill both columns.
    Canvas.CC->SetSourceColor(0xFF, 1.0, 1.0);
    Canvas.CC->Rectangle(1, 1, 4, 4, false);
    Canvas.CC->Stroke(false, nullptr);
    // A 1-wide line on pixel edges covers two pixels by half each.
    EXPECT_TRUE(Near(0x80800000, Canvas.At(0, 3), 2));
    EXPECT_TRUE(Near(0x80800000, Canvas.At(1, 3), 2));
    EXPECT_EQ(Transparent, Canvas.At(2, 3));
}

// Colour holds red in its low byte, while Expected is a premultiplied pixel word with alpha on
// top, then red, green and blue: 0x0000FF at full opacity becomes 0xFFFF0000. The opacity is Alpha
// times Factor.
struct cColourCase {
    std::int32_t Colour;
    double Alpha, Factor;
    std::uint32_t Expected;
};

class SourceColour : public ::testing::TestWithParam<cColourCase> {};

TEST_P(SourceColour, RedIsTheLowByteAndOpacityIsClamped) {
    const cColourCase& C = GetParam();
    cCanvas Canvas(1, 1);
    Canvas.CC->SetSourceColor(C.Colour, C.Alpha, C.Factor);
    // Without a pattern, Paint covers the canvas with the source colour, so its single pixel is
    // the colour as the context understood it.
    Canvas.CC->Paint(1.0, nullptr);
    EXPECT_TRUE(Near(C.Expected, Canvas.At(0, 0))) << "colour " << Hex(static_cast<std::uint32_t>(C.Colour))
                                                   << ", alpha " << C.Alpha << " x " << C.Factor;
}

// The product is what gets clamped, not each factor: 0.8 x 1.5 goes over 1 although 0.8 does not.
// NAN has a case of its own because it fails every comparison, so a plain test against 0 and 1
// would let it through.
INSTANTIATE_TEST_SUITE_P(DrawContext, SourceColour,
                         ::testing::Values(cColourCase{0x0000FF, 1.0, 1.0, 0xFFFF0000},
                                           cColourCase{0x00FF00, 1.0, 1.0, 0xFF00FF00},
                                           cColourCase{0xFF0000, 1.0, 1.0, 0xFF0000FF},
                                           cColourCase{0x0000FF, 0.8, 1.5, 0xFFFF0000},   // 1.2 clamps to 1
                                           cColourCase{0x0000FF, -0.5, 1.0, Transparent}, // clamps to 0
                                           cColourCase{0x0000FF, NAN, 1.0, Transparent},
                                           cColourCase{0x00FFFF, 0.5, 1.0, HalfYellow}));

// A strip Width wide and Height high (less than 256) whose row r is opaque with blue r, and
// column x with green x when NumberColumns.
std::shared_ptr<cPixelSurface> NumberedStrip(int Width = 24, int Height = 122, bool NumberColumns = false) {
    auto Strip = Vellox5::NewPixelSurface(Width, Height);
    cPixelView View;
    EXPECT_TRUE(Strip->MapPixels(View));
    for (int r = 0; r < View.Height; ++r)
        for (int x = 0; x < View.Width; ++x) {
            // Row 5, column 3 gives 0xFF000305 with numbered columns and 0xFF000005 without. A row
            // number of 256 or more would run into the green byte. Full alpha keeps the numbers as
            // they are, since premultiplying changes nothing.
            const std::uint32_t Word = 0xFF000000u | static_cast<std::uint32_t>(r) |
                                       (NumberColumns ? static_cast<std::uint32_t>(x) << 8 : 0u);
            std::memcpy(View.Row(r) + 4 * x, &Word, 4);
        }
    // Unmapped before the strip is handed out, so that the written pixels show when it is drawn;
    // View must not be used after this.
    Strip->UnmapPixels(View);
    return Strip;
}

struct cOffsetCase {
    double Offset;
    int FirstRow; // the strip row that lands on the widget's row 0
};

class PatternOffset : public ::testing::TestWithParam<cOffsetCase> {};

TEST_P(PatternOffset, FractionalOffsetPicksTheNearestWholeRow) {
    const cOffsetCase& C = GetParam();
    auto Pattern = Vellox5::NewSurfacePattern(NumberedStrip());
    auto M = Vellox5::NewPatternMatrix();
    // Translate leaves M alone and returns the moved matrix, so its result is what the pattern
    // must be given. The matrix leads from the canvas to the strip: a positive offset brings lower
    // rows of the strip up to row 0.
    Pattern->SetMatrix(M->Translate(0, C.Offset));
    cCanvas Canvas(24, 24);
    Canvas.CC->Paint(1.0, Pattern);
    // The first two rows and the last show that the rows follow one another without a gap or a
    // repeat. For offset 97.6 the last one is strip row 98 + 23 = 121, the final row of 122.
    for (int y : {0, 1, 23})
        for (int x : {0, 23})
            EXPECT_EQ(Hex(0xFF000000u | static_cast<std::uint32_t>(C.FirstRow + y)), Hex(Canvas.At(x, y)))
                << "offset " << C.Offset << " at (" << x << ", " << y << ")";
}

// The offsets are 0, 1, 2 and 4 times 24.4, a fifth of the strip's 122 rows. Of these, 24.4 rounds
// down to 24, while 48.8 and 97.6 round up to 49 and 98.
INSTANTIATE_TEST_SUITE_P(DrawContext, PatternOffset,
                         ::testing::Values(cOffsetCase{0, 0}, cOffsetCase{24.4, 24}, cOffsetCase{48.8, 49},
                                           cOffsetCase{97.6, 98}));

TEST(DrawContext, PatternPaintedAtAlphaOverWhatIsThere) {
    auto Pattern = Vellox5::NewSurfacePattern(NumberedStrip());
    Pattern->SetMatrix(Vellox5::NewPatternMatrix()->Translate(0, 24.4));
    cCanvas Canvas(24, 24);
    Canvas.CC->SetSourceColor(0x0000FF, 1.0, 1.0); // opaque red underneath
    Canvas.CC->Paint(1.0, nullptr);
    // The alpha given to Paint applies to the pattern too: blue 24 becomes 12 (0x0C), and the red
    // beneath drops from 255 to about 127 (0x7F).
    Canvas.CC->Paint(0.5, Pattern);
    // Half of the strip's row 24 (blue 24) over red: alpha stays full, red and blue halve.
    EXPECT_TRUE(Near(0xFF7F000C, Canvas.At(5, 0)));
    // Rows below the strip's end are not reached here; past the strip nothing is painted.
    Pattern->SetMatrix(Vellox5::NewPatternMatrix()->Translate(0, 110));
    // A fresh canvas, because over the red one an unpainted pixel would not be transparent. Canvas
    // row 11 shows strip row 110 + 11 = 121, the last; row 12 would need row 122, and there the
    // strip is neither repeated nor stretched on.
    cCanvas Below(24, 24);
    Below.CC->Paint(1.0, Pattern);
    EXPECT_EQ(Hex(0xFF000000u | 121u), Hex(Below.At(0, 11)));
    EXPECT_EQ(Hex(Transparent), Hex(Below.At(0, 12)));
}

TEST(PatternMatrix, TranslateReturnsAMovedCopyAndKeepsTheOriginal) {
    auto M = Vellox5::NewPatternMatrix();
    auto Moved = M->Translate(2.5, 24.4);
    // Moves add up: 2.5 + 1 and 24.4 + 1. The checks on M below would fail if Translate changed
    // the matrix it is called on, and those on xx, yy, xy and yx show that a move leaves the scale
    // alone.
    auto Twice = Moved->Translate(1, 1);
    EXPECT_EQ(0.0, M->x0());
    EXPECT_EQ(0.0, M->y0());
    EXPECT_EQ(2.5, Moved->x0());
    EXPECT_EQ(24.4, Moved->y0());
    EXPECT_EQ(3.5, Twice->x0());
    EXPECT_EQ(25.4, Twice->y0());
    EXPECT_EQ(1.0, Twice->xx());
    EXPECT_EQ(1.0, Twice->yy());
    EXPECT_EQ(0.0, Twice->xy());
    EXPECT_EQ(0.0, Twice->yx());
}

TEST(PatternMatrix, ScaleReturnsAScaledCopyThatATranslateMovesInSurfacePixels) {
    auto M = Vellox5::NewPatternMatrix();
    // The later move is not multiplied by the scale: y0 is 48.8, not 146.4. The point (1, 1) goes
    // to (2 x 1 + 1, 3 x 1 + 48.8) = (3, 51.8).
    auto Scaled = M->Scale(2, 3)->Translate(1, 48.8);
    EXPECT_EQ(1.0, M->xx());
    EXPECT_EQ(1.0, M->yy());
    EXPECT_EQ(2.0, Scaled->xx());
    EXPECT_EQ(3.0, Scaled->yy());
    EXPECT_EQ(0.0, Scaled->xy());
    EXPECT_EQ(0.0, Scaled->yx());
    EXPECT_EQ(1.0, Scaled->x0());
    EXPECT_EQ(48.8, Scaled->y0());
    // A scale after a move scales the move too: the point's image is scaled as a whole.
    auto MovedThenScaled = M->Translate(1, 5)->Scale(2, 2);
    // In this order (1, 1) is first moved to (2, 6) and then doubled to (4, 12), so the stored
    // offsets are 2 and 10. Swapping the two calls would leave them at 1 and 5.
    EXPECT_EQ(2.0, MovedThenScaled->x0());
    EXPECT_EQ(10.0, MovedThenScaled->y0());
}

// On a context scaled by 2, as a display of scale 2 paints, a pattern scaled by 2 puts one pixel of
// its surface on each pixel of the target: consecutive rows of the target are consecutive rows of
// the strip, not one row shown twice.
TEST(DrawContext, PatternScaledByTheContextsScaleShowsEverySurfacePixel) {
    auto Pattern = Vellox5::NewSurfacePattern(NumberedStrip(48, 240, true));
    // Canvas row y lies at y / 2 in the scaled context; the pattern's scale doubles that again and
    // the move adds 96, which gives strip row 96 + y. Without the Scale call, rows 0 and 1 would
    // both show strip row 96.
    Pattern->SetMatrix(Vellox5::NewPatternMatrix()->Scale(2, 2)->Translate(0, 96));
    cCanvas Canvas(48, 48);
    // Set on the cairo context itself, beneath the draw context, which has to respect a scale it
    // did not set.
    cairo_scale(Canvas.Cr, 2, 2);
    Canvas.CC->Paint(1.0, Pattern);
    for (int y : {0, 1, 2, 47})
        for (int x : {0, 1, 47})
            EXPECT_EQ(
                Hex(0xFF000000u | static_cast<std::uint32_t>(96 + y) | static_cast<std::uint32_t>(x) << 8),
                Hex(Canvas.At(x, y)))
                << "at (" << x << ", " << y << ")";
}

TEST(SurfacePattern, KeepsACopyOfItsMatrix) {
    auto Pattern = Vellox5::NewSurfacePattern(Vellox5::NewPixelSurface(2, 2));
    EXPECT_EQ(0.0, Pattern->Matrix()->y0());
    auto M = Vellox5::NewPatternMatrix()->Translate(0, 3);
    Pattern->SetMatrix(M);
    // Compares the pointers, not the values: the pattern must hold a matrix object of its own,
    // with the same numbers in it.
    EXPECT_NE(M, Pattern->Matrix());
    EXPECT_EQ(3.0, Pattern->Matrix()->y0());
    // A null matrix is accepted and takes the offset back to 0, whereas a null surface is refused
    // when the pattern is made.
    Pattern->SetMatrix(nullptr);
    EXPECT_EQ(0.0, Pattern->Matrix()->y0());
    EXPECT_THROW(Vellox5::NewSurfacePattern(nullptr), std::invalid_argument);
}

TEST(DrawContext, SurfaceAtTheOriginAtItsOwnSize) {
    auto Source = Vellox5::NewPixelSurface(3, 2);
    // The words are premultiplied, so no colour byte exceeds its alpha. They include a
    // translucent, an empty and a nearly empty pixel, and the exact comparison below lets none of
    // them be rounded or blended with a neighbour.
    const std::uint32_t Words[2][3] = {{0xFF112233, 0x80402010, 0xFFFFFFFF},
                                       {0x00000000, 0xFF0000FF, 0x01010101}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            PixelProbe::Set(*Source, x, y, Words[y][x]);
    cCanvas Canvas(5, 4);
    // A width and height of 0 mean the surface's own size, here 3 x 2. The canvas is larger, so
    // that a picture drawn too big would show.
    Canvas.CC->DrawSurface(Source, 0, 0, 0, 0, 1, 1.0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Hex(x < 3 && y < 2 ? Words[y][x] : Transparent), Hex(Canvas.At(x, y)))
                << "at (" << x << ", " << y << ")";
}

TEST(DrawContext, SurfaceStretchedFillsExactlyItsRectangle) {
    auto Source = Vellox5::NewPixelSurface(2, 2);
    const std::uint32_t Quadrant[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            PixelProbe::Set(*Source, x, y, Quadrant[y][x]);
    cCanvas Canvas(10, 10);
    // Each source pixel grows to a block of 4 x 4, hence the division by 4 below. Rows and columns
    // 2 to 5, next to the seam between blocks, are left unchecked. Pixels 0 and 7 are checked
    // because smoothing against the nothing outside would fade them, and column 8 and row 8 must
    // stay untouched.
    Canvas.CC->DrawSurface(Source, 0, 0, 8, 8, 1, 1.0, 0);
    // Each source pixel's own corner of the stretched picture keeps its colour, out to the edges.
    for (int y : {0, 1, 6, 7})
        for (int x : {0, 1, 6, 7})
            EXPECT_EQ(Hex(Quadrant[y / 4][x / 4]), Hex(Canvas.At(x, y))) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(Hex(Transparent), Hex(Canvas.At(8, 3)));
    EXPECT_EQ(Hex(Transparent), Hex(Canvas.At(3, 8)));
}

TEST(DrawContext, EmptySurfaceDrawsNothing) {
    cCanvas Canvas(2, 2);
    Canvas.CC->DrawSurface(Vellox5::NewPixelSurface(0, 0), 0, 0, 0, 0, 1, 1.0, 0);
    // Asks for a size of 2 x 2 from a surface without width, where working out a scale would
    // divide by zero. An empty surface is a valid argument that paints nothing; a null one, as the
    // next checks show, is an error.
    Canvas.CC->DrawSurface(Vellox5::NewPixelSurface(0, 3), 0, 0, 2, 2, 1, 1.0, 0);
    EXPECT_EQ(Transparent, Canvas.At(0, 0));
    EXPECT_THROW(Canvas.CC->DrawSurface(nullptr, 0, 0, 0, 0, 1, 1.0, 0), std::invalid_argument);
    // The 7 stands where the other calls pass 1; a value that is not accepted there throws instead
    // of falling back to another.
    EXPECT_THROW(Canvas.CC->DrawSurface(Vellox5::NewPixelSurface(1, 1), 0, 0, 0, 0, 7, 1.0, 0),
                 std::invalid_argument);
}

struct cSizeCase {
    int Width, Height;
};

class PixelSurfaceSize : public ::testing::TestWithParam<cSizeCase> {};

TEST_P(PixelSurfaceSize, ZeroSizedSurfacesHaveNoPixelsToMap) {
    const cSizeCase& C = GetParam();
    auto Surface = Vellox5::NewPixelSurface(C.Width, C.Height);
    EXPECT_EQ(C.Width, Surface->Width());
    EXPECT_EQ(C.Height, Surface->Height());
    cPixelView View;
    // One zero dimension is enough for MapPixels to return false. The view then stays without data
    // and there is nothing to unmap, so a caller has to look at the result before it touches View.
    EXPECT_FALSE(Surface->MapPixels(View));
    EXPECT_EQ(nullptr, View.Data);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, PixelSurfaceSize,
                         ::testing::Values(cSizeCase{0, 0}, cSizeCase{0, 5}, cSizeCase{5, 0}));

TEST(PixelSurface, MappedPixelsAreZeroedWordsAndWritesShowWhenDrawn) {
    auto Surface = Vellox5::NewPixelSurface(3, 2);
    // Three pixels of 4 bytes need 12. A row may be longer than that, so pixels must be reached by
    // View.Row or the stride and not by counting 4 x Width bytes a row.
    EXPECT_GE(Surface->Stride(), 12);
    cPixelView View;
    // An assertion that ends the test, because the lines below read through View.
    ASSERT_TRUE(Surface->MapPixels(View));
    EXPECT_EQ(3, View.Width);
    EXPECT_EQ(2, View.Height);
    EXPECT_EQ(Surface->Stride(), View.Stride);
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < 12; ++b)
            EXPECT_EQ(0, View.Row(y)[b]) << "row " << y << " byte " << b;
    const std::uint32_t Word = 0xFF336699; // the worker's pixel word, alpha in the top byte
    std::memcpy(View.Row(1) + 4 * 2, &Word, 4);
    Surface->UnmapPixels(View);
    // Unmapping also clears the view, so a stale pointer cannot be used by mistake.
    EXPECT_EQ(nullptr, View.Data);

    cCanvas Canvas(3, 2);
    Canvas.CC->DrawSurface(Surface, 0, 0, 0, 0, 1, 1.0, 0);
    EXPECT_EQ(Hex(Word), Hex(Canvas.At(2, 1)));
    // A negative size is an error, unlike a size of 0.
    EXPECT_THROW(Vellox5::NewPixelSurface(-1, 4), std::invalid_argument);
}

// The columns' ink, summed over the rows, of what the canvas holds.
std::vector<int> ColumnInk(cCanvas& Canvas, int Width, int Height) {
    // Ink is the alpha byte alone, whatever the colour. A column adds up to between 0 and 255 x
    // Height, so 6120 at most for 24 rows.
    std::vector<int> Ink(Width, 0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            Ink[x] += static_cast<int>(Canvas.At(x, y) >> 24);
    return Ink;
}

// The first column whose ink equals the most of any column.
int HeaviestColumn(const std::vector<int>& Ink) {
    int Best = 0;
    // Only a strictly larger sum moves Best, so a tie stays with the leftmost column: {0, 5, 9, 9}
    // gives 2.
    for (int x = 1; x < static_cast<int>(Ink.size()); ++x)
        if (Ink[x] > Ink[Best]) Best = x;
    return Best;
}

struct cArrowCase {
    const char* Text;
    bool PointsLeft;
};

class SymbolArrow : public ::testing::TestWithParam<cArrowCase> {};

TEST_P(SymbolArrow, DrawsAHeavyArrowFromTheInstalledFont) {
    const cArrowCase& C = GetParam();
    cCanvas Canvas(24, 24);
    // Selected before the scaled font is fetched below, so that the glyph lookup asks the very
    // font that will draw the text.
    Canvas.CC->SelectFont("WingDings", 11.0, 0, false, false, false, false);
    // The font really has the glyph: the toy API would otherwise draw its empty-glyph box.
    const std::string Mapped = cFontMap::ToUnicode(C.Text, true);
    // Starting from null makes cairo allocate the array, which is why cairo_glyph_free has to
    // follow.
    cairo_glyph_t* Glyphs = nullptr;
    int GlyphCount = 0;
    ASSERT_EQ(CAIRO_STATUS_SUCCESS,
              cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(Canvas.Cr), 0, 0, Mapped.c_str(), -1,
                                               &Glyphs, &GlyphCount, nullptr, nullptr, nullptr));
    // Guards the access to Glyphs[0] and shows that the one character stayed one glyph. Index 0 is
    // the font's entry for a missing glyph.
    ASSERT_EQ(1, GlyphCount);
    EXPECT_NE(0u, Glyphs[0].index) << "no glyph for the mapped code";
    cairo_glyph_free(Glyphs);

    // Gets the text as it came, not Mapped: drawing has to do the symbol mapping by itself.
    Canvas.CC->DrawText(4.0, 5.0, C.Text, 0, 0.5, 0);
    const std::vector<int> Ink = ColumnInk(Canvas, 24, 24);
    int Total = 0;
    for (int V : Ink)
        Total += V;
    // The bound equals the ink of twenty fully covered pixels.
    EXPECT_GT(Total, 255 * 20) << "the arrow left hardly any ink";
    // The head is the heaviest part of an arrow: left of the ink's middle for a left arrow.
    int First = 0, Last = 23;
    while (First < 23 && Ink[First] == 0)
        ++First;
    while (Last > 0 && Ink[Last] == 0)
        --Last;
    EXPECT_GE(First, 4) << "ink left of the text's start";
    // With ink from column 4 to 13 the middle is 8, so a left arrow needs its heaviest column
    // below 8 and a right arrow above it.
    const int Head = HeaviestColumn(Ink);
    if (C.PointsLeft)
        EXPECT_LT(Head, (First + Last) / 2);
    else
        EXPECT_GT(Head, (First + Last) / 2);
}

// Each arrow comes twice, as a two-byte UTF-8 character and as the single Latin-1 byte for the
// same character; both spellings must give the same arrow.
INSTANTIATE_TEST_SUITE_P(DrawContext, SymbolArrow,
                         ::testing::Values(cArrowCase{"\xC3\xA7", true}, cArrowCase{"\xC3\xA8", false},
                                           cArrowCase{"\xE7", true}, cArrowCase{"\xE8", false}));

struct cTextCase {
    const char* Text;
    bool Symbol;
    const char* Expected;
};

class FontMapText : public ::testing::TestWithParam<cTextCase> {};

TEST_P(FontMapText, BecomesValidUtf8WithTheSymbolCodesMapped) {
    const cTextCase& C = GetParam();
    EXPECT_EQ(std::string(C.Expected), cFontMap::ToUnicode(C.Text, C.Symbol)) << "text '" << C.Text << "'";
}

// Only symbol text has its codes replaced, and characters without a symbol code pass through even
// then. Bytes that do not form valid UTF-8 are read one by one as Latin-1: the cut pair E2 82
// becomes two characters, and the overlong C0 AF does not turn into a slash.
INSTANTIATE_TEST_SUITE_P(Fonts, FontMapText,
                         ::testing::Values(cTextCase{"\xC3\xA7\xC3\xA8", true, "\xE2\xAC\x85\xE2\x9E\xA1"},
                                           cTextCase{"\xC3\xA7", false, "\xC3\xA7"},
                                           cTextCase{"a\xE8z", false, "a\xC3\xA8z"},         // Latin-1 byte
                                           cTextCase{"\xE2\x82", false, "\xC3\xA2\xC2\x82"}, // cut sequence
                                           cTextCase{"\xC0\xAF", false, "\xC3\x80\xC2\xAF"}, // overlong
                                           cTextCase{"Undo \xE2\x82\xAC", true, "Undo \xE2\x82\xAC"}));

TEST(Fonts, WingDingsInAnyCaseIsTheSymbolFont) {
    EXPECT_TRUE(cFontMap::Resolve("WingDings").Symbol);
    EXPECT_TRUE(cFontMap::Resolve("wingdings").Symbol);
    // The symbol font's name is replaced by that of a font holding the arrows, so the Symbol flag
    // is what still tells that the text needs mapping. An ordinary name comes back as it was.
    EXPECT_EQ("DejaVu Sans", cFontMap::Resolve("WingDings").Family);
    EXPECT_FALSE(cFontMap::Resolve("DejaVu Serif").Symbol);
    EXPECT_EQ("DejaVu Serif", cFontMap::Resolve("DejaVu Serif").Family);
}

} // namespace
