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
//   caption_ms   from the picture's announcement (its caption) until it is on the screen, that is
//                until nothing marked waits for a paint (0 when nothing did at the announcement).
// BM_InTurns compares the window with headless pictures taken by turns: each iteration computes the
// same picture once headless and once in a window of the same size (which first alternates), so that
// a change of the shared machine's load meets both alike, where BM_Picture's configurations run one
// after the other. Its figures are the medians of each kind, which one picture slowed by another
// process does not move: headless_ms and announced_ms as the view announces them, shown_ms from the
// double click until the X server holds the finished picture; the goal is judged by their ratios.
// BM_RaisedLimit shows the boundary view at a raised step limit, where each band goes to the worker
// that is free first: gap_ms is the longest time without new rows on the screen from the first rows
// on, paint_share the share of the picture's time the loop spent painting. BM_DeepView does the same
// for views past the doubles' resolution at their raised limits, which the deep path computes.
// BM_RubberBand measures a drag's moves over a window while a picture is being computed: from the
// move's arrival until the loop has painted it.
// BM_PointerMove moves the pointer over the finished picture with no button held, one move every
// 10 ms as a hand makes them, and counts the process's CPU time per move, every thread's.
// At the end every goal is printed at both sizes, beside the figure of its configurations, or as not
// measured when they did not run (a whole run, with no filter, measures them all).
// Run with SDL_VIDEODRIVER=dummy, or on an X server; --benchmark_filter picks single configurations,
// for instance to compare two builds run by turns.

#include "BenchPaints.h"
#include "BenchPictureHost.h"
#include "BenchShowView.h"
#include "MouseEvents.h"
#include "Support/KitFixture.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"
#include "cKitForm.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

// The figures the goals are judged by, of the configurations that ran: each under its name, the
// last run's value.
std::map<std::string, double>& Figures() {
    static std::map<std::string, double> Kept;
    return Kept;
}

std::string SizeName(float Width, float Height) {
    return std::to_string(static_cast<int>(Width)) + "x" + std::to_string(static_cast<int>(Height));
}

// The CPU time of every thread of the process, in seconds.
double ProcessCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + 1e-9 * static_cast<double>(T.tv_nsec);
}

double Since(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

// A view of Width x Height in a host widget, in a shown window of that size when InWindow.
struct cBenchWindow {
    // The kit is loaded before the first of its objects is made.
    std::shared_ptr<cBenchPictureHost> Host = (EnsureKitLoaded(), std::make_shared<cBenchPictureHost>());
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
    // Runs the loop until nothing marked waits for a paint, so the finished picture is on the
    // screen; the seconds from its announcement until then (none when it was there already).
    double AwaitShown() {
        const auto Forms = KitGraphics->FormSet();
        if (!Forms->GetProperty("PaintPending").ToBool()) return 0;
        if (!Forms->RunMessageLoopUntil([&] { return !Forms->GetProperty("PaintPending").ToBool(); }, 60))
            throw std::runtime_error("the finished picture was not painted within a minute");
        return Since(Host->AnnouncedAt);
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
    if (InWindow) Bench.AwaitShown();
    double Shown = 0, Busy = 0, LongestGap = 0, Paints = 0, Caption = 0, Announced = 0;
    for (auto _ : State) {
        const std::size_t Before = Bench.Host->Seconds.size();
        cPaintWatch Watch;
        Bench.View->Widget()->Events.DblClick();
        Bench.AwaitPicture(Before, [&] { Watch.Pass(); });
        if (InWindow) Caption += Bench.AwaitShown();
        Announced += Bench.Host->Seconds.back();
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
    const auto Iterations = static_cast<double>(State.iterations());
    const std::string Name =
        std::string(Rectangle.Name) + " " + SizeName(Width, Height) + " workers " + std::to_string(Workers);
    if (InWindow) {
        State.counters["shown_ms"] = 1e3 * Shown / Iterations;
        State.counters["paint_share"] = Shown > 0 ? Busy / Shown : 0;
        State.counters["paint_gap_ms"] = 1e3 * LongestGap;
        State.counters["paints"] = Paints / Iterations;
        State.counters["caption_ms"] = 1e3 * Caption / Iterations;
        Figures()["caption " + Name] = 1e3 * Caption / Iterations;
        Figures()["window " + Name] = 1e3 * Shown / Iterations;
        Figures()["window announced " + Name] = 1e3 * Announced / Iterations;
    } else {
        Figures()["headless " + Name] = 1e3 * Announced / Iterations;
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
        B->Args({0, 3840, 2160, View, 0});
        B->Args({0, 3840, 2160, View, 1});
    }
}

BENCHMARK(BM_Picture)->Apply(PictureArguments)->UseManualTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t Half = Values.size() / 2;
    return Values.size() % 2 != 0 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// The picture of a rectangle headless and in a window by turns, one worker per core for each view.
void BM_InTurns(benchmark::State& State) {
    const auto Width = static_cast<float>(State.range(0));
    const auto Height = static_cast<float>(State.range(1));
    const auto& Rectangle = BenchViews[static_cast<std::size_t>(State.range(2))];
    State.SetLabel(Rectangle.Title);
    cBenchWindow Alone(0, Width, Height, false), InWindow(0, Width, Height, true);
    for (cBenchWindow* Bench : {&Alone, &InWindow}) {
        ShowBenchView(*Bench->View, Rectangle);
        Bench->AwaitPicture(0);
    }
    InWindow.AwaitShown();
    std::vector<double> Headless, Announced, Shown;
    // Both views keep their finished pictures under the same keys of the process's one image store, so
    // a headless picture would put its own surface under the key that the window shows next, which
    // the window then takes for a new background and repaints whole. The headless picture leaves the
    // store as it found it, as it would in a process of its own.
    const auto Store = KitGraphics->ImageStore();
    const auto HeadlessPicture = [&] {
        std::vector<std::pair<std::string, std::shared_ptr<cPixelSurface>>> Kept;
        for (const char* Key : {"BackGnd0", "BackGnd1"})
            if (Store->Exists(Key)) Kept.emplace_back(Key, Store->Item(Key));
        const std::size_t Before = Alone.Host->Seconds.size();
        Alone.View->Widget()->Events.DblClick();
        Alone.AwaitPicture(Before);
        Headless.push_back(Alone.Host->Seconds.back());
        for (const auto& [Key, Surface] : Kept)
            Store->AddSurface(Key, Surface);
    };
    const auto WindowPicture = [&] {
        const std::size_t Before = InWindow.Host->Seconds.size();
        const auto Begin = cClock::now();
        InWindow.View->Widget()->Events.DblClick();
        InWindow.AwaitPicture(Before);
        InWindow.AwaitShown();
        Shown.push_back(Since(Begin));
        Announced.push_back(InWindow.Host->Seconds.back());
    };
    bool WindowFirst = false;
    for (auto _ : State) {
        if (WindowFirst) WindowPicture();
        HeadlessPicture();
        if (!WindowFirst) WindowPicture();
        WindowFirst = !WindowFirst;
        State.SetIterationTime(Shown.back());
    }
    const std::string Name = std::string(Rectangle.Name) + " " + SizeName(Width, Height);
    const double H = 1e3 * Median(Headless), A = 1e3 * Median(Announced), S = 1e3 * Median(Shown);
    State.counters["headless_ms"] = H;
    State.counters["announced_ms"] = A;
    State.counters["shown_ms"] = S;
    Figures()["turns headless " + Name] = H;
    Figures()["turns announced " + Name] = A;
    Figures()["turns shown " + Name] = S;
}

BENCHMARK(BM_InTurns)
    ->ArgNames({"width", "height", "view"})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->MinTime(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    double Longest = 0, Total = 0;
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
        Total += Seconds;
        State.SetIterationTime(Seconds);
    }
    Push(MouseButtonEvent(Window, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 101));
    Until([&] { return !Bench.View->GetSelRect()->Widget()->Visible(); });
    State.counters["longest_ms"] = 1e3 * Longest;
    State.counters["workers"] = Bench.View->GetThreadCount();
    Figures()["rubber band " + SizeName(Width, Height) + " workers " + std::to_string(Workers)] =
        1e3 * Total / static_cast<double>(State.iterations());
}

BENCHMARK(BM_RubberBand)
    ->ArgNames({"workers", "width", "height"})
    ->Args({0, 1920, 1080})
    ->Args({1, 1920, 1080})
    ->Args({0, 3840, 2160})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Pointer moves over the finished boundary picture in a window of Width x Height with no button
// held, one every 10 ms, as a hand moves a mouse across the window: the reported time is the CPU
// time of the whole process per move, all threads counted (the renderer's too).
void BM_PointerMove(benchmark::State& State) {
    const auto Width = static_cast<float>(State.range(0));
    const auto Height = static_cast<float>(State.range(1));
    cBenchWindow Bench(0, Width, Height, true);
    ShowBenchView(*Bench.View, BenchViews[1]);
    Bench.AwaitPicture(0);
    Bench.AwaitShown();
    const std::uint32_t Window = Bench.Form->NativeWindowId();
    int Step = 0;
    double Total = 0;
    for (auto _ : State) {
        ++Step;
        const int x = 200 + (Step * 37) % static_cast<int>(Width - 300);
        const int y = 200 + (Step * 23) % static_cast<int>(Height - 300);
        SDL_Event Event = MouseMotionEvent(Window, 0, x, y);
        const double Cpu = ProcessCpuSeconds();
        const auto Next = cClock::now() + std::chrono::milliseconds(10);
        if (SDL_PushEvent(&Event) != 1) throw std::runtime_error(SDL_GetError());
        // The loop runs until the next move is due, and sleeps when it has nothing to do.
        KitGraphics->FormSet()->RunMessageLoopUntil(
            [&] { return cClock::now() >= Next; },
            std::chrono::duration<double>(Next - cClock::now()).count());
        const double Used = ProcessCpuSeconds() - Cpu;
        Total += Used;
        State.SetIterationTime(Used);
    }
    State.counters["workers"] = Bench.View->GetThreadCount();
    Figures()["pointer move " + SizeName(Width, Height)] =
        1e3 * Total / static_cast<double>(State.iterations());
}

BENCHMARK(BM_PointerMove)
    ->ArgNames({"width", "height"})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Pictures of Bench's view, from the double click to the announcement, each iteration one: the time
// is the view's; gap_ms the longest time without new rows on the screen from the first rows on,
// paint_share the largest share of a picture's time spent painting. Since no paint can show rows
// that have not come, two more tell the pacing apart from the workers: arrival_gap_ms, the longest
// time between two deliveries of rows from the first on, and wait_ms, the longest that delivered
// rows waited for the screen (both seen after each pass of the loop, to a pass's time). Their figures
// are kept under Kind and Name.
void MeasureRowsReachingTheScreen(benchmark::State& State, cBenchWindow& Bench, const std::string& Kind,
                                  const std::string& Name) {
    using cTime = cClock::time_point;
    const auto Seconds = [](cTime From, cTime To) {
        return std::chrono::duration<double>(To - From).count();
    };
    double LongestGap = 0, Share = 0, ArrivalGap = 0, Wait = 0;
    for (auto _ : State) {
        const std::size_t Before = Bench.Host->Seconds.size();
        const cPaints First = cPaints::Now();
        const auto Begin = cClock::now();
        cTime LastPaint = Begin, LastArrival = Begin;
        std::optional<cTime> WaitingSince;
        double LastCount = First.Count;
        std::int64_t LastRows = 0;
        bool Shown = false, Arrived = false;
        Bench.View->Widget()->Events.DblClick();
        Bench.AwaitPicture(Before, [&] {
            const auto Now = cClock::now();
            const double Count = cPaints::Now().Count;
            const std::int64_t Rows = Bench.View->GetRowsDone();
            if (Rows > LastRows) {
                if (Arrived) ArrivalGap = std::max(ArrivalGap, Seconds(LastArrival, Now));
                Arrived = true;
                LastArrival = Now;
                LastRows = Rows;
                // Rows copied in a pass that also painted are on the screen with that paint.
                if (Count == LastCount && !WaitingSince) WaitingSince = Now;
            }
            if (Count == LastCount) return;
            if (WaitingSince) Wait = std::max(Wait, Seconds(*WaitingSince, Now));
            WaitingSince.reset();
            if (Shown) LongestGap = std::max(LongestGap, Seconds(LastPaint, Now));
            Shown = true;
            LastPaint = Now;
            LastCount = Count;
        });
        const double Elapsed = Since(Begin);
        Share = std::max(Share, (cPaints::Now().Seconds - First.Seconds) / Elapsed);
        State.SetIterationTime(Bench.Host->Seconds.back());
    }
    State.counters["gap_ms"] = 1e3 * LongestGap;
    State.counters["paint_share"] = Share;
    State.counters["arrival_gap_ms"] = 1e3 * ArrivalGap;
    State.counters["wait_ms"] = 1e3 * Wait;
    Figures()[Kind + " gap " + Name] = 1e3 * LongestGap;
    Figures()[Kind + " share " + Name] = Share;
    Figures()[Kind + " arrival " + Name] = 1e3 * ArrivalGap;
    Figures()[Kind + " wait " + Name] = 1e3 * Wait;
}

// The boundary view at a raised step limit in a window of Width x Height, where each band goes to the
// worker that is free first.
void BM_RaisedLimit(benchmark::State& State) {
    const auto Width = static_cast<float>(State.range(0));
    const auto Height = static_cast<float>(State.range(1));
    const auto Limit = static_cast<std::int32_t>(State.range(2));
    cBenchWindow Bench(0, Width, Height, true);
    ShowBenchView(*Bench.View, BenchViews[1]);
    Bench.AwaitPicture(0);
    Bench.View->SetStepLimit(Limit);
    Bench.AwaitPicture(1);
    MeasureRowsReachingTheScreen(State, Bench, "raised",
                                 SizeName(Width, Height) + " limit " + std::to_string(Limit));
}

BENCHMARK(BM_RaisedLimit)
    ->ArgNames({"width", "height", "limit"})
    ->Args({1920, 1080, 65535})
    ->Args({3840, 2160, 65535})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Views past the doubles' resolution, as "x y width height" (the clipboard's form) for a window of
// 16 : 9, with the raised step limit that shows them: the first wheel notch past the doubles' end in
// the seahorse valley, and a place at 5.1e-55.
struct cDeepView {
    const char* Name;
    const char* Rectangle;
    std::int32_t Limit;
};
constexpr cDeepView DeepViews[] = {
    {"Seahorse9e-14",
     "-0.74364388703719647473508864641 0.131825904205304420461512636394375 9.094947017729282e-14 "
     "5.115907697472721125e-14",
     8191},
    {"Width5e-55",
     "-1.29518908214777745701706417718568192670656646088488846947245350 "
     "0.44093698267832013888090367835626261211321462743139620353922350 5.1e-55 2.86875e-55",
     16383},
};

// A deep view in a window of Width x Height: the deep path's bands go to the worker that is free
// first at any limit, and their rows must reach the screen as they come.
void BM_DeepView(benchmark::State& State) {
    const auto Width = static_cast<float>(State.range(0));
    const auto Height = static_cast<float>(State.range(1));
    const cDeepView& Deep = DeepViews[static_cast<std::size_t>(State.range(2))];
    State.SetLabel(Deep.Name);
    cBenchWindow Bench(0, Width, Height, true);
    Bench.AwaitPicture(0);
    Bench.View->SetStepLimit(Deep.Limit);
    Bench.AwaitPicture(1);
    if (!Bench.View->GoToText(Deep.Rectangle))
        throw std::runtime_error("the view refused " + std::string(Deep.Name));
    Bench.AwaitPicture(2);
    if (!Bench.View->IsDeepPicture())
        throw std::runtime_error(std::string(Deep.Name) + " is no deep picture");
    MeasureRowsReachingTheScreen(State, Bench, "deep", SizeName(Width, Height) + " " + Deep.Name);
}

BENCHMARK(BM_DeepView)
    ->ArgNames({"width", "height", "view"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One line per goal and size, whether or not its configurations ran: the figure, the goal and whether
// it is met, or that it was not measured in this run.
void PrintGoals() {
    const auto& F = Figures();
    std::printf("\nGoals (window:1, one worker per processor core)\n");
    const auto Line = [](const std::string& What, double Figure, const char* Unit, double Goal) {
        std::printf("  %-72s %8.2f %-2s <= %6.2f %s\n", What.c_str(), Figure, Unit, Goal,
                    Figure <= Goal ? "met" : "MISSED");
    };
    const auto NotRun = [](const std::string& What, const char* Unit, double Goal) {
        std::printf("  %-72s %8s %-2s <= %6.2f not measured in this run\n", What.c_str(), "-", Unit, Goal);
    };
    // The goal's line from figure Key, or that it did not run.
    const auto Goal = [&](const std::string& What, const std::string& Key, const char* Unit, double Limit) {
        if (F.count(Key))
            Line(What, F.at(Key), Unit, Limit);
        else
            NotRun(What, Unit, Limit);
    };
    // A figure that explains the goal's line above it.
    const auto Note = [&](const std::string& What, const std::string& Key) {
        if (F.count(Key)) std::printf("    %-70s %8.2f ms\n", What.c_str(), F.at(Key));
    };
    for (const char* Size : {"1920x1080", "3840x2160"}) {
        const std::string S = Size;
        const bool Large = S == "3840x2160";
        Goal("pointer move, no button, CPU per move, " + S, "pointer move " + S, "ms", 0.5);
        Goal("rubber band during a picture, per move, " + S, "rubber band " + S + " workers 0", "ms",
             Large ? 6 : 3);
        for (const char* View : {"Start", "Boundary", "InsideSet", "Quick"})
            Goal("finished picture on screen after its caption, " + std::string(View) + " " + S,
                 "caption " + std::string(View) + " " + S + " workers 0", "ms", 2);
        for (const char* View : {"Start", "Boundary"}) {
            const std::string Name = std::string(View) + " " + S + " workers 0";
            const std::string What = std::string(View) + " " + S;
            const std::string Turns = std::string(View) + " " + S;
            if (F.count("turns shown " + Turns)) {
                Line("picture on screen / headless picture, by turns, " + What,
                     F.at("turns shown " + Turns) / F.at("turns headless " + Turns), "x", 1.25);
                Line("picture announced in a window / headless, by turns, " + What,
                     F.at("turns announced " + Turns) / F.at("turns headless " + Turns), "x", 1.25);
                Note("headless picture, median", "turns headless " + Turns);
                Note("picture on screen in a window, median", "turns shown " + Turns);
            } else {
                NotRun("picture on screen / headless picture, by turns, " + What, "x", 1.25);
            }
            // The same from BM_Picture's configurations, which ran one after the other.
            if (F.count("window " + Name) && F.count("headless " + Name))
                std::printf("    %-70s %8.2f x\n", "the same from separate runs of BM_Picture",
                            F.at("window " + Name) / F.at("headless " + Name));
        }
        const std::string Raised = S + " limit 65535";
        Goal("raised limit, longest time without new rows, " + S, "raised gap " + Raised, "ms", 50);
        Note("longest time between two deliveries of rows", "raised arrival " + Raised);
        Note("longest wait of delivered rows for the screen", "raised wait " + Raised);
        Goal("raised limit, painting's share of the picture, " + S, "raised share " + Raised, "", 0.25);
        for (const cDeepView& Deep : DeepViews) {
            const std::string Name = S + " " + Deep.Name;
            Goal("at depth, longest time without new rows, " + Name, "deep gap " + Name, "ms", 50);
            Note("longest time between two deliveries of rows", "deep arrival " + Name);
            Note("longest wait of delivered rows for the screen", "deep wait " + Name);
            Goal("at depth, painting's share of the picture, " + Name, "deep share " + Name, "", 0.25);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
