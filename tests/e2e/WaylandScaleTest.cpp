// The program on a Wayland desktop: a compositor (weston, whose output is a window of the private X
// server) at scale 2 and at scale 1. With WAYLAND_DISPLAY set the kit takes SDL's Wayland driver by
// itself, although DISPLAY is set too; the window is 800 x 600 of the desktop's units, its picture
// has the display's own pixels (1600 x 1200 at scale 2, every one exact), the buttons are drawn at
// the desktop's size. The compositor's output is read back from the X server, pixel for pixel.
// (xdotool's buttons pass through weston's X11 backend to the program in some runs only, so no drag
// is made here; the X11 end-to-end test drives the mouse.)

#include "BandReference.h"
#include "cProgramRun.h"
#include "cX11Session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

struct cRect {
    double x, y, Width, Height;
};
const cRect StartRect{-2, -1.21, 3.2, 2.4};

// The window's units and its buttons, as the main window lays them out.
constexpr int WindowUnitsX = 800, WindowUnitsY = 600;
struct cButtonBox {
    int Left, Top, Width, Height;
};
constexpr cButtonBox UndoBox{6, 8, 21, 24}, RedoBox{32, 8, 21, 24};

// The picture of R at Width x Height pixels, as the viewer computes it.
std::vector<std::uint32_t> ReferencePicture(const cRect& R, int Width, int Height) {
    static const auto Palette = ReferencePalette();
    const cBandView Plane{R.x, R.y, R.Width / Width, R.Height / Height};
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);
    for (int Row = 0; Row < Height; ++Row)
        for (int Col = 0; Col < Width; ++Col)
            Pixels[static_cast<std::size_t>(Row) * Width + Col] =
                ReferencePixel(Palette, Plane, Row, Col) & 0xFFFFFF;
    return Pixels;
}

struct cScaleCase {
    const char* Name;
    int Scale;
};

class WaylandScale : public testing::TestWithParam<cScaleCase> {
protected:
    void SetUp() override {
        std::string Template = (fs::temp_directory_path() / "orvane-wayland-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        RuntimeDir = Template;
        // The compositor's socket is made in the runtime folder, which must be the user's alone.
        chmod(RuntimeDir.c_str(), 0700);
        Socket = "orvane-" + std::to_string(getpid());
        const std::string Scale = std::to_string(GetParam().Scale);
        // Without the panel, whose launchers a stray click would start, and with nothing else of a
        // configuration of the machine's.
        const std::string Config = RuntimeDir + "/weston.ini";
        std::ofstream(Config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n";
        // 850 x 650 of the desktop's units, room for the window and a margin.
        Compositor.emplace("weston",
                           std::vector<std::string>{"--backend=x11-backend.so", "--scale=" + Scale,
                                                    "--width=850", "--height=650", "--socket=" + Socket,
                                                    "--config=" + Config, "--use-pixman"},
                           std::vector<std::string>{"WAYLAND_DISPLAY"},
                           std::vector<std::string>{"XDG_RUNTIME_DIR=" + RuntimeDir}, true);
        Output = X.FindWindowNamed("Weston Compositor - screen0", 30s);
        ASSERT_NE(Output, 0u) << "weston showed no output: " << Compositor->StderrText();
        const auto Deadline = std::chrono::steady_clock::now() + 30s;
        while (!fs::exists(fs::path(RuntimeDir) / Socket) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(fs::exists(fs::path(RuntimeDir) / Socket)) << Compositor->StderrText();
    }

    void TearDown() override {
        Program.reset();
        Compositor.reset();
        // The next compositor's output has the same name: this one's must be gone first.
        const auto Deadline = std::chrono::steady_clock::now() + 10s;
        while (X.FindWindowNamed("Weston Compositor - screen0", 0s) != 0 &&
               std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(50ms);
        std::error_code Ignored;
        fs::remove_all(RuntimeDir, Ignored);
    }

    void StartProgram() {
        Program.emplace(ProgramFolder() + "Orvane", std::vector<std::string>{},
                        std::vector<std::string>{"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                        std::vector<std::string>{"WAYLAND_DISPLAY=" + Socket, "XDG_RUNTIME_DIR=" + RuntimeDir,
                                                 "LC_ALL=C"},
                        true);
    }

    int Scale() const { return GetParam().Scale; }
    bool InButtons(int x, int y) const {
        for (const cButtonBox& B : {UndoBox, RedoBox})
            if (x >= B.Left * Scale() && x < (B.Left + B.Width) * Scale() && y >= B.Top * Scale() &&
                y < (B.Top + B.Height) * Scale())
                return true;
        return false;
    }

    // How many pixels of the compositor's output, from the window's corner (Left, Top) on, differ
    // from Picture (of the window's drawable size), outside the buttons.
    int Differences(const cScreenshot& Shot, int Left, int Top, const std::vector<std::uint32_t>& Picture,
                    int Step) const {
        const int Width = WindowUnitsX * Scale(), Height = WindowUnitsY * Scale();
        int Count = 0;
        for (int y = 0; y < Height; y += Step)
            for (int x = 0; x < Width; x += Step)
                if (!InButtons(x, y) &&
                    Shot.At(Left + x, Top + y) != Picture[static_cast<std::size_t>(y) * Width + x])
                    ++Count;
        return Count;
    }

    // Waits until the output shows Picture exactly at some place; that place, or none.
    std::optional<std::pair<int, int>> WaitForPicture(const std::vector<std::uint32_t>& Picture,
                                                      std::chrono::seconds Timeout = 60s,
                                                      bool Report = true) {
        const int Width = WindowUnitsX * Scale(), Height = WindowUnitsY * Scale();
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        while (std::chrono::steady_clock::now() < Deadline) {
            Last = X.Grab(Output);
            for (int Top = 0; Top + Height <= Last.Height; ++Top)
                for (int Left = 0; Left + Width <= Last.Width; ++Left)
                    if (Differences(Last, Left, Top, Picture, 97) == 0 &&
                        Differences(Last, Left, Top, Picture, 1) == 0)
                        return std::pair{Left, Top};
            std::this_thread::sleep_for(100ms);
        }
        if (!Report) return std::nullopt;
        // Where it came closest, for the report.
        int Best = -1, BestLeft = 0, BestTop = 0;
        for (int Top = 0; Top + Height <= Last.Height; ++Top)
            for (int Left = 0; Left + Width <= Last.Width; ++Left)
                if (const int D = Differences(Last, Left, Top, Picture, 7); Best < 0 || D < Best)
                    Best = D, BestLeft = Left, BestTop = Top;
        ADD_FAILURE() << "closest at (" << BestLeft << ", " << BestTop
                      << "): " << Differences(Last, BestLeft, BestTop, Picture, 1) << " pixels differ";
        for (int y = 0, Shown = 0; y < Height && Shown < 8; ++y)
            for (int x = 0; x < Width && Shown < 8; ++x)
                if (!InButtons(x, y) &&
                    Last.At(BestLeft + x, BestTop + y) != Picture[static_cast<std::size_t>(y) * Width + x])
                    ADD_FAILURE() << "(" << x << ", " << y << ") is 0x" << std::hex
                                  << Last.At(BestLeft + x, BestTop + y) << ", expected 0x"
                                  << Picture[static_cast<std::size_t>(y) * Width + x] << std::dec,
                        ++Shown;
        return std::nullopt;
    }

    cX11Session X;
    std::string RuntimeDir, Socket;
    std::optional<cProgramRun> Compositor, Program;
    cXWindow Output = 0;
    cScreenshot Last;
};

TEST_P(WaylandScale, ThePictureHasTheDisplaysPixelsAndTheButtonsTheDesktopsSize) {
    const int S = Scale();
    // The compositor draws the pointer into its output: it rests in the output's bottom-right corner,
    // away from the window.
    const std::string Id = std::to_string(Output);
    int OutputWidth = 0, OutputHeight = 0;
    X.ClientSize(Output, OutputWidth, OutputHeight);
    const std::vector<std::string> PointerAside{"xdotool",
                                                "mousemove",
                                                "--window",
                                                Id,
                                                std::to_string(OutputWidth - 2),
                                                std::to_string(OutputHeight - 2)};
    RunTool(PointerAside);
    StartProgram();
    const auto First = ReferencePicture(StartRect, WindowUnitsX * S, WindowUnitsY * S);
    const auto Place = WaitForPicture(First);
    Last.WritePng(ProgramFolder() + "wayland-scale-" + std::to_string(S) + ".png");
    ASSERT_TRUE(Place.has_value()) << "the output never showed the first picture at " << WindowUnitsX * S
                                   << " x " << WindowUnitsY * S
                                   << " pixels; standard error: " << Program->StderrText();
    const auto [Left, Top] = *Place;

    // Each button covers its box of the desktop's units, scaled, and the picture goes on right of it.
    for (const cButtonBox& B : {UndoBox, RedoBox}) {
        int Covered = 0;
        for (int y = B.Top * S; y < (B.Top + B.Height) * S; ++y)
            for (int x = B.Left * S; x < (B.Left + B.Width) * S; ++x)
                Covered +=
                    Last.At(Left + x, Top + y) != First[static_cast<std::size_t>(y) * WindowUnitsX * S + x];
        EXPECT_GT(Covered, B.Width * B.Height * S * S * 3 / 4)
            << "the button at (" << B.Left << ", " << B.Top << ") does not cover its box";
        const int Beside = (B.Left + B.Width + 1) * S, Middle = (B.Top + B.Height / 2) * S;
        EXPECT_EQ(Last.At(Left + Beside, Top + Middle),
                  First[static_cast<std::size_t>(Middle) * WindowUnitsX * S + Beside])
            << "the button at (" << B.Left << ", " << B.Top << ") reaches beyond its box";
    }
    if (S == 2) {
        // Drawn at the display's density, a button is no enlarged copy of its plain strip: of its
        // 2 x 2 blocks of pixels that lie over an even part of the picture, which an enlarged strip
        // would leave even too, most show the finer drawing (the faces' gradients, their rims).
        const auto Even = [](std::uint32_t A, std::uint32_t B, std::uint32_t C, std::uint32_t D) {
            return A == B && A == C && A == D;
        };
        for (const cButtonBox& B : {UndoBox, RedoBox}) {
            int OverEvenPicture = 0, Finer = 0;
            for (int y = B.Top * S; y < (B.Top + B.Height) * S; y += 2)
                for (int x = B.Left * S; x < (B.Left + B.Width) * S; x += 2) {
                    const auto P = [&](int dx, int dy) {
                        return First[static_cast<std::size_t>(y + dy) * WindowUnitsX * S + x + dx];
                    };
                    const auto O = [&](int dx, int dy) { return Last.At(Left + x + dx, Top + y + dy); };
                    if (!Even(P(0, 0), P(1, 0), P(0, 1), P(1, 1))) continue;
                    ++OverEvenPicture;
                    Finer += !Even(O(0, 0), O(1, 0), O(0, 1), O(1, 1));
                }
            std::cout << "the button at (" << B.Left << ", " << B.Top << "): " << Finer << " of "
                      << OverEvenPicture << " blocks over an even picture are not even\n";
            EXPECT_GT(OverEvenPicture, B.Width * B.Height / 2) << "the picture under the button is too busy";
            EXPECT_GT(Finer, OverEvenPicture / 2)
                << "the button at (" << B.Left << ", " << B.Top << ") is drawn from an enlarged strip";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandScale, testing::Values(cScaleCase{"Two", 2}, cScaleCase{"One", 1}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
