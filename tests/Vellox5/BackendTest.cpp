// The backend under SDL's dummy driver: injected SDL events reach the window's tree in drawable
// pixels, the window reports its sizes, closing ends the loop, and the painting lands in the window.
#include "KitServices.h"
#include "WindowPixels.h"
#include "backend/cSdlVideo.h"
#include "cBackendFixture.h"
#include "cDisplay.h"
#include "cRecordingTree.h"
#include "utilities/cMessageLoop.h"
#include "utilities/cPaintPacer.h"

#include "MouseEvents.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Runs a form through the kit's own message loop: Open shows it and waits until it is live, Inject
// feeds it one SDL event, and the tests then read what came out in Sizes, Tree->Calls and
// Tree->Paints. Nothing is dispatched between loop runs, so a check placed before the loop has run
// sees the old state.
class BackendTest : public cBackendFixture {
public:
    // The sizes reported by the form, in order of arrival. After Open it already holds the first
    // one, so a test waiting for a change waits for two entries.
    std::vector<std::pair<int, int>> Sizes;
    cSubscriptions Subscriptions;

    void Open(int Width = 800, int Height = 600) {
        CreateWindow("Backend test", Width, Height);
        // Subscribed before Show, so that the first size report cannot be missed; the wait below
        // depends on it.
        Subscriptions.Add(Form->Events.ResizeWithDimensions,
                          [this](std::int32_t W, std::int32_t H) { Sizes.emplace_back(W, H); });
        Form->Show(0, {}, 0);
        // Both conditions are needed: a test may compare sizes at once, and one that counts paints
        // must not mistake the first paint for its own.
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return !Sizes.empty() && Tree->Paints > 0; }, 10));
    }

    SDL_Window* Window() const { return SDL_GetWindowFromID(Form->NativeWindowId()); }
    // Runs the form set's message loop; a timer ends it after Limit if nothing else does first.
    // Returns whether the timer had to.
    bool RunLoopEndedByTimer(std::chrono::milliseconds Limit) {
        bool ByTimer = false;
        // The timer keeps a loop that fails to end from hanging the whole run. Its callback sets
        // ByTimer, so the result tells a loop that ended by itself (false) from one that had to be
        // stopped (true).
        const auto Guard = Loop->StartTimer(Limit, [&] {
            ByTimer = true;
            Forms->QuitMessageLoop();
        });
        Forms->RunMessageLoop();
        // The callback refers to the local ByTimer, so a timer that has not fired must be stopped
        // before this function returns.
        Loop->StopTimer(Guard);
        return ByTimer;
    }

    // Pushes Event addressed to the form's window and dispatches until the tree has Count more calls.
    void Inject(SDL_Event Event, std::size_t Count = 1) {
        // Counted before the push, so that calls left by earlier injections do not satisfy the
        // wait.
        const std::size_t Before = Tree->Calls.size();
        // SDL_Event is a union, and the window id belongs to the member that fits the type.
        // Whatever is not a window, motion or wheel event is treated as a button event, so a key
        // event needs its own way in. Event is a copy, so the caller's stays unaddressed.
        if (Event.type == SDL_WINDOWEVENT)
            Event.window.windowID = Form->NativeWindowId();
        else if (Event.type == SDL_MOUSEMOTION)
            Event.motion.windowID = Form->NativeWindowId();
        else if (Event.type == SDL_MOUSEWHEEL)
            Event.wheel.windowID = Form->NativeWindowId();
        else
            Event.button.windowID = Form->NativeWindowId();
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        // With Count 0 the condition holds from the start, so the wait asks for no call; this
        // suits events that must record nothing. A test then injects a further event and compares
        // the whole list. The wait's own result is not checked: if a call is missing, the caller's
        // comparison of Tree->Calls fails.
        Forms->RunMessageLoopUntil([&] { return Tree->Calls.size() >= Before + Count; }, 0.5);
    }

    // Static, like WheelEvent, because the parameter table below is built without a fixture. The
    // window id stays 0 until Inject or the test fills it in.
    static SDL_Event WindowEvent(Uint8 What) {
        SDL_Event E{};
        E.type = SDL_WINDOWEVENT;
        E.window.event = What;
        return E;
    }
    static SDL_Event WheelEvent(Sint32 Notches, Uint32 Direction, Sint32 x, Sint32 y) {
        SDL_Event E{};
        E.type = SDL_MOUSEWHEEL;
        E.wheel.y = Notches;
        E.wheel.direction = Direction;
        E.wheel.mouseX = x;
        E.wheel.mouseY = y;
        return E;
    }
    Uint32 PixelAt(int x, int y) const { return WindowPixelAt(Form->NativeWindowId(), x, y); }
};

TEST_F(BackendTest, ReportsTheFirstSizeOnceAndEveryChange) {
    Open();
    EXPECT_THAT(Sizes, ElementsAre(std::pair(800, 600)));
    EXPECT_EQ(Tree->Width, 800);
    EXPECT_EQ(Tree->Height, 600);

    SDL_SetWindowSize(Window(), 1000, 700);
    // The outcome is not asserted here; if the second size never comes, the exact list below fails
    // and shows which sizes did.
    Forms->RunMessageLoopUntil([&] { return Sizes.size() >= 2; }, 2);
    // Nothing changed since: a further pass must not report the size again.
    Forms->RunMessageLoopUntil([] { return false; }, 0.05);
    // ElementsAre compares the full list, so a size reported twice fails just as a missing one
    // does.
    EXPECT_THAT(Sizes, ElementsAre(std::pair(800, 600), std::pair(1000, 700)));
    EXPECT_EQ(Tree->Width, 1000);
}

struct cInputCase {
    const char* Name;
    SDL_Event Event;
    const char* Expected;
};

// BackendTest already brings testing::Test with it, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class BackendInputTest : public BackendTest, public testing::WithParamInterface<cInputCase> {};

TEST_P(BackendInputTest, TranslatesOneEvent) {
    Open();
    Inject(GetParam().Event);
    // An exact list of one: the event must give a single call, and Open must have recorded none of
    // its own.
    EXPECT_THAT(Tree->Calls, ElementsAre(GetParam().Expected)) << GetParam().Name;
}

// The expected texts fix the translation. Buttons become 1 for left, 2 for right and 4 for middle.
// SDL goes on counting presses, but the tree sees pairs: 1, 2, 3, 4 arrive as clicks 1, 2, 1, 2. A
// flipped wheel has its sign turned, so 2 notches arrive as -2.
INSTANTIATE_TEST_SUITE_P(
    Events, BackendInputTest,
    testing::Values(
        cInputCase{"left", MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
                   "down 1 shift 0 at 10,20 clicks 1"},
        cInputCase{"right", MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2),
                   "down 2 shift 0 at 1,2 clicks 1"},
        cInputCase{"middle", MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2),
                   "down 4 shift 0 at 1,2 clicks 1"},
        cInputCase{"second press", MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, 2),
                   "down 1 shift 0 at 5,5 clicks 2"},
        cInputCase{"third press starts a new pair",
                   MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, 3),
                   "down 1 shift 0 at 5,5 clicks 1"},
        cInputCase{"fourth press", MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, 4),
                   "down 1 shift 0 at 5,5 clicks 2"},
        cInputCase{"release", MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 799, 599),
                   "up 2 shift 0 at 799,599"},
        cInputCase{"move", MouseMotionEvent(0, 0, 400, 300), "move shift 0 at 400,300"},
        cInputCase{"leave without buttons", BackendTest::WindowEvent(SDL_WINDOWEVENT_LEAVE), "left window"},
        cInputCase{"wheel away", BackendTest::WheelEvent(1, SDL_MOUSEWHEEL_NORMAL, 30, 40),
                   "wheel 1 shift 0 at 30,40"},
        cInputCase{"wheel flipped", BackendTest::WheelEvent(2, SDL_MOUSEWHEEL_FLIPPED, 5, 6),
                   "wheel -2 shift 0 at 5,6"}),
    [](const auto& Info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // "second press" becomes "second_press". The cast is needed because isalnum is undefined
        // for a negative char.
        std::string Name = Info.param.Name;
        for (char& C : Name)
            if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
        return Name;
    });

TEST_F(BackendTest, KeysReachTheWindowWithTheirModifiersOncePerPress) {
    Open();
    std::vector<std::pair<std::int32_t, std::int32_t>> Keys;
    Subscriptions.Add(Form->Events.KeyDown,
                      [&](std::int32_t KeyCode, std::int32_t Shift) { Keys.emplace_back(KeyCode, Shift); });
    // Only queues the press. All twelve are dispatched together by the loop further down, so the
    // order of delivery is tested too.
    const auto Press = [&](SDL_Keycode Key, Uint16 Mod, Uint8 Repeat = 0) {
        SDL_Event E{};
        E.type = SDL_KEYDOWN;
        E.key.windowID = Form->NativeWindowId();
        E.key.keysym.sym = Key;
        // The modifiers are set in the event alone, not in SDL's keyboard state, so the expected
        // masks can come only from the event.
        E.key.keysym.mod = Mod;
        E.key.repeat = Repeat;
        ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
    };
    Press(SDLK_z, KMOD_LCTRL);
    Press(SDLK_z, KMOD_LCTRL | KMOD_RSHIFT);
    Press(SDLK_LEFT, KMOD_NONE, 1); // held down: not delivered again
    Press(SDLK_EQUALS, KMOD_LSHIFT);
    Press(SDLK_KP_MINUS, KMOD_NONE);
    Press(SDLK_RIGHTBRACKET, KMOD_NONE);
    Press(SDLK_LEFTBRACKET, KMOD_RSHIFT);
    Press(SDLK_F11, KMOD_LALT);
    Press(SDLK_CAPSLOCK, KMOD_NONE); // no kit code
    Press(SDLK_ESCAPE, KMOD_NONE);
    Press(SDLK_COMMA, KMOD_NONE);
    Press(SDLK_PERIOD, KMOD_LSHIFT);
    // Twelve presses less the repeat and Caps Lock leave ten. Both dropped ones are queued before
    // the last press, so delivering either by mistake would shift the list and fail the
    // comparison.
    Forms->RunMessageLoopUntil([&] { return Keys.size() >= 10; }, 2);
    using KC = std::pair<std::int32_t, std::int32_t>;
    // Letters arrive as capitals, 'Z' for SDLK_z, and the left and right variants of a modifier
    // give the same mask.
    EXPECT_THAT(Keys,
                ElementsAre(KC{'Z', KeyCodes::CtrlMask}, KC{'Z', KeyCodes::CtrlMask | KeyCodes::ShiftMask},
                            KC{KeyCodes::Equals, KeyCodes::ShiftMask}, KC{KeyCodes::KeypadSubtract, 0},
                            KC{KeyCodes::RightBracket, 0}, KC{KeyCodes::LeftBracket, KeyCodes::ShiftMask},
                            KC{KeyCodes::F(11), KeyCodes::AltMask}, KC{KeyCodes::Escape, 0},
                            KC{KeyCodes::Comma, 0}, KC{KeyCodes::Period, KeyCodes::ShiftMask}));
}

TEST_F(BackendTest, WithoutWaitingTheLoopDispatchesWhatIsPendingAndReturns) {
    Open();
    SDL_Event Move = MouseMotionEvent(0, 0, 3, 4);
    Move.motion.windowID = Form->NativeWindowId();
    // Pushed directly, because Inject would run the loop itself and leave nothing pending for the
    // call under test.
    SDL_PushEvent(&Move);
    Forms->RunMessageLoop(0, false);
    EXPECT_THAT(Tree->Calls, ElementsAre("move shift 0 at 3,4"));
}

TEST_F(BackendTest, ExtraButtonsAreNotPassedOn) {
    Open();
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5), 0);
    Inject(MouseMotionEvent(0, 0, 6, 6));
    EXPECT_THAT(Tree->Calls, ElementsAre("move shift 0 at 6,6"));
}

TEST_F(BackendTest, ShiftComesFromTheKeyboardState) {
    Open();
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT));
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
    // The modifier state is global to SDL, so it is cleared for the tests that follow, but only
    // after Inject has dispatched the press that reads it.
    SDL_SetModState(KMOD_NONE);
    EXPECT_THAT(Tree->Calls, ElementsAre("down 1 shift 7 at 1,1 clicks 1"));
}

TEST_F(BackendTest, ADragOutsideTheWindowLeavesItOnlyAtTheRelease) {
    Open();
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 790, 10));
    Inject(MouseMotionEvent(0, 0, 850, -5));
    // The pressed widget keeps the pointer: no leave while the button is held.
    Inject(WindowEvent(SDL_WINDOWEVENT_LEAVE), 0);
    // Waits for two calls: the release and the leave that was held back until then. The
    // coordinates outside the window, even negative ones, arrive unclamped.
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 860, -8), 2);
    EXPECT_THAT(Tree->Calls, ElementsAre("down 1 shift 0 at 790,10 clicks 1", "move shift 0 at 850,-5",
                                         "up 1 shift 0 at 860,-8", "left window"));
}

TEST_F(BackendTest, ClosingTheLastShownWindowEndsTheLoop) {
    Open();
    SDL_Event Close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Close.window.windowID = Form->NativeWindowId();
    SDL_PushEvent(&Close);
    EXPECT_FALSE(RunLoopEndedByTimer(std::chrono::seconds(10)));
    EXPECT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_SHOWN);
}

TEST_F(BackendTest, ALoopStartedAfterTheLastWindowClosedReturns) {
    Open();
    // Closed before the loop starts, so no close event is left to end it; the loop has to notice
    // by itself that no window is shown.
    Form->Close();
    EXPECT_FALSE(RunLoopEndedByTimer(std::chrono::seconds(10)));
}

TEST_F(BackendTest, ClosingOneOfTwoWindowsKeepsTheLoopRunning) {
    Open();
    auto Second = Forms->CreateForm(2, "Second", true, 200, 100, 0);
    Second->Show();
    Second->Close();
    // Here the timer is the expected end, so this test takes the full 200 ms whenever it passes.
    EXPECT_TRUE(RunLoopEndedByTimer(std::chrono::milliseconds(200)));
}

struct cPaintCase {
    int Width, Height;
};
class BackendPaintTest : public BackendTest, public testing::WithParamInterface<cPaintCase> {};

// Frames wider than a texture tile are shown in pieces; each must land at its place.
TEST_P(BackendPaintTest, TheTreesPaintingFillsTheWindow) {
    const auto [W, H] = GetParam();
    Open(W, H);
    // The first two samples lie near the left and right edges, so that in a wide frame a misplaced
    // piece shows; the third takes the bottom row, which the tree leaves unpainted.
    EXPECT_EQ(PixelAt(50, 50), 0xFF0000u);
    EXPECT_EQ(PixelAt(W - 50, 50), 0x0000FFu);
    EXPECT_EQ(PixelAt(W / 2, H - 1), 0x000000u) << "uncovered pixels are black";

    const int Before = Tree->Paints;
    Tree->Refresh();
    Forms->RunMessageLoopUntil([&] { return Tree->Paints > Before; }, 2);
    EXPECT_EQ(Tree->Paints, Before + 1) << "a Refresh outside the loop is painted at its next pass";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BackendPaintTest,
                         testing::Values(cPaintCase{800, 600}, cPaintCase{5000, 300}, cPaintCase{300, 4500},
                                         cPaintCase{8200, 4100}));

// While results are on their way a requested paint is held, but a pointer move is answered at once
// (a drag's selection follows the pointer); a click waits with the rest, so that a double click's
// release does not hold up the first results of the picture it started.
TEST_F(BackendTest, WhileResultsAreAwaitedAMoveIsPaintedAtOnceAndAClickWaits) {
    Open();
    Loop->ResultExpected();
    const int Before = Tree->Paints;
    // Taken before the Refresh, so the time measured below is never shorter than the paint has
    // been held.
    const auto Asked = std::chrono::steady_clock::now();
    Tree->Refresh();
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20));
    // The hold lasts a frame at least; a machine so slow that the clicks took longer has no figure.
    if (std::chrono::steady_clock::now() - Asked < cPaintPacer::FrameTime) {
        EXPECT_EQ(Tree->Paints, Before) << "a click was painted while results were awaited";
    }
    Inject(MouseMotionEvent(0, 0, 400, 300));
    // One paint, not two: the move's paint also covers the Refresh that was being held.
    EXPECT_EQ(Tree->Paints, Before + 1) << "a pointer move waited for the results";
    // Settles the one result announced above, so that the loop is not left waiting for it.
    Loop->ResultsSettled(1);
}

TEST_F(BackendTest, AMinimisedWindowKeepsWorking) {
    Open();
    SDL_MinimizeWindow(Window());
    Tree->Refresh();
    Forms->RunMessageLoopUntil([] { return false; }, 0.05);
    SDL_RestoreWindow(Window());
    // Taken after the restore, so that a paint made while minimised does not count as the one
    // awaited.
    const int Before = Tree->Paints;
    Tree->Refresh();
    EXPECT_TRUE(Forms->RunMessageLoopUntil([&] { return Tree->Paints > Before; }, 2));
}

TEST_F(BackendTest, AnIdleLoopSleeps) {
    Open();
    int Passes = 0;
    // Counted through a timer-free condition: each pass of the loop checks it once.
    Forms->RunMessageLoopUntil([&] { return ++Passes > 1000; }, 0.3);
    // A spinning loop would pass 1000 checks and stop early; the bound of 50 leaves room for a few
    // stray wake-ups.
    EXPECT_LT(Passes, 50) << "the loop must block while nothing happens";
}

TEST_F(BackendTest, CaptionAndFormImageKey) {
    Open();
    Form->SetCaption("WorkerThreads: 4");
    Form->SetFormImageKey("BackGnd0");
    EXPECT_EQ(Form->Caption(), "WorkerThreads: 4");
    EXPECT_STREQ(SDL_GetWindowTitle(Window()), "WorkerThreads: 4");
    EXPECT_EQ(Form->FormImageKey(), "BackGnd0");
}

TEST_F(BackendTest, RefusesWhatItDoesNotKnow) {
    struct cCase {
        int Style, Width, Height;
        const char* Message;
    };
    for (const cCase& C :
         {cCase{1, 800, 600, "style 1"}, cCase{2, 0, 600, "0 x 600"}, cCase{2, 800, -1, "800 x -1"}}) {
        // Caught by hand rather than with EXPECT_THROW because the message is checked too: it must
        // name the value that was refused.
        try {
            Forms->CreateForm(C.Style, "x", true, C.Width, C.Height, 0);
            ADD_FAILURE() << "CreateForm(" << C.Style << ", " << C.Width << ", " << C.Height
                          << ") did not fail";
        } catch (const std::invalid_argument& Failure) {
            EXPECT_THAT(Failure.what(), HasSubstr(C.Message));
        }
    }
}

// A display with bounds chosen by the test, so that the placement does not depend on the machine's
// real screens.
class cFixedDisplay : public cDisplay {
public:
    cFixedDisplay(int L, int T, int W, int H) : L(L), T(T), W(W), H(H) {}
    std::string_view ClassName() const override { return "cFixedDisplay"; }
    std::int32_t Left() const override { return L; }
    std::int32_t Top() const override { return T; }
    std::int32_t Width() const override { return W; }
    std::int32_t Height() const override { return H; }
    int L, T, W, H;
};

TEST_F(BackendTest, PlaceOnDisplayCentresTheWindow) {
    Form = Forms->CreateForm(2, "Placed", true, 800, 600, 0);
    struct cCase {
        cFixedDisplay Display;
        int x, y;
    };
    // The window is 800 x 600. On the first display x is (1920 - 800) / 2 = 560 and y is (1080 -
    // 600) / 2 = 240. The second adds its origin: 1920 + 240 = 2160 and 100 + 212 = 312. The third
    // is smaller than the window, where centring would give -80, -60; the window is put at the
    // display's corner instead.
    for (const cCase& C : {cCase{{0, 0, 1920, 1080}, 560, 240}, cCase{{1920, 100, 1280, 1024}, 2160, 312},
                           cCase{{0, 0, 640, 480}, 0, 0}}) {
        Form->PlaceOnDisplay(std::make_shared<cFixedDisplay>(C.Display));
        int x = -1, y = -1;
        SDL_GetWindowPosition(Window(), &x, &y);
        EXPECT_EQ(x, C.x) << "display at " << C.Display.L << "," << C.Display.T << " size " << C.Display.W
                          << " x " << C.Display.H;
        EXPECT_EQ(y, C.y);
    }
    EXPECT_THROW(Form->PlaceOnDisplay(nullptr), std::invalid_argument);
}

// The request is a comma-separated list, compared entry by entry without regard to case. An entry
// must match whole, so "offscreenx" does not ask for "offscreen", and an unset or empty variable
// asks for nothing.
TEST(BackendVideo, AnInvisibleDriverCountsAsAskedForOnlyWhenNamed) {
    struct cCase {
        const char* Driver;
        const char* Requested;
        bool Asked;
    };
    for (const cCase& C :
         {cCase{"offscreen", nullptr, false}, cCase{"offscreen", "", false},
          cCase{"offscreen", "offscreen", true}, cCase{"offscreen", "OFFSCREEN", true},
          cCase{"offscreen", "x11,offscreen", true}, cCase{"offscreen", "x11,wayland", false},
          cCase{"dummy", "dummy", true}, cCase{"offscreen", "offscreenx", false}})
        EXPECT_EQ(cSdlVideo::WasRequested(C.Driver, C.Requested), C.Asked)
            << C.Driver << " with SDL_VIDEODRIVER=" << (C.Requested ? C.Requested : "(unset)");
    EXPECT_TRUE(cSdlVideo::IsInvisible("dummy"));
    EXPECT_TRUE(cSdlVideo::IsInvisible("offscreen"));
    EXPECT_FALSE(cSdlVideo::IsInvisible("x11"));
}

TEST(BackendDisplayList, CountsFromOne) {
    auto Displays = Vellox5::NewDisplayList();
    // An assertion that stops the test, since Item(1) below needs at least one display.
    ASSERT_GE(Displays->Count(), 1);
    auto First = Displays->Item(1);
    EXPECT_GT(First->Width(), 0);
    EXPECT_GT(First->Height(), 0);
    // The two indexes just outside the valid range, 0 and Count() + 1. The sum is an int, so it is
    // cast back to give both entries of the list one type.
    for (std::int16_t Bad : {std::int16_t(0), static_cast<std::int16_t>(Displays->Count() + 1)}) {
        try {
            Displays->Item(Bad);
            ADD_FAILURE() << "Item(" << Bad << ") did not fail";
        } catch (const std::out_of_range& Failure) {
            EXPECT_THAT(Failure.what(), HasSubstr("index " + std::to_string(Bad) + " is outside 1 to"));
        }
    }
}

} // namespace
