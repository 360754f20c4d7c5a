#pragma once
// How many of the process's worker threads hold a core and how many are inside a call, so that a
// thread that waits for their results can tell whether waiting on a core of its own is worth it.
// Any thread; the counts are process-wide and approximate from the instant they are read.

#include <atomic>
#include <cstdint>

class cWorkerActivity {
public:
    // The one record of the process.
    static cWorkerActivity& Process();

    // A worker starts or stops holding a core: it is running a call, spinning for the next, or has
    // been woken for one and waits for the system to run it.
    void Awake() { OnCore.fetch_add(1, std::memory_order_relaxed); }
    void Asleep() { OnCore.fetch_sub(1, std::memory_order_relaxed); }
    // A worker starts a call / has handed the call's outcome on.
    void CallStarted() { InCall.fetch_add(1, std::memory_order_relaxed); }
    void CallEnded() { InCall.fetch_sub(1, std::memory_order_release); }

    // The usable cores that no worker holds.
    std::int32_t FreeCores() const { return Processors - OnCore.load(std::memory_order_relaxed); }
    // Whether some call's outcome is on its way and a core is free for one more thread beside the
    // workers that hold one, so that spinning for the outcome takes no core from any of them.
    bool ResultDueWithCoreToSpare() const;

private:
    cWorkerActivity();
    const std::int32_t Processors;
    std::atomic<std::int32_t> OnCore{0};
    std::atomic<std::int32_t> InCall{0};
};
