// One picture per iteration of one of the benchmarks' rectangles, from the double click that starts it
// to its "OrvaneSetDone"; the reported time is the elapsed time the view itself announces (the time
// the caption shows), the CPU time that of the user-interface thread. With window:0 the view is in a
// widget tree of no window, so nothing is painted; with window:1 it fills a shown window of the
// picture's size, as in the program, and the repaints while rows arrive count too. For a window the
// counters add:
//   shown_ms     from the double click until the loop has painted the finished picture;
//   paint_share  the share of that time the loop spent painting;
//   paint_gap_ms the longest time between two paints from the double click on (or until the first);
//   paints       paints per picture.
// BM_RubberBand measures a drag's moves over a window while a picture is being computed: from the
// move's arrival until the loop has painted it.
// Run with SDL_VIDEODRIVER=dummy, or on an X server; --benchmark_filter picks single configurations,
// for instance to compare two builds run by turns.

#include "BenchPaints.h"
#include "BenchShowView.h"
#include "MouseEvents.h"
#include "Support/KitFixture.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"
#include "cKitForm.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace {

using cClock = std::chrono::steady_clock;

class cBenchHost : public cWidget {
public:
    cBenchHost() : Core(KitGraphics->NewWidgetCore()) {
        Subscriptions.Add(Core->Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                 std::span<const Variant> P) {
                              if (EventName != "OrvaneSetDone") return;
                              Seconds.push_back(P[1].ToSingle());
                              // As the main window does: the finished picture becomes the window's
                              // background.
                              if (const auto Root = Core->Root()) Root->SetImageKey(P[0].ToText());
                          });
    }
    std::string_view ClassName() const override { return "cBenchHost"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }

    std::shared_ptr<cWidgetCore> Core;
    cSubscriptions Subscriptions;
    std::vector<float> Seconds;
};

double Since(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

// A view of Width x Height in a host widget, in a shown window of that size when InWindow.
struct cBenchWindow {
    // The kit is loaded before the first of its objects is made.
    std::shared_ptr<cBenchHost> Host = (EnsureKitLoaded(), std::make_shared<cBenchHost>());
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;

    cBenchWindow(std::int32_t Workers, float Width, float Height, bool InWindow) {
        if (InWindow) {
            Form =
                KitGraphics->FormSet()->CreateForm(2, "bench_view", false, static_cast<std::int32_t>(Width),
                                                   static_cast<std::int32_t>(Height), 0);
            Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, true, 0);
            Host->Core->Move(0, 0, Width, Height);
            Form->Show();
        }
        View = std::make_shared<cwOrvaneView>(Workers > 0 ? std::optional(Workers) : std::nullopt);
        Host->Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
        View->Widget()->Move(0, 0, Width, Height);
    }
    ~cBenchWindow() {
        if (Form) Form->Close();
    }
    cBenchWindow(const cBenchWindow&) = delete;
    cBenchWindow& operator=(const cBenchWindow&) = delete;

    // Runs the loop until the picture started before Before more were announced.
    void AwaitPicture(std::size_t Before, const std::function<void()>& EachPass = {}) {
        if (!KitGraphics->FormSet()->RunMessageLoopUntil(
                [&] {
                    if (EachPass) EachPass();
                    return Host->Seconds.size() > Before;
                },
                60))
            throw std::runtime_error("no picture within a minute");
    }
};

void BM_Picture(benchmark::State& State) {
    const auto Workers = static_cast<std::int32_t>(State.range(0));
    const auto Width = static_cast<float>(State.range(1));
    const auto Height = static_cast<float>(State.range(2));
    const auto& Rectangle = BenchViews[static_cast<std::size_t>(State.range(3))];
    const bool InWindow = State.range(4) != 0;
    State.SetLabel(Rectangle.Title);
    cBenchWindow Bench(Workers, Width, Height, InWindow);
    ShowBenchView(*Bench.View, Rectangle);
    // The first picture of the window is started by its first size; the figures are of later ones.
    Bench.AwaitPicture(0);
    double Shown = 0, Busy = 0, LongestGap = 0, Paints = 0;
    for (auto _ : State) {
        const std::size_t Before = Bench.Host->Seconds.size();
        cPaintWatch Watch;
        Bench.View->Widget()->Events.DblClick();
        Bench.AwaitPicture(Before, [&] { Watch.Pass(); });
        Shown += Watch.Elapsed();
        const cPaints Made = Watch.Made();
        Busy += Made.Seconds;
        Paints += Made.Count;
        LongestGap = std::max(LongestGap, Watch.LongestGap());
        State.SetIterationTime(Bench.Host->Seconds.back());
    }
    State.counters["workers"] = Bench.View->GetThreadCount();
    State.counters["Mpixel/s"] =
        benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    if (InWindow) {
        const auto Iterations = static_cast<double>(State.iterations());
        State.counters["shown_ms"] = 1e3 * Shown / Iterations;
        State.counters["paint_share"] = Shown > 0 ? Busy / Shown : 0;
        State.counters["paint_gap_ms"] = 1e3 * LongestGap;
        State.counters["paints"] = Paints / Iterations;
    }
}

// Workers, width, height, rectangle (an index into BenchViews), window; 0 workers: one per processor
// core, as the program starts them.
void PictureArguments(benchmark::internal::Benchmark* B) {
    B->ArgNames({"workers", "width", "height", "view", "window"});
    for (std::int64_t View = 0; View < static_cast<std::int64_t>(std::size(BenchViews)); ++View) {
        for (const std::int64_t Workers : {1, 4, 8, 0})
            B->Args({Workers, 800, 600, View, 0});
        for (const std::int64_t Workers : {1, 8, 0})
            B->Args({Workers, 1920, 1080, View, 0});
        for (const std::int64_t Workers : {1, 0}) {
            B->Args({Workers, 800, 600, View, 1});
            B->Args({Workers, 1920, 1080, View, 1});
        }
        B->Args({0, 3840, 2160, View, 1});
    }
}

BENCHMARK(BM_Picture)->Apply(PictureArguments)->UseManualTime()->Unit(benchmark::kMillisecond);

// A drag over a window of Width x Height while the boundary picture is computed on Workers workers:
// each iteration moves the pointer and runs the loop until the move is painted. The picture is
// started again whenever it has finished, so every move meets one being computed.
void BM_RubberBand(benchmark::State& State) {
    const auto Workers = static_cast<std::int32_t>(State.range(0));
    const auto Width = static_cast<float>(State.range(1));
    const auto Height = static_cast<float>(State.range(2));
    cBenchWindow Bench(Workers, Width, Height, true);
    ShowBenchView(*Bench.View, BenchViews[1]);
    Bench.AwaitPicture(0);
    const std::uint32_t Window = Bench.Form->NativeWindowId();
    const auto Push = [](SDL_Event Event) {
        if (SDL_PushEvent(&Event) != 1) throw std::runtime_error(SDL_GetError());
    };
    const auto Until = [](const std::function<bool()>& Condition) {
        if (!KitGraphics->FormSet()->RunMessageLoopUntil(Condition, 60))
            throw std::runtime_error("the loop did not get there within a minute");
    };
    Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100));
    Until([&] { return Bench.View->GetSelRect()->Widget()->Visible(); });
    std::size_t Pictures = Bench.Host->Seconds.size();
    Bench.View->Widget()->Events.DblClick();
    double Longest = 0;
    int Step = 0;
    for (auto _ : State) {
        if (Bench.Host->Seconds.size() != Pictures || Bench.View->GetActiveThreads() == 0) {
            Pictures = Bench.Host->Seconds.size();
            Bench.View->Widget()->Events.DblClick();
        }
        ++Step;
        const double Before = cPaints::Now().Count;
        const int x = 200 + (Step * 37) % static_cast<int>(Width - 300);
        const int y = 200 + (Step * 23) % static_cast<int>(Height - 300);
        const auto Begin = cClock::now();
        Push(MouseMotionEvent(Window, SDL_BUTTON_LMASK, x, y));
        Until([&] { return cPaints::Now().Count > Before; });
        const double Seconds = Since(Begin);
        Longest = std::max(Longest, Seconds);
        State.SetIterationTime(Seconds);
    }
    Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 101));
    Until([&] { return !Bench.View->GetSelRect()->Widget()->Visible(); });
    State.counters["longest_ms"] = 1e3 * Longest;
    State.counters["workers"] = Bench.View->GetThreadCount();
}

BENCHMARK(BM_RubberBand)
    ->ArgNames({"workers", "width", "height"})
    ->Args({0, 1920, 1080})
    ->Args({1, 1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
