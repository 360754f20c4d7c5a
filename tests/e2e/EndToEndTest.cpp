// The program as a user meets it: started from the build folder in a real window, driven by a real
// X client. The caption, the exact picture, zoom by drag, the history buttons, double-click,
// resize, closing, and the one-line reports of a start that cannot succeed.

#include "NumberText.h"
#include "Support/DirectCount.h"
#include "Support/PlaneRect.h"
#include "Support/PngChunks.h"
#include "ThreadDll/BandReference.h"
#include "cProgramRun.h"
#include "cX11Session.h"
#include "modOrvane.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The folder of this test program, which is the build folder the program runs from.
std::string ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// The caption's rectangle text, written with the system's standard number format.
std::string RectText(const cPlaneRect& R) {
    using NumberText::FormatDouble;
    return "(x=" + FormatDouble(R.x) + ", y=" + FormatDouble(R.y) + ", Width=" + FormatDouble(R.Width) +
           ", Height=" + FormatDouble(R.Height) + ")";
}

// The picture of R at Width x Height pixels and the step limit Limit, from the worker library's own
// numeric core.
std::vector<std::uint32_t> ReferencePicture(const cPlaneRect& R, int Width, int Height,
                                            std::int32_t Limit = modBandContract::DefaultStepLimit) {
    static const modOrvane::cPalette Palette = ReferencePalette();
    const cBandView View{R.x, R.y, R.Width / Width, R.Height / Height};
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);
    for (int Row = 0; Row < Height; ++Row)
        for (int Col = 0; Col < Width; ++Col)
            Pixels[static_cast<std::size_t>(Row) * Width + Col] =
                ReferencePixel(Palette, View, Row, Col, Limit);
    return Pixels;
}

struct cButtonPlace {
    const char* Key;
    int Left, Top;
};
const cButtonPlace UndoButton{"Undo", 6, 8}, RedoButton{"Redo", 32, 8};

// A button's image strip, as the program loads it.
struct cStrip {
    explicit cStrip(const char* Key)
        : Surface(cairo_image_surface_create_from_png((ProgramFolder() + "Res/" + Key + ".png").c_str())) {
        if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error(std::string("cannot read the image of ") + Key);
    }
    ~cStrip() { cairo_surface_destroy(Surface); }
    cStrip(const cStrip&) = delete;
    cStrip& operator=(const cStrip&) = delete;
    int FrameWidth() const { return cairo_image_surface_get_width(Surface); }
    int FrameHeight() const { return cairo_image_surface_get_height(Surface) / 5; }

    cairo_surface_t* Surface;
};

bool UnderAButton(int x, int y) {
    struct cArea {
        int Left, Top, Right, Bottom;
    };
    static const std::vector<cArea> Areas = [] {
        std::vector<cArea> A;
        for (const auto& B : {UndoButton, RedoButton}) {
            const cStrip Strip(B.Key);
            A.push_back({B.Left, B.Top, B.Left + Strip.FrameWidth(), B.Top + Strip.FrameHeight()});
        }
        return A;
    }();
    for (const cArea& A : Areas)
        if (x >= A.Left && x < A.Right && y >= A.Top && y < A.Bottom) return true;
    return false;
}

// How many opaque reference pixels outside the buttons the screenshot gets wrong; the first few in Report.
int Mismatches(const cScreenshot& Shot, const std::vector<std::uint32_t>& Reference, std::string& Report,
               int& Compared) {
    int Count = 0;
    Compared = 0;
    std::ostringstream Out;
    for (int y = 0; y < Shot.Height; ++y)
        for (int x = 0; x < Shot.Width; ++x) {
            const std::uint32_t Want = Reference[static_cast<std::size_t>(y) * Shot.Width + x];
            if ((Want >> 24) != 0xFF || UnderAButton(x, y)) continue;
            ++Compared;
            if (Shot.At(x, y) != (Want & 0xFFFFFF)) {
                if (Count < 5)
                    Out << " (" << x << ", " << y << "): want 0x" << std::hex << (Want & 0xFFFFFF)
                        << " got 0x" << Shot.At(x, y) << std::dec;
                ++Count;
            }
        }
    Report = Out.str();
    return Count;
}

// One frame of a button's image strip as the button paints it: from row Offset x the strip's height,
// at Opacity.
struct cFrameLayer {
    double Offset;
    double Opacity;
};

// The share of a button's pixels that look like its frames Layers painted over the picture, in order.
double ButtonLikeness(const cScreenshot& Shot, const std::vector<std::uint32_t>& Reference,
                      const cButtonPlace& B, const std::vector<cFrameLayer>& Layers) {
    const cStrip Strip(B.Key);
    const int Width = Strip.FrameWidth(), Height = Strip.FrameHeight();
    cairo_surface_t* Expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_surface_flush(Expected);
    auto* Data = cairo_image_surface_get_data(Expected);
    const int Stride = cairo_image_surface_get_stride(Expected);
    const auto Pixel = [&](int x, int y) -> std::uint32_t& {
        return reinterpret_cast<std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(y) * Stride)[x];
    };
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t Under =
                Reference[static_cast<std::size_t>(B.Top + y) * Shot.Width + B.Left + x];
            Pixel(x, y) = (Under >> 24) == 0xFF ? Under : 0xFF000000;
        }
    cairo_surface_mark_dirty(Expected);
    cairo_t* Cr = cairo_create(Expected);
    for (const cFrameLayer& Layer : Layers) {
        cairo_pattern_t* Frame = cairo_pattern_create_for_surface(Strip.Surface);
        cairo_matrix_t M;
        cairo_matrix_init_translate(&M, 0, Layer.Offset * cairo_image_surface_get_height(Strip.Surface));
        cairo_pattern_set_matrix(Frame, &M);
        cairo_set_source(Cr, Frame);
        cairo_paint_with_alpha(Cr, Layer.Opacity);
        cairo_pattern_destroy(Frame);
    }
    cairo_destroy(Cr);
    cairo_surface_flush(Expected);

    int Alike = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t Want = Pixel(x, y), Got = Shot.At(B.Left + x, B.Top + y);
            bool Close = true;
            for (int Shift : {0, 8, 16})
                Close = Close && std::abs(static_cast<int>((Want >> Shift) & 0xFF) -
                                          static_cast<int>((Got >> Shift) & 0xFF)) <= 6;
            Alike += Close;
        }
    cairo_surface_destroy(Expected);
    return static_cast<double>(Alike) / (Width * Height);
}

// The button paints its frames at its own opacity; the glow frame fully faded in at that opacity too.
const std::vector<cFrameLayer> DisabledLook{{0.8, 0.8}};
const std::vector<cFrameLayer> RestingLook{{0.0, 0.8}};
const std::vector<cFrameLayer> GlowingLook{{0.0, 0.8}, {0.2, 0.8}};

int CoresOfThisProcess() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) != 0)
        return static_cast<int>(std::thread::hardware_concurrency());
    return CPU_COUNT(&Set);
}

// Lets every thread of process Pid run on one processor only, as `taskset -a -p -c` does.
void NarrowToOneProcessor(pid_t Pid) {
    cpu_set_t One;
    CPU_ZERO(&One);
    CPU_SET(sched_getcpu(), &One);
    for (const auto& Task : fs::directory_iterator("/proc/" + std::to_string(Pid) + "/task"))
        ASSERT_EQ(sched_setaffinity(std::stoi(Task.path().filename().string()), sizeof One, &One), 0)
            << "thread " << Task.path().filename() << ": " << std::strerror(errno);
}

class EndToEnd : public ::testing::Test {
protected:
    cX11Session X;
    cXWindow Win = 0;

    void Xdotool(std::vector<std::string> Arguments) {
        Arguments.insert(Arguments.begin(), "xdotool");
        RunTool(Arguments);
    }
    std::string Id() const { return std::to_string(Win); }

    // Waits until the window shows exactly the picture of R at its current size and the step limit
    // Limit; returns the screenshot and the reference, and fails the test when it does not come.
    std::pair<cScreenshot, std::vector<std::uint32_t>>
    ExpectExactPicture(const cPlaneRect& R, std::int32_t Limit = modBandContract::DefaultStepLimit) {
        int Width = 0, Height = 0;
        X.ClientSize(Win, Width, Height);
        const auto Reference = ReferencePicture(R, Width, Height, Limit);
        const auto Deadline = std::chrono::steady_clock::now() + 20s;
        std::string Report;
        int Wrong = -1, Compared = 0;
        cScreenshot Shot;
        while (std::chrono::steady_clock::now() < Deadline) {
            Shot = X.Grab(Win);
            if (Shot.Width != Width || Shot.Height != Height) continue;
            Wrong = Mismatches(Shot, Reference, Report, Compared);
            if (Wrong == 0) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(Wrong, 0) << "pixels differing from the reference of " << RectText(R) << " at " << Width
                            << " x " << Height << ", step limit " << Limit << ":" << Report;
        // Most of each picture the test looks at lies outside the set, where every pixel is opaque.
        EXPECT_GT(Compared, Width * Height / 2) << "too few opaque pixels compared";
        return {Shot, Reference};
    }

    // Moves the pointer off the buttons and lets their glow fade, then checks which of them look disabled.
    void ExpectButtonsEnabled(const cPlaneRect& R, bool UndoEnabled, bool RedoEnabled) {
        Xdotool({"mousemove", "--window", Id(), "700", "500"});
        std::this_thread::sleep_for(1200ms);
        const auto [Shot, Reference] = ExpectExactPicture(R);
        for (const auto& [B, Enabled] :
             {std::pair{UndoButton, UndoEnabled}, std::pair{RedoButton, RedoEnabled}}) {
            const double Likeness = ButtonLikeness(Shot, Reference, B, DisabledLook);
            if (Enabled)
                EXPECT_LT(Likeness, 0.5) << B.Key << " should show its enabled frame";
            else
                EXPECT_GT(Likeness, 0.9) << B.Key << " should show its disabled frame";
        }
    }

    // The window's icon is the drawing in Res/Orvane.png (which the desktop's menus show too), with
    // its colours at full strength as the window manager takes them.
    void ExpectIconIsTheProgramsDrawing() {
        const cScreenshot Icon = X.Icon(Win);
        cairo_surface_t* Png =
            cairo_image_surface_create_from_png((ProgramFolder() + "Res/Orvane.png").c_str());
        const int Width = cairo_image_surface_get_width(Png), Height = cairo_image_surface_get_height(Png);
        EXPECT_EQ(cairo_surface_status(Png), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(Icon.Width, Width);
        EXPECT_EQ(Icon.Height, Height);
        int Wrong = 0;
        if (Icon.Width == Width && Icon.Height == Height && Width > 0) {
            const unsigned char* Data = cairo_image_surface_get_data(Png);
            const int Stride = cairo_image_surface_get_stride(Png);
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    std::uint32_t Premultiplied = 0;
                    std::memcpy(&Premultiplied, Data + y * Stride + x * 4, 4);
                    const std::uint32_t Straight = Icon.At(x, y), Alpha = Premultiplied >> 24;
                    bool Same = Straight >> 24 == Alpha;
                    for (int Shift = 0; Shift < 24 && Same; Shift += 8) {
                        const int Expected = static_cast<int>((Premultiplied >> Shift) & 0xFF);
                        const int Got = static_cast<int>((((Straight >> Shift) & 0xFF) * Alpha + 127) / 255);
                        Same = std::abs(Got - Expected) <= 1;
                    }
                    Wrong += Same ? 0 : 1;
                }
        }
        cairo_surface_destroy(Png);
        EXPECT_EQ(Wrong, 0) << "pixels of the window's icon that differ from Res/Orvane.png";
    }

    // Waits for the caption of the first picture; empty when it does not come.
    std::string FirstPictureCaption() {
        const auto Deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < Deadline) {
            const std::string Caption = X.Caption(Win);
            if (Caption.rfind("WorkerThreads: ", 0) == 0) return Caption;
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    // The first picture's caption may be set before the window is found, so it is read, not waited for.
    bool FirstPictureCaptionHas(const std::string& Text) {
        return FirstPictureCaption().find(Text) != std::string::npos;
    }
    bool WaitForCaptionWith(const std::string& Text) {
        return X.WaitForCaptionSet(
            Win, [&](const std::string& C) { return C.find(Text) != std::string::npos; }, 60s);
    }
    // Opens the saved picture File as "Orvane FILE.png" with Environment, expects the exact picture
    // of R at the step limit Limit, hands its screenshot to Check, and closes the program, which must
    // end with status 0.
    void ExpectSavedPictureOpensAt(const std::vector<std::string>& Environment, const fs::path& File,
                                   const cPlaneRect& R, std::int32_t Limit,
                                   const std::function<void(const cScreenshot&)>& Check = {}) {
        cProgramRun Program(ProgramFolder() + "Orvane", {File.string()},
                            {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, Environment, false);
        Win = X.FindWindowOf(Program.Pid(), 30s);
        ASSERT_NE(Win, 0u) << "the program's window did not appear for " << File;
        ASSERT_TRUE(FirstPictureCaptionHas(RectText(R))) << X.Caption(Win);
        const auto [Shot, Reference] = ExpectExactPicture(R, Limit);
        if (Check) Check(Shot);
        X.RequestClose(Win);
        EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
    }
};

TEST_F(EndToEnd, ZoomsWalksTheHistoryRecomputesAndResizesWithExactPictures) {
    const std::string Base = ProgramFolder();
    cProgramRun Program(Base + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, {"LC_ALL=C"}, false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";

    // The first picture: its caption.
    const std::string Caption = FirstPictureCaption();
    std::cout << "first caption: " << Caption << std::endl;
    std::smatch Parts;
    ASSERT_TRUE(std::regex_match(
        Caption, Parts, std::regex(R"(WorkerThreads: (\d+), Time needed: (-?\d+) msec, OrvaneSet: (.*))")))
        << Caption;
    EXPECT_EQ(std::stoi(Parts[1]), CoresOfThisProcess());
    EXPECT_EQ(Parts[3].str(), "(x=-2, y=-1.21, Width=3.2, Height=2.4)");

    int Width = 0, Height = 0;
    X.ClientSize(Win, Width, Height);
    EXPECT_EQ(Width, 800);
    EXPECT_EQ(Height, 600);
    {
        const auto [Shot, Reference] = ExpectExactPicture(StartRect);
        EXPECT_TRUE(Shot.WritePng(Base + "e2e-first-picture.png"));
    }
    ExpectButtonsEnabled(StartRect, false, false);
    ExpectIconIsTheProgramsDrawing();

    // A drag from (100, 100) to (300, 250) zooms into the rectangle between the two plane points.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(),        "100",      "100", "sleep", "0.1", "mousedown", "1",
             "sleep",     "0.1",      "mousemove", "--window", Id(),  "200",   "180", "sleep",     "0.1",
             "mousemove", "--window", Id(),        "300",      "250", "sleep", "0.1", "mouseup",   "1"});
    const cPlaneRect Zoom = ZoomedRect(StartRect, 100, 100, 300, 250, 800, 600);
    ASSERT_TRUE(WaitForCaptionWith(", OrvaneSet: " + RectText(Zoom))) << X.Caption(Win);
    {
        const auto [Shot, Reference] = ExpectExactPicture(Zoom);
        EXPECT_TRUE(Shot.WritePng(Base + "e2e-zoomed-picture.png"));
    }
    ExpectButtonsEnabled(Zoom, true, false);

    // "Undo" goes back to the start, "Redo" forward to the zoom.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "18", "20", "sleep", "0.1", "click", "1"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(StartRect))) << X.Caption(Win);
    ExpectButtonsEnabled(StartRect, false, true);

    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "44", "20", "sleep", "0.1", "click", "1"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(Zoom))) << X.Caption(Win);
    ExpectButtonsEnabled(Zoom, true, false);

    // A double-click computes the same rectangle again.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "400", "300", "sleep", "0.1", "click", "--repeat", "2", "--delay",
             "80", "1"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(Zoom)))
        << "no new picture after the double-click: " << X.Caption(Win);
    ExpectExactPicture(Zoom);

    // A resize computes the picture at the new size.
    X.MarkCaption(Win);
    Xdotool({"windowsize", Id(), "640", "480"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(Zoom))) << "no new picture after the resize: " << X.Caption(Win);
    X.ClientSize(Win, Width, Height);
    EXPECT_EQ(Width, 640);
    EXPECT_EQ(Height, 480);
    ExpectExactPicture(Zoom);

    // Closing the window ends the program normally, workers and all.
    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
}

// F1 and "?" show the list of keys over the picture, dimming it, and F1, "?" or Escape take it away
// again; the list is written to e2e-help-overlay.png.
TEST_F(EndToEnd, F1ShowsTheKeysOverThePictureAndEscapeTakesThemAway) {
    const std::string Base = ProgramFolder();
    cProgramRun Program(Base + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, {"LC_ALL=C"}, false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";
    ASSERT_FALSE(FirstPictureCaption().empty()) << X.Caption(Win);
    const auto [Picture, Reference] = ExpectExactPicture(StartRect);

    // The share of the bright pixels in the margin round the panel that show the picture
    // dimmed, and the count of light pixels in the middle (the list's text), where the picture
    // has none.
    const auto Look = [&](const cScreenshot& Shot) {
        int Bright = 0, Dimmed = 0, Light = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                // The margin that the panel always leaves, off the buttons.
                if (!(y >= 592 || x >= 792 || (x < 8 && y >= 40))) continue;
                const std::uint32_t Want = Reference[static_cast<std::size_t>(y) * 800 + x],
                                    Got = Shot.At(x, y);
                if (std::max({Want & 0xFF, (Want >> 8) & 0xFF, (Want >> 16) & 0xFF}) < 24) continue;
                ++Bright;
                bool Close = true;
                for (int Shift : {0, 8, 16})
                    Close = Close &&
                            std::abs(static_cast<int>((Got >> Shift) & 0xFF) -
                                     static_cast<int>(std::lround(0.65 * ((Want >> Shift) & 0xFF)))) <= 3;
                Dimmed += Close;
            }
        for (int y = 150; y < 450; ++y)
            for (int x = 250; x < 550; ++x)
                Light += (Shot.At(x, y) & 0xFF) > 0xC0 && ((Shot.At(x, y) >> 8) & 0xFF) > 0xC0;
        EXPECT_GT(Bright, 40) << "too few bright pixels round the panel to tell dimming";
        return std::pair{Dimmed / std::max(1.0, static_cast<double>(Bright)), Light};
    };
    const auto WaitFor = [&](bool Shown) {
        const auto Deadline = std::chrono::steady_clock::now() + 10s;
        cScreenshot Shot;
        do {
            Shot = X.Grab(Win);
            const auto [Dimmed, Light] = Look(Shot);
            if (Shown ? Dimmed > 0.99 && Light > 500 : Dimmed < 0.01) break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < Deadline);
        const auto [Dimmed, Light] = Look(Shot);
        if (Shown) {
            EXPECT_GT(Dimmed, 0.99) << "the picture around the list is not dimmed";
            EXPECT_GT(Light, 500) << "the list shows no text";
        }
        return Shot;
    };
    EXPECT_LT(Look(Picture).first, 0.01) << "the picture alone looks dimmed";
    EXPECT_EQ(Look(Picture).second, 0) << "the picture alone has light pixels where the list goes";

    Xdotool({"key", "--window", Id(), "F1"});
    EXPECT_TRUE(WaitFor(true).WritePng(Base + "e2e-help-overlay.png"));
    Xdotool({"key", "--window", Id(), "Escape"});
    WaitFor(false);
    ExpectExactPicture(StartRect);
    Xdotool({"key", "--window", Id(), "question"});
    WaitFor(true);
    Xdotool({"key", "--window", Id(), "F1"});
    WaitFor(false);
    ExpectExactPicture(StartRect);

    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
}

// A picture that takes seconds shows how far it is at the bottom of the black window before the
// first picture: the box's text and its bar, written to e2e-progress.png.
TEST_F(EndToEnd, ALongFirstPictureShowsHowFarItIs) {
    const std::string Base = ProgramFolder();
    cProgramRun Program(Base + "Orvane",
                        {"--steps", "1048575", "--view", "0.25", "-3.75e-10", "1e-9", "7.5e-10"},
                        {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, {"LC_ALL=C"}, false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";
    // The box is 260 x 30 units, 12 above the bottom edge, centred.
    const auto LightInTheBox = [](const cScreenshot& Shot) {
        int Light = 0;
        for (int y = 558; y < 588 && y < Shot.Height; ++y)
            for (int x = 270; x < 530 && x < Shot.Width; ++x)
                Light += (Shot.At(x, y) & 0xFF) > 0xC0;
        return Light;
    };
    const auto Deadline = std::chrono::steady_clock::now() + 10s;
    cScreenshot Shot;
    do {
        std::this_thread::sleep_for(100ms);
        Shot = X.Grab(Win);
    } while (LightInTheBox(Shot) < 100 && std::chrono::steady_clock::now() < Deadline &&
             X.Caption(Win).rfind("WorkerThreads: ", 0) != 0);
    ASSERT_NE(X.Caption(Win).rfind("WorkerThreads: ", 0), 0u) << "the picture was done before any sign of it";
    EXPECT_GE(LightInTheBox(Shot), 100) << "no progress shows at the bottom of the window";
    EXPECT_TRUE(Shot.WritePng(Base + "e2e-progress.png"));
    // Nothing else is lit: the window is black but for the box.
    int LightElsewhere = 0;
    for (int y = 0; y < 550; ++y)
        for (int x = 0; x < 800; ++x)
            LightElsewhere += (Shot.At(x, y) & 0xFF) > 0xC0;
    EXPECT_EQ(LightElsewhere, 0);

    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
}

TEST_F(EndToEnd, TheCaptionCountsTheWorkersAfterTheProcessorsAllowedNarrow) {
    const int Cores = CoresOfThisProcess();
    if (Cores < 2) GTEST_SKIP() << "on one processor no narrower affinity exists";
    cProgramRun Program(ProgramFolder() + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                        {"LC_ALL=C"}, false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";
    const std::string Workers = "WorkerThreads: " + std::to_string(Cores) + ", ";
    ASSERT_EQ(FirstPictureCaption().rfind(Workers, 0), 0u) << X.Caption(Win);

    // The view keeps the workers it made; the next picture's caption still counts all of them.
    NarrowToOneProcessor(Program.Pid());
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "400", "300", "sleep", "0.1", "click", "--repeat", "2", "--delay",
             "80", "1"});
    ASSERT_TRUE(WaitForCaptionWith(", OrvaneSet: ")) << "no new picture after the double-click";
    EXPECT_EQ(X.Caption(Win).rfind(Workers, 0), 0u) << X.Caption(Win);

    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
}

TEST_F(EndToEnd, AButtonLeftWhileDisabledShowsNoGlowWhenItIsEnabledAgain) {
    cProgramRun Program(ProgramFolder() + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                        {"LC_ALL=C"}, false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";
    ASSERT_FALSE(FirstPictureCaption().empty()) << X.Caption(Win);

    // One zoom gives "Undo" a step to go back.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "100", "100", "sleep", "0.1", "mousedown", "1", "sleep", "0.1",
             "mousemove", "--window", Id(), "300", "250", "sleep", "0.1", "mouseup",   "1"});
    const cPlaneRect Zoom = ZoomedRect(StartRect, 100, 100, 300, 250, 800, 600);
    ASSERT_TRUE(WaitForCaptionWith(RectText(Zoom))) << X.Caption(Win);

    // The pointer rests on "Undo" until its glow is full, the click greys it out under the pointer,
    // and the pointer leaves the greyed button.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "18", "20", "sleep", "0.5", "click", "1"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(StartRect))) << X.Caption(Win);
    Xdotool({"mousemove", "--window", Id(), "700", "500", "sleep", "0.2"});

    // "Redo" makes "Undo" enabled again; the pointer has not been on it since.
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "44", "20", "sleep", "0.1", "click", "1"});
    ASSERT_TRUE(WaitForCaptionWith(RectText(Zoom))) << X.Caption(Win);
    Xdotool({"mousemove", "--window", Id(), "700", "500"});
    std::this_thread::sleep_for(1200ms);
    const auto [Shot, Reference] = ExpectExactPicture(Zoom);
    const double Resting = ButtonLikeness(Shot, Reference, UndoButton, RestingLook);
    const double Glowing = ButtonLikeness(Shot, Reference, UndoButton, GlowingLook);
    std::cout << "Undo looks " << Resting << " like resting and " << Glowing << " like glowing" << std::endl;
    EXPECT_GT(Resting, 0.8) << "Undo should show its resting frame without glow";
    EXPECT_LT(Glowing, Resting) << "Undo still glows";

    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
}

// A new empty folder of the system's temporary ones, named Prefix and six random characters.
fs::path NewTemporaryFolder(const std::string& Prefix) {
    std::string Template = (fs::temp_directory_path() / (Prefix + "-XXXXXX")).string();
    if (mkdtemp(Template.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    return Template;
}

// A private home folder whose desktop names its own pictures folder, for a run that saves.
class cPrivateHome {
public:
    cPrivateHome() {
        Dir = NewTemporaryFolder("orvane-home");
        fs::create_directories(Dir / ".config");
        std::ofstream(Dir / ".config" / "user-dirs.dirs") << "# written by the test\n"
                                                          << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    }
    ~cPrivateHome() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
    cPrivateHome(const cPrivateHome&) = delete;
    cPrivateHome& operator=(const cPrivateHome&) = delete;

    std::vector<std::string> Environment() const {
        return {"LC_ALL=C", "HOME=" + Dir.string(), "XDG_CONFIG_HOME=" + (Dir / ".config").string()};
    }
    // The saved pictures, once there are Count of them (within Timeout).
    std::vector<fs::path> Pictures(std::size_t Count, std::chrono::duration<double> Timeout) const {
        const auto Deadline = std::chrono::steady_clock::now() + Timeout;
        std::vector<fs::path> Found;
        do {
            Found.clear();
            std::error_code Error;
            for (const auto& Entry : fs::directory_iterator(Dir / "Bilder", Error))
                Found.push_back(Entry.path());
            if (Found.size() >= Count) break;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < Deadline);
        return Found;
    }

    fs::path Dir;
};

// The pixels of a PNG file as 0xAARRGGBB words, row by row; none when cairo cannot read it.
std::vector<std::uint32_t> PngPixels(const fs::path& File, int& Width, int& Height) {
    cairo_surface_t* S = cairo_image_surface_create_from_png(File.c_str());
    std::vector<std::uint32_t> Pixels;
    Width = Height = 0;
    if (cairo_surface_status(S) == CAIRO_STATUS_SUCCESS) {
        Width = cairo_image_surface_get_width(S);
        Height = cairo_image_surface_get_height(S);
        const int Stride = cairo_image_surface_get_stride(S);
        const auto* Data = cairo_image_surface_get_data(S);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                std::uint32_t Word;
                std::memcpy(&Word, Data + static_cast<std::ptrdiff_t>(y) * Stride + 4 * x, 4);
                Pixels.push_back(Word);
            }
    }
    cairo_surface_destroy(S);
    return Pixels;
}

std::string ToolOutput(const std::string& Command) {
    std::string Out;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[256];
        while (std::fgets(Buffer, sizeof Buffer, Pipe) != nullptr)
            Out += Buffer;
        pclose(Pipe);
    }
    return Out;
}

// The wheel, the keys, the clipboard and the saved picture, each as a user meets them: one notch
// zooms about the pointer, Ctrl+Z and Ctrl+Y walk the history, Escape ends a drag without a zoom,
// Ctrl+C and Ctrl+V carry a rectangle, and Ctrl+S writes the picture that "Orvane FILE.png"
// opens again at the same rectangle with the same pixels.
TEST_F(EndToEnd, WheelKeysClipboardAndASavedPictureThatOpensAgain) {
    const std::string Base = ProgramFolder();
    const cPrivateHome Home;
    cPlaneRect Wheeled{};
    fs::path Saved;
    {
        cProgramRun Program(Base + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                            Home.Environment(), false);
        Win = X.FindWindowOf(Program.Pid(), 30s);
        ASSERT_NE(Win, 0u) << "the program's window did not appear";
        ASSERT_TRUE(FirstPictureCaptionHas(RectText(StartRect))) << X.Caption(Win);

        // One notch up at (200, 150): twice as deep, with the point under the pointer kept there.
        X.MarkCaption(Win);
        Xdotool({"mousemove", "--window", Id(), "200", "150", "sleep", "0.1", "click", "4"});
        Wheeled = {PlaneX(StartRect, 200, 800) - 200 * 1.6 / 800,
                   PlaneY(StartRect, 150, 600) - 150 * 1.2 / 600, 1.6, 1.2};
        ASSERT_TRUE(WaitForCaptionWith(RectText(Wheeled))) << X.Caption(Win);
        ExpectExactPicture(Wheeled);

        X.MarkCaption(Win);
        Xdotool({"key", "--window", Id(), "ctrl+z"});
        ASSERT_TRUE(WaitForCaptionWith(RectText(StartRect))) << "Ctrl+Z: " << X.Caption(Win);
        X.MarkCaption(Win);
        Xdotool({"key", "--window", Id(), "ctrl+y"});
        ASSERT_TRUE(WaitForCaptionWith(RectText(Wheeled))) << "Ctrl+Y: " << X.Caption(Win);

        // Escape during a drag: the release that follows zooms nothing.
        X.MarkCaption(Win);
        Xdotool({"mousemove", "--window", Id(), "100", "100", "sleep", "0.1", "mousedown", "1", "sleep",
                 "0.1", "mousemove", "--window", Id(), "300", "250", "sleep", "0.1"});
        Xdotool({"key", "--window", Id(), "Escape", "sleep", "0.1", "mouseup", "1"});
        EXPECT_FALSE(X.WaitForCaptionSet(
            Win, [](const std::string&) { return true; }, 2s))
            << "a picture came after Escape: " << X.Caption(Win);
        ExpectExactPicture(Wheeled);

        // Ctrl+C puts the rectangle on the clipboard to the last digit.
        Xdotool({"key", "--window", Id(), "ctrl+c"});
        std::this_thread::sleep_for(300ms);
        const std::string Copied = ToolOutput("xclip -o -selection clipboard");
        std::istringstream Numbers(Copied);
        double x = 0, y = 0, w = 0, h = 0;
        Numbers >> x >> y >> w >> h;
        EXPECT_TRUE(x == Wheeled.x && y == Wheeled.y && w == Wheeled.Width && h == Wheeled.Height)
            << "the clipboard holds '" << Copied << "'";

        // Ctrl+S saves what the window shows, the set black.
        Xdotool({"key", "--window", Id(), "ctrl+s"});
        const auto Pictures = Home.Pictures(1, 10s);
        ASSERT_EQ(Pictures.size(), 1u) << "no picture was saved in the pictures folder";
        // The notice over the picture says where it went.
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(X.Grab(Win).WritePng(Base + "e2e-saved-notice.png"));
        Saved = Pictures.front();
        EXPECT_TRUE(std::regex_match(Saved.filename().string(), std::regex(R"(orvane-\d{8}-\d{6}\.png)")))
            << Saved;
        int Width = 0, Height = 0;
        const auto Pixels = PngPixels(Saved, Width, Height);
        ASSERT_EQ(Width, 800);
        ASSERT_EQ(Height, 600);
        const auto Reference = ReferencePicture(Wheeled, 800, 600);
        int Wrong = 0;
        for (std::size_t I = 0; I < Pixels.size(); ++I) {
            const std::uint32_t Want = (Reference[I] >> 24) == 0xFF ? Reference[I] : 0xFF000000u;
            Wrong += Pixels[I] != Want;
        }
        EXPECT_EQ(Wrong, 0) << "pixels of the saved picture differ from the picture of " << RectText(Wheeled);

        // Ctrl+V goes to the rectangle on the clipboard, as a new picture.
        const fs::path Clip = Home.Dir / "clip.txt";
        std::ofstream(Clip) << "-0.75 0.1 0.002 0.0015\n";
        RunTool({"xclip", "-selection", "clipboard", "-i", Clip.string()});
        X.MarkCaption(Win);
        Xdotool({"key", "--window", Id(), "ctrl+v"});
        EXPECT_TRUE(WaitForCaptionWith(RectText({-0.75, 0.1, 0.002, 0.0015})))
            << "Ctrl+V: " << X.Caption(Win);

        X.RequestClose(Win);
        EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
    }

    // The saved picture opens again at its rectangle, with the same pixels as the file.
    ExpectSavedPictureOpensAt(
        Home.Environment(), Saved, Wheeled, modBandContract::DefaultStepLimit, [&](const cScreenshot& Shot) {
            int Width = 0, Height = 0;
            const auto FilePixels = PngPixels(Saved, Width, Height);
            int Wrong = 0;
            for (int y = 0; y < Shot.Height && y < Height; ++y)
                for (int x = 0; x < Shot.Width && x < Width; ++x)
                    if (!UnderAButton(x, y))
                        Wrong +=
                            Shot.At(x, y) != (FilePixels[static_cast<std::size_t>(y) * Width + x] & 0xFFFFFF);
            EXPECT_EQ(Wrong, 0) << "the reopened window differs from the saved file";
        });
}

// A deep view where some counts lie between 1023 and 4095. "--steps 4095" starts at that limit with
// the exact picture; "[" lowers it, "]" raises it again, each time with the exact picture at the new
// limit, so "]" then "[" brings back the 1023 picture. A picture saved at 4095 opens at 4095 again.
TEST_F(EndToEnd, TheStepLimitFromTheCommandLineTheKeysAndASavedPicture) {
    const std::string Base = ProgramFolder();
    const cPrivateHome Home;
    const cPlaneRect Deep{-0.7436405, 0.131819625, 1e-6, 7.5e-7};
    const auto At1023 = ReferencePicture(Deep, 800, 600, 1023),
               At4095 = ReferencePicture(Deep, 800, 600, 4095);
    ASSERT_NE(At1023, At4095) << "the view shows the same picture at both limits";
    // The same decimals as Deep's, as a user types them.
    const std::vector<std::string> Arguments = {"--steps",     "4095", "--view", "-0.7436405",
                                                "0.131819625", "1e-6", "7.5e-7"};
    fs::path Saved;
    {
        cProgramRun Program(Base + "Orvane", Arguments, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                            Home.Environment(), false);
        Win = X.FindWindowOf(Program.Pid(), 30s);
        ASSERT_NE(Win, 0u) << "the program's window did not appear";
        ASSERT_TRUE(FirstPictureCaptionHas(RectText(Deep))) << X.Caption(Win);
        ExpectExactPicture(Deep, 4095);

        Xdotool({"key", "--window", Id(), "ctrl+s"});
        const auto Pictures = Home.Pictures(1, 10s);
        ASSERT_EQ(Pictures.size(), 1u) << "no picture was saved in the pictures folder";
        Saved = Pictures.front();

        for (const auto& [Key, Limit] : {std::pair{"bracketleft", 2047}, std::pair{"bracketleft", 1023},
                                         std::pair{"bracketright", 2047}, std::pair{"bracketleft", 1023}}) {
            SCOPED_TRACE(std::string(Key) + " to " + std::to_string(Limit));
            X.MarkCaption(Win);
            Xdotool({"key", "--window", Id(), Key});
            ASSERT_TRUE(WaitForCaptionWith(RectText(Deep))) << X.Caption(Win);
            ExpectExactPicture(Deep, Limit);
        }
        X.RequestClose(Win);
        EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
    }

    ExpectSavedPictureOpensAt(Home.Environment(), Saved, Deep, 4095);
}

// Wheel notches about the point i carry the view past the end of doubles to a width of 2.8e-15: the
// caption shows the extents at their magnitude, Ctrl+C gives the place with the digits its depth
// needs, the deep picture's pixels are the counts that the direct computation gives, and the picture
// saved opens again at the same place with the same pixels.
TEST_F(EndToEnd, WheelNotchesGoPastTheDoublesToADeepPictureOfTheDirectCounts) {
    const cPlaneRect AroundI{-1.6, -0.2, 3.2, 2.4};
    const cPrivateHome Home;
    cProgramRun Program(ProgramFolder() + "Orvane", {"--view", "-1.6", "-0.2", "3.2", "2.4"},
                        {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, Home.Environment(), false);
    Win = X.FindWindowOf(Program.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the program's window did not appear";
    ASSERT_TRUE(FirstPictureCaptionHas(RectText(AroundI))) << X.Caption(Win);

    // Each notch halves the extents about (400, 300), which stays at i; from the 42nd on the
    // doubles no longer tell the pixels apart. Notches come faster than pictures, and each cancels
    // the one before.
    constexpr int Notches = 50;
    X.MarkCaption(Win);
    Xdotool({"mousemove", "--window", Id(), "400", "300", "sleep", "0.1", "click", "--repeat",
             std::to_string(Notches), "--delay", "20", "4"});
    using NumberText::FormatDouble;
    const std::string Extents = "Width=" + FormatDouble(std::ldexp(3.2, -Notches)) +
                                ", Height=" + FormatDouble(std::ldexp(2.4, -Notches)) + ")";
    ASSERT_TRUE(WaitForCaptionWith(Extents)) << X.Caption(Win);
    std::smatch Parts;
    const std::string Caption = X.Caption(Win);
    EXPECT_TRUE(std::regex_search(Caption, Parts, std::regex(R"(Width=\d\.\d+E-15, Height=\d\.\d+E-15\)$)")))
        << Caption;
    std::cout << "deep caption: " << Caption << std::endl;
    // The picture as the window shows it once its last rows are painted, before Ctrl+C's notice
    // covers its top.
    std::this_thread::sleep_for(500ms);
    const cScreenshot Shot = X.Grab(Win);

    Xdotool({"key", "--window", Id(), "ctrl+c"});
    std::this_thread::sleep_for(300ms);
    const std::string Copied = ToolOutput("xclip -o -selection clipboard");
    std::istringstream Numbers(Copied);
    std::string X0, Y0, Width, Height;
    ASSERT_TRUE(Numbers >> X0 >> Y0 >> Width >> Height) << Copied;
    EXPECT_GE(Y0.size(), 30u) << "the place's y needs more digits than a double's: " << Copied;

    // The direct count of the same pixels: the picture centred on the copied rectangle's centre.
    const auto Centre = [](const std::string& Corner, const std::string& Extent) {
        DirectCount::cBig C(512), E(512);
        DirectCount::Set(C.get(), Corner);
        DirectCount::Set(E.get(), Extent);
        mpfr_div_2ui(E.get(), E.get(), 1, MPFR_RNDN);
        mpfr_add(C.get(), C.get(), E.get(), MPFR_RNDN);
        char* Text = nullptr;
        mpfr_asprintf(&Text, "%.150Re", C.get());
        const std::string Result(Text);
        mpfr_free_str(Text);
        return Result;
    };
    const DirectCount::cPlace Place{"around i", Centre(X0, Width), Centre(Y0, Height), Width, 1023};
    const DirectCount::cDeepPicture Direct(Place, 800, 600);
    static const modOrvane::cPalette Palette = ReferencePalette();
    ASSERT_EQ(Shot.Width, 800);
    ASSERT_EQ(Shot.Height, 600);
    int Compared = 0, Same = 0, OneStep = 0;
    std::set<std::uint32_t> Colours;
    std::ostringstream Report;
    for (int Row = 3; Row < 600; Row += 14)
        for (int Col = 5; Col < 800; Col += 16) {
            if (UnderAButton(Col, Row)) continue;
            const std::int32_t Count = Direct.Count(Col, Row);
            const auto Colour = [](std::int32_t N) {
                return Palette[static_cast<std::uint32_t>(N) & 255u] & 0xFFFFFF;
            };
            const std::uint32_t Got = Shot.At(Col, Row);
            ++Compared;
            Colours.insert(Got);
            if (Got == Colour(Count))
                ++Same;
            else if (Got == Colour(Count - 1) || Got == Colour(Count + 1))
                ++OneStep;
            else if (Compared - Same - OneStep <= 5)
                Report << " (" << Col << ", " << Row << "): count " << Count << ", got 0x" << std::hex << Got
                       << std::dec;
        }
    std::cout << "deep picture: " << Same << " of " << Compared << " sampled pixels give the direct count, "
              << OneStep << " one step from it" << std::endl;
    EXPECT_GE(Compared, 2000);
    EXPECT_GE(Same * 1000, Compared * 999) << Report.str();
    EXPECT_EQ(Same + OneStep, Compared)
        << "pixels further than one step from the direct count:" << Report.str();
    EXPECT_GT(Colours.size(), 10u) << "the picture about i has many counts";

    // Saved, the deep picture opens again at the same place with the same pixels.
    Xdotool({"key", "--window", Id(), "ctrl+s"});
    const auto Pictures = Home.Pictures(1, 10s);
    ASSERT_EQ(Pictures.size(), 1u) << "no picture was saved in the pictures folder";
    X.RequestClose(Win);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0)) << Program.StderrText();

    cProgramRun Reopened(ProgramFolder() + "Orvane", {Pictures.front().string()},
                         {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"}, Home.Environment(), false);
    Win = X.FindWindowOf(Reopened.Pid(), 30s);
    ASSERT_NE(Win, 0u) << "the saved picture's window did not appear";
    ASSERT_TRUE(WaitForCaptionWith(Extents)) << X.Caption(Win);
    std::this_thread::sleep_for(500ms);
    const cScreenshot Again = X.Grab(Win);
    ASSERT_EQ(Again.Width, Shot.Width);
    ASSERT_EQ(Again.Height, Shot.Height);
    int Differ = 0;
    for (int Row = 0; Row < Shot.Height; ++Row)
        for (int Col = 0; Col < Shot.Width; ++Col)
            Differ += !UnderAButton(Col, Row) && Again.At(Col, Row) != Shot.At(Col, Row);
    EXPECT_EQ(Differ, 0) << "pixels of the reopened deep picture that differ";
    Xdotool({"key", "--window", Id(), "ctrl+c"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ToolOutput("xclip -o -selection clipboard"), Copied) << "the reopened place";
    X.RequestClose(Win);
    EXPECT_EQ(Reopened.Wait(30s), std::optional<int>(0)) << Reopened.StderrText();
}

// A bad argument is named in one line with the usage after it, and no window opens.
TEST(CommandLine, ABadArgumentIsNamedWithTheUsageAndStatusTwo) {
    struct cCase {
        std::vector<std::string> Arguments;
        const char* Named;
        const char* Locale = "C";
    };
    // A picture whose rectangle holds a NUL: the line names it and goes on past it.
    const fs::path Folder = NewTemporaryFolder("orvane-arguments");
    const std::string WithNul = (Folder / "nul.png").string();
    std::ofstream(WithNul, std::ios::binary)
        << PngChunks::File({PngChunks::Text("orvane:view", std::string("1 2\0 3 4", 8))});
    for (const cCase& C :
         {cCase{{"--view", "1", "2", "x", "4"}, "'x'"}, cCase{{"--view", "1", "2"}, "--view"},
          cCase{{"--view", "-2", "-1.21", "3.2", "0"}, "--view"}, cCase{{"--wheel"}, "'--wheel'"},
          cCase{{"/nonexistent/orvane.png"}, "/nonexistent/orvane.png"}, cCase{{"--steps", "5000"}, "'5000'"},
          cCase{{"--steps", "4095", "--steps", "4095"}, "--steps"}, cCase{{"--steps"}, "--steps"},
          cCase{{"--view", "\x1b]0;title\x07", "2", "3", "4"}, "]0;title"},
          cCase{{"--view", "1", "2", "3", "4", "5"}, "--view takes four numbers (X Y WIDTH HEIGHT), not 5"},
          cCase{{WithNul}, "'1 2\\x00 3 4' is not valid: the text holds a NUL byte at byte 4"},
          // Under a comma locale the numbers are read as the caption writes them, so it is the
          // height that is refused; under a point locale the first number already is.
          cCase{{"--view", "-2,0", "-1,21", "3,2", "0"},
                "the width and the height must be above 0",
                "de_DE.UTF-8"},
          cCase{{"--view", "-2,0", "-1,21", "3,2", "0"}, "'-2,0' is not a number"}}) {
        SCOPED_TRACE(C.Arguments.front() + " ... under " + C.Locale);
        cProgramRun Program(ProgramFolder() + "Orvane", C.Arguments, {"SDL_VIDEODRIVER"},
                            {std::string("LC_ALL=") + C.Locale}, true);
        const std::optional<int> Status = Program.Wait(30s);
        const std::string Stderr = Program.StderrText();
        EXPECT_EQ(Status, std::optional<int>(2)) << Stderr;
        const std::string First = Stderr.substr(0, Stderr.find('\n'));
        EXPECT_EQ(First.rfind("Orvane: ", 0), 0u) << Stderr;
        EXPECT_NE(First.find(C.Named), std::string::npos)
            << "the first line should name " << C.Named << ": " << Stderr;
        EXPECT_NE(Stderr.find("Usage: orvane"), std::string::npos) << Stderr;
        // What the argument holds reaches the terminal as text, never as a command to it.
        EXPECT_TRUE(std::none_of(First.begin(), First.end(), [](char Ch) {
            return static_cast<unsigned char>(Ch) < 0x20 || Ch == 0x7f;
        })) << First;
    }
    fs::remove_all(Folder);
}

TEST_F(EndToEnd, AWindowDestroyedFromOutsideEndsTheProgramAsClosingItDoes) {
    // As a window manager's kill does it: while the program waits, and while a picture is being
    // computed and painted.
    for (const bool Computing : {false, true}) {
        SCOPED_TRACE(Computing ? "while computing" : "while waiting");
        cProgramRun Program(ProgramFolder() + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                            {"LC_ALL=C"}, true);
        Win = X.FindWindowOf(Program.Pid(), 30s);
        ASSERT_NE(Win, 0u) << "the program's window did not appear";
        ASSERT_FALSE(FirstPictureCaption().empty()) << X.Caption(Win);
        if (Computing)
            Xdotool({"mousemove", "--window", Id(), "400", "300", "click", "--repeat", "2", "--delay", "80",
                     "1"});
        Xdotool({"windowclose", Id()});
        EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
        EXPECT_EQ(Program.StderrText(), "");
    }
}

// Under a window manager the window lives in the manager's frame, and SDL, destroying a window it
// takes for mapped, waits for the server to report it unmapped: of a window destroyed from outside
// no such report comes, and the program must end all the same.
TEST_F(EndToEnd, AWindowDestroyedUnderAWindowManagerEndsTheProgramAsClosingItDoes) {
    const char* const WindowManager = "/usr/bin/openbox";
    if (!fs::exists(WindowManager)) GTEST_SKIP() << WindowManager << " is not installed";
    cProgramRun Manager(WindowManager, {}, {}, {}, true);
    // The manager takes the screen before the program's window is mapped, so that it frames it.
    std::this_thread::sleep_for(1s);
    cProgramRun Program(ProgramFolder() + "Orvane", {}, {"SDL_VIDEODRIVER", "LANG", "LC_NUMERIC"},
                        {"LC_ALL=C"}, true);
    // Framed, the window is no longer a child of the screen's root: xdotool finds it below the frame.
    std::string Found;
    for (int Try = 0; Try < 300 && Found.empty(); ++Try) {
        Found = ToolOutput("xdotool search --onlyvisible --pid " + std::to_string(Program.Pid()));
        if (Found.empty()) std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(Found.empty()) << "the program's window did not appear";
    Win = static_cast<cXWindow>(std::stoul(Found));
    ASSERT_FALSE(FirstPictureCaption().empty()) << X.Caption(Win);
    Xdotool({"windowclose", Id()});
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(0));
    EXPECT_EQ(Program.StderrText(), "");
}

// A folder laid out like the build folder, with a copy of the program (its base folder is where its
// file lies) and links to everything else, for breaking one piece at a time.
class cProgramCopy {
public:
    cProgramCopy() {
        Dir = NewTemporaryFolder("orvane-start");
        const fs::path Base = ProgramFolder();
        fs::copy_file(Base / "Orvane", Dir / "Orvane");
        fs::create_directory(Dir / "Vellox5Bin");
        for (const char* Name : {"Ignis.so", "Vellox5.so"})
            fs::create_symlink(Base / "Vellox5Bin" / Name, Dir / "Vellox5Bin" / Name);
        fs::create_symlink(Base / "OrvaneThread.so", Dir / "OrvaneThread.so");
        fs::create_directory(Dir / "Res");
        for (const char* Name : {"Undo.png", "Redo.png", "Undo@2x.png", "Redo@2x.png", "Orvane.png"})
            fs::create_symlink(Base / "Res" / Name, Dir / "Res" / Name);
    }
    ~cProgramCopy() {
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
    cProgramCopy(const cProgramCopy&) = delete;
    cProgramCopy& operator=(const cProgramCopy&) = delete;

    // Puts a file of plain text where a library or an image is expected.
    void ReplaceWithText(const fs::path& Relative) {
        fs::remove(Dir / Relative);
        std::ofstream(Dir / Relative) << "this is not what the program expects here\n";
    }

    fs::path Dir;
};

struct cStartFailure {
    const char* Name;
    std::function<void(cProgramCopy&)> Break;
    const char* NamedInTheReport;
    // DISPLAY for the run: null keeps the test's X server, empty sets none (nor WAYLAND_DISPLAY).
    const char* Display;
};

class StartFailure : public ::testing::TestWithParam<cStartFailure> {};

TEST_P(StartFailure, SaysWhatIsMissingInOneLineAndExitsWithStatusOne) {
    const cStartFailure& Case = GetParam();
    cProgramCopy Copy;
    Case.Break(Copy);
    std::vector<std::string> Unset{"SDL_VIDEODRIVER"};
    // A desktop session always has a runtime folder; without one the display library that the kit
    // tries first adds a line of its own.
    std::vector<std::string> Set{"XDG_RUNTIME_DIR=" + Copy.Dir.string()};
    if (Case.Display != nullptr) {
        // With no display to show it on, the message box is left out by itself, whatever the tests ask.
        Unset.insert(Unset.end(), {"DISPLAY", "WAYLAND_DISPLAY", "ORVANE_NO_MESSAGE_BOX"});
        if (Case.Display[0] != '\0') Set.push_back(std::string("DISPLAY=") + Case.Display);
    }
    cProgramRun Program((Copy.Dir / "Orvane").string(), {}, Unset, Set, true);
    const std::optional<int> Status = Program.Wait(60s);
    const std::string Stderr = Program.StderrText();

    EXPECT_EQ(Status, std::optional<int>(1)) << "standard error: " << Stderr;
    ASSERT_FALSE(Stderr.empty());
    EXPECT_EQ(Stderr.find('\n'), Stderr.size() - 1) << "more than one line: " << Stderr;
    EXPECT_EQ(Stderr.rfind("Orvane: ", 0), 0u) << Stderr;
    EXPECT_NE(Stderr.find(Case.NamedInTheReport), std::string::npos)
        << "the report should name " << Case.NamedInTheReport << ": " << Stderr;
}

INSTANTIATE_TEST_SUITE_P(
    Start, StartFailure,
    ::testing::Values(
        cStartFailure{"NoDisplay", [](cProgramCopy&) {}, "no display is set", ""},
        cStartFailure{"DisplaySetButNotOpenable", [](cProgramCopy&) {}, "cannot open the display ':4097'",
                      ":4097"},
        cStartFailure{"NoKitFolder", [](cProgramCopy& C) { fs::remove_all(C.Dir / "Vellox5Bin"); },
                      "Ignis.so", nullptr},
        cStartFailure{"InstantiationLibraryNotALibrary",
                      [](cProgramCopy& C) { C.ReplaceWithText("Vellox5Bin/Ignis.so"); }, "Ignis.so", nullptr},
        cStartFailure{"KitLibraryMissing",
                      [](cProgramCopy& C) { fs::remove(C.Dir / "Vellox5Bin/Vellox5.so"); }, "Vellox5.so",
                      nullptr},
        cStartFailure{"KitLibraryOfAnotherKind",
                      [](cProgramCopy& C) {
                          fs::remove(C.Dir / "Vellox5Bin/Vellox5.so");
                          fs::create_symlink(fs::path(ProgramFolder()) / "OrvaneThread.so",
                                             C.Dir / "Vellox5Bin/Vellox5.so");
                      },
                      "cConstructor", nullptr},
        cStartFailure{"UndoImageMissing", [](cProgramCopy& C) { fs::remove(C.Dir / "Res/Undo.png"); },
                      "Undo.png", nullptr},
        cStartFailure{"RedoImageUnreadable", [](cProgramCopy& C) { C.ReplaceWithText("Res/Redo.png"); },
                      "Redo.png", nullptr},
        cStartFailure{"DenseRedoImageMissing", [](cProgramCopy& C) { fs::remove(C.Dir / "Res/Redo@2x.png"); },
                      "Redo@2x.png", nullptr},
        cStartFailure{"IconMissing", [](cProgramCopy& C) { fs::remove(C.Dir / "Res/Orvane.png"); },
                      "Orvane.png", nullptr},
        cStartFailure{"WorkerLibraryMissing", [](cProgramCopy& C) { fs::remove(C.Dir / "OrvaneThread.so"); },
                      "OrvaneThread.so", nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(WorkerStart, AMissingWorkerLibraryIsNamedByItsPathAndTheWorkersIndex) {
    cProgramCopy Copy;
    fs::remove(Copy.Dir / "OrvaneThread.so");
    cProgramRun Program((Copy.Dir / "Orvane").string(), {}, {"SDL_VIDEODRIVER"},
                        {"XDG_RUNTIME_DIR=" + Copy.Dir.string()}, true);
    EXPECT_EQ(Program.Wait(60s), std::optional<int>(1));
    const std::string Stderr = Program.StderrText();
    std::cout << "standard error: " << Stderr;
    // The view starts its workers from index 0 on, so the first one is the one that fails.
    EXPECT_NE(Stderr.find("worker 0: "), std::string::npos) << Stderr;
    EXPECT_NE(Stderr.find("'" + (Copy.Dir / "OrvaneThread.so").string() + "'"), std::string::npos) << Stderr;
    EXPECT_EQ(Stderr.find("OrvaneThread_"), std::string::npos)
        << "the report names an internal key: " << Stderr;
}

// Started from a desktop's menu, the program has no terminal: a start-up failure is shown in a
// message box too, after the line on standard error. The box waits for the user; closing it ends
// the program with the same status.
TEST(StartFailureBox, ShowsTheFailureUntilTheUserClosesIt) {
    cX11Session X;
    cProgramCopy Copy;
    fs::remove(Copy.Dir / "Res/Undo.png");
    cProgramRun Program((Copy.Dir / "Orvane").string(), {}, {"SDL_VIDEODRIVER", "ORVANE_NO_MESSAGE_BOX"},
                        {"XDG_RUNTIME_DIR=" + Copy.Dir.string()}, true);
    const cXWindow Box = X.FindWindowNamed("Orvane cannot start", 30s);
    ASSERT_NE(Box, 0u) << "no message box appeared; standard error: " << Program.StderrText();
    EXPECT_FALSE(Program.Wait(500ms).has_value()) << "the program did not wait for the box to be closed";
    EXPECT_NE(Program.StderrText().find("Undo.png"), std::string::npos) << Program.StderrText();

    X.RequestClose(Box);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(1));
}

// Opened from a desktop's "Open with", the program has no terminal: a picture it cannot open is
// shown in a message box too, after the line on standard error, and closing it ends the program with
// the status of a bad argument.
TEST(StartFailureBox, ShowsAPictureThatCannotBeOpened) {
    cX11Session X;
    const fs::path Folder = NewTemporaryFolder("orvane-open-with");
    const std::string Picture = (Folder / "no-view.png").string();
    std::ofstream(Picture, std::ios::binary) << PngChunks::File({PngChunks::Text("Software", "another")});
    cProgramRun Program(ProgramFolder() + "Orvane", {Picture}, {"SDL_VIDEODRIVER", "ORVANE_NO_MESSAGE_BOX"},
                        {"XDG_RUNTIME_DIR=" + Folder.string()}, true);
    const cXWindow Box = X.FindWindowNamed("Orvane cannot open the picture", 30s);
    ASSERT_NE(Box, 0u) << "no message box appeared; standard error: " << Program.StderrText();
    EXPECT_FALSE(Program.Wait(500ms).has_value()) << "the program did not wait for the box to be closed";
    EXPECT_NE(Program.StderrText().find("holds no Orvane view"), std::string::npos) << Program.StderrText();
    X.RequestClose(Box);
    EXPECT_EQ(Program.Wait(30s), std::optional<int>(2));
    fs::remove_all(Folder);
}

} // namespace
