// Zoom and history in a real window: mouse input is injected into the window's event queue, so
// the kit's own event delivery (hit-testing, capture, clicks, bubbling) drives the view.

#include "GlowButton/cwGlowButton.h"
#include "MouseEvents.h"
#include "Support/KitFixture.h"
#include "Support/cPlainWidget.h"
#include "View/cOrvaneCoords.h"
#include "View/cUndoRedo.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A window laid out as the main window lays it out: the view over the client area, the two history
// buttons on the view, plus a plain widget on the view that is not a glow button.
class cWindowRig {
public:
    cWindowRig(std::int32_t Width, std::int32_t Height) {
        for (const char* Key : {"Undo", "Redo"}) {
            const std::string File = BasePath() + "Res/" + Key + ".png";
            if (std::filesystem::exists(File))
                KitGraphics->ImageStore()->AddImageFile(Key, File, 0, 0, 0, 0, 0);
            else
                KitGraphics->ImageStore()->AddSurface(Key,
                                                      KitGraphics->NewSurface(24, 120, 0, Variant(), 0, 0));
        }
        Form = KitGraphics->FormSet()->CreateForm(2, "zoom test", true, Width, Height, 0);
        Subscriptions.Add(
            Form->Events.ResizeWithDimensions, [this](std::int32_t NewWidth, std::int32_t NewHeight) {
                View->Widget()->Move(0, 0, static_cast<float>(NewWidth), static_cast<float>(NewHeight));
            });
        Subscriptions.Add(Form->Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                 std::span<const Variant>) {
                              if (EventName == "OrvaneSetDone") ++Pictures;
                          });
        View = std::dynamic_pointer_cast<cwOrvaneView>(
            Form->Widgets()->Add(std::make_shared<cwOrvaneView>(2), "OrvaneView", 0, 0, 0, 0, false, 0));
        Undo = std::make_shared<cwGlowButton>();
        Redo = std::make_shared<cwGlowButton>();
        View->Widgets()->Add(Undo, "Undo", 6, 8, 0, 0, true, 0);
        View->Widgets()->Add(Redo, "Redo", 32, 8, 0, 0, true, 0);
        Other = std::make_shared<cPlainWidget>();
        View->Widgets()->Add(Other, "Other", static_cast<float>(Width - 60), static_cast<float>(Height - 60),
                             40, 40, true, 0);
        Form->Show(0, Variant(), 0);
    }
    ~cWindowRig() { Form->Close(); }

    bool WaitForPictures(int Count) {
        return KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Pictures >= Count; }, 60);
    }
    // Dispatches what is queued and whatever follows from it for a short while.
    void Settle(double Seconds = 0.3) {
        KitGraphics->FormSet()->RunMessageLoopUntil([] { return false; }, Seconds);
    }

    void Push(SDL_Event Event) {
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        // The kit's loop takes every queued event in and handles it.
        ASSERT_TRUE(KitGraphics->FormSet()->RunMessageLoopUntil(
            [] { return !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }, 5));
    }
    void Button(Uint32 Type, std::uint8_t Which, int x, int y) {
        Push(MouseButtonEvent(Form->NativeWindowId(), Type, Which, x, y));
        if (Type == SDL_MOUSEBUTTONDOWN)
            Held |= SDL_BUTTON(Which);
        else
            Held &= ~SDL_BUTTON(Which);
    }
    void Motion(int x, int y) { Push(MouseMotionEvent(Form->NativeWindowId(), Held, x, y)); }
    void Drag(std::uint8_t Which, int x0, int y0, int x1, int y1) {
        Motion(x0, y0);
        Button(SDL_MOUSEBUTTONDOWN, Which, x0, y0);
        Motion(x1, y1);
        Button(SDL_MOUSEBUTTONUP, Which, x1, y1);
    }
    void Click(int x, int y) { Drag(SDL_BUTTON_LEFT, x, y, x, y); }
    std::shared_ptr<cWidgetCore> Selection() const { return View->GetSelRect()->Widget(); }

    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cwGlowButton> Undo, Redo;
    std::shared_ptr<cPlainWidget> Other;
    int Pictures = 0;
    std::uint32_t Held = 0;
    cSubscriptions Subscriptions;
};

constexpr const char* Start = "(x=-2, y=-1.21, Width=3.2, Height=2.4)";

class OrvaneViewZoom : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureKitLoaded(); }
    void SetUp() override {
        Rig.emplace(800, 600);
        ASSERT_TRUE(Rig->WaitForPictures(1));
    }
    void TearDown() override { Rig.reset(); }
    // Nothing was computed: no new picture comes, and the rectangle is the start one.
    void ExpectNoNewPicture(int Pictures) {
        Rig->Settle();
        EXPECT_EQ(Rig->Pictures, Pictures);
        EXPECT_EQ(Rig->View->GetActiveThreads(), 0);
        EXPECT_EQ(Rig->View->GetCoords().ToString(), Start);
        EXPECT_EQ(Rig->View->GetHistory().Count(), 1);
    }

    std::optional<cWindowRig> Rig;
};

struct cDragCase {
    const char* Name;
    std::uint8_t Button;
    int x0, y0, x1, y1;
    bool Zooms;
};

void PrintTo(const cDragCase& Case, std::ostream* Out) {
    *Out << Case.Name << ": button " << int(Case.Button) << ", (" << Case.x0 << ", " << Case.y0 << ") to ("
         << Case.x1 << ", " << Case.y1 << ")";
}

class OrvaneViewDragInWindow : public OrvaneViewZoom, public ::testing::WithParamInterface<cDragCase> {};

TEST_P(OrvaneViewDragInWindow, ZoomsIntoTheDraggedRectangle) {
    const auto& Case = GetParam();
    Rig->Motion(Case.x0, Case.y0);
    Rig->Button(SDL_MOUSEBUTTONDOWN, Case.Button, Case.x0, Case.y0);
    EXPECT_TRUE(Rig->Selection()->Visible());
    EXPECT_EQ(Rig->Selection()->Left(), Case.x0 + 1);
    EXPECT_EQ(Rig->Selection()->Top(), Case.y0 + 1);
    Rig->Motion(Case.x1, Case.y1);
    EXPECT_EQ(Rig->Selection()->Width(), static_cast<float>(Case.x1 - Case.x0 - 1));
    Rig->Button(SDL_MOUSEBUTTONUP, Case.Button, Case.x1, Case.y1);
    EXPECT_FALSE(Rig->Selection()->Visible());

    if (!Case.Zooms) return ExpectNoNewPicture(1);
    ASSERT_TRUE(Rig->WaitForPictures(2));
    const auto& Coords = Rig->View->GetCoords();
    EXPECT_NEAR(Coords.x, Case.x0 * 3.2 / 800 - 2, 1e-12);
    EXPECT_NEAR(Coords.y, Case.y0 * 2.4 / 600 - 1.21, 1e-12);
    EXPECT_NEAR(Coords.Width, (Case.x1 - Case.x0) * 3.2 / 800, 1e-12);
    EXPECT_NEAR(Coords.Height, (Case.y1 - Case.y0) * 2.4 / 600, 1e-12);
    EXPECT_EQ(Rig->View->GetHistory().Count(), 2);
    EXPECT_TRUE(Rig->Undo->Widget()->Enabled());
    EXPECT_FALSE(Rig->Redo->Widget()->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvaneViewDragInWindow,
    ::testing::Values(cDragCase{"ClickWithoutMoving", SDL_BUTTON_LEFT, 400, 300, 400, 300, false},
                      cDragCase{"ExactlyThree", SDL_BUTTON_LEFT, 400, 300, 403, 303, true},
                      cDragCase{"TwoRightThreeBelow", SDL_BUTTON_LEFT, 400, 300, 402, 303, false},
                      cDragCase{"ThreeRightTwoBelow", SDL_BUTTON_LEFT, 400, 300, 403, 302, false},
                      cDragCase{"UpAndLeft", SDL_BUTTON_LEFT, 400, 300, 200, 100, false},
                      cDragCase{"RightButton", SDL_BUTTON_RIGHT, 200, 150, 600, 450, true},
                      cDragCase{"MiddleButton", SDL_BUTTON_MIDDLE, 200, 150, 600, 450, true}),
    [](const ::testing::TestParamInfo<cDragCase>& Info) { return std::string(Info.param.Name); });

TEST_F(OrvaneViewZoom, MovesWithoutAButtonResizeTheHiddenSelection) {
    Rig->Click(100, 100); // leaves the selection at (101, 101)
    Rig->Motion(300, 250);
    EXPECT_FALSE(Rig->Selection()->Visible());
    EXPECT_EQ(Rig->Selection()->Width(), 199);
    EXPECT_EQ(Rig->Selection()->Height(), 149);
    ExpectNoNewPicture(1);
}

TEST_F(OrvaneViewZoom, UndoAndRedoButtonsWalkTheHistory) {
    Rig->Drag(SDL_BUTTON_LEFT, 200, 150, 600, 450);
    ASSERT_TRUE(Rig->WaitForPictures(2));
    const std::string Zoomed = Rig->View->GetCoords().ToString();

    Rig->Click(12, 14); // on "Undo"
    ASSERT_TRUE(Rig->WaitForPictures(3));
    EXPECT_EQ(Rig->View->GetCoords().ToString(), Start);
    EXPECT_FALSE(Rig->Undo->Widget()->Enabled());
    EXPECT_TRUE(Rig->Redo->Widget()->Enabled());

    Rig->Click(38, 14); // on "Redo"
    ASSERT_TRUE(Rig->WaitForPictures(4));
    EXPECT_EQ(Rig->View->GetCoords().ToString(), Zoomed);
    EXPECT_TRUE(Rig->Undo->Widget()->Enabled());
    EXPECT_FALSE(Rig->Redo->Widget()->Enabled());
    EXPECT_EQ(Rig->View->GetHistory().Count(), 2);
}

TEST_F(OrvaneViewZoom, StepPastEitherEndComputesTheSameRectangleAgain) {
    // The buttons are disabled at the ends, so their clicks are raised as the kit raises them.
    for (const auto& Button : {Rig->Undo, Rig->Redo}) {
        const int Pictures = Rig->Pictures;
        Button->Widget()->RaiseBubblingEvent(Button, "W_Click", {});
        ASSERT_TRUE(Rig->WaitForPictures(Pictures + 1));
        EXPECT_EQ(Rig->View->GetCoords().ToString(), Start);
        EXPECT_EQ(Rig->View->GetHistory().Position(), 1);
    }
}

TEST_F(OrvaneViewZoom, ClickOnAWidgetThatIsNoGlowButtonChangesNothing) {
    Rig->Click(800 - 40, 600 - 40);
    ExpectNoNewPicture(1);
    Rig->Other->Widget()->RaiseBubblingEvent(Rig->Other, "W_Click", {});
    ExpectNoNewPicture(1);
}

TEST(OrvaneViewZoomSquare, WideSelectionIsSqueezedIntoTheSquareView) {
    EnsureKitLoaded();
    cWindowRig Rig(600, 600);
    ASSERT_TRUE(Rig.WaitForPictures(1));
    Rig.Drag(SDL_BUTTON_LEFT, 100, 100, 400, 500); // 1.6 x 1.6 of the plane
    ASSERT_TRUE(Rig.WaitForPictures(2));
    ASSERT_NEAR(Rig.View->GetCoords().Width, Rig.View->GetCoords().Height, 1e-12);
    Rig.Drag(SDL_BUTTON_LEFT, 100, 100, 300, 200);
    ASSERT_TRUE(Rig.WaitForPictures(3));
    EXPECT_NEAR(Rig.View->GetxStep() / Rig.View->GetyStep(), 2.0, 1e-9);
}

} // namespace
