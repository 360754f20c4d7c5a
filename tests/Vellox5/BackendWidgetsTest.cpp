// Injected SDL input reaching real widgets through the window's tree, and their painting reaching
// the window, under SDL's dummy driver.
#include "KitServices.h"
#include "WindowPixels.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Text beyond 159 characters is cut off, which the short log entries here never reach. %g drops
// trailing zeros, so a coordinate of 10.0 is logged as "10" and the expected strings can be
// written with whole numbers.
std::string Format(const char* Pattern, auto... Values) {
    char Text[160];
    std::snprintf(Text, sizeof Text, Pattern, Values...);
    return Text;
}

// A widget that logs its mouse events in its own coordinates and fills itself with one colour.
class cwProbe : public cWidget {
public:
    // Made before the constructor's body runs, because the subscriptions there attach to its
    // events. Subscriptions is declared last and so is destroyed first, while the core and the log
    // that the handlers use still exist.
    std::shared_ptr<cWidgetCore> W = Vellox5::NewWidgetCore();
    std::vector<std::string> Log;
    std::int32_t Colour;
    cSubscriptions Subscriptions;

    explicit cwProbe(std::int32_t Colour) : Colour(Colour) {
        Subscriptions.Add(W->Events.MouseDown, [this](std::int32_t B, std::int32_t, float x, float y) {
            Log.push_back(Format("down %d %g,%g", B, x, y));
        });
        Subscriptions.Add(W->Events.MouseMove, [this](std::int32_t B, std::int32_t, float x, float y) {
            Log.push_back(Format("move %d %g,%g", B, x, y));
        });
        Subscriptions.Add(W->Events.MouseUp, [this](std::int32_t B, std::int32_t, float x, float y) {
            Log.push_back(Format("up %d %g,%g", B, x, y));
        });
        Subscriptions.Add(W->Events.DblClick, [this] { Log.push_back("dblclick"); });
        Subscriptions.Add(W->Events.Paint,
                          [this](cDrawContext& CC, double, double, double dx, double dy, const Variant&) {
                              CC.SetSourceColor(this->Colour, 1.0);
                              CC.Rectangle(0, 0, dx, dy, false);
                              CC.Fill(false);
                          });
    }
    std::string_view ClassName() const override { return "cwProbe"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};

class BackendWidgetsTest : public testing::Test {
protected:
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::shared_ptr<cImageStore> Images = Vellox5::NewImageStore();
    std::shared_ptr<cFormSet> Forms = Vellox5::NewFormSet(Loop, Images);
    std::shared_ptr<cKitForm> Form = Forms->CreateForm(2, "Widgets", true, 800, 600, 0);
    std::shared_ptr<cwProbe> A = std::make_shared<cwProbe>(0x0000FF); // red
    std::shared_ptr<cwProbe> B = std::make_shared<cwProbe>(0xFF0000); // blue
    std::vector<std::string> WindowLog;
    cSubscriptions Subscriptions;

    void SetUp() override {
        // A covers x 100 to 299 and B x 400 to 599, both y 100 to 199. The gap between them
        // belongs to no widget, and the tests' coordinates depend on this layout.
        Form->Widgets()->Add(A, "A", 100, 100, 200, 100, true);
        Form->Widgets()->Add(B, "B", 400, 100, 200, 100, true);
        // Records what reaches the form from its widgets. Only A is told apart by identity; an
        // event from B or any other sender reads "from another".
        Subscriptions.Add(Form->Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>& Sender, const std::string& Name,
                                 std::span<const Variant>) {
                              WindowLog.push_back(Name + (Sender == A ? " from A" : " from another"));
                          });
        // Subscribed before Show so that a resize raised while showing is not missed. The handler
        // writes to a local variable, so its subscription is local too and does not outlive SetUp.
        bool Sized = false;
        const auto SizedSubscription =
            Form->Events.ResizeWithDimensions.Subscribe([&](std::int32_t, std::int32_t) { Sized = true; });
        Form->Show();
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return Sized; }, 10));
    }

    // Queues one mouse event at window coordinates; nothing reaches a widget until the loop runs
    // in Dispatch. For a motion, Button and Clicks are ignored and the event's button state stays
    // 0, so the 1 in a logged "move 1" cannot come from the event itself but must be remembered
    // from the press.
    void Push(Uint32 Type, Uint8 Button, int x, int y, Uint8 Clicks = 1) {
        SDL_Event E{};
        E.type = Type;
        if (Type == SDL_MOUSEMOTION) {
            E.motion.windowID = Form->NativeWindowId();
            E.motion.x = x;
            E.motion.y = y;
        } else {
            E.button.windowID = Form->NativeWindowId();
            E.button.button = Button;
            E.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            E.button.clicks = Clicks;
            E.button.x = x;
            E.button.y = y;
        }
        SDL_PushEvent(&E);
    }
    void Dispatch() {
        // The condition never holds, so the loop runs for the whole 0.05 s and has time for the
        // queued input and the repainting that follows.
        Forms->RunMessageLoopUntil([] { return false; }, 0.05);
    }

    Uint32 PixelAt(int x, int y) const { return WindowPixelAt(Form->NativeWindowId(), x, y); }
};

// Widget coordinates are window coordinates less the widget's corner at 100,100: the press at
// 110,120 arrives as 10,20, and the release at 900,-10 as 800,-110, beyond A's bounds.
TEST_F(BackendWidgetsTest, ADragThatLeavesTheWindowStaysWithThePressedWidget) {
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 110, 120);
    Push(SDL_MOUSEMOTION, 0, 450, 150); // over B
    Push(SDL_MOUSEMOTION, 0, 900, -10); // outside the window
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, -10);
    Dispatch();
    EXPECT_THAT(A->Log, ElementsAre("down 1 10,20", "move 1 350,50", "move 1 800,-110", "up 1 800,-110"));
    EXPECT_THAT(B->Log, ElementsAre());
    EXPECT_THAT(WindowLog, ElementsAre()) << "a press and a release apart from the widget are no click";
}

TEST_F(BackendWidgetsTest, TwoQuickPressesAreADoubleClickAndEachPairAClick) {
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 150, 1);
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 150, 1);
    // The click count of 2 makes this press a double click. The widget still gets its plain down
    // first, then dblclick, then the up.
    Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 150, 2);
    Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 150, 2);
    Dispatch();
    EXPECT_THAT(A->Log, ElementsAre("down 1 50,50", "up 1 50,50", "down 1 50,50", "dblclick", "up 1 50,50"));
    EXPECT_THAT(WindowLog, ElementsAre("W_Click from A", "W_Click from A"));
}

TEST_F(BackendWidgetsTest, TheWidgetsPaintingIsInTheWindow) {
    // Widget colours hold red in the low byte, while pixels are read back as 0xRRGGBB, so A's
    // 0x0000FF is expected here as 0xFF0000 and B's the other way round.
    EXPECT_EQ(PixelAt(200, 150), 0xFF0000u);
    EXPECT_EQ(PixelAt(500, 150), 0x0000FFu);
    EXPECT_EQ(PixelAt(350, 150), 0x000000u) << "the window is black where nothing paints";
    A->W->SetVisible(false);
    Dispatch();
    EXPECT_EQ(PixelAt(200, 150), 0x000000u) << "hiding a widget repaints the window without it";
}

} // namespace
