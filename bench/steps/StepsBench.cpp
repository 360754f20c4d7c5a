// A deep boundary picture at raised step limits. For each limit of 1023, 4095 and 65535 the picture
// of 1920 x 1080 is computed
//   scalar         by modOrvane::EscapeCount per pixel, on one thread (once: it is slow and steady);
//   kernel 1       by the row kernel row by row, on one thread;
//   view           by the view with one worker per processor core, as the program starts them, both
//                  in a shown window of the picture's size, as in the program, and in a widget tree
//                  of no window; from the double click to "OrvaneSetDone", on this program's clock.
//                  For the window, "paint gap" is the longest time without a paint during the last
//                  picture, "paint%" the share of that picture's time the loop spent painting.
// Every picture is compared pixel by pixel with the scalar one at the same limit, and the program
// fails when one pixel differs. The goal: at 65535, the view in the window takes at most 1/13 per
// worker of the scalar reference, that is scalar / (workers x view) >= 13.
//
// Then the progress box's cost, at 262143, whose pictures take seconds, so the box (which shows from
// half a second on) shows for most of each: pairs of pictures of the same window without and with the box, as
// the main window has it, in turns (off-on, then on-off, so a drift of the machine's load weighs on both
// alike). Each pair gives the picture's time with the box beyond its time without, as a share; the
// figure is the median of those shares, with their spread (least, quartiles, most), beside the
// medians of the two times and of the loop's painting time in each. Every picture with the box is
// the picture without it, pixel for pixel. The goal: at most 1 % of a picture's time.
//
// Run: build/release/bench_steps [--progress] [--pairs N] [WORKERS] (headless with SDL's dummy
// driver unless SDL_VIDEODRIVER says otherwise); it takes a few minutes, most of them the scalar
// reference at 65535. --progress measures only the progress box (a minute or so), --pairs the
// number of pairs (9 unless given). WORKERS, one per processor core when not given, shows how the
// figures depend on the cores free for the workers. The machine's load average is printed before
// and after, since other work on it spreads the times.

#include "BenchPaints.h"
#include "BenchShowView.h"
#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cwOrvaneView.h"
#include "View/cwProgress.h"
#include "cKitForm.h"
#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <hwy/targets.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

// Deep in the seahorse valley, around a small copy of the set: filaments whose points escape after
// up to tens of thousands of steps, beside the copy's interior, whose orbits settle on their cycle
// only after thousands of steps.
constexpr cBenchView DeepView{
    "DeepSeahorse", "deep seahorse valley", -0.7436447860 - 1.5e-7, 0.1318252536 - 0.84375e-7, 3e-7,
    1.6875e-7};
constexpr std::int32_t Width = 1920, Height = 1080;
constexpr std::int32_t Limits[] = {1023, 4095, 65535};
constexpr int Runs = 3;
// The progress box's pictures: long enough that the box shows for most of each (seconds here).
constexpr std::int32_t ProgressLimit = 262143;

// The processor time the calling thread has used.
double ThreadCpuSeconds() {
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double Seconds(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

double RowY(std::int32_t Row) {
    return static_cast<double>(Row) * (DeepView.Height / Height) + DeepView.Y;
}

void ScalarPicture(std::vector<std::uint32_t>& Pixels, std::int32_t Limit) {
    const double xStep = DeepView.Width / Width;
    for (std::int32_t Row = 0; Row < Height; ++Row) {
        const double y = RowY(Row);
        for (std::int32_t Col = 0; Col < Width; ++Col)
            Pixels[static_cast<std::size_t>(Row) * Width + Col] =
                BenchPalette()[static_cast<std::uint32_t>(modOrvane::EscapeCount(
                                   static_cast<double>(Col) * xStep + DeepView.X, y, Limit)) &
                               255u];
    }
}

void KernelPicture(std::vector<std::uint32_t>& Pixels, std::int32_t Limit) {
    for (std::int32_t Row = 0; Row < Height; ++Row)
        modRowKernel::CalcRowPixels(BenchPalette().data(), DeepView.X, DeepView.Width / Width, RowY(Row),
                                    Width, Pixels.data() + static_cast<std::size_t>(Row) * Width, Limit);
}

// Fails the program, naming the first differing pixel, unless Pixels (rows Stride bytes apart) are
// the reference picture.
void CheckExact(const std::string& What, const std::vector<std::uint32_t>& Reference,
                const std::uint8_t* Pixels, std::size_t Stride) {
    std::size_t Differing = 0;
    std::int32_t FirstRow = -1, FirstCol = -1;
    for (std::int32_t Row = 0; Row < Height; ++Row) {
        const auto* Got =
            reinterpret_cast<const std::uint32_t*>(Pixels + static_cast<std::size_t>(Row) * Stride);
        for (std::int32_t Col = 0; Col < Width; ++Col)
            if (Got[Col] != Reference[static_cast<std::size_t>(Row) * Width + Col] && Differing++ == 0)
                FirstRow = Row, FirstCol = Col;
    }
    if (Differing == 0) return;
    std::fprintf(stderr,
                 "bench_steps: %s: %zu pixels differ from the scalar reference; first at column %d, row %d\n",
                 What.c_str(), Differing, FirstCol, FirstRow);
    std::exit(1);
}

// The view with one worker per core, of the picture's size, in a shown window of that size when
// InWindow, showing the deep view.
class cDeepPicture {
public:
    cDeepPicture(bool InWindow, std::optional<std::int32_t> Workers) {
        if (InWindow) {
            Form = KitGraphics->FormSet()->CreateForm(2, "bench_steps", false, Width, Height, 0);
            Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, true, 0);
            Host->Core->Move(0, 0, Width, Height);
            Form->Show();
        }
        Host->AddView(Workers);
        View = Host->View;
        if (Form)
            Progress = std::dynamic_pointer_cast<cwProgress>(
                Form->Widgets()->Add(std::make_shared<cwProgress>(), "Progress", 0, 0, 0, 0, false, 0));
        ShowBenchView(*View, DeepView);
        // The first size starts a picture; it is waited for and not measured.
        Host->Resize(Width, Height);
        Await(1);
    }
    ~cDeepPicture() {
        if (Form) Form->Close();
    }
    cDeepPicture(const cDeepPicture&) = delete;
    cDeepPicture& operator=(const cDeepPicture&) = delete;

    // In a window: the progress box over the view from the next picture on, as the main window has
    // it, or none.
    void ShowProgress(bool On) { View->ShowProgressIn(On ? Progress : nullptr); }
    // Sets the step limit, which computes the picture again, and waits for that picture.
    void SetStepLimit(std::int32_t Limit) {
        const std::size_t Before = Host->Done.size();
        View->SetStepLimit(Limit);
        Await(Before + 1);
    }
    // Seconds of one picture, from the double click to its announcement. In a window it also keeps
    // the longest time between two paints from the double click on, and the share of the picture's
    // time the loop spent painting.
    double Picture() {
        const std::size_t Before = Host->Done.size();
        const double CpuBefore = ThreadCpuSeconds();
        cPaintWatch Watch;
        View->Widget()->Events.DblClick();
        const bool Done = KitGraphics->FormSet()->RunMessageLoopUntil(
            [&] {
                Watch.Pass();
                return Host->Done.size() > Before;
            },
            600);
        if (!Done) throw std::runtime_error("no picture within ten minutes");
        const double Elapsed = Watch.Elapsed();
        LoopCpuSeconds = ThreadCpuSeconds() - CpuBefore;
        LongestPaintGap = Watch.LongestGapUntilNow();
        PaintSeconds = Watch.Made().Seconds;
        PaintCount = Watch.Made().Count;
        PaintShare = PaintSeconds / Elapsed;
        if (Form) Form->Root()->SetImageKey(Host->Done.back().Key);
        return Elapsed;
    }
    double LongestPaintGap = 0, PaintSeconds = 0, PaintCount = 0, PaintShare = 0;
    // The processor time of the thread that runs the loop (the user-interface thread) during the
    // last picture: the bands' copies and hand-outs, the ticks and the paints.
    double LoopCpuSeconds = 0;
    // The view's last picture, row by row without padding.
    std::vector<std::uint32_t> Pixels() const {
        const auto& Surface = View->GetImageSurface();
        cPixelView Mapped;
        if (!Surface || !Surface->MapPixels(Mapped)) throw std::runtime_error("the view has no picture");
        std::vector<std::uint32_t> Copy(static_cast<std::size_t>(Mapped.Width) * Mapped.Height);
        for (std::int32_t Row = 0; Row < Mapped.Height; ++Row)
            std::memcpy(Copy.data() + static_cast<std::size_t>(Row) * Mapped.Width, Mapped.Row(Row),
                        static_cast<std::size_t>(Mapped.Width) * 4);
        Surface->UnmapPixels(Mapped);
        return Copy;
    }
    void CheckExact(const std::string& What, const std::vector<std::uint32_t>& Reference) {
        const auto& Surface = View->GetImageSurface();
        cPixelView Mapped;
        if (!Surface || Surface->Width() != Width || Surface->Height() != Height ||
            !Surface->MapPixels(Mapped))
            throw std::runtime_error(What + ": the view's surface is not the picture's size");
        ::CheckExact(What, Reference, Mapped.Data, static_cast<std::size_t>(Mapped.Stride));
        Surface->UnmapPixels(Mapped);
    }
    std::int32_t Workers() const { return View->GetThreadCount(); }

private:
    // Runs the loop until Count pictures have been announced. In a window, each finished picture
    // becomes the window's background as soon as it is announced, as the main window does it.
    void Await(std::size_t Count) {
        if (!Host->WaitForPictures(Count, 600)) throw std::runtime_error("no picture within ten minutes");
        if (Form) Form->Root()->SetImageKey(Host->Done.back().Key);
    }

    std::shared_ptr<cViewHost> Host = std::make_shared<cViewHost>();
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cwProgress> Progress;
};

double Best(int Count, const std::function<double()>& Once) {
    double Min = 1e30;
    for (int I = 0; I < Count; ++I)
        Min = std::min(Min, Once());
    return Min;
}

// The machine's load averages over 1, 5 and 15 minutes, as uptime prints them.
std::string LoadAverage() {
    std::ifstream File("/proc/loadavg");
    double One = 0, Five = 0, Fifteen = 0;
    if (!(File >> One >> Five >> Fifteen)) return "unknown";
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.2f, %.2f, %.2f", One, Five, Fifteen);
    return Text;
}

// The value at fraction Q (0 the least, 0.5 the median, 1 the most) of Values, between neighbours.
double Quantile(std::vector<double> Values, double Q) {
    std::sort(Values.begin(), Values.end());
    const double At = Q * static_cast<double>(Values.size() - 1);
    const auto Below = static_cast<std::size_t>(At);
    const std::size_t Above = std::min(Below + 1, Values.size() - 1);
    return Values[Below] + (At - static_cast<double>(Below)) * (Values[Above] - Values[Below]);
}

// What the progress box costs, as shares of a picture's time: the pairs' added picture time (median
// and quartiles), and the median of the loop thread's added processor time.
struct cProgressCost {
    double Median, Lower, Upper, LoopMedian;
};

// Pictures of Windowed at Limit without and with its progress box, Pairs pairs in turns; prints the
// times and the box's cost.
cProgressCost ProgressCost(cDeepPicture& Windowed, std::int32_t Limit, int Pairs) {
    Windowed.ShowProgress(false);
    Windowed.SetStepLimit(Limit);
    const std::vector<std::uint32_t> Without = Windowed.Pixels();
    std::vector<double> Off, On, PaintOff, PaintOn, CountOff, CountOn, CpuOff, CpuOn, Costs, CpuCosts;
    for (int Pair = 0; Pair < Pairs; ++Pair) {
        double Times[2] = {0, 0}, Paints[2] = {0, 0}, Counts[2] = {0, 0}, Cpu[2] = {0, 0};
        for (const bool Box : Pair % 2 == 0 ? std::vector{false, true} : std::vector{true, false}) {
            Windowed.ShowProgress(Box);
            Times[Box] = Windowed.Picture();
            Paints[Box] = Windowed.PaintSeconds;
            Counts[Box] = Windowed.PaintCount;
            Cpu[Box] = Windowed.LoopCpuSeconds;
            if (Box && Windowed.Pixels() != Without) {
                std::fprintf(stderr,
                             "bench_steps: the picture with the progress box differs from the one without\n");
                std::exit(1);
            }
        }
        Off.push_back(Times[0]);
        On.push_back(Times[1]);
        PaintOff.push_back(Paints[0]);
        PaintOn.push_back(Paints[1]);
        CountOff.push_back(Counts[0]);
        CountOn.push_back(Counts[1]);
        CpuOff.push_back(Cpu[0]);
        CpuOn.push_back(Cpu[1]);
        CpuCosts.push_back((Cpu[1] - Cpu[0]) / Times[0]);
        Costs.push_back((Times[1] - Times[0]) / Times[0]);
    }
    Windowed.ShowProgress(false);

    const auto Ms = [](const std::vector<double>& V, double Q) { return Quantile(V, Q) * 1e3; };
    std::printf("\nProgress box at step limit %d: %d pairs in turns, each picture in the window\n", Limit,
                Pairs);
    std::printf("  %-24s %10s %10s %10s\n", "", "median", "least", "most");
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "picture without the box", Ms(Off, 0.5), Ms(Off, 0),
                Ms(Off, 1));
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "picture with the box", Ms(On, 0.5), Ms(On, 0),
                Ms(On, 1));
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "painting without the box", Ms(PaintOff, 0.5),
                Ms(PaintOff, 0), Ms(PaintOff, 1));
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "painting with the box", Ms(PaintOn, 0.5),
                Ms(PaintOn, 0), Ms(PaintOn, 1));
    std::printf("  %-24s %10.0f %10.0f %10.0f\n", "paints without the box", Quantile(CountOff, 0.5),
                Quantile(CountOff, 0), Quantile(CountOff, 1));
    std::printf("  %-24s %10.0f %10.0f %10.0f\n", "paints with the box", Quantile(CountOn, 0.5),
                Quantile(CountOn, 0), Quantile(CountOn, 1));
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "loop's CPU without box", Ms(CpuOff, 0.5), Ms(CpuOff, 0),
                Ms(CpuOff, 1));
    std::printf("  %-24s %8.1fms %8.1fms %8.1fms\n", "loop's CPU with the box", Ms(CpuOn, 0.5), Ms(CpuOn, 0),
                Ms(CpuOn, 1));
    // The box costs the picture time only through the loop's thread, which hands the bands out: its
    // added processor time, as a share of the picture's, bounds what it can hold the workers up,
    // and it barely depends on the load that spreads the pictures' times.
    std::printf(
        "  the loop's added CPU per pair, of the picture's time: median %+.2f%%, quartiles %+.2f%% .. "
        "%+.2f%%, least %+.2f%%, most %+.2f%%\n",
        Quantile(CpuCosts, 0.5) * 100, Quantile(CpuCosts, 0.25) * 100, Quantile(CpuCosts, 0.75) * 100,
        Quantile(CpuCosts, 0) * 100, Quantile(CpuCosts, 1) * 100);
    std::printf(
        "  cost of the box per pair: median %+.2f%%, quartiles %+.2f%% .. %+.2f%%, least %+.2f%%, most "
        "%+.2f%%\n",
        Quantile(Costs, 0.5) * 100, Quantile(Costs, 0.25) * 100, Quantile(Costs, 0.75) * 100,
        Quantile(Costs, 0) * 100, Quantile(Costs, 1) * 100);
    if (Quantile(Off, 0.5) <= 0.5)
        std::printf("  (the pictures took no more than half a second: the box did not show)\n");
    return {Quantile(Costs, 0.5), Quantile(Costs, 0.25), Quantile(Costs, 0.75), Quantile(CpuCosts, 0.5)};
}

} // namespace

// The table of the step limits, for the view in a window and without one; returns the goal's figure,
// the view in the window at 65535 against the scalar reference, per worker.
double StepLimits(cDeepPicture& Windowed, cDeepPicture& Headless) {
    const double Workers = Windowed.Workers();
    std::printf("%d workers; best of %d runs but the scalar reference's one; every picture exact\n",
                Windowed.Workers(), Runs);
    std::printf("  %6s %11s %11s %7s %11s %9s %11s %9s %9s %7s\n", "limit", "scalar", "kernel 1", "x",
                "window", "/worker", "no window", "/worker", "paint gap", "paint%");
    double GoalFigure = 0;
    for (const std::int32_t Limit : Limits) {
        std::vector<std::uint32_t> Reference(static_cast<std::size_t>(Width) * Height);
        const auto Begin = cClock::now();
        ScalarPicture(Reference, Limit);
        const double Scalar = Seconds(Begin);

        std::vector<std::uint32_t> Pixels(Reference.size());
        const double Kernel = Best(Runs, [&] {
            const auto Start = cClock::now();
            KernelPicture(Pixels, Limit);
            return Seconds(Start);
        });
        const std::string At = " at step limit " + std::to_string(Limit);
        CheckExact("kernel, 1 core" + At, Reference, reinterpret_cast<const std::uint8_t*>(Pixels.data()),
                   static_cast<std::size_t>(Width) * 4);

        double Times[2] = {1e30, 1e30};
        Windowed.SetStepLimit(Limit);
        Windowed.CheckExact("view in a window" + At, Reference);
        Times[0] = Best(Runs, [&] { return Windowed.Picture(); });
        Headless.SetStepLimit(Limit);
        Headless.CheckExact("view without a window" + At, Reference);
        Times[1] = Best(Runs, [&] { return Headless.Picture(); });
        // The paint figures are those of the window's last picture.
        std::printf("  %6d %9.1fms %9.1fms %6.1fx %9.1fms %8.1fx %9.1fms %8.1fx %7.1fms %6.0f%%\n", Limit,
                    Scalar * 1e3, Kernel * 1e3, Scalar / Kernel, Times[0] * 1e3, Scalar / Times[0] / Workers,
                    Times[1] * 1e3, Scalar / Times[1] / Workers, Windowed.LongestPaintGap * 1e3,
                    Windowed.PaintShare * 100);
        std::fflush(stdout);
        if (Limit == 65535) GoalFigure = Scalar / Times[0] / Workers;
    }
    return GoalFigure;
}

int main(int argc, char** argv) {
    bool OnlyProgress = false;
    int Pairs = 9;
    std::optional<std::int32_t> WorkerCount;
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (Argument == "--progress") {
            OnlyProgress = true;
        } else if (Argument == "--pairs" && I + 1 < argc && std::atoi(argv[I + 1]) >= 1) {
            Pairs = std::atoi(argv[++I]);
        } else if (std::atoi(argv[I]) >= 1) {
            WorkerCount = static_cast<std::int32_t>(std::atoi(argv[I]));
        } else {
            std::fprintf(stderr,
                         "bench_steps: '%s' is none of --progress, --pairs N (N at least 1) and WORKERS (a "
                         "count of at least 1)\n",
                         argv[I]);
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EnsureKitLoaded();
    std::printf("bench_steps: %s view, %d x %d (x %.10g, y %.10g, %g x %g), kernel target %s\n",
                DeepView.Title, Width, Height, DeepView.X, DeepView.Y, DeepView.Width, DeepView.Height,
                hwy::TargetName(modRowKernel::DispatchedTarget()));
    std::printf("load average before: %s\n", LoadAverage().c_str());
    std::fflush(stdout);

    cDeepPicture Windowed(true, WorkerCount);
    double GoalFigure = 0;
    if (!OnlyProgress) {
        cDeepPicture Headless(false, WorkerCount);
        GoalFigure = StepLimits(Windowed, Headless);
    }
    const cProgressCost Cost = ProgressCost(Windowed, ProgressLimit, Pairs);
    std::printf("load average after: %s\n", LoadAverage().c_str());

    std::printf("\nGoal\n");
    if (!OnlyProgress)
        std::printf("  view in a window at 65535, x scalar per worker %8.2f >= 13 %s\n", GoalFigure,
                    GoalFigure >= 13 ? "met" : "MISSED");
    std::printf("  progress box, cost of a picture's time: median %+.2f%% (quartiles %+.2f%% .. %+.2f%%) <= "
                "1%% %s%s\n",
                Cost.Median * 100, Cost.Lower * 100, Cost.Upper * 100, Cost.Median <= 0.01 ? "met" : "MISSED",
                Cost.Lower <= 0.01 && Cost.Upper > 0.01
                    ? " (the quartiles straddle the goal: the load spreads the times)"
                    : "");
    std::printf("  progress box, the loop's added processor time of a picture's: median %+.2f%% <= 1%% %s\n",
                Cost.LoopMedian * 100, Cost.LoopMedian <= 0.01 ? "met" : "MISSED");
    return 0;
}
