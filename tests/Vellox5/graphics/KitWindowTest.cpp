// The widget tree behind a real window of the backend (SDL's dummy driver): input injected as SDL
// events reaches the widgets, and their painting and the background reach the window's pixels.

#include "KitServices.h"
#include "PixelProbe.h"
#include "WindowPixels.h"
#include "cwProbe.h"
#include "utilities/cMessageLoop.h"
#include "widgets/cWidgetTree.h"

#include "MouseEvents.h"

#include <SDL.h>
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

// Drives a kit form of 800 x 600 with SDL events and checks what its widgets log and what its
// pixels become. SetUp builds a root with a background image, a View that a resize handler spreads
// over the window, and a small Button in it, then runs the message loop until the Button has
// painted. Inject pushes one event and runs the loop until the handlers have added to Log; PixelAt
// reads the window back. The last test changes widgets at random and compares the window,
// repainted in parts, with a paint of the whole tree into a separate canvas.
class KitWindow : public ::testing::Test {
protected:
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::shared_ptr<cImageStore> Images = Vellox5::NewImageStore();
    std::shared_ptr<cFormSet> Forms = Vellox5::NewFormSet(Loop, Images);
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwProbe> View = std::make_shared<cwProbe>();
    std::shared_ptr<cwProbe> Button = std::make_shared<cwProbe>();
    std::vector<std::string> Log;
    cSubscriptions Subscriptions;
    int ButtonPaints = 0;

    void SetUp() override {
        auto Green = Vellox5::NewPixelSurface(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                PixelProbe::Set(*Green, x, y, 0xFF00FF00);
        Images->AddSurface("BackGnd0", Green);

        Form = Forms->CreateForm(2, "Kit window test", true, 800, 600, 0);
        Form->Root()->SetImageKey("BackGnd0");
        Subscriptions.Add(Form->Events.BubblingEvent, [this](const std::shared_ptr<cDispatch>& Sender,
                                                             const std::string& Name,
                                                             std::span<const Variant>) {
            Log.push_back("window:" + Name + (Sender == Button ? " from Undo" : " from another"));
        });
        Subscriptions.Add(Form->Events.ResizeWithDimensions, [this](std::int32_t Width, std::int32_t Height) {
            // View is added with no size below; this handler gives it the window's size, and
            // without it View would cover nothing and get no input.
            View->W->Move(0, 0, static_cast<float>(Width), static_cast<float>(Height));
        });
        auto Mouse = [this](const char* Name) {
            return [this, Name](std::int32_t Button, std::int32_t, float x, float y) {
                std::ostringstream Line;
                Line << "View:" << Name << "(" << Button << "," << x << "," << y << ")";
                Log.push_back(Line.str());
            };
        };
        View->Subscriptions.Add(View->W->Events.MouseDown, Mouse("Down"));
        View->Subscriptions.Add(View->W->Events.MouseMove, Mouse("Move"));
        View->Subscriptions.Add(View->W->Events.MouseUp, Mouse("Up"));
        Button->Subscriptions.Add(Button->W->Events.Paint,
                                  [this](cDrawContext& CC, double, double, double, double, const Variant&) {
                                      ++ButtonPaints;
                                      // The colour has red in its low byte: 0x0000FF here is read
                                      // back from the window as 0xFF0000.
                                      CC.SetSourceColor(0x0000FF, 1.0, 1.0);
                                      CC.Paint(1.0, nullptr);
                                  });
        Form->Widgets()->Add(View, "View", 0, 0, 0, 0, true, 0);
        View->Widgets()->Add(Button, "Undo", 6, 8, 24, 24, true, 0);
        Form->Show(0, {}, 0);
        // Waiting for the Button's first paint ensures that the window is laid out and drawn
        // before a test injects input or reads pixels; if it does not come within the limit, the
        // test ends here.
        ASSERT_TRUE(Forms->RunMessageLoopUntil([this] { return ButtonPaints > 0; }, 10));
    }

    // Pushes Event to the window and dispatches until Log has grown by Count entries.
    void Inject(SDL_Event Event, std::size_t Count) {
        const std::size_t Before = Log.size();
        // The window's id is known once the form exists, so the event gets it here. Whatever is
        // not a motion is treated as a button event, so other kinds of event must not be passed.
        if (Event.type == SDL_MOUSEMOTION)
            Event.motion.windowID = Form->NativeWindowId();
        else
            Event.button.windowID = Form->NativeWindowId();
        ASSERT_EQ(1, SDL_PushEvent(&Event)) << SDL_GetError();
        // The result is dropped: when fewer entries arrive in time, the test's own comparison of
        // Log fails. With a Count of 0 the condition holds from the start, so nothing waits for
        // this event.
        Forms->RunMessageLoopUntil([&] { return Log.size() >= Before + Count; }, 1.0);
    }
    Uint32 PixelAt(int x, int y) const { return WindowPixelAt(Form->NativeWindowId(), x, y); }
};

TEST_F(KitWindow, ADragThatLeavesTheWindowStaysWithThePressedWidget) {
    // View starts at (0, 0) and fills the window, so its coordinates are the window's. The release
    // lies 100 to the right of the window and 20 above it, yet both later events reach View with
    // those positions, and the move reports button 1 as held.
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200), 1);
    Inject(MouseMotionEvent(0, 0, 900, -20), 1);
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, -20), 1);
    EXPECT_THAT(Log, ElementsAre("View:Down(1,300,200)", "View:Move(1,900,-20)", "View:Up(1,900,-20)"));
}

TEST_F(KitWindow, AClickOnAChildBubblesToTheWindowAndPaintingReachesThePixels) {
    // (10, 12) lies in the Button, which covers 6 to 29 across and 8 to 31 down. The press adds
    // nothing to Log, since View is not hit and the Button has no handler that logs it, hence the
    // Count of 0; the release brings the click.
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 12), 0);
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 12), 1);
    EXPECT_THAT(Log, ElementsAre("window:W_Click from Undo"));
    EXPECT_EQ(0x00FF00u, PixelAt(400, 300)) << "the background image, stretched";
    EXPECT_EQ(0x00FF00u, PixelAt(799, 599));
    EXPECT_EQ(0xFF0000u, PixelAt(6, 8)) << "the button's own paint";
    EXPECT_EQ(0xFF0000u, PixelAt(29, 31));
    EXPECT_EQ(0x00FF00u, PixelAt(30, 32));
}

// The window is painted and uploaded only where something was marked; whatever was marked, in
// whatever order, the window must show what a paint of the whole window shows.
TEST_F(KitWindow, AfterAnySeriesOfPartialPaintsTheWindowEqualsAWholePaint) {
    auto Tree = std::dynamic_pointer_cast<cWidgetTree>(Form->Root());
    ASSERT_TRUE(Tree);
    // Fifteen different colours, so that a wrong place or scale shows. From x + 3 * y = 5 on the
    // product exceeds 24 bits, and the OR keeps the alpha at 0xFF regardless.
    auto Striped = Vellox5::NewPixelSurface(3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            PixelProbe::Set(*Striped, x, y,
                            0xFF000000u | (0x3F1F0Fu * static_cast<std::uint32_t>(x + 3 * y)));
    Images->AddSurface("BackGnd1", Striped);
    // A translucent rectangle with a border at fractional places, as the selection is drawn, and a
    // child of it that reaches past its edge.
    auto Band = std::make_shared<cwProbe>();
    auto Inner = std::make_shared<cwProbe>();
    Band->Subscriptions.Add(Band->W->Events.Paint,
                            [](cDrawContext& CC, double, double, double dx, double dy, const Variant&) {
                                CC.SetSourceColor(0x00FFFF, 0.3, 1.0);
                                CC.Rectangle(0, 0, dx, dy, true);
                                // Fill has to keep the path, so that Stroke draws the border of
                                // the same rectangle.
                                CC.Fill(true);
                                CC.SetSourceColor(0x00FF00, 1.0, 1.0);
                                CC.SetLineWidth(1, 0);
                                CC.Stroke(false);
                            });
    Inner->Subscriptions.Add(Inner->W->Events.Paint,
                             [](cDrawContext& CC, double, double, double, double, const Variant&) {
                                 CC.SetSourceColor(0xFF00FF, 0.6, 1.0);
                                 CC.Paint(1.0, nullptr);
                             });
    // A surface stretched along its rows, as the view draws one narrower than itself.
    auto Wide = std::make_shared<cwProbe>();
    auto Rows = Vellox5::NewPixelSurface(7, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 7; ++x)
            PixelProbe::Set(*Rows, x, y, 0xFF000000u | (0x251B13u * static_cast<std::uint32_t>(x + y)));
    Wide->Subscriptions.Add(Wide->W->Events.Paint,
                            [Rows](cDrawContext& CC, double, double, double dx, double, const Variant&) {
                                CC.DrawSurface(Rows, 0, 0, dx, Rows->Height(), 1, 1.0, 0);
                            });
    // The selection itself: flat inside its frame, so its moves mark only its edges.
    auto Flat = std::make_shared<cwProbe>();
    Flat->Subscriptions.Add(Flat->W->Events.Paint,
                            [](cDrawContext& CC, double, double, double dx, double dy, const Variant&) {
                                CC.SetLineWidth(1, 0);
                                CC.Rectangle(0, 0, dx, dy, true);
                                CC.SetSourceColor(0x00FFFF, 0.5, 1.0);
                                CC.Fill(true);
                                CC.SetSourceColor(0x00FF00, 0.75, 1.0);
                                CC.Stroke(false);
                            });
    Flat->W->SetFlatBorder(1);
    View->Widgets()->Add(Wide, "Wide", 0, 250, 800, 300, true, 0);
    View->Widgets()->Add(Band, "Band", 100.5f, 80.25f, 200, 150, true, 0);
    Band->Widgets()->Add(Inner, "Inner", 150, 20, 80, 40, true, 0);
    View->Widgets()->Add(Flat, "Flat", 300, 200, 100, 80, true, 0);

    // The fixed seed repeats the same run with one standard library; another may turn the
    // generator's numbers into other values, as the standard leaves the distributions' method
    // open.
    std::mt19937 Random(14);
    const auto Uniform = [&](float Low, float High) {
        return std::uniform_real_distribution<float>(Low, High)(Random);
    };
    for (int Step = 0; Step < 60; ++Step) {
        const int What = std::uniform_int_distribution<int>(0, 7)(Random);
        SCOPED_TRACE("step " + std::to_string(Step) + ", change " + std::to_string(What));
        switch (What) {
        case 0:
            // The ranges reach past the window and down to no size: a left of -50 or of 750 with a
            // width up to 300 is cut at an edge.
            Band->W->Move(Uniform(-50, 750), Uniform(-50, 550), Uniform(0, 300), Uniform(0, 200));
            break;
        case 1:
            Band->W->SetVisible(!Band->W->Visible());
            break;
        case 2:
            Inner->W->Move(Uniform(-20, 200), Uniform(-20, 150), Uniform(1, 120), Uniform(1, 80));
            break;
        case 3:
            Button->W->Move(Uniform(0, 780), Uniform(0, 580), 24, 24);
            break;
        case 4:
            Form->Root()->SetImageKey(Step % 2 == 0 ? "BackGnd0" : "BackGnd1");
            break;
        case 5:
            Inner->W->Refresh();
            break;
        case 6: {
            // A drag's move: the corner stays, the size grows or shrinks either way.
            const auto S = Flat->W;
            S->Move(S->Left(), S->Top(), Uniform(1, 400), Uniform(1, 300));
            break;
        }
        default:
            Flat->W->Move(Uniform(-50, 750), Uniform(-50, 550), Uniform(0, 300), Uniform(0, 200));
            break;
        }
        // This has to come before Tree->Paint below, which clears the marks: the window would
        // otherwise miss its own repaint and still show the former step.
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return !Tree->NeedsPaint(); }, 10));
        const std::vector<Uint32> Shown = WindowPixels(Form->NativeWindowId());

        PixelProbe::cCanvas Whole(800, 600);
        Tree->Paint(Whole.Cr);
        cairo_surface_t* Painted = Vellox5::CairoSurfaceOf(*Whole.Surface);
        // cairo may hold back drawing, so it is flushed before the bytes are read directly.
        cairo_surface_flush(Painted);
        const unsigned char* Data = cairo_image_surface_get_data(Painted);
        const int Stride = cairo_image_surface_get_stride(Painted);
        ASSERT_EQ(Shown.size(), 800u * 600u);
        std::size_t Differing = 0;
        std::string First;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                std::uint32_t Word;
                std::memcpy(&Word, Data + y * Stride + 4 * x, 4);
                // The top byte is masked off because the window's pixels come without alpha.
                const Uint32 Expected = Word & 0xFFFFFFu,
                             Actual = Shown[static_cast<std::size_t>(y) * 800 + x];
                // The count goes up at each difference, while the text is built for the first one,
                // so a failure names one place.
                if (Expected != Actual && Differing++ == 0)
                    First = "(" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
                            PixelProbe::Hex(Expected) + ", shown " + PixelProbe::Hex(Actual);
            }
        ASSERT_EQ(Differing, 0u) << "first at " << First;
    }
}

} // namespace
