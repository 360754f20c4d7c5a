// The selection rectangle by its pixels: the kit's own drawing paints it onto a canvas, so what is
// checked is what the user sees, not the order of the drawing calls.

#include "View/cwSelectRect.h"
#include "PixelProbe.h"
#include "Support/FakeGraphics.h"

#include <gtest/gtest.h>

namespace {

using PixelProbe::Near;

// Premultiplied words of the canvas, which starts transparent: the fill is yellow at opacity 0.5;
// the border, green at 0.75, lies over the fill on the rectangle's outer pixels.
constexpr std::uint32_t Fill = 0x80808000;
constexpr std::uint32_t Border = 0xE020E000;
constexpr std::uint32_t Outside = 0;

struct cSelectionCase {
    const char* Name;
    double Width, Height;
    int InsideX, InsideY; // a pixel of the fill alone; -1 when every pixel is on the border
};

class OrvaneSelectRect : public ::testing::TestWithParam<cSelectionCase> {
protected:
    cFakeGraphicsScope Kit;
};

TEST_P(OrvaneSelectRect, PaintsAYellowFillAndAGreenBorderHalfAgainAsOpaque) {
    const auto& Case = GetParam();
    auto Selection = std::make_shared<cwSelectRect>();
    const auto Core = Selection->Widget();
    EXPECT_EQ(Core->Alpha(), 0.5f);
    EXPECT_EQ(Core->BackColor(), 0x00FFFF);
    EXPECT_EQ(Core->BorderColor(), 0x00FF00);

    PixelProbe::cCanvas Canvas(8, 8);
    Core->Events.Paint(*Canvas.CC, 10, 20, Case.Width, Case.Height, Variant());
    EXPECT_TRUE(Near(Border, Canvas.At(0, 0)));
    EXPECT_TRUE(Near(Border, Canvas.At(static_cast<int>(Case.Width) - 1, static_cast<int>(Case.Height) - 1)));
    if (Case.InsideX >= 0) {
        EXPECT_TRUE(Near(Fill, Canvas.At(Case.InsideX, Case.InsideY)));
    }
    EXPECT_TRUE(Near(Outside, Canvas.At(static_cast<int>(Case.Width), 0)));
    EXPECT_TRUE(Near(Outside, Canvas.At(0, static_cast<int>(Case.Height))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrvaneSelectRect,
                         ::testing::Values(cSelectionCase{"RightAfterThePress", 1, 1, -1, -1},
                                           cSelectionCase{"Dragged", 5, 4, 2, 2}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(OrvaneSelectRectLook, IsReadAnewAtEveryPaint) {
    cFakeGraphicsScope Kit;
    auto Selection = std::make_shared<cwSelectRect>();
    const auto Core = Selection->Widget();
    Core->SetAlpha(0.25f);
    Core->SetBackColor(0x0000FF);   // red
    Core->SetBorderColor(0xFF0000); // blue
    PixelProbe::cCanvas Canvas(8, 8);
    Core->Events.Paint(*Canvas.CC, 0, 0, 5, 4, Variant());
    // Red at 0.25 inside; blue at 0.375 over it on the border.
    EXPECT_TRUE(Near(0x40400000, Canvas.At(2, 2)));
    EXPECT_TRUE(Near(0x88280060, Canvas.At(0, 0)));
}

} // namespace
