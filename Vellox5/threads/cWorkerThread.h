#pragma once
// One worker thread: it opens a library, hosts one object of its class and runs the calls queued for
// it, one at a time, in order. It knows nothing of the user-interface thread: each call's outcome
// goes to the Finished function, on the worker thread.
//
// What crosses threads and how it is guarded:
// - the call queue and the Stopping, Exited and Sleeping flags: guarded by Lock (Queued mirrors the
//   queue's length for the worker's spin and is written under Lock); Wake tells the worker
//   that a call was queued or Stopping was set, Done tells Stop that the worker has exited;
// - a queued call's values: copied by the caller before they are queued, then touched only by the
//   worker (objects inside them are shared, not copied);
// - Library, Object and Class: written by the worker before it reports the object created (through
//   a promise) and read by other threads only after that, or after the join;
// - an outcome: built by the worker and handed to Finished, which owns it from then on. It holds
//   the library, so an object of the library in its result keeps the library's code while it lives,
//   also when the outcome is dropped undelivered after the worker has ended;
// - Cancellations: an atomic count, raised under Lock, read by the running call without it.

#include "Kit.h"
#include "LibraryInterface.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class cWorkerThread {
public:
    // Why a call failed, in a failed call's ErrNumber.
    enum cCallError : std::int32_t {
        Succeeded = 0,
        UnknownMethod = 1,
        ArgumentCount = 2,
        ArgumentType = 3,
        MethodFailed = 4
    };

    struct cCall {
        std::string Method;
        std::vector<Variant> Values;
        // The caller's mark, handed back unchanged in the outcome.
        std::uint64_t Generation = 0;
        // The worker's count of cancellations when the call was queued: the call is asked to stop
        // once the count has moved on.
        std::uint64_t Cancellations = 0;
    };
    struct cOutcome {
        // First, so that it goes last: after the result, whose objects may run the library's code.
        std::shared_ptr<void> Library;
        std::string Method;
        Variant Result;
        std::string ErrString;
        std::string ErrSource;
        std::int32_t ErrNumber = Succeeded;
        std::uint64_t Generation = 0;
    };
    using cFinished = std::function<void(cOutcome&& Outcome)>;

    // Starts the thread, which opens the library at the absolute LibraryPath (dlopen, RTLD_NOW |
    // RTLD_LOCAL), checks its description and creates ClassName there; returns once the object
    // exists. Otherwise fails with a message naming the library, after the thread ended.
    cWorkerThread(std::string_view ThreadKey, std::string_view LibraryPath, std::string_view ClassName,
                  cFinished Finished);
    // Stops the thread as Stop(3.0) does, if that has not happened yet.
    ~cWorkerThread();
    cWorkerThread(const cWorkerThread&) = delete;
    cWorkerThread& operator=(const cWorkerThread&) = delete;

    // Queues Call behind the others. Any thread.
    void Queue(cCall Call);
    // Drops the calls not yet started and asks the running one to stop (a call that polls its
    // cCallStop ends early, and its outcome, a failure, must not be delivered). Any thread.
    void DropQueued();
    // Drops the queued calls, asks a running call to stop, releases the object on the worker thread,
    // joins it and closes the library. Says on standard error when the wait exceeds TimeoutSeconds.
    // Not from the worker thread itself; later calls do nothing.
    void Stop(double TimeoutSeconds);

    const std::string& Key() const { return ThreadKey; }

private:
    void Main(std::promise<void>& Created);
    void Open();
    // Returns once a call is queued or a short while has passed; see the .cpp for why.
    void SpinForCall() const;
    cOutcome Run(cCall& Call);

    const std::string ThreadKey;
    const std::string LibraryPath;
    const std::string ClassName;
    const cFinished Finished;

    std::mutex Lock;
    std::condition_variable Wake;
    std::condition_variable Done;
    std::deque<cCall> Calls;
    bool Stopping = false;
    bool Exited = false;
    // Whether the worker waits on Wake, not counted in cWorkerActivity as holding a core.
    bool Sleeping = false;
    // The queue's length, also readable without Lock: the worker spins on it before it sleeps.
    std::atomic<std::size_t> Queued{0};
    // Raised under Lock by DropQueued and Stop; read by the running call through RunningStop.
    std::atomic<std::uint64_t> Cancellations{0};
    // The running call's stop; written and read on the worker thread only.
    cCallStop RunningStop;

    // Closed when the last of this and the outcomes that hold it goes.
    std::shared_ptr<void> Library;
    const Kit::cClassInfo* Class = nullptr;
    std::shared_ptr<cDispatch> Object;

    std::thread Thread;
};
