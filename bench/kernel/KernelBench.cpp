// The row kernel on one core against the scalar reference, for the three views at 800 x 600.
// Run: build/release/bench_kernel (pin it with taskset -c N for steadier figures).
// Counters: "it/s" counts the steps of the scalar reference for the picture, so scalar and kernel
// figures compare directly; "speedup" is the scalar reference's best time over this one's.

#include "BenchViews.h"
#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Draws every view with the scalar reference and with the row kernel in its cycle-check modes, and
// reports the speed of each as Google Benchmark counters. Register queues the scalar benchmark of
// a view ahead of its kernel ones, and Run does the timing for both kinds. The two kinds share
// ScalarBest: a scalar run leaves its best time there, and the kernel runs after it divide that
// time by their own, so the order of registration matters.
constexpr std::int32_t Width = 800, Height = 600;

// Steps the scalar iteration takes for the whole picture: n for a point that escapes after n,
// 1024 for one that never does, 0 for one outside the circle.
double ReferenceSteps(const cBenchView& View) {
    // Column 0 lies on View.X and the last column one step short of the far edge: a view 4.0 wide
    // has a step of 4.0 / 800 = 0.005.
    const double xStep = View.Width / Width, yStep = View.Height / Height;
    double Steps = 0;
    for (std::int32_t r = 0; r < Height; ++r) {
        const double y = static_cast<double>(r) * yStep + View.Y;
        for (std::int32_t col = 0; col < Width; ++col) {
            const double x = static_cast<double>(col) * xStep + View.X;
            const std::int32_t n = modOrvane::EscapeCount(x, y);
            // A count of 0 stands for two cases, which the starting point tells apart: (0, 0) adds
            // 1024, while (2, 0) has 4.0, not below 4.0, and adds nothing.
            Steps += n != 0 ? n : (x * x + y * y < 4.0 ? 1024 : 0);
        }
    }
    return Steps;
}

void ScalarPicture(const cBenchView& View, std::uint32_t* Pixels) {
    const double xStep = View.Width / Width, yStep = View.Height / Height;
    for (std::int32_t r = 0; r < Height; ++r) {
        const double y = static_cast<double>(r) * yStep + View.Y;
        std::uint32_t* Row = Pixels + static_cast<std::size_t>(r) * Width;
        // The mask keeps the palette index within 0 to 255, so a count of 300 takes entry 44.
        for (std::int32_t col = 0; col < Width; ++col)
            Row[col] = BenchPalette()[static_cast<std::uint32_t>(modOrvane::EscapeCount(
                                          static_cast<double>(col) * xStep + View.X, y)) &
                                      255u];
    }
}

void KernelPicture(const cBenchView& View, std::uint32_t* Pixels, modRowKernel::eCycleCheck CycleCheck) {
    const double xStep = View.Width / Width, yStep = View.Height / Height;
    for (std::int32_t r = 0; r < Height; ++r) {
        const double y = static_cast<double>(r) * yStep + View.Y;
        modRowKernel::CalcRowPixelsWith(BenchPalette().data(), View.X, xStep, y, Width,
                                        Pixels + static_cast<std::size_t>(r) * Width,
                                        modBandContract::DefaultStepLimit, CycleCheck);
    }
}

// Best seconds per picture of the scalar reference, per view, measured by its benchmark.
std::map<std::string, double>& ScalarBest() {
    // Stays empty until a scalar benchmark has run, so a reader must allow for a view with no
    // entry.
    static std::map<std::string, double> Best;
    return Best;
}

template <class F> void Run(benchmark::State& State, const cBenchView& View, bool IsScalar, F&& Picture) {
    // Allocated once, ahead of the loop, so that no picture's time includes it.
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);
    double Best = 1e30;
    for (auto _ : State) {
        const auto Begin = std::chrono::steady_clock::now();
        Picture(Pixels.data());
        // Together these two make the pixels count as used; without them the compiler could drop
        // the writes being timed.
        benchmark::DoNotOptimize(Pixels.data());
        benchmark::ClobberMemory();
        Best =
            std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
    }
    // Counted after the loop, as it costs a whole scalar pass that must not enter the times.
    const double Steps = ReferenceSteps(View);
    // The library multiplies the steps by the iterations and divides by the time: 1e8 steps, 10
    // iterations and 2 s give 5e8 a second.
    State.counters["it/s"] = benchmark::Counter(Steps, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["best_ms"] = Best * 1e3;
    if (IsScalar) {
        // The library may call Run several times while it settles the iteration count; the last
        // call's value stays.
        ScalarBest()[View.Name] = Best;
        State.SetLabel("scalar reference");
    } else {
        // A filter on the command line can leave the scalar benchmark out; then no speedup is
        // shown. With 40 ms scalar and 5 ms here it is 8.
        const auto Scalar = ScalarBest().find(View.Name);
        if (Scalar != ScalarBest().end()) State.counters["speedup"] = Scalar->second / Best;
        State.SetLabel(hwy::TargetName(modRowKernel::DispatchedTarget()));
    }
}

void Register() {
    using modRowKernel::eCycleCheck;
    const std::pair<const char*, eCycleCheck> Modes[] = {{"Kernel", eCycleCheck::Adaptive},
                                                         {"KernelNoCycles", eCycleCheck::Never},
                                                         {"KernelCycles", eCycleCheck::Always}};
    for (const cBenchView& View : BenchViews) {
        benchmark::RegisterBenchmark((std::string("Scalar/") + View.Name).c_str(),
                                     [&View](benchmark::State& State) {
                                         Run(State, View, true,
                                             [&](std::uint32_t* Pixels) { ScalarPicture(View, Pixels); });
                                     })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
        for (const auto& [Name, CycleCheck] : Modes) {
            // A copy, captured by value: Modes is gone by the time the benchmark runs.
            const eCycleCheck Check = CycleCheck;
            benchmark::RegisterBenchmark((std::string(Name) + "/" + View.Name).c_str(),
                                         [&View, Check](benchmark::State& State) {
                                             Run(State, View, false, [&](std::uint32_t* Pixels) {
                                                 KernelPicture(View, Pixels, Check);
                                             });
                                         })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the library's own flags out of argv, so what is left is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
