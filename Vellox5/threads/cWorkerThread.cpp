#include "cWorkerThread.h"

#include "utilities/cWorkerActivity.h"
#include "utilities/modLibraryLoading.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>

cWorkerThread::cWorkerThread(std::string_view ThreadKey, std::string_view LibraryPath,
                             std::string_view ClassName, cFinished Finished)
    : ThreadKey(ThreadKey), LibraryPath(LibraryPath), ClassName(ClassName), Finished(std::move(Finished)) {
    // The library is what the user can look at and mend; the key is the caller's own name.
    const std::string Prefix = "cannot start a worker of '" + this->LibraryPath + "': ";
    // Loading through the library search path or the current folder could pick up a stranger's file.
    if (this->LibraryPath.empty() || this->LibraryPath.front() != '/')
        throw std::invalid_argument(Prefix + "the path is not absolute");

    // Shared with the worker: it may still be inside set_value when this constructor has returned.
    auto Created = std::make_shared<std::promise<void>>();
    auto Ready = Created->get_future();
    Thread = std::thread([this, Created] { Main(*Created); });
    try {
        Ready.get();
    } catch (const std::exception& Failure) {
        // The worker has ended on its own after reporting why.
        Thread.join();
        Library.reset();
        throw std::runtime_error(Prefix + Failure.what());
    }
}

cWorkerThread::~cWorkerThread() {
    Stop(3.0);
}

void cWorkerThread::Queue(cCall Call) {
    {
        std::lock_guard Guard(Lock);
        if (Stopping) return;
        Call.Cancellations = Cancellations.load(std::memory_order_relaxed);
        Calls.push_back(std::move(Call));
        Queued.store(Calls.size(), std::memory_order_release);
        // Counted as holding a core from now on: until the system has run it, the worker waits for one.
        if (Sleeping) {
            Sleeping = false;
            cWorkerActivity::Process().Awake();
        }
    }
    Wake.notify_one();
}

void cWorkerThread::DropQueued() {
    std::deque<cCall> Dropped;
    std::lock_guard Guard(Lock);
    Dropped.swap(Calls);
    Queued.store(0, std::memory_order_relaxed);
    Cancellations.fetch_add(1, std::memory_order_relaxed);
}

void cWorkerThread::Stop(double TimeoutSeconds) {
    if (!Thread.joinable()) return;
    {
        std::lock_guard Guard(Lock);
        Stopping = true;
        Calls.clear();
        Queued.store(0, std::memory_order_relaxed);
        Cancellations.fetch_add(1, std::memory_order_relaxed);
    }
    Wake.notify_one();
    {
        // NaN and negative timeouts count as 0; a day is as good as for ever and cannot overflow.
        const double Seconds = std::isnan(TimeoutSeconds) ? 0.0 : std::clamp(TimeoutSeconds, 0.0, 86400.0);
        std::unique_lock Guard(Lock);
        if (!Done.wait_for(Guard, std::chrono::duration<double>(Seconds), [this] { return Exited; })) {
            std::fprintf(stderr,
                         "Vellox5: the worker '%s' is still busy after %g s; waiting for it to finish\n",
                         ThreadKey.c_str(), Seconds);
            Done.wait(Guard, [this] { return Exited; });
        }
    }
    Thread.join();
    // Only now that its object is gone and its thread has ended may the library's code go.
    Library.reset();
}

void cWorkerThread::Main(std::promise<void>& Created) {
    // The thread's name shows in debuggers and process lists; the system allows 15 bytes.
    pthread_setname_np(pthread_self(), ThreadKey.substr(0, 15).c_str());
    try {
        Open();
    } catch (...) {
        Object.reset();
        std::lock_guard Guard(Lock);
        Exited = true;
        Created.set_exception(std::current_exception());
        return;
    }
    // Counted before anyone can queue a call, so that the first call finds the count right.
    cWorkerActivity& Activity = cWorkerActivity::Process();
    Activity.Awake();
    Created.set_value();

    for (;;) {
        cCall Call;
        SpinForCall();
        {
            std::unique_lock Guard(Lock);
            const auto CallOrStop = [this] { return Stopping || !Calls.empty(); };
            if (!CallOrStop()) {
                Sleeping = true;
                Activity.Asleep();
                Wake.wait(Guard, CallOrStop);
                // Woken by Stop rather than by a call.
                if (Sleeping) {
                    Sleeping = false;
                    Activity.Awake();
                }
            }
            if (Stopping) break;
            Call = std::move(Calls.front());
            Calls.pop_front();
            Queued.store(Calls.size(), std::memory_order_relaxed);
        }
        // Counted until the outcome has been handed on, so that whoever waits for it sees it due.
        Activity.CallStarted();
        RunningStop = cCallStop(Cancellations, Call.Cancellations);
        Finished(Run(Call));
        Activity.CallEnded();
    }
    Activity.Asleep();

    // The object's code lives in the library and its state belongs to this thread: release it here.
    Object.reset();
    {
        std::lock_guard Guard(Lock);
        Exited = true;
    }
    Done.notify_all();
}

void cWorkerThread::SpinForCall() const {
    // A caller that hands out work call after call (the next piece once the last one's result is in)
    // queues the next call within tens of microseconds. Found while still running, the worker is spared a
    // sleep and a wake-up, which on a virtual machine can take a millisecond, and which the system
    // may satisfy by placing the worker behind the caller's own busy thread. Yielding on every
    // round leaves the processor to any other thread that wants it.
    constexpr auto SpinTime = std::chrono::microseconds(300);
    const auto Until = std::chrono::steady_clock::now() + SpinTime;
    while (Queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < Until)
        sched_yield();
}

void cWorkerThread::Open() {
    auto Created = modLibraryLoading::CreateFromLibrary(LibraryPath, ClassName);
    if (Created.Handle != nullptr)
        Library = std::shared_ptr<void>(Created.Handle, [](void* Handle) { dlclose(Handle); });
    Class = Created.Class;
    Object = std::move(Created.Object);
    Object->SetCallStop(&RunningStop);
}

cWorkerThread::cOutcome cWorkerThread::Run(cCall& Call) {
    cOutcome Outcome;
    Outcome.Library = Library;
    Outcome.Method = std::move(Call.Method);
    Outcome.Generation = Call.Generation;
    Outcome.ErrSource = ClassName + "." + Outcome.Method;
    const auto Fail = [&](cCallError Number, std::string Text) {
        Outcome.ErrNumber = Number;
        Outcome.ErrString = std::move(Text);
        Outcome.Result = Variant();
        return std::move(Outcome);
    };

    const Kit::cMethodInfo* Method = Kit::FindMethod(*Class, Outcome.Method);
    if (Method == nullptr) return Fail(UnknownMethod, ClassName + " has no method '" + Outcome.Method + "'");
    if (Call.Values.size() != Method->ParameterCount)
        return Fail(ArgumentCount, Outcome.ErrSource + " takes " + std::to_string(Method->ParameterCount) +
                                       " arguments, not " + std::to_string(Call.Values.size()));
    // A parameter declared Empty takes any value unchanged.
    for (std::size_t I = 0; I < Call.Values.size(); ++I) {
        const Kit::cParameterInfo& Parameter = Method->Parameters[I];
        if (Parameter.Type == Variant::cType::Empty) continue;
        try {
            Call.Values[I] = Call.Values[I].ConvertTo(Parameter.Type);
        } catch (const std::exception& Failure) {
            return Fail(ArgumentType, "argument " + std::to_string(I + 1) + " (" + Parameter.Name + ") of " +
                                          Outcome.ErrSource + ": " + Failure.what());
        }
    }
    try {
        Outcome.Result = Object->CallMethod(Outcome.Method, Call.Values);
    } catch (const std::exception& Failure) {
        return Fail(MethodFailed, Failure.what());
    } catch (...) {
        return Fail(MethodFailed, Outcome.ErrSource + " failed with an exception that is no std::exception");
    }
    return Outcome;
}
