// One wheel notch at a place of width 1e-300 near a Misiurewicz point of the boundary, in a shown window
// of 800 x 600 at step limit 65535, as the user turns it: the notch goes into the window's event queue
// with the pointer over the reference orbit's pixel (the one the first pass named, else the middle), and
// the program runs the message loop as the viewer does. Notches in and out take turns, so every notch
// in starts from the same picture and every notch out returns to it.
// For each notch it prints
//   caption_ms  the time the view itself reports for the new picture (the caption's "Time needed");
//   event_ms    from the notch's arrival in the queue until the picture is announced;
//   shown_ms    from the same moment until the loop has painted the finished picture;
//   paints      the paints in between, and painting's share of shown_ms;
//   orbits      the new reference orbits the notch had the worker compute (the first pass's included),
//   tables      and the new skip tables: both 0 when the view served the new picture from the orbit
//               and table it kept.
// Then the median, the fastest and the slowest of each direction beside the goal of 100 ms, and the
// load. Run under an X server (xvfb-run) or with SDL_VIDEODRIVER=dummy; the argument is the number of
// notches each way (7 unless given).

#include "BenchPaints.h"
#include "BenchPictureHost.h"
#include "MouseEvents.h"
#include "Support/DirectCount.h"
#include "Support/KitFixture.h"
#include "View/cwOrvaneView.h"
#include "Workers/cOrvaneThreadPool.h"
#include "cKitForm.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

constexpr std::int32_t Columns = 800, Rows = 600;
constexpr std::int32_t Limit = 65535;
constexpr double GoalMs = 100;

double MsSince(cClock::time_point Begin) {
    return std::chrono::duration<double, std::milli>(cClock::now() - Begin).count();
}

// The rectangle of 1e-300 x 7.5e-301 whose middle lies 1.3e-300 + 0.7e-300 i from the Misiurewicz
// point of the deep tests, as "x y width height".
std::string PlaceText() {
    const std::string Point = DirectCount::MisiurewiczPoint(1400);
    return DirectCount::Offset(Point, 0.8, -300) + " " + DirectCount::Offset("0", 0.325, -300) +
           " 1e-300 7.5e-301";
}

// The share of the surface's pixels that have its commonest colour.
double CommonestShare(cPixelSurface& Surface) {
    cPixelView Pixels;
    if (!Surface.MapPixels(Pixels)) throw std::runtime_error("cannot read the picture's pixels");
    std::map<std::uint32_t, std::int64_t> Tally;
    for (std::int32_t R = 0; R < Pixels.Height; ++R) {
        const auto* Row = reinterpret_cast<const std::uint32_t*>(Pixels.Row(R));
        for (std::int32_t C = 0; C < Pixels.Width; ++C)
            ++Tally[Row[C]];
    }
    const double Area = static_cast<double>(Pixels.Width) * Pixels.Height;
    Surface.UnmapPixels(Pixels);
    std::int64_t Most = 0;
    for (const auto& [Colour, Count] : Tally)
        Most = std::max(Most, Count);
    return static_cast<double>(Most) / Area;
}

struct cNotch {
    double CaptionMs, EventMs, ShownMs, PaintShare;
    double Paints;
    int Orbits, Tables;
};

class cNotchBench {
public:
    cNotchBench() {
        Form = KitGraphics->FormSet()->CreateForm(2, "bench_notch", false, Columns, Rows, 0);
        Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, true, 0);
        Host->Core->Move(0, 0, Columns, Rows);
        Form->Show();
        View = std::make_shared<cwOrvaneView>();
        Host->Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
        View->Widget()->Move(0, 0, Columns, Rows);
        Subscriptions.Add(View->GetThreadPool()->Events.OrbitFinished,
                          [this](const std::shared_ptr<cOrvaneThreadWrapper>&, const Variant& Result) {
                              const auto Orbit = Result.ToObject();
                              if (!Orbit) throw std::runtime_error("an orbit result that is no orbit");
                              if (Orbit->GetProperty("SkipTable").ToBool()) {
                                  ++Tables;
                                  return;
                              }
                              ++Orbits;
                              if (const std::int32_t Column = Orbit->GetProperty("BetterColumn").ToInt32();
                                  Column >= 0)
                                  Better = {Column, Orbit->GetProperty("BetterRow").ToInt32()};
                          });
    }
    ~cNotchBench() { Form->Close(); }
    cNotchBench(const cNotchBench&) = delete;
    cNotchBench& operator=(const cNotchBench&) = delete;

    // The start picture, then the place at the step limit, on the screen.
    void Open() {
        AwaitPicture(0);
        View->SetStepLimit(Limit);
        AwaitPicture(1);
        if (!View->GoToText(PlaceText())) throw std::runtime_error("the view refused the place");
        AwaitPicture(2);
        AwaitShown();
        if (!View->IsDeepPicture()) throw std::runtime_error("the place is no deep picture");
    }

    // The pixel that the first pass of the last new orbit named as the reference, or none (-1): the
    // orbit's point is then the middle pixel.
    std::pair<std::int32_t, std::int32_t> NamedReference() const { return Better; }

    // One notch, in (Delta 1) or out (Delta -1), with the pointer at pixel (x, y).
    cNotch Turn(int Delta, int x, int y) {
        const std::size_t Before = Host->Seconds.size();
        const int OrbitsBefore = Orbits, TablesBefore = Tables;
        SDL_Event Event{};
        Event.wheel.type = SDL_MOUSEWHEEL;
        Event.wheel.windowID = Form->NativeWindowId();
        Event.wheel.y = Delta;
        Event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Event.wheel.mouseX = x;
        Event.wheel.mouseY = y;
        cPaintWatch Watch;
        const auto Begin = cClock::now();
        if (SDL_PushEvent(&Event) != 1) throw std::runtime_error(SDL_GetError());
        AwaitPicture(Before);
        const double EventMs = MsSince(Begin);
        AwaitShown();
        const double ShownMs = MsSince(Begin);
        const cPaints Made = Watch.Made();
        return {1000.0 * Host->Seconds.back(),
                EventMs,
                ShownMs,
                1000.0 * Made.Seconds / ShownMs,
                Made.Count,
                Orbits - OrbitsBefore,
                Tables - TablesBefore};
    }

    cPixelSurface& Surface() const { return *View->GetImageSurface(); }

private:
    void AwaitPicture(std::size_t Before) { Host->AwaitPicture(Before, 120); }
    static void AwaitShown() { cBenchPictureHost::AwaitShown(); }

    std::shared_ptr<cBenchPictureHost> Host = (EnsureKitLoaded(), std::make_shared<cBenchPictureHost>());
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
    int Orbits = 0, Tables = 0;
    std::pair<std::int32_t, std::int32_t> Better{-1, -1};
    cSubscriptions Subscriptions;
};

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    const std::size_t N = V.size();
    return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

void PrintSummary(const char* Name, const std::vector<cNotch>& Notches) {
    const auto Line = [&](const char* What, double cNotch::*Field) {
        std::vector<double> V;
        for (const cNotch& N : Notches)
            V.push_back(N.*Field);
        const double M = Median(V);
        std::printf("  %-4s %-10s median %7.1f  min %7.1f  max %7.1f ms   goal %.0f ms: %s\n", Name, What, M,
                    *std::min_element(V.begin(), V.end()), *std::max_element(V.begin(), V.end()), GoalMs,
                    M <= GoalMs ? "met" : "missed");
    };
    Line("caption", &cNotch::CaptionMs);
    Line("shown", &cNotch::ShownMs);
    int Kept = 0;
    for (const cNotch& N : Notches)
        Kept += N.Orbits == 0 && N.Tables == 0;
    std::printf("  %-4s reference kept in %d of %zu notches\n", Name, Kept, Notches.size());
}

std::string Load() {
    std::ifstream In("/proc/loadavg");
    std::string A, B, C;
    In >> A >> B >> C;
    return A + " " + B + " " + C;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int Count = argc > 1 ? std::atoi(argv[1]) : 7;
        if (Count < 1) throw std::invalid_argument("the number of notches must be at least 1");
        cNotchBench Bench;
        Bench.Open();
        const double Commonest = CommonestShare(Bench.Surface());
        std::printf("bench_notch: %d x %d at width 1e-300, step limit %d, load %s\n", Columns, Rows, Limit,
                    Load().c_str());
        std::printf("the place's picture: %.1f %% of its pixels in its commonest colour\n", 100 * Commonest);
        if (Commonest > 0.99) throw std::runtime_error("the place's picture is nearly one colour");
        std::vector<cNotch> In, Out;
        // The notches turn about the orbit's point, so that it stays inside every picture, as it does
        // when the user zooms into the place the first pass found deepest.
        auto [x, y] = Bench.NamedReference();
        if (x < 0) std::tie(x, y) = std::pair(Columns / 2, Rows / 2);
        std::printf("the notches turn about pixel (%d, %d), the reference's\n", x, y);
        std::printf("%-4s %10s %10s %10s %7s %12s %7s %7s\n", "", "caption_ms", "event_ms", "shown_ms",
                    "paints", "paint_share", "orbits", "tables");
        for (int I = 0; I < Count; ++I) {
            for (const int Delta : {1, -1}) {
                const cNotch N = Bench.Turn(Delta, x, y);
                (Delta > 0 ? In : Out).push_back(N);
                std::printf("%-4s %10.1f %10.1f %10.1f %7.0f %11.0f%% %7d %7d\n", Delta > 0 ? "in" : "out",
                            N.CaptionMs, N.EventMs, N.ShownMs, N.Paints, 100 * N.PaintShare, N.Orbits,
                            N.Tables);
            }
        }
        PrintSummary("in", In);
        PrintSummary("out", Out);
        std::printf("load at the end: %s\n", Load().c_str());
        return 0;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "bench_notch: %s\n", Error.what());
        return 1;
    }
}
