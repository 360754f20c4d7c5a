#include "cMessageLoop.h"

#include "cPaintPacer.h"
#include "cWorkerActivity.h"

#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

struct cTimer {
    std::chrono::milliseconds Interval;
    cClock::time_point Due;
    // Shared so that a tick keeps its function alive while the timer is stopped from inside it.
    std::shared_ptr<std::function<void()>> Tick;
};

} // namespace

struct cMessageLoop::cState {
    // Written by Post from any thread, drained by the loop thread; guarded by Lock.
    std::mutex Lock;
    std::deque<std::function<void()>> Tasks;
    // Whether Tasks holds any, also readable without Lock (written under it) for the spin below.
    std::atomic<bool> TasksQueued{false};
    // Readable while a Post or Quit has not been seen by the loop yet.
    int WakeFd = -1;
    std::atomic<bool> QuitRequested{false};

    // Loop thread only.
    std::map<std::uint64_t, cTimer> Timers;
    std::uint64_t NextTimerId = 1;
    cBackend* Backend = nullptr;
    cPaintPacer Pacer;
    // Whether a pass is under way (the loop runs), as against a caller's code before or between runs.
    bool InPass = false;
    std::int32_t ResultsAwaited = 0;
    // Whether the last pass painted a slice ahead and marks are left for the next, which then does
    // not sleep.
    bool AheadLeft = false;
    cPaintTally Tally;

    void Wake() const {
        const std::uint64_t One = 1;
        // The counter only saturates after 2^64 - 2 unread wake-ups; a failed write cannot lose one.
        while (write(WakeFd, &One, sizeof One) < 0 && errno == EINTR) {
        }
    }
    // Before the loop sleeps: while a worker's call is under way and a core is free besides the
    // workers', its outcome is usually posted within a fraction of a millisecond. Waiting for it on
    // that free core spares the loop a wake-up, which on a virtual machine tends to place it behind
    // a busy worker for tens of microseconds, on the path of that worker's next call. Returns whether
    // a task or a quit came; gives up as soon as no core is free, so that it never slows a worker.
    // Display events and timers wait at most the spin's time.
    bool SpinForTask() const {
        constexpr auto SpinTime = std::chrono::microseconds(200);
        const cWorkerActivity& Activity = cWorkerActivity::Process();
        if (!Activity.ResultDueWithCoreToSpare()) return false;
        const auto Until = cClock::now() + SpinTime;
        while (!TasksQueued.load(std::memory_order_acquire) &&
               !QuitRequested.load(std::memory_order_relaxed)) {
            if (!Activity.ResultDueWithCoreToSpare() || cClock::now() >= Until) return false;
            sched_yield();
        }
        return true;
    }
    void Drain() const {
        std::uint64_t Count = 0;
        while (read(WakeFd, &Count, sizeof Count) < 0 && errno == EINTR) {
        }
    }
};

std::shared_ptr<cMessageLoop> cMessageLoop::Create() {
    // The constructor is private so that a loop exists only as a shared object of its thread.
    return std::shared_ptr<cMessageLoop>(new cMessageLoop());
}

cMessageLoop::cMessageLoop() : State(std::make_unique<cState>()), Owner(std::this_thread::get_id()) {
    State->WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (State->WakeFd < 0)
        throw std::system_error(errno, std::generic_category(), "Vellox5: cannot create the loop's eventfd");
}

cMessageLoop::~cMessageLoop() {
    // Tasks still queued are destroyed unrun: their owners are going away with the loop.
    close(State->WakeFd);
}

void cMessageLoop::Post(std::function<void()> Task) {
    bool WasEmpty = false;
    {
        std::lock_guard Guard(State->Lock);
        WasEmpty = State->Tasks.empty();
        State->Tasks.push_back(std::move(Task));
        State->TasksQueued.store(true, std::memory_order_release);
    }
    // A non-empty queue has already woken the loop, which drains the whole queue in one go.
    if (WasEmpty) State->Wake();
}

std::uint64_t cMessageLoop::StartTimer(std::chrono::milliseconds Interval, std::function<void()> Tick) {
    if (Interval.count() < 1) Interval = std::chrono::milliseconds(1);
    const std::uint64_t Id = State->NextTimerId++;
    State->Timers.emplace(Id, cTimer{Interval, cClock::now() + Interval,
                                     std::make_shared<std::function<void()>>(std::move(Tick))});
    return Id;
}

void cMessageLoop::StopTimer(std::uint64_t Id) {
    State->Timers.erase(Id);
}

void cMessageLoop::SetBackend(cBackend* Backend) {
    State->Backend = Backend;
}

void cMessageLoop::RequestPaint() {
    State->Pacer.Requested(cClock::now(), State->InPass);
}

void cMessageLoop::PaintNow() {
    if (State->Backend == nullptr) return;
    PaintWindows();
    State->Backend->AwaitShown();
}

bool cMessageLoop::PaintPending() const {
    return State->Pacer.Pending() || (State->Backend != nullptr && State->Backend->Showing());
}

void cMessageLoop::ResultExpected() {
    if (State->ResultsAwaited++ == 0) State->Pacer.AwaitingBegins(cClock::now());
}

void cMessageLoop::ResultsSettled(std::int32_t Count) {
    State->ResultsAwaited = std::max(0, State->ResultsAwaited - Count);
}

std::int32_t cMessageLoop::ResultsAwaited() const {
    return State->ResultsAwaited;
}

cMessageLoop::cPaintTally cMessageLoop::PaintTally() const {
    return State->Tally;
}

void cMessageLoop::Run() {
    State->QuitRequested = false;
    while (!State->QuitRequested)
        RunPass(cClock::time_point::max());
    State->QuitRequested = false;
}

bool cMessageLoop::RunUntil(const std::function<bool()>& Condition, std::chrono::duration<double> Timeout) {
    // Timeouts beyond a year mean "no timeout" and must not overflow the clock.
    const auto Deadline = Timeout.count() >= 3.2e7
                              ? cClock::time_point::max()
                              : cClock::now() + std::chrono::duration_cast<cClock::duration>(Timeout);
    State->QuitRequested = false;
    bool Holds = Condition();
    while (!Holds && !State->QuitRequested && cClock::now() < Deadline) {
        RunPass(Deadline);
        Holds = Condition();
    }
    State->QuitRequested = false;
    return Holds;
}

void cMessageLoop::Quit() {
    State->QuitRequested = true;
    State->Wake();
}

void cMessageLoop::RunPass(cClock::time_point Deadline) {
    cState& S = *State;

    // Wait until a task is posted, the display has events, the next timer is due, a held paint's
    // hold runs out or Deadline passes.
    auto WakeAt = Deadline;
    for (const auto& [Id, Timer] : S.Timers)
        if (Timer.Due < WakeAt) WakeAt = Timer.Due;
    if (S.Pacer.Pending() && S.Pacer.Deadline() < WakeAt) WakeAt = S.Pacer.Deadline();
    const bool TasksWaiting = S.TasksQueued.load(std::memory_order_acquire);
    const bool PaintDue = S.Pacer.Due(cClock::now(), S.ResultsAwaited > 0, false);
    int TimeoutMs = -1;
    if (TasksWaiting || S.QuitRequested || PaintDue || S.AheadLeft || S.SpinForTask()) {
        TimeoutMs = 0;
    } else if (WakeAt != cClock::time_point::max()) {
        const auto Left = WakeAt - cClock::now();
        // Rounded up, so the loop never wakes just before the timer is due and spins.
        TimeoutMs = Left <= cClock::duration::zero()
                        ? 0
                        : static_cast<int>(std::min<std::int64_t>(
                              std::chrono::ceil<std::chrono::milliseconds>(Left).count(), 1 << 30));
    }
    pollfd Fds[2] = {{S.WakeFd, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t FdCount = 1;
    if (S.Backend != nullptr && S.Backend->DisplayFd() >= 0) {
        Fds[1].fd = S.Backend->DisplayFd();
        FdCount = 2;
    }
    while (poll(Fds, FdCount, TimeoutMs) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "Vellox5: the loop's poll failed");
    }
    if (Fds[0].revents != 0) S.Drain();
    S.Pacer.PassBegins(cClock::now());
    S.InPass = true;
    struct cPassEnds {
        cState& S;
        ~cPassEnds() { S.InPass = false; }
    } PassEnds{S};

    // Posted tasks: those queued now; tasks they post run in the next pass.
    std::deque<std::function<void()>> Batch;
    {
        std::lock_guard Guard(S.Lock);
        Batch.swap(S.Tasks);
        S.TasksQueued.store(false, std::memory_order_relaxed);
    }
    for (auto& Task : Batch)
        Deliver("a posted task", Task);
    Batch.clear();

    // Due timers. A tick may start or stop timers (its own too), so each is looked up afresh.
    const auto Now = cClock::now();
    std::vector<std::uint64_t> Due;
    for (const auto& [Id, Timer] : S.Timers)
        if (Timer.Due <= Now) Due.push_back(Id);
    for (const std::uint64_t Id : Due) {
        auto It = S.Timers.find(Id);
        if (It == S.Timers.end()) continue;
        cTimer& Timer = It->second;
        Timer.Due += Timer.Interval;
        if (Timer.Due <= Now) Timer.Due = Now + Timer.Interval;
        const auto Tick = Timer.Tick;
        Deliver("a timer", *Tick);
    }

    const bool PointerMoved = S.Backend != nullptr && S.Backend->PumpEvents();
    // The display events may have unplugged the backend; nothing is left to paint then.
    if (S.Backend == nullptr) {
        S.Pacer.Painting();
        return;
    }
    S.AheadLeft = false;
    if (S.Pacer.Decide(cClock::now(), S.ResultsAwaited > 0, PointerMoved) == cPaintPacer::cAction::Skip) {
        if (S.Pacer.PaintsAhead(cClock::now(), S.ResultsAwaited > 0,
                                S.TasksQueued.load(std::memory_order_acquire)))
            PaintAhead();
        return;
    }
    PaintWindows();
}

void cMessageLoop::PaintAhead() {
    cState& S = *State;
    const auto Begin = cClock::now();
    const cBackend::cAhead Ahead = S.Backend->PaintAhead(cPaintPacer::AheadPixels);
    if (!Ahead.Painted) {
        if (!Ahead.Left) S.Pacer.Painting();
        return;
    }
    const auto Cost = cClock::now() - Begin;
    S.Pacer.PaintedAhead(Begin, Cost, Ahead.Left);
    S.AheadLeft = Ahead.Left;
    ++S.Tally.Paints;
    S.Tally.Time += Cost;
}

void cMessageLoop::PaintWindows() {
    cState& S = *State;
    S.Pacer.Painting();
    const auto Begin = cClock::now();
    const cBackend::cPainted Painted = S.Backend->PaintDirty();
    if (Painted != cBackend::cPainted::Nothing) {
        const auto Cost = cClock::now() - Begin;
        S.Pacer.Painted(Begin, Cost, S.ResultsAwaited > 0);
        ++S.Tally.Paints;
        S.Tally.Time += Cost;
    }
}

void cMessageLoop::Deliver(std::string_view EventName, const std::function<void()>& Handler) {
    if (!Handler) return;
    try {
        Handler();
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "Vellox5: the handler of %.*s failed: %s\n", static_cast<int>(EventName.size()),
                     EventName.data(), Failure.what());
    } catch (...) {
        std::fprintf(stderr, "Vellox5: the handler of %.*s failed: an exception that is no std::exception\n",
                     static_cast<int>(EventName.size()), EventName.data());
    }
}
