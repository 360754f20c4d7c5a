// What a window shows after the kit painted only what changed equals what it shows after a paint of
// the whole window, on a real display: X11 (the private X server), or, with ORVANE_PAINT_BACKEND set
// to "wayland", a Wayland compositor (weston, whose output is a window of that X server, at scale 2).
// The widgets are those of a picture viewer: a picture with transparent pixels over the same picture
// as the window's background, a translucent selection that a drag stretches and the pointer's moves
// refresh, a small translucent button. After each change the screen is read back; then the whole
// window is marked, painted, and read back again, and the two must be equal pixel for pixel.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would trip over.
#include <gtest/gtest.h>

#include "Kit.h"
#include "KitLoader.h"
#include "MouseEvents.h"
#include "cProgramRun.h"
#include "cX11Session.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

bool OnWayland() {
    const char* Backend = std::getenv("ORVANE_PAINT_BACKEND");
    return Backend != nullptr && std::string(Backend) == "wayland";
}

// On X11 the window holds more pixels than the loop paints in one slice ahead, so that a refresh of
// the whole picture while a worker computes is painted in several; the compositor's output at scale 2
// holds the smaller window.
int WindowWidth() {
    return OnWayland() ? 400 : 800;
}
int WindowHeight() {
    return OnWayland() ? 300 : 600;
}

// A widget that paints through a function, and whose mouse events go to functions.
class cwPainted : public cWidget {
public:
    std::shared_ptr<cWidgetCore> W;
    cSubscriptions Subscriptions;
    explicit cwPainted(cGraphics& Graphics) : W(Graphics.NewWidgetCore()) {}
    std::string_view ClassName() const override { return "cwPainted"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};

class PaintOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (OnWayland()) StartCompositor();
        Root = KitLoader::LoadKit(ProgramFolder());
        Graphics = Root->Graphics();
        Forms = Graphics->FormSet();
        Form = Forms->CreateForm(2, "Paint on screen", false, WindowWidth(), WindowHeight(), 0);
        Picture = std::make_shared<cwPainted>(*Graphics);
        Selection = std::make_shared<cwPainted>(*Graphics);
        Button = std::make_shared<cwPainted>(*Graphics);
        Cover = std::make_shared<cwPainted>(*Graphics);
        // The picture, drawn over the window's background; its set is transparent.
        Picture->Subscriptions.Add(Picture->W->Events.Paint,
                                   [this](cDrawContext& CC, double, double, double, double, const Variant&) {
                                       if (Surface) CC.DrawSurface(Surface, 0, 0, 0, 0, 1, 1.0, 0);
                                   });
        // The selection, as the viewer's: translucent yellow with a green border.
        Selection->Subscriptions.Add(Selection->W->Events.Paint, [](cDrawContext& CC, double, double,
                                                                    double dx, double dy, const Variant&) {
            CC.SetLineWidth(1.0, 0);
            CC.Rectangle(0, 0, dx, dy, true);
            CC.SetSourceColor(0x00FFFF, 0.5, 1.0);
            CC.Fill(true, nullptr);
            CC.SetSourceColor(0x00FF00, 0.75, 1.0);
            CC.Stroke(false, nullptr);
        });
        Selection->W->SetFlatBorder(1);
        Button->Subscriptions.Add(Button->W->Events.Paint,
                                  [](cDrawContext& CC, double, double, double, double, const Variant&) {
                                      CC.SetSourceColor(0xFF4020, 0.6, 1.0);
                                      CC.Paint(1.0, nullptr);
                                  });
        // The view's drag: a press shows the selection one unit past it, every move stretches it and
        // refreshes the whole window, with or without a button held; the release hides it.
        auto& E = Picture->W->Events;
        Picture->Subscriptions.Add(E.MouseDown, [this](std::int32_t, std::int32_t, float x, float y) {
            Selection->W->Move(x + 1, y + 1, 1, 1);
            Selection->W->SetVisible(true);
        });
        Picture->Subscriptions.Add(E.MouseMove, [this](std::int32_t, std::int32_t, float x, float y) {
            const auto S = Selection->W;
            S->Move(S->Left(), S->Top(), x - S->Left(), y - S->Top());
            S->Root()->RootWidget()->Refresh();
            ++Moves;
        });
        Picture->Subscriptions.Add(
            E.MouseUp, [this](std::int32_t, std::int32_t, float, float) { Selection->W->SetVisible(false); });
        Subscriptions.Add(Form->Events.ResizeWithDimensions, [this](std::int32_t Width, std::int32_t Height) {
            Picture->W->Move(0, 0, static_cast<float>(Width), static_cast<float>(Height));
            Cover->W->Move(0, 0, static_cast<float>(Width), static_cast<float>(Height));
        });
        Form->Widgets()->Add(Picture, "Picture", 0, 0, 0, 0, true, 0);
        Picture->Widgets()->Add(Selection, "SelRect", 0, 0, 0, 0, false, 0);
        Picture->Widgets()->Add(Button, "Undo", 6, 8, 21, 24, true, 0);
        // Draws nothing; showing or hiding it marks the whole window.
        Form->Widgets()->Add(Cover, "Cover", 0, 0, 0, 0, false, 0);
        Form->Show(0, {}, 0);
        ASSERT_TRUE(Forms->RunMessageLoopUntil([this] { return Picture->W->PixelWidth() > 0; }, 20));

        // The picture's pixels: bands of colour, with a transparent square (the set) in the middle.
        const auto Width = static_cast<std::int32_t>(Picture->W->PixelWidth());
        const auto Height = static_cast<std::int32_t>(Picture->W->PixelHeight());
        Surface = Graphics->NewSurface(Width, Height, 0, {}, 0, 0);
        Fill(0, Height, 0);
        Graphics->ImageStore()->AddSurface("BackGnd0", Surface);
        Graphics->ImageStore()->AddSurface("BackGnd1", Surface);
        Form->Root()->SetImageKey("BackGnd0");
        Picture->W->Refresh();
        Settle();
        Output = OnWayland() ? X.FindWindowNamed("Weston Compositor - screen0", 10s)
                             : X.FindWindowNamed("Paint on screen", 10s);
        ASSERT_NE(Output, 0u) << "the window is not on the X server";
    }

    void TearDown() override {
        if (Form) Form->Close();
        Form.reset();
        Compositor.reset();
        if (!RuntimeDir.empty()) {
            std::error_code Ignored;
            fs::remove_all(RuntimeDir, Ignored);
        }
    }

    void StartCompositor() {
        std::string Template = (fs::temp_directory_path() / "orvane-paint-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        RuntimeDir = Template;
        chmod(RuntimeDir.c_str(), 0700);
        const std::string Socket = "orvane-paint-" + std::to_string(getpid());
        const std::string Config = RuntimeDir + "/weston.ini";
        std::ofstream(Config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n";
        Compositor.emplace("weston",
                           std::vector<std::string>{"--backend=x11-backend.so", "--scale=2", "--width=450",
                                                    "--height=350", "--socket=" + Socket,
                                                    "--config=" + Config, "--use-pixman"},
                           std::vector<std::string>{"WAYLAND_DISPLAY"},
                           std::vector<std::string>{"XDG_RUNTIME_DIR=" + RuntimeDir}, true);
        const auto Deadline = std::chrono::steady_clock::now() + 30s;
        while (!fs::exists(fs::path(RuntimeDir) / Socket) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(fs::exists(fs::path(RuntimeDir) / Socket)) << Compositor->StderrText();
        setenv("XDG_RUNTIME_DIR", RuntimeDir.c_str(), 1);
        setenv("WAYLAND_DISPLAY", Socket.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "wayland", 1);
    }

    // Rows From to To of the picture in colours of Shade; the square in the middle stays transparent.
    void Fill(std::int32_t From, std::int32_t To, std::uint32_t Shade) {
        cPixelView View;
        ASSERT_TRUE(Surface->MapPixels(View));
        for (std::int32_t y = From; y < To; ++y) {
            auto* Row = reinterpret_cast<std::uint32_t*>(View.Row(y));
            for (std::int32_t x = 0; x < View.Width; ++x) {
                const bool Set = std::abs(x - View.Width / 2) < View.Width / 6 &&
                                 std::abs(y - View.Height / 2) < View.Height / 6;
                Row[x] = Set ? 0u
                             : 0xFF000000u |
                                   ((static_cast<std::uint32_t>(x * 255 / View.Width) ^ Shade) << 16) |
                                   (static_cast<std::uint32_t>(y * 255 / View.Height) << 8) |
                                   static_cast<std::uint32_t>((x + y) & 0xFF);
            }
        }
        Surface->UnmapPixels(View);
    }

    double Paints() const { return Forms->GetProperty("Paints").ToDouble(); }

    // Runs the loop until nothing is left to paint and the screen has stayed the same for a while.
    cScreenshot Settle() {
        Forms->RunMessageLoopUntil([] { return false; }, 0.1);
        cScreenshot Last;
        if (Output == 0) return Last;
        Last = X.Grab(Output);
        for (int Try = 0; Try < 40; ++Try) {
            Forms->RunMessageLoopUntil([] { return false; }, 0.1);
            cScreenshot Now = X.Grab(Output);
            if (Now.Pixels == Last.Pixels) return Now;
            Last = std::move(Now);
        }
        ADD_FAILURE() << "the screen did not settle";
        return Last;
    }

    // Pushes Event to the window's queue and dispatches it.
    void Push(SDL_Event Event) {
        ASSERT_EQ(SDL_PushEvent(&Event), 1) << SDL_GetError();
        Forms->RunMessageLoopUntil([] { return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE; },
                                   2);
        Forms->RunMessageLoopUntil([] { return false; }, 0.02);
    }

    // The screen after the change, then after the whole window was painted: equal, pixel for pixel.
    void ExpectAsAWholePaint(const std::string& What) {
        SCOPED_TRACE(What);
        const cScreenshot Changed = Settle();
        Cover->W->SetVisible(true);
        Cover->W->SetVisible(false);
        const cScreenshot Whole = Settle();
        ASSERT_EQ(Changed.Pixels.size(), Whole.Pixels.size());
        std::size_t Differing = 0, First = 0;
        for (std::size_t I = 0; I < Whole.Pixels.size(); ++I)
            if (Changed.Pixels[I] != Whole.Pixels[I] && Differing++ == 0) First = I;
        EXPECT_EQ(Differing, 0u) << "first at (" << First % Whole.Width << ", " << First / Whole.Width
                                 << "): shown " << std::hex << Changed.Pixels[First]
                                 << ", a whole paint shows " << Whole.Pixels[First];
        Screens.push_back(Whole.Pixels);
    }

    // While a worker's result is awaited the loop paints the marks ahead in its idle time, slice by slice
    // on X11 (and holds them for a frame where a window shows whole frames only): rows of the picture and a
    // rubber band's move are on the screen before the worker is done, as a whole paint shows them.
    void PaintWhileAWorkerComputes() {
        auto Worker = Root->ThreadHost()->CreateWorker("TestWorker_1", ProgramFolder() + "KitTestWorker.so",
                                                       "cKitTestWorker", 0);
        bool Done = false;
        cSubscriptions Finished;
        Finished.Add(Worker->Events.MethodFinished,
                     [&](const std::string&, const Variant&, const std::string&, const std::string&,
                         std::int32_t) { Done = true; });
        // The worker's call holds until the gate opens.
        std::atomic<int> Gate = 0;
        struct cOpens {
            std::atomic<int>& Gate;
            ~cOpens() { Gate = 2; }
        } Opens{Gate};
        const std::uint32_t Window = Form->NativeWindowId();
        Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 40));
        Push(MouseMotionEvent(Window, SDL_BUTTON_LMASK, 300, 200));
        Settle();
        const Variant Address[] = {Variant(reinterpret_cast<std::intptr_t>(&Gate))};
        Worker->CallAsync("Gate", Address);
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return Gate == 1; }, 10)) << "the worker never began";

        // The whole picture anew, marked in three refreshes, and the rubber band moved as the rows came.
        const auto Rows = static_cast<std::int32_t>(Picture->W->PixelHeight());
        const float RowsPerUnit = Picture->W->PixelHeight() / Picture->W->UnitHeight();
        const double Before = Paints();
        for (const auto& [From, To] :
             {std::pair{0, Rows / 3}, {Rows / 3, 2 * Rows / 3}, {2 * Rows / 3, Rows}}) {
            Fill(From, To, 0x3C);
            Picture->W->RefreshArea(0, static_cast<float>(From) / RowsPerUnit, Picture->W->UnitWidth(),
                                    static_cast<float>(To - From) / RowsPerUnit);
        }
        Selection->W->Move(Selection->W->Left(), Selection->W->Top(), 150, 120);
        ASSERT_TRUE(
            Forms->RunMessageLoopUntil([&] { return !Forms->GetProperty("PaintPending").ToBool(); }, 10));
        if (!OnWayland()) {
            EXPECT_GT(Paints() - Before, 1) << "the window was painted in one paint, not in slices";
        }
        // The result awaited all along: the screen is what was painted meanwhile.
        Gate = 2;
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return Done; }, 10));
        ExpectAsAWholePaint("rows and a rubber band's move painted while a worker computed");
    }

    cX11Session X;
    std::string RuntimeDir;
    std::optional<cProgramRun> Compositor;
    std::shared_ptr<cConstructor> Root;
    std::shared_ptr<cGraphics> Graphics;
    std::shared_ptr<cFormSet> Forms;
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwPainted> Picture, Selection, Button, Cover;
    std::shared_ptr<cPixelSurface> Surface;
    cSubscriptions Subscriptions;
    cXWindow Output = 0;
    int Moves = 0;
    std::vector<std::vector<std::uint32_t>> Screens;
};

TEST_F(PaintOnScreen, EveryRefreshShowsWhatAWholePaintShows) {
    const std::uint32_t Window = Form->NativeWindowId();
    ExpectAsAWholePaint("the first picture");

    // Pointer moves with no button: the hidden selection is stretched and the window refreshed, and
    // nothing on the screen changes, so nothing is painted.
    const double Before = Paints();
    const int MovesBefore = Moves;
    for (const auto& [x, y] : {std::pair{120, 90}, {200, 150}, {310, 40}, {30, 280}})
        Push(MouseMotionEvent(Window, 0, x, y));
    EXPECT_EQ(Moves - MovesBefore, 4);
    EXPECT_EQ(Paints(), Before) << "pointer moves over the picture with the selection hidden paint nothing";
    ExpectAsAWholePaint("pointer moves with no button");

    Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 40));
    ExpectAsAWholePaint("the press shows the selection");
    // The drag grows, shrinks one way and grows the other, and passes over the button and the set.
    for (const auto& [x, y] : {std::pair{200, 150}, {120, 220}, {330, 70}, {20, 20}, {260, 240}}) {
        Push(MouseMotionEvent(Window, SDL_BUTTON_LMASK, x, y));
        ExpectAsAWholePaint("a rubber band move to " + std::to_string(x) + ", " + std::to_string(y));
    }

    // New rows of the picture, which is the background too, as a picture being computed brings them.
    const auto Rows = static_cast<std::int32_t>(Picture->W->PixelHeight());
    Fill(Rows / 3, Rows / 3 + 8, 0x55);
    const float RowsPerUnit = Picture->W->PixelHeight() / Picture->W->UnitHeight();
    Picture->W->RefreshArea(0, static_cast<float>(Rows / 3) / RowsPerUnit, Picture->W->UnitWidth(),
                            8 / RowsPerUnit);
    ExpectAsAWholePaint("new rows under the selection");

    // The finished picture becomes the background under its other key: the same surface.
    Form->Root()->SetImageKey("BackGnd1");
    ExpectAsAWholePaint("the same picture under another key");

    Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 260, 240));
    ExpectAsAWholePaint("the release hides the selection");

    // Another picture as the background shows through the picture's set.
    auto Other = Graphics->NewSurface(static_cast<std::int32_t>(Picture->W->PixelWidth()), Rows, 0, {}, 0, 0);
    cPixelView View;
    ASSERT_TRUE(Other->MapPixels(View));
    for (std::int32_t y = 0; y < View.Height; ++y)
        for (std::int32_t x = 0; x < View.Width; ++x)
            reinterpret_cast<std::uint32_t*>(View.Row(y))[x] =
                0xFF2060A0u + static_cast<std::uint32_t>(x & 0x1F);
    Other->UnmapPixels(View);
    Graphics->ImageStore()->AddSurface("Other", Other);
    Form->Root()->SetImageKey("Other");
    ExpectAsAWholePaint("another background");

    // The comparisons saw the window: the steps changed what it showed.
    ASSERT_GE(Screens.size(), 3u);
    EXPECT_NE(Screens[1], Screens[2]) << "the press showed nothing";
    EXPECT_NE(Screens[Screens.size() - 2], Screens.back()) << "another background showed nothing";

    PaintWhileAWorkerComputes();
}

} // namespace
