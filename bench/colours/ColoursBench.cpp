// How long a change of colours takes on a finished picture at 1920 x 1080, through the real view, kit
// and worker library, headless, all in one run:
//   palette    SetPalette to the next palette, as c does: the view colours every pixel again from the
//              escape counts it kept and copies the picture kept for saving;
//   shift      SetColourOffset by 8, as "." does, the same way;
//   + pass     the same change followed by one pass of the message loop, which paints the view;
//   recompute  the same picture computed again on every core (a double click), for comparison.
// Each change is timed many times by turns; the figures are the median and the slowest, beside the goal
// of one frame of a 60 Hz display (16.7 ms), which the slowest must keep. The picture is checked to be the
// same after a full turn. Run: build/release/bench_colours [rounds] (from any folder; it finds the kit beside
// itself).

#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cwOrvaneView.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

double Milliseconds(cClock::time_point Begin) {
    return std::chrono::duration<double, std::milli>(cClock::now() - Begin).count();
}

struct cFigure {
    std::vector<double> Times;

    // With Goal, says whether the slowest time kept within one frame.
    void Print(const char* Name, bool Goal = true) {
        std::sort(Times.begin(), Times.end());
        const double Median = Times[Times.size() / 2], Slowest = Times.back();
        std::printf("%-18s median %8.2f ms   slowest %8.2f ms", Name, Median, Slowest);
        if (Goal) std::printf("   goal 16.7 ms: %s", Slowest <= 16.7 ? "met" : "missed");
        std::printf("\n");
    }
};

// The surface's pixels, for the check that a full turn of colours comes back to the same picture.
std::vector<std::uint32_t> PixelsOf(const cwOrvaneView& View) {
    cPixelView Pixels;
    if (!View.GetImageSurface()->MapPixels(Pixels)) return {};
    std::vector<std::uint32_t> Copy;
    for (std::int32_t Row = 0; Row < Pixels.Height; ++Row) {
        const auto* Line = reinterpret_cast<const std::uint32_t*>(Pixels.Row(Row));
        Copy.insert(Copy.end(), Line, Line + Pixels.Width);
    }
    View.GetImageSurface()->UnmapPixels(Pixels);
    return Copy;
}

} // namespace

int main(int Count, char** Arguments) {
    // Headless: the view draws into memory and nothing needs a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EnsureKitLoaded();
    const int Rounds = Count > 1 ? std::max(1, std::atoi(Arguments[1])) : 56;
    auto Host = std::make_shared<cViewHost>();
    Host->AddView(std::nullopt);
    auto& View = *Host->View;
    Host->Resize(1920, 1080);
    if (!Host->WaitForPictures(1)) {
        std::fprintf(stderr, "bench_colours: the first picture did not come\n");
        return 1;
    }
    std::printf("bench_colours: 1920 x 1080 start picture, %d workers, %d rounds\n", View.GetThreadCount(),
                Rounds);
    const std::vector<std::uint32_t> First = PixelsOf(View);

    cFigure Palette, Shift, PalettePass, ShiftPass, Recompute;
    const auto Pass = [] { KitGraphics->FormSet()->RunMessageLoop(0, false); };
    for (int Round = 0; Round < Rounds; ++Round) {
        auto Begin = cClock::now();
        View.SetPalette((View.GetPalette() + 1) % modBandContract::PaletteCount);
        Palette.Times.push_back(Milliseconds(Begin));
        Pass();
        Begin = cClock::now();
        View.SetColourOffset(View.GetColourOffset() + cwOrvaneView::ShiftStep);
        Shift.Times.push_back(Milliseconds(Begin));
        Pass();
        Begin = cClock::now();
        View.SetPalette((View.GetPalette() + 1) % modBandContract::PaletteCount);
        Pass();
        PalettePass.Times.push_back(Milliseconds(Begin));
        Begin = cClock::now();
        View.SetColourOffset(View.GetColourOffset() + cwOrvaneView::ShiftStep);
        Pass();
        ShiftPass.Times.push_back(Milliseconds(Begin));
        if (View.GetActiveThreads() != 0 || Host->Done.size() != 1) {
            std::fprintf(stderr, "bench_colours: a change of colours computed the picture again\n");
            return 1;
        }
    }
    // 56 rounds of two palettes and two shifts of 8 each are 16 turns of the palettes and 7 of the
    // shift; other counts end elsewhere, so the check goes back to the start colours.
    View.SetPalette(0);
    View.SetColourOffset(0);
    if (PixelsOf(View) != First) {
        std::fprintf(stderr, "bench_colours: the start colours did not come back to the same picture\n");
        return 1;
    }
    for (int Round = 0; Round < 5; ++Round) {
        const auto Begin = cClock::now();
        View.Recompute();
        if (!Host->WaitForPictures(Host->Done.size() + 1)) return 1;
        Recompute.Times.push_back(Milliseconds(Begin));
    }
    Palette.Print("palette");
    Shift.Print("shift");
    PalettePass.Print("palette + pass");
    ShiftPass.Print("shift + pass");
    Recompute.Print("recompute", false);
    return 0;
}
