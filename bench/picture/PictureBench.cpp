// Whole pictures through the real view, kit and worker library, headless, against the same pixels
// computed without the viewer, all in one run:
//   scalar         modOrvane::EscapeCount per pixel, one thread;
//   kernel 1       modRowKernel::CalcRowPixels row by row, one thread;
//   kernel dyn     the kernel on N threads of this program, each taking the next free row;
//   kernel fixed   the kernel on N threads, thread t taking the bands of 8 rows 8t, 8t + 8N, ... as the
//                  view deals them, so "fixed / dyn" is what the fixed dealing costs on these cores and
//                  "viewer / fixed" is what the view, the kit's hand-off and the copies add to it;
//   viewer         the view with N workers, from Recalculate (a double click) to "OrvaneSetDone":
//                  "announced" is the time the view reports, "wall" the clock of this program.
// Every figure is the best of several runs; every configuration's first picture is compared pixel by
// pixel with the scalar reference, and the program fails when one pixel differs.
// Run: build/release/bench_picture (from any folder; it finds the kit beside itself).

#include "BenchShowView.h"
#include "BenchViews.h"
#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cwOrvaneView.h"
#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <hwy/targets.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

struct cSize {
    std::int32_t Width, Height;
    // Runs per figure: the scalar reference is slow and steady, the rest fast and noisy.
    int ScalarRuns, Runs;
};

const cSize Sizes[] = {{800, 600, 3, 15}, {1920, 1080, 2, 10}};

constexpr std::int32_t BandRows = 8;

// The pixel grid of one rectangle at one size, derived as the view derives it.
struct cGrid {
    double MX, MY, xStep, yStep;
    std::int32_t Width, Height;

    cGrid(const cBenchView& R, const cSize& S)
        : MX(R.X), MY(R.Y), xStep(R.Width / S.Width), yStep(R.Height / S.Height), Width(S.Width),
          Height(S.Height) {}
    double RowY(std::int32_t Row) const { return static_cast<double>(Row) * yStep + MY; }
    std::uint32_t* RowOf(std::vector<std::uint32_t>& Pixels, std::int32_t Row) const {
        return Pixels.data() + static_cast<std::size_t>(Row) * static_cast<std::size_t>(Width);
    }
    void KernelRow(std::vector<std::uint32_t>& Pixels, std::int32_t Row) const {
        modRowKernel::CalcRowPixels(BenchPalette().data(), MX, xStep, RowY(Row), Width, RowOf(Pixels, Row),
                                    modBandContract::DefaultStepLimit);
    }
};

double Seconds(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

void ScalarPicture(const cGrid& G, std::vector<std::uint32_t>& Pixels) {
    for (std::int32_t Row = 0; Row < G.Height; ++Row) {
        const double y = G.RowY(Row);
        std::uint32_t* Out = G.RowOf(Pixels, Row);
        for (std::int32_t Col = 0; Col < G.Width; ++Col)
            Out[Col] = BenchPalette()[static_cast<std::uint32_t>(modOrvane::EscapeCount(
                                          static_cast<double>(Col) * G.xStep + G.MX, y)) &
                                      255u];
    }
}

// Fails the program, naming the first differing pixel, unless Pixels (rows Stride bytes apart) are
// the reference picture.
void CheckExact(const char* What, const cGrid& G, const std::vector<std::uint32_t>& Reference,
                const std::uint8_t* Pixels, std::size_t Stride) {
    std::size_t Differing = 0;
    std::int32_t FirstRow = -1, FirstCol = -1;
    std::uint32_t Expected = 0, Actual = 0;
    for (std::int32_t Row = 0; Row < G.Height; ++Row) {
        const auto* Got =
            reinterpret_cast<const std::uint32_t*>(Pixels + static_cast<std::size_t>(Row) * Stride);
        const std::uint32_t* Want =
            Reference.data() + static_cast<std::size_t>(Row) * static_cast<std::size_t>(G.Width);
        for (std::int32_t Col = 0; Col < G.Width; ++Col) {
            if (Got[Col] == Want[Col]) continue;
            if (Differing++ == 0) FirstRow = Row, FirstCol = Col, Expected = Want[Col], Actual = Got[Col];
        }
    }
    if (Differing == 0) return;
    std::fprintf(stderr,
                 "bench_picture: %s: %zu pixels differ from the scalar reference; first at column %d, row %d "
                 "(MX %.17g, MY %.17g, xStep %.17g, yStep %.17g): expected %08x, got %08x\n",
                 What, Differing, FirstCol, FirstRow, G.MX, G.MY, G.xStep, G.yStep, Expected, Actual);
    std::exit(1);
}

// N threads that sleep until Run hands all of them the same job, like the view's idle workers.
class cRowThreads {
public:
    explicit cRowThreads(int Count) {
        for (int I = 0; I < Count; ++I)
            Threads.emplace_back([this, I] { Loop(I); });
    }
    ~cRowThreads() {
        Stopping = true;
        Generation.fetch_add(1);
        Generation.notify_all();
        for (auto& T : Threads)
            T.join();
    }
    cRowThreads(const cRowThreads&) = delete;
    cRowThreads& operator=(const cRowThreads&) = delete;

    int Count() const { return static_cast<int>(Threads.size()); }

    // Runs Job(ThreadIndex) once on every thread and returns when all have finished.
    void Run(const std::function<void(int)>& NewJob) {
        Job = &NewJob;
        Remaining.store(Count());
        Generation.fetch_add(1);
        Generation.notify_all();
        for (int Left = Remaining.load(); Left != 0; Left = Remaining.load())
            Remaining.wait(Left);
    }

private:
    void Loop(int Index) {
        std::uint32_t Seen = 0;
        for (;;) {
            Generation.wait(Seen);
            Seen = Generation.load();
            if (Stopping) return;
            (*Job)(Index);
            if (Remaining.fetch_sub(1) == 1) Remaining.notify_one();
        }
    }

    std::vector<std::thread> Threads;
    const std::function<void(int)>* Job = nullptr;
    std::atomic<std::uint32_t> Generation{0};
    std::atomic<int> Remaining{0};
    std::atomic<bool> Stopping{false};
};

double KernelDynamic(cRowThreads& Threads, const cGrid& G, std::vector<std::uint32_t>& Pixels) {
    std::atomic<std::int32_t> NextRow{0};
    const std::function<void(int)> Job = [&](int) {
        for (std::int32_t Row = NextRow.fetch_add(1); Row < G.Height; Row = NextRow.fetch_add(1))
            G.KernelRow(Pixels, Row);
    };
    const auto Begin = cClock::now();
    Threads.Run(Job);
    return Seconds(Begin);
}

double KernelFixed(cRowThreads& Threads, const cGrid& G, std::vector<std::uint32_t>& Pixels) {
    const std::int32_t Stride = BandRows * Threads.Count();
    const std::function<void(int)> Job = [&](int Index) {
        for (std::int32_t Band = BandRows * Index; Band < G.Height; Band += Stride)
            for (std::int32_t Row = Band; Row < std::min(Band + BandRows, G.Height); ++Row)
                G.KernelRow(Pixels, Row);
    };
    const auto Begin = cClock::now();
    Threads.Run(Job);
    return Seconds(Begin);
}

struct cViewerTime {
    double Announced, Wall;
};

// One picture of what the view shows, from the double click that recalculates it to its announcement.
cViewerTime ViewerPicture(cViewHost& Host, cwOrvaneView& View) {
    const std::size_t Before = Host.Done.size();
    const auto Begin = cClock::now();
    View.Widget()->Events.DblClick();
    if (!KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Host.Done.size() > Before; }, 60))
        throw std::runtime_error("the view finished no picture within a minute");
    return {Host.Done.back().Seconds, std::chrono::duration<double>(Host.Done.back().At - Begin).count()};
}

struct cFigures {
    double Scalar = 0, Kernel1 = 0;
    // Per worker count, in the order of WorkerCounts.
    std::vector<double> Dynamic, Fixed, Announced, Wall;
};

double Best(int Runs, const std::function<double()>& Once) {
    double Min = 1e30;
    for (int I = 0; I < Runs; ++I)
        Min = std::min(Min, Once());
    return Min;
}

void PrintTable(const cBenchView& R, const cSize& S, const std::vector<int>& WorkerCounts,
                const cFigures& F) {
    std::printf(
        "\n%s view, %d x %d (x %g, y %g, %g x %g); best of %d runs (scalar %d), every picture exact\n",
        R.Title, S.Width, S.Height, R.X, R.Y, R.Width, R.Height, S.Runs, S.ScalarRuns);
    std::printf("  scalar reference, 1 core  %9.2f ms\n", F.Scalar * 1e3);
    std::printf("  kernel alone, 1 core      %9.2f ms  %6.1fx scalar\n", F.Kernel1 * 1e3,
                F.Scalar / F.Kernel1);
    const double Bands = std::ceil(S.Height / static_cast<double>(BandRows));
    std::printf("  1 worker: the view adds %.1f us per band of 8 rows to the kernel with the same dealing\n",
                (F.Wall[0] - F.Fixed[0]) / Bands * 1e6);
    std::printf("  %7s %10s %10s %10s %10s %9s %8s %8s %8s %8s %7s %7s\n", "workers", "kern dyn",
                "kern fixed", "view ann.", "view wall", "vs scalar", "/worker", "vw/dyn", "vw/fixed",
                "fix/dyn", "eff vw", "eff dyn");
    for (std::size_t I = 0; I < WorkerCounts.size(); ++I) {
        const double N = WorkerCounts[I];
        std::printf("  %7d %8.2fms %8.2fms %8.2fms %8.2fms %8.1fx %7.1fx %8.2f %8.2f %8.2f %7.2f %7.2f\n",
                    WorkerCounts[I], F.Dynamic[I] * 1e3, F.Fixed[I] * 1e3, F.Announced[I] * 1e3,
                    F.Wall[I] * 1e3, F.Scalar / F.Wall[I], F.Scalar / F.Wall[I] / N, F.Wall[I] / F.Dynamic[I],
                    F.Wall[I] / F.Fixed[I], F.Fixed[I] / F.Dynamic[I], F.Wall[0] / (N * F.Wall[I]),
                    F.Dynamic[0] / (N * F.Dynamic[I]));
    }
}

// How fast each processor core runs the same kernel work, pinned to it one at a time: fixed dealing
// waits for the slowest worker's chain, so the spread of these figures is what it can cost.
void SurveyCores() {
    cpu_set_t Allowed;
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) != 0)
        throw std::runtime_error("cannot read the cores allowed");
    const cGrid G(BenchViews[1], Sizes[0]);
    std::vector<std::pair<int, double>> Speeds;
    for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu) {
        if (!CPU_ISSET(Cpu, &Allowed)) continue;
        double Time = 0;
        std::thread Pinned([&] {
            cpu_set_t One;
            CPU_ZERO(&One);
            CPU_SET(Cpu, &One);
            if (pthread_setaffinity_np(pthread_self(), sizeof One, &One) != 0) return;
            std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(G.Width) *
                                              static_cast<std::size_t>(G.Height));
            // 32 rows of the boundary view: a few milliseconds of steady work.
            Time = Best(5, [&] {
                const auto Begin = cClock::now();
                for (std::int32_t Row = 280; Row < 312; ++Row)
                    G.KernelRow(Pixels, Row);
                return Seconds(Begin);
            });
        });
        Pinned.join();
        if (Time > 0) Speeds.emplace_back(Cpu, Time);
    }
    if (Speeds.empty()) return;
    double Fastest = 1e30, Slowest = 0;
    std::printf("core speeds (32 boundary rows, best of 5, ms):");
    for (const auto& [Cpu, Time] : Speeds) {
        std::printf(" %d:%.2f", Cpu, Time * 1e3);
        Fastest = std::min(Fastest, Time);
        Slowest = std::max(Slowest, Time);
    }
    std::printf("\n  slowest / fastest core %.2f\n", Slowest / Fastest);
    std::fflush(stdout);
}

void Goal(const char* What, double Figure, const char* Relation, double Target, bool Met) {
    std::printf("  %-64s %8.2f %s %-6g %s\n", What, Figure, Relation, Target, Met ? "met" : "MISSED");
}

} // namespace

int main() {
    // Headless: the view draws into memory and nothing needs a display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    EnsureKitLoaded();
    const int AllWorkers = KitRoot->CpuCoreCount();
    std::vector<int> WorkerCounts;
    for (int N : {1, 2, 4, 8})
        if (N < AllWorkers) WorkerCounts.push_back(N);
    WorkerCounts.push_back(AllWorkers);

    constexpr std::size_t RectCount = std::size(BenchViews), SizeCount = std::size(Sizes);
    std::vector<std::vector<std::uint32_t>> References(RectCount * SizeCount);
    std::vector<cFigures> Figures(RectCount * SizeCount);
    const auto Index = [&](std::size_t S, std::size_t R) { return S * RectCount + R; };

    std::printf("bench_picture: %d processor cores, kernel target %s\n", AllWorkers,
                hwy::TargetName(modRowKernel::DispatchedTarget()));
    std::fflush(stdout);
    SurveyCores();

    // One core: the scalar reference (its first run is the picture every other one is checked
    // against) and the kernel alone.
    for (std::size_t S = 0; S < SizeCount; ++S) {
        for (std::size_t R = 0; R < RectCount; ++R) {
            const cGrid G(BenchViews[R], Sizes[S]);
            auto& Reference = References[Index(S, R)];
            Reference.resize(static_cast<std::size_t>(G.Width) * static_cast<std::size_t>(G.Height));
            auto& F = Figures[Index(S, R)];
            F.Scalar = Best(Sizes[S].ScalarRuns, [&] {
                const auto Begin = cClock::now();
                ScalarPicture(G, Reference);
                return Seconds(Begin);
            });
            std::vector<std::uint32_t> Pixels(Reference.size());
            F.Kernel1 = Best(Sizes[S].Runs, [&] {
                const auto Begin = cClock::now();
                for (std::int32_t Row = 0; Row < G.Height; ++Row)
                    G.KernelRow(Pixels, Row);
                return Seconds(Begin);
            });
            CheckExact("kernel, 1 core", G, Reference, reinterpret_cast<const std::uint8_t*>(Pixels.data()),
                       static_cast<std::size_t>(G.Width) * 4);
        }
    }

    // N cores: the view with N workers and the kernel on N threads of this program, run by turns so
    // that both see the same load on the machine.
    for (const int N : WorkerCounts) {
        auto Host = std::make_shared<cViewHost>();
        Host->AddView(N);
        const auto View = Host->View;
        cRowThreads Threads(N);
        for (std::size_t S = 0; S < SizeCount; ++S) {
            const cSize& Size = Sizes[S];
            // The resize starts a picture of the start rectangle; the first double click drops it.
            View->Widget()->Move(0, 0, static_cast<float>(Size.Width), static_cast<float>(Size.Height));
            for (std::size_t R = 0; R < RectCount; ++R) {
                const cGrid G(BenchViews[R], Size);
                const auto& Reference = References[Index(S, R)];
                auto& F = Figures[Index(S, R)];
                const std::string What = std::string(BenchViews[R].Title) + " view, " +
                                         std::to_string(Size.Width) + " x " + std::to_string(Size.Height) +
                                         ", " + std::to_string(N) + " workers";

                ShowBenchView(*View, BenchViews[R]);
                ViewerPicture(*Host, *View);
                const auto& Surface = View->GetImageSurface();
                cPixelView Mapped;
                if (!Surface || Surface->Width() != G.Width || Surface->Height() != G.Height ||
                    !Surface->MapPixels(Mapped))
                    throw std::runtime_error(What + ": the view's surface is not the picture's size");
                CheckExact(("viewer, " + What).c_str(), G, Reference, Mapped.Data,
                           static_cast<std::size_t>(Mapped.Stride));
                Surface->UnmapPixels(Mapped);

                std::vector<std::uint32_t> Dyn(Reference.size()), Fix(Reference.size());
                KernelDynamic(Threads, G, Dyn);
                KernelFixed(Threads, G, Fix);
                CheckExact(("kernel dyn, " + What).c_str(), G, Reference,
                           reinterpret_cast<const std::uint8_t*>(Dyn.data()),
                           static_cast<std::size_t>(G.Width) * 4);
                CheckExact(("kernel fixed, " + What).c_str(), G, Reference,
                           reinterpret_cast<const std::uint8_t*>(Fix.data()),
                           static_cast<std::size_t>(G.Width) * 4);

                double BestDyn = 1e30, BestFix = 1e30, BestAnnounced = 1e30, BestWall = 1e30;
                for (int Run = 0; Run < Size.Runs; ++Run) {
                    const cViewerTime T = ViewerPicture(*Host, *View);
                    BestAnnounced = std::min(BestAnnounced, T.Announced);
                    BestWall = std::min(BestWall, T.Wall);
                    BestDyn = std::min(BestDyn, KernelDynamic(Threads, G, Dyn));
                    BestFix = std::min(BestFix, KernelFixed(Threads, G, Fix));
                }
                F.Dynamic.push_back(BestDyn);
                F.Fixed.push_back(BestFix);
                F.Announced.push_back(BestAnnounced);
                F.Wall.push_back(BestWall);
            }
        }
    }

    std::printf(
        "\nkern dyn / kern fixed: the kernel alone on N threads of the bench, rows handed out one at a "
        "time / the view's fixed bands of 8 rows;\nview ann. / view wall: the time the view announces / "
        "the bench's clock from the double click to \"OrvaneSetDone\";\nvs scalar, /worker, vw/dyn, "
        "vw/fixed and eff vw (view(1) / (N view(N))) use the wall time.\n");
    double WorstOverhead = 0, WorstFixed = 0;
    for (std::size_t S = 0; S < SizeCount; ++S)
        for (std::size_t R = 0; R < RectCount; ++R) {
            PrintTable(BenchViews[R], Sizes[S], WorkerCounts, Figures[Index(S, R)]);
            const auto& F = Figures[Index(S, R)];
            for (std::size_t I = 0; I < WorkerCounts.size(); ++I) {
                WorstOverhead = std::max(WorstOverhead, F.Wall[I] / F.Dynamic[I]);
                WorstFixed = std::max(WorstFixed, F.Wall[I] / F.Fixed[I]);
            }
        }

    const std::size_t All = WorkerCounts.size() - 1;
    const auto& Boundary = Figures[Index(0, 1)];
    const auto& Start = Figures[Index(1, 0)];
    const auto& Inside = Figures[Index(1, 2)];
    const double StartPerWorker = Start.Scalar / Start.Wall[All] / AllWorkers;
    const double InsidePerWorker = Inside.Scalar / Inside.Wall[All] / AllWorkers;
    std::printf("\nGoals\n");
    Goal("kernel alone, 1 core, boundary view 800 x 600, x scalar", Boundary.Scalar / Boundary.Kernel1,
         ">=", 9, Boundary.Scalar / Boundary.Kernel1 >= 9);
    Goal("viewer, all workers, start view 1920 x 1080, x scalar per worker", StartPerWorker, ">=", 13,
         StartPerWorker >= 13);
    Goal("viewer, all workers, inside the set 1920 x 1080, x scalar per worker", InsidePerWorker, ">=", 100,
         InsidePerWorker >= 100);
    Goal("viewer / kernel alone (dyn) on the same cores, worst of all", WorstOverhead, "<=", 1.25,
         WorstOverhead <= 1.25);
    Goal("viewer / kernel alone (fixed bands) on the same cores, worst of all", WorstFixed, "<=", 1.25,
         WorstFixed <= 1.25);
    std::printf("For comparison, the kernel alone on all cores with rows handed out dynamically:\n");
    const double StartDyn = Start.Scalar / Start.Dynamic[All] / AllWorkers;
    const double InsideDyn = Inside.Scalar / Inside.Dynamic[All] / AllWorkers;
    Goal("kernel dyn, all cores, start view 1920 x 1080, x scalar per worker", StartDyn, ">=", 13,
         StartDyn >= 13);
    Goal("kernel dyn, all cores, inside the set 1920 x 1080, x scalar per worker", InsideDyn, ">=", 100,
         InsideDyn >= 100);
    return 0;
}
