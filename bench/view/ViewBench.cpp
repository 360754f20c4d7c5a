// One picture of the start rectangle per iteration, from the resize that starts it to its
// "OrvaneSetDone"; the reported time is the elapsed time the view itself announces.
// Run from the build folder with SDL_VIDEODRIVER=dummy.

#include "KitFixture.h"
#include "cwOrvaneView.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

class cBenchHost : public cWidget {
public:
    cBenchHost() : Core(KitGraphics->NewWidgetCore()) {
        Core->Events.BubblingEvent = [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                            std::span<const Variant> P) {
            if (EventName == "OrvaneSetDone") Seconds.push_back(P[1].ToSingle());
        };
    }
    std::string_view ClassName() const override { return "cBenchHost"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }

    std::shared_ptr<cWidgetCore> Core;
    std::vector<float> Seconds;
};

void BM_DefaultPicture(benchmark::State& State) {
    EnsureKitLoaded();
    const auto Workers = static_cast<std::int32_t>(State.range(0));
    const auto Width = static_cast<float>(State.range(1));
    const auto Height = static_cast<float>(State.range(2));
    auto Host = std::make_shared<cBenchHost>();
    auto View = std::make_shared<cwOrvaneView>(Workers > 0 ? std::optional(Workers) : std::nullopt);
    Host->Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
    View->Widget()->Move(0, 0, Width, Height);
    for (auto _ : State) {
        const std::size_t Before = Host->Seconds.size();
        View->Widget()->Events.DblClick();
        if (!KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Host->Seconds.size() > Before; }, 60))
            throw std::runtime_error("no picture within a minute");
        State.SetIterationTime(Host->Seconds.back());
    }
    State.counters["workers"] = View->GetThreadCount();
    State.counters["Mpixel/s"] = benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// 0 workers: one per processor core, as the program starts them.
BENCHMARK(BM_DefaultPicture)
    ->ArgNames({"workers", "width", "height"})
    ->Args({1, 800, 600})
    ->Args({2, 800, 600})
    ->Args({4, 800, 600})
    ->Args({0, 800, 600})
    ->Args({0, 1920, 1080})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
