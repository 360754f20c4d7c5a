// One picture per iteration of one of the benchmarks' rectangles, from the double click that starts it
// to its "OrvaneSetDone"; the reported time is the elapsed time the view itself announces, the CPU
// time that of the user-interface thread. With window:0 the view is in a widget tree of no window,
// so nothing is painted; with window:1 it fills a shown window of the picture's size, as in the
// program, and the repaints while rows arrive count too. Run with SDL_VIDEODRIVER=dummy;
// --benchmark_filter picks single configurations, for instance to compare two builds run by turns.

#include "BenchShowView.h"
#include "Support/KitFixture.h"
#include "View/cwOrvaneView.h"
#include "cKitForm.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

class cBenchHost : public cWidget {
public:
    cBenchHost() : Core(KitGraphics->NewWidgetCore()) {
        Subscriptions.Add(Core->Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                 std::span<const Variant> P) {
                              if (EventName == "OrvaneSetDone") Seconds.push_back(P[1].ToSingle());
                          });
    }
    std::string_view ClassName() const override { return "cBenchHost"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }

    std::shared_ptr<cWidgetCore> Core;
    cSubscriptions Subscriptions;
    std::vector<float> Seconds;
};

void BM_Picture(benchmark::State& State) {
    EnsureKitLoaded();
    const auto Workers = static_cast<std::int32_t>(State.range(0));
    const auto Width = static_cast<float>(State.range(1));
    const auto Height = static_cast<float>(State.range(2));
    const auto& Rectangle = BenchViews[static_cast<std::size_t>(State.range(3))];
    const bool InWindow = State.range(4) != 0;
    State.SetLabel(Rectangle.Title);
    auto Host = std::make_shared<cBenchHost>();
    std::shared_ptr<cKitForm> Form;
    if (InWindow) {
        Form = KitGraphics->FormSet()->CreateForm(2, "bench_view", false, static_cast<std::int32_t>(Width),
                                                  static_cast<std::int32_t>(Height), 0);
        Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, false, 0);
        Host->Core->Move(0, 0, Width, Height);
        Form->Show();
    }
    auto View = std::make_shared<cwOrvaneView>(Workers > 0 ? std::optional(Workers) : std::nullopt);
    Host->Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
    View->Widget()->Move(0, 0, Width, Height);
    ShowBenchView(*View, Rectangle);
    for (auto _ : State) {
        const std::size_t Before = Host->Seconds.size();
        View->Widget()->Events.DblClick();
        if (!KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Host->Seconds.size() > Before; }, 60))
            throw std::runtime_error("no picture within a minute");
        State.SetIterationTime(Host->Seconds.back());
    }
    if (Form) Form->Close();
    State.counters["workers"] = View->GetThreadCount();
    State.counters["Mpixel/s"] =
        benchmark::Counter(Width * Height / 1e6, benchmark::Counter::kIsIterationInvariantRate);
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
    }
}

BENCHMARK(BM_Picture)->Apply(PictureArguments)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
