// How long the thread host takes to hand a call over, measured on the kit's loop without a display:
//   CallAsync -> the worker starts the call (the worker was idle, blocked on its queue);
//   the worker finishes the call -> its MethodFinished handler runs on the loop's thread.
// Calls go one at a time, each made from the previous one's handler, as the viewer's chain does.

#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::int64_t NowNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

std::string ProgramFolder() {
    std::string Path(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length <= 0) throw std::runtime_error("cannot read /proc/self/exe");
    Path.resize(static_cast<std::size_t>(Length));
    return Path.substr(0, Path.rfind('/')) + "/";
}

void Report(const char* What, std::vector<double> Us) {
    std::sort(Us.begin(), Us.end());
    const auto At = [&](double Q) { return Us[static_cast<std::size_t>(Q * static_cast<double>(Us.size() - 1))]; };
    std::printf("%-36s median %7.2f us   p90 %7.2f us   p99 %7.2f us   (%zu calls)\n", What, At(0.5), At(0.9),
                At(0.99), Us.size());
}

} // namespace

int main(int Argc, char** Argv) {
    const int Calls = Argc > 1 ? std::stoi(Argv[1]) : 20000;
    const int Warmup = 500;
    auto Loop = cMessageLoop::Create();
    auto Host = Vellox5::NewThreadHost(Loop);
    auto Worker = Host->CreateWorker("Handoff_1", ProgramFolder() + "HandoffWorker.so", "cHandoffWorker", 0);

    std::vector<double> ToStart, ToHandler;
    ToStart.reserve(static_cast<std::size_t>(Calls));
    ToHandler.reserve(static_cast<std::size_t>(Calls));
    int Made = 0;
    std::int64_t CalledAt = 0;
    std::string Failure;
    const auto Call = [&] {
        ++Made;
        CalledAt = NowNs();
        Worker->CallAsync("Now", {});
    };
    Worker->Events.MethodFinished = [&](const std::string&, const Variant& Result, const std::string& ErrString,
                                        const std::string&, std::int32_t) {
        const std::int64_t HandledAt = NowNs();
        if (!ErrString.empty()) {
            Failure = ErrString;
            Loop->Quit();
            return;
        }
        // The method does nothing, so the time it started is also the time it finished.
        const std::int64_t RanAt = Result.ToIntPtr();
        if (Made > Warmup) {
            ToStart.push_back(static_cast<double>(RanAt - CalledAt) / 1000.0);
            ToHandler.push_back(static_cast<double>(HandledAt - RanAt) / 1000.0);
        }
        if (Made < Calls + Warmup)
            Call();
        else
            Loop->Quit();
    };
    Call();
    Loop->Run();
    if (!Failure.empty()) {
        std::fprintf(stderr, "bench_handoff: a call failed: %s\n", Failure.c_str());
        return 1;
    }
    Report("CallAsync -> worker starts the call", ToStart);
    Report("worker finishes -> MethodFinished", ToHandler);
    return 0;
}
