// The geometry of the view's widgets on a desktop scaled by 1 and by 2: every place and size is in the
// desktop's units, so each case gives the same rectangles at both scales, and only the picture's
// surface counts the display's pixels.

#include "GlowButton/cwGlowButton.h"
#include "Support/FakeGraphics.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct cRect {
    double x = 0, y = 0, Width = 0, Height = 0;
    bool operator==(const cRect&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const cRect& R) {
    return Out << "(" << R.x << ", " << R.y << ", " << R.Width << " x " << R.Height << ")";
}

cRect Place(const cWidgetCore& Core) {
    return {Core.Left(), Core.Top(), Core.UnitWidth(), Core.UnitHeight()};
}

// An 800 x 600 units view with its two history buttons, on cores of the given scale.
class cScaledView {
public:
    explicit cScaledView(float Scale) : Scale(Scale) {
        Kit.Graphics->Scale = Scale;
        // The buttons' image strips: five frames of 24 x 24, and of 48 x 48 for a display scaled by 2.
        for (const std::string Key : {"Undo", "Redo"}) {
            Kit.Graphics->Store->AddSurface(Key, std::make_shared<cFakeSurface>(24, 120));
            Kit.Graphics->Store->AddSurface(Key + "@2x", std::make_shared<cFakeSurface>(48, 240));
        }
        View = std::make_shared<cwOrvaneView>(1);
        Core = std::dynamic_pointer_cast<cFakeWidgetCore>(View->Widget());
        Core->Children->Root = Form;
        std::dynamic_pointer_cast<cFakeWidgetCore>(View->GetSelRect()->Widget())->Children->Root = Form;
        View->Widgets()->Add(std::make_shared<cwGlowButton>(), "Undo", 6, 8, 0, 0, true, 0);
        View->Widgets()->Add(std::make_shared<cwGlowButton>(), "Redo", 32, 8, 0, 0, true, 0);
        Core->Move(0, 0, 800, 600);
    }

    // Shows Text in the view's notice and paints it once, which fits its box to the measured text.
    cWidgetCore& Notify(const std::string& Text) {
        View->Notify(Text, cNoticeKind::Information);
        cWidgetCore& Notice = *View->GetNotice()->Widget();
        cFakeDrawContext CC;
        Notice.Events.Paint(CC, 0, 0, Notice.UnitWidth(), Notice.UnitHeight(), Variant());
        return Notice;
    }
    cRect Button(const char* Key) { return Place(*View->Widgets()->Item(Key)->Widget()); }
    cRect PictureArea() {
        cFakeDrawContext CC;
        Core->Events.Paint(CC, 0, 0, Core->UnitWidth(), Core->UnitHeight(), Variant());
        const auto& [x, y, Width, Height] = CC.LastSurfaceArea;
        return {x, y, Width, Height};
    }

    const float Scale;
    cFakeGraphicsScope Kit;
    std::shared_ptr<cFakeFormRoot> Form = std::make_shared<cFakeFormRoot>();
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cFakeWidgetCore> Core;
};

// A 20-character notice measures 7 units a character: its box is 140 + 2 x 12 wide and one line of
// 18 plus 2 x 4 high, centred at the top.
const std::string NoticeText = "twenty characters ok";

struct cGeometryCase {
    const char* Name;
    std::function<std::vector<cRect>(cScaledView&)> Measure;
    std::vector<cRect> Expected;
};

const cGeometryCase Cases[] = {
    {"the notice shown, centred",
     [](cScaledView& V) { return std::vector{Place(V.Notify(NoticeText))}; },
     {{318, 8, 164, 26}}},
    {"the notice refitted on every resize while it shows",
     [](cScaledView& V) {
         cWidgetCore& Notice = V.Notify(NoticeText);
         std::vector<cRect> Places;
         for (const float Width : {1000.0f, 800.0f, 1000.0f}) {
             V.Core->Move(0, 0, Width, 600);
             Places.push_back(Place(Notice));
         }
         return Places;
     },
     {{418, 8, 164, 26}, {318, 8, 164, 26}, {418, 8, 164, 26}}},
    {"the selection moved with the pointer",
     [](cScaledView& V) {
         V.Core->Events.MouseDown(1, 0, 100, 100);
         std::vector Places{Place(*V.View->GetSelRect()->Widget())};
         V.Core->Events.MouseMove(1, 0, 300, 250);
         Places.push_back(Place(*V.View->GetSelRect()->Widget()));
         return Places;
     },
     {{101, 101, 1, 1}, {101, 101, 199, 149}}},
    {"the buttons placed, one frame of their plain strips each, whichever strip they paint",
     [](cScaledView& V) {
         return std::vector{V.Button("Undo"), V.Button("Redo")};
     },
     {{6, 8, 24, 24}, {32, 8, 24, 24}}},
    {"the picture's surface has the view's pixels",
     [](cScaledView& V) {
         const auto& Surface = *V.View->GetImageSurface();
         return std::vector{cRect{0, 0, Surface.Width() / V.Scale, Surface.Height() / V.Scale}};
     },
     {{0, 0, 800, 600}}},
    {"a picture wider than a band row is stretched over the view",
     [](cScaledView& V) {
         V.Core->Move(0, 0, 4500, 600);
         return std::vector{V.PictureArea()};
     },
     {{0, 0, 4500, 600}}},
};

class WidgetGeometry : public testing::TestWithParam<std::tuple<float, cGeometryCase>> {};

TEST_P(WidgetGeometry, IsInUnitsAtEveryScale) {
    const auto& [Scale, Case] = GetParam();
    cScaledView View(Scale);
    EXPECT_EQ(Case.Measure(View), Case.Expected) << Case.Name << " at scale " << Scale;
}

INSTANTIATE_TEST_SUITE_P(Scales, WidgetGeometry,
                         testing::Combine(testing::Values(1.0f, 2.0f), testing::ValuesIn(Cases)));

} // namespace
