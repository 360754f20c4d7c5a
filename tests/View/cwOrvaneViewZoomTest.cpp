// Zoom and history in a real window: one drag and one click injected into the window's event queue
// prove that the kit's own event delivery (hit-testing, capture, the click, bubbling) reaches the
// view and its buttons, and that the pictures they start are exact. The rules of the drag and of
// the history steps are stated case by case by the view's tests on stand-ins of the kit.

#include "App/modMain.h"
#include "GlowButton/cwGlowButton.h"
#include "MouseEvents.h"
#include "Support/ExactPicture.h"
#include "Support/KitFixture.h"
#include "Support/PlaneRect.h"
#include "View/cOrvaneCoords.h"
#include "View/cUndoRedo.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// A window laid out as the main window lays it out: the view over the client area and the two
// history buttons on the view.
class cWindowRig {
public:
    cWindowRig(std::int32_t Width, std::int32_t Height) {
        AddButtonImages(BasePath());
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
        Form->Show(0, Variant(), 0);
    }
    ~cWindowRig() { Form->Close(); }

    bool WaitForPictures(int Count) {
        return KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Pictures >= Count; }, 60);
    }
    void Push(SDL_Event Event) {
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        // The kit's loop takes every queued event in and handles it.
        ASSERT_TRUE(KitGraphics->FormSet()->RunMessageLoopUntil(
            [] { return !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }, 5));
    }
    void Button(Uint32 Type, int x, int y) {
        Push(MouseButtonEvent(Form->NativeWindowId(), Type, SDL_BUTTON_LEFT, x, y));
        Held = Type == SDL_MOUSEBUTTONDOWN ? SDL_BUTTON(SDL_BUTTON_LEFT) : 0;
    }
    void Motion(int x, int y) { Push(MouseMotionEvent(Form->NativeWindowId(), Held, x, y)); }
    std::shared_ptr<cWidgetCore> Selection() const { return View->GetSelRect()->Widget(); }

    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cwGlowButton> Undo, Redo;
    int Pictures = 0;
    std::uint32_t Held = 0;
    cSubscriptions Subscriptions;
};

void ExpectRect(const cOrvaneCoords& Coords, const cPlaneRect& R) {
    EXPECT_EQ(Coords.x, R.x);
    EXPECT_EQ(Coords.y, R.y);
    EXPECT_EQ(Coords.Width, R.Width);
    EXPECT_EQ(Coords.Height, R.Height);
}

TEST(OrvaneViewInWindow, ADragZoomsAndAClickOnUndoStepsBackWithExactPictures) {
    EnsureKitLoaded();
    cWindowRig Rig(800, 600);
    ASSERT_TRUE(Rig.WaitForPictures(1));

    Rig.Motion(200, 150);
    Rig.Button(SDL_MOUSEBUTTONDOWN, 200, 150);
    EXPECT_TRUE(Rig.Selection()->Visible());
    Rig.Motion(600, 450);
    EXPECT_EQ(Rig.Selection()->UnitWidth(), 399.0f);
    Rig.Button(SDL_MOUSEBUTTONUP, 600, 450);
    EXPECT_FALSE(Rig.Selection()->Visible());
    ASSERT_TRUE(Rig.WaitForPictures(2));
    ExpectRect(Rig.View->GetCoords(), ZoomedRect(StartRect, 200, 150, 600, 450, 800, 600));
    EXPECT_TRUE(Rig.Undo->Widget()->Enabled());
    EXPECT_FALSE(Rig.Redo->Widget()->Enabled());
    ExpectExactPicture(*Rig.View);

    Rig.Motion(12, 14); // on "Undo"
    Rig.Button(SDL_MOUSEBUTTONDOWN, 12, 14);
    Rig.Button(SDL_MOUSEBUTTONUP, 12, 14);
    ASSERT_TRUE(Rig.WaitForPictures(3));
    ExpectRect(Rig.View->GetCoords(), StartRect);
    EXPECT_FALSE(Rig.Undo->Widget()->Enabled());
    EXPECT_TRUE(Rig.Redo->Widget()->Enabled());
    EXPECT_EQ(Rig.View->GetHistory().Count(), 2);
    ExpectExactPicture(*Rig.View);
}

} // namespace
