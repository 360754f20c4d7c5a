// How long the thread host takes to hand a call over, measured on the kit's loop without a display:
//   CallAsync -> the worker starts the call;
//   the worker finishes the call -> its MethodFinished handler runs on the loop's thread.
// Calls go one at a time, each made from the previous one's handler: at once, as the viewer's chain
// of bands does (the worker is still looking for its next call), and 2 ms later (it has gone to
// sleep and must be woken).

#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::int64_t NowNs() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

std::string ProgramFolder() {
    std::string Path(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length <= 0) throw std::runtime_error("cannot read /proc/self/exe");
    Path.resize(static_cast<std::size_t>(Length));
    return Path.substr(0, Path.rfind('/')) + "/";
}

void Report(const char* What, std::vector<double> Us) {
    std::sort(Us.begin(), Us.end());
    const auto At = [&](double Q) {
        return Us[static_cast<std::size_t>(Q * static_cast<double>(Us.size() - 1))];
    };
    std::printf("%-40s median %7.2f us   p90 %7.2f us   p99 %7.2f us   (%zu calls)\n", What, At(0.5), At(0.9),
                At(0.99), Us.size());
}

struct cSeries {
    std::vector<double> ToStart, ToHandler;
};

// Makes Calls calls one after the other, each from the previous one's handler, after a pause of
// Pause (none: at once). The first Warmup are not counted.
cSeries Measure(cMessageLoop& Loop, cWorkerHandle& Worker, int Calls, std::chrono::milliseconds Pause) {
    const int Warmup = Pause.count() == 0 ? 500 : 10;
    cSeries S;
    S.ToStart.reserve(static_cast<std::size_t>(Calls));
    S.ToHandler.reserve(static_cast<std::size_t>(Calls));
    int Made = 0;
    std::int64_t CalledAt = 0;
    std::string Failure;
    const auto Call = [&] {
        ++Made;
        CalledAt = NowNs();
        Worker.CallAsync("Now", {});
    };
    // A one-shot timer: the pause lets the worker go to sleep before the next call.
    const auto CallAfterPause = [&] {
        if (Pause.count() == 0) return Call();
        auto Id = std::make_shared<std::uint64_t>(0);
        *Id = Loop.StartTimer(Pause, [&Loop, Id, &Call] {
            Loop.StopTimer(*Id);
            Call();
        });
    };
    const auto Handling = Worker.Events.MethodFinished.Subscribe(
        [&](const std::string&, const Variant& Result, const std::string& ErrString, const std::string&,
            std::int32_t) {
            const std::int64_t HandledAt = NowNs();
            if (!ErrString.empty()) {
                Failure = ErrString;
                Loop.Quit();
                return;
            }
            // The method does nothing, so the time it started is also the time it finished.
            const std::int64_t RanAt = Result.ToIntPtr();
            if (Made > Warmup) {
                S.ToStart.push_back(static_cast<double>(RanAt - CalledAt) / 1000.0);
                S.ToHandler.push_back(static_cast<double>(HandledAt - RanAt) / 1000.0);
            }
            if (Made < Calls + Warmup)
                CallAfterPause();
            else
                Loop.Quit();
        });
    Call();
    Loop.Run();
    if (!Failure.empty()) throw std::runtime_error("a call failed: " + Failure);
    return S;
}

} // namespace

int main(int Argc, char** Argv) {
    const int Calls = Argc > 1 ? std::stoi(Argv[1]) : 20000;
    auto Loop = cMessageLoop::Create();
    auto Host = Vellox5::NewThreadHost(Loop);
    auto Worker = Host->CreateWorker("Handoff_1", ProgramFolder() + "HandoffWorker.so", "cHandoffWorker", 0);
    try {
        // A chain of calls, as the view deals bands: the worker is still looking for its next call.
        const cSeries Chain = Measure(*Loop, *Worker, Calls, std::chrono::milliseconds(0));
        // Calls 2 ms apart: the worker has gone to sleep and must be woken.
        const cSeries Cold = Measure(*Loop, *Worker, std::max(Calls / 20, 1), std::chrono::milliseconds(2));
        Report("CallAsync -> worker starts the call", Chain.ToStart);
        Report("worker finishes -> MethodFinished", Chain.ToHandler);
        Report("after 2 ms: CallAsync -> worker starts", Cold.ToStart);
        Report("after 2 ms: finishes -> MethodFinished", Cold.ToHandler);
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "bench_handoff: %s\n", Failure.what());
        return 1;
    }
    return 0;
}
