// The real viewer under load: hundreds of random gestures as fast as the event queue takes them, a
// thousand restarts while every worker is busy, a thousand zoom-and-undo cycles, and closing the
// window in the middle of a picture.

#include "Support/PlaneRect.h"
#include "View/cUndoRedo.h"
#include "View/cwSelectRect.h"
#include "cViewerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <vector>

namespace {

// The rectangles the user has zoomed to, as the viewer must remember them: oldest first, with the
// one on screen marked.
class cHistoryModel {
public:
    cHistoryModel() : States{StartRect} {}
    const cPlaneRect& Current() const { return States[Position]; }
    // A release at (x1, y1) after a press at (x0, y0) in a view of ViewWidth x ViewHeight units.
    bool Drag(float x0, float y0, float x1, float y1, float ViewWidth, float ViewHeight) {
        // The selection starts one unit past the press; the release must be 2 further.
        if (x1 - (x0 + 1) < 2 || y1 - (y0 + 1) < 2) return false;
        const cPlaneRect Zoom = ZoomedRect(Current(), x0, y0, x1, y1, ViewWidth, ViewHeight);
        States.resize(Position + 1);
        States.push_back(Zoom);
        Position = States.size() - 1;
        return true;
    }
    void Undo() {
        if (Position > 0) --Position;
    }
    void Redo() {
        if (Position + 1 < States.size()) ++Position;
    }
    std::size_t Count() const { return States.size(); }
    // cUndoRedo's position: 1 for the newest state.
    std::size_t NewestFirstPosition() const { return States.size() - Position; }

private:
    std::vector<cPlaneRect> States;
    std::size_t Position = 0;
};

struct cArea {
    float Left, Top, Width, Height;
    int CentreX() const { return static_cast<int>(Left + Width / 2); }
    int CentreY() const { return static_cast<int>(Top + Height / 2); }
    bool Contains(int x, int y, float Margin) const {
        return x >= Left - Margin && x < Left + Width + Margin && y >= Top - Margin &&
               y < Top + Height + Margin;
    }
};

// A click at the button's centre reaches it only when the centre lies inside the window.
bool Reachable(const cArea& Button, int Width, int Height) {
    return Button.CentreX() < Width && Button.CentreY() < Height;
}

class ViewerStress : public ::testing::Test {
protected:
    void SetUp() override {
        Rig.emplace();
        ASSERT_TRUE(Rig->WaitForFirstPicture());
    }
    void TearDown() override { Rig.reset(); }

    float ViewWidth() const { return Rig->View()->Widget()->UnitWidth(); }
    float ViewHeight() const { return Rig->View()->Widget()->UnitHeight(); }
    cArea ButtonArea(const char* Key) const {
        const auto Core = Rig->View()->Widgets()->Item(Key)->Widget();
        return {Core->Left(), Core->Top(), Core->UnitWidth(), Core->UnitHeight()};
    }
    // Resizes the window and waits until the view has followed.
    void ResizeAndSettle(int Width, int Height) {
        Rig->Resize(Width, Height);
        Rig->Drain();
        ASSERT_TRUE(cViewerRig::RunUntil(
            [&] { return std::lrint(ViewWidth()) == Width && std::lrint(ViewHeight()) == Height; }, 10))
            << "the view did not follow the window to " << Width << " x " << Height;
    }

    std::optional<cViewerRig> Rig;
};

TEST_F(ViewerStress, RandomGesturesLeaveItAliveWithTheAcceptedHistoryAndAnExactPicture) {
    ASSERT_TRUE(Rig->WaitForFirstPicture());
    const unsigned Seed = 20261222;
    std::mt19937 Random(Seed);
    const auto Between = [&](int Low, int High) {
        return std::uniform_int_distribution<int>(Low, High)(Random);
    };
    cHistoryModel Model;
    const int Gestures = 600;
    const int WideAt = Between(50, Gestures - 50);
    int Zooms = 0, Undos = 0, Redos = 0, DoubleClicks = 0, Resizes = 0, Refused = 0;
    std::string Last; // the last gesture, for the failure message

    for (int Gesture = 0; Gesture < Gestures; ++Gesture) {
        const int Width = static_cast<int>(std::lrint(ViewWidth()));
        const int Height = static_cast<int>(std::lrint(ViewHeight()));
        const cArea Undo = ButtonArea("Undo"), Redo = ButtonArea("Redo");
        const int Kind = Gesture == WideAt ? -1 : Between(0, 99);
        if (Kind == -1) {
            Rig->Resize(4500, 300);
            ++Resizes;
        } else if (Kind < 15) {
            // A few pixels, an ordinary size or the largest one.
            const int Pick = Between(0, 2);
            Rig->Resize(Pick == 0   ? Between(2, 12)
                        : Pick == 1 ? Between(100, 1200)
                                    : 2000,
                        Pick == 0   ? Between(2, 12)
                        : Pick == 1 ? Between(80, 900)
                                    : 1500);
            ++Resizes;
        } else if (Kind < 40 && !Reachable(Kind < 30 ? Undo : Redo, Width, Height)) {
            continue;
        } else if (Kind < 30) {
            Rig->Drag(SDL_BUTTON_LEFT, Undo.CentreX(), Undo.CentreY(), Undo.CentreX(), Undo.CentreY());
            Model.Undo();
            ++Undos;
        } else if (Kind < 40) {
            Rig->Drag(SDL_BUTTON_LEFT, Redo.CentreX(), Redo.CentreY(), Redo.CentreX(), Redo.CentreY());
            Model.Redo();
            ++Redos;
        } else {
            // A press on the view itself, away from the buttons.
            int x0 = 0, y0 = 0;
            bool Found = false;
            for (int Try = 0; Try < 20 && !Found; ++Try) {
                x0 = Between(0, std::max(0, Width - 1));
                y0 = Between(0, std::max(0, Height - 1));
                Found = !Undo.Contains(x0, y0, 2) && !Redo.Contains(x0, y0, 2);
            }
            if (!Found) continue;
            if (Kind < 50) {
                // Computing or not, a double-click starts the same picture again.
                Rig->DoubleClick(x0, y0);
                ++DoubleClicks;
            } else {
                // Drags in every direction with any button; some end far outside the window.
                const std::uint8_t Buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
                const std::uint8_t Which = Buttons[Between(0, 2)];
                const bool FarOut = Between(0, 9) == 0;
                const int x1 = FarOut ? x0 + Between(-20000, 20000) : x0 + Between(-Width / 2, Width / 2);
                const int y1 = FarOut ? y0 + Between(-20000, 20000) : y0 + Between(-Height / 2, Height / 2);
                Rig->Drag(Which, x0, y0, x1, y1);
                Last = "drag with button " + std::to_string(Which) + " from (" + std::to_string(x0) + ", " +
                       std::to_string(y0) + ") to (" + std::to_string(x1) + ", " + std::to_string(y1) + ")";
                if (Model.Drag(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                               static_cast<float>(y1), ViewWidth(), ViewHeight()))
                    ++Zooms;
                else
                    ++Refused;
            }
        }
        Rig->Drain();
        if (Kind < 15) {
            // The view follows the window's new size in a pass of its own; the next gesture is aimed at it.
            int WindowWidth = 0, WindowHeight = 0;
            SDL_GetWindowSize(Rig->SdlWindow(), &WindowWidth, &WindowHeight);
            ASSERT_TRUE(cViewerRig::RunUntil(
                [&] {
                    return std::lrint(ViewWidth()) == WindowWidth && std::lrint(ViewHeight()) == WindowHeight;
                },
                10))
                << "the view did not follow the window to " << WindowWidth << " x " << WindowHeight;
        }
        // The history follows every gesture at once, whether or not a picture is being computed.
        ASSERT_EQ(Rig->View()->GetHistory().Count(), static_cast<std::int32_t>(Model.Count()))
            << "after gesture " << Gesture << " (kind " << Kind << ", " << Last << ") in a view of " << Width
            << " x " << Height << "; the selection is at " << Rig->View()->GetSelRect()->Widget()->Left()
            << ", " << Rig->View()->GetSelRect()->Widget()->Top() << ", " << Rig->ViewPresses
            << " presses reached the view";
        ASSERT_EQ(Rig->View()->GetHistory().Position(),
                  static_cast<std::int32_t>(Model.NewestFirstPosition()))
            << "after gesture " << Gesture << " (kind " << Kind << ") in a view of " << Width << " x "
            << Height;
    }
    const int Done = Zooms + Refused + Undos + Redos + DoubleClicks + Resizes;
    EXPECT_GT(Done, Gestures / 2) << "too few gestures found a place to land";
    std::printf("stress: %d gestures (seed %u): %d zooms, %d drags refused, %d undo and %d redo clicks, "
                "%d double-clicks, %d resizes; %ld band deliveries, %ld pictures\n",
                Done, Seed, Zooms, Refused, Undos, Redos, DoubleClicks, Resizes, Rig->Deliveries,
                Rig->Pictures);

    // The last picture at an ordinary size, so that it is quick to finish and to check.
    ResizeAndSettle(640, 480);
    ASSERT_TRUE(Rig->WaitForPicture()) << "the last picture never finished";
    const auto& View = *Rig->View();
    EXPECT_EQ(View.GetHistory().Count(), static_cast<std::int32_t>(Model.Count()));
    EXPECT_EQ(View.GetHistory().Position(), static_cast<std::int32_t>(Model.NewestFirstPosition()));
    const auto& Expected = Model.Current();
    EXPECT_EQ(View.GetCoords().x, Expected.x);
    EXPECT_EQ(View.GetCoords().y, Expected.y);
    EXPECT_EQ(View.GetCoords().Width, Expected.Width);
    EXPECT_EQ(View.GetCoords().Height, Expected.Height);
    ExpectExactPicture(View);

    const std::string Caption = Rig->Form().Caption();
    std::smatch Parts;
    ASSERT_TRUE(std::regex_match(
        Caption, Parts, std::regex(R"(WorkerThreads: (\d+), Time needed: (-?\d+) msec, OrvaneSet: (.*))")))
        << Caption;
    EXPECT_EQ(std::stoi(Parts[1]), KitRoot->CpuCoreCount());
    EXPECT_EQ(Parts[3].str(), View.GetCoords().ToString());

    // Alive: a further double-click still computes a picture.
    const long Pictures = Rig->Pictures;
    Rig->DoubleClick(320, 240);
    Rig->Drain();
    ASSERT_TRUE(
        cViewerRig::RunUntil([&] { return Rig->Pictures > Pictures && View.GetActiveThreads() == 0; }));
    ExpectExactPicture(View);
}

// Drags over a rectangle inside the set in the start view, whose every point takes 1023 steps:
// its pictures keep every worker busy for a while.
void ZoomIntoTheSet(cViewerRig& Rig, int Width, int Height) {
    // x from -0.5 to -0.1, y from -0.25 to 0.25 of the start view.
    const auto X = [&](double PlaneX) { return static_cast<int>(std::ceil((PlaneX + 2.0) / 3.2 * Width)); };
    const auto Y = [&](double PlaneY) { return static_cast<int>(std::ceil((PlaneY + 1.21) / 2.4 * Height)); };
    Rig.Drag(SDL_BUTTON_LEFT, X(-0.5), Y(-0.25), X(-0.1) - 1, Y(0.25) - 1);
    Rig.Drain();
}

TEST_F(ViewerStress, AThousandRestartsWhileEveryWorkerIsBusyLeaveOneChainPerWorker) {
    ResizeAndSettle(400, 300);
    ASSERT_TRUE(Rig->WaitForPicture());
    ZoomIntoTheSet(*Rig, 400, 300);
    const auto& View = *Rig->View();
    ASSERT_EQ(View.GetHistory().Count(), 2) << "the drag did not zoom";

    const long Pictures = Rig->Pictures;
    for (int I = 0; I < 1000; ++I)
        View.Widget()->Events.DblClick();
    const long DeliveriesBefore = Rig->Deliveries;
    EXPECT_EQ(View.GetActiveThreads(), View.GetThreadCount());
    ASSERT_TRUE(Rig->WaitForPicture());
    // Anything of the abandoned pictures would come after the last one.
    cViewerRig::RunUntil([] { return false; }, 0.5);

    const int Bands = (300 + 7) / 8;
    EXPECT_EQ(Rig->Deliveries - DeliveriesBefore, std::max(Bands, View.GetThreadCount()))
        << "each band of the last picture once, and nothing of the thousand before it";
    EXPECT_EQ(Rig->Pictures, Pictures + 1);
    EXPECT_EQ(View.GetActiveThreads(), 0);
    ExpectExactPicture(View);
}

// The resident size of this process, in bytes.
long ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}

constexpr bool UnderSanitizer =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

TEST_F(ViewerStress, AThousandZoomAndUndoCyclesKeepTheResidentSizeFlat) {
    // The sanitizers hold freed memory back on purpose; the figure means nothing there.
    if (UnderSanitizer) GTEST_SKIP() << "resident size is not measured under a sanitizer";
    ResizeAndSettle(200, 150);
    ASSERT_TRUE(Rig->WaitForPicture());
    const cArea Undo = ButtonArea("Undo");
    const auto Cycle = [&] {
        Rig->Drag(SDL_BUTTON_LEFT, 60, 50, 150, 120);
        Rig->Drain();
        Rig->Drag(SDL_BUTTON_LEFT, Undo.CentreX(), Undo.CentreY(), Undo.CentreX(), Undo.CentreY());
        Rig->Drain();
        return Rig->WaitForPicture();
    };
    // The first cycles fill the caches that stay (fonts, the image store's two pictures, allocator pools).
    for (int I = 0; I < 50; ++I)
        ASSERT_TRUE(Cycle());
    const long Before = ResidentBytes();
    for (int I = 0; I < 1000; ++I)
        ASSERT_TRUE(Cycle()) << "cycle " << I;
    const long Growth = ResidentBytes() - Before;
    std::printf("memory: 1000 zoom-and-undo cycles grew the resident size by %.2f MB (from %.1f MB)\n",
                Growth / 1048576.0, Before / 1048576.0);
    // Zoom and undo leave the history at its two entries.
    EXPECT_EQ(Rig->View()->GetHistory().Count(), 2);
    EXPECT_LT(Growth, 8L << 20) << "grew by " << Growth << " bytes";
}

TEST_F(ViewerStress, ClosingTheWindowDuringAPictureEndsTheLoopAndJoinsEveryWorker) {
    const int Before = ThreadsOfThisProcess() - Rig->View()->GetThreadCount();
    ResizeAndSettle(2000, 1500);
    ASSERT_TRUE(Rig->WaitForPicture());
    ZoomIntoTheSet(*Rig, 2000, 1500);
    ASSERT_GT(Rig->View()->GetActiveThreads(), 0) << "the picture finished before the window could be closed";

    SDL_Event Close{};
    Close.type = SDL_WINDOWEVENT;
    Close.window.event = SDL_WINDOWEVENT_CLOSE;
    Close.window.windowID = Rig->Form().NativeWindowId();
    const auto Start = std::chrono::steady_clock::now();
    Rig->Push(Close);
    // As Main does: the loop ends with the last window, then the window and its workers go.
    KitGraphics->FormSet()->RunMessageLoop(0, true);
    Rig.reset();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("shutdown: the loop ended and every worker was joined %.3f s after the close request\n",
                Seconds);
    EXPECT_EQ(ThreadsOfThisProcess(), Before) << "threads still running";
}

} // namespace
