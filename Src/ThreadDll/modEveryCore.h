#pragma once
// Parallel loops for the rare work of the worker library that one worker cannot carry alone in time:
// the first pass of a deep picture (OnEveryCore, its own threads: the other workers wait for it), and
// a band's recounts (OnSharedCores, helpers that every band of the process shares, so that the
// workers' bands together never start more than one helper a core).

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace modEveryCore {

// The threads a loop takes: one a core.
inline unsigned Cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs Work(k) for k from 0 to Count - 1, each k on whichever of Threads threads is free next (the
// calling thread among them); the first exception of any of them leaves here once all have ended
// (the others stop taking work).
template <class F> void OnEveryCore(std::size_t Count, unsigned Threads, F Work) {
    std::atomic<std::size_t> Next{0};
    std::exception_ptr Failure;
    std::mutex FailureLock;
    const auto Run = [&] {
        try {
            for (std::size_t k; (k = Next.fetch_add(1, std::memory_order_relaxed)) < Count;)
                Work(k);
        } catch (...) {
            const std::lock_guard Hold(FailureLock);
            if (!Failure) Failure = std::current_exception();
            Next.store(Count, std::memory_order_relaxed);
        }
    };
    {
        std::vector<std::jthread> Running;
        for (unsigned t = 1; t < std::min<std::size_t>(Threads, Count); ++t)
            Running.emplace_back(Run);
        Run();
    }
    if (Failure) std::rethrow_exception(Failure);
}

// The helpers of OnSharedCores: Cores() - 1 threads, started with the first loop and ended with the
// process (or the library), each taking the next k of the oldest loop that has any left. A loop lives
// on its caller's stack; the caller takes its own ks too and leaves only once no helper works on it,
// under the lock that helpers take a loop by, so no helper ever holds a loop that has left.
class cSharedHelpers {
public:
    struct cLoop {
        std::function<void(std::size_t)> Work;
        std::size_t Count = 0;
        std::atomic<std::size_t> Next{0};
        std::size_t Helping = 0; // helpers inside the loop, under Lock
        std::exception_ptr Failure;
    };

    ~cSharedHelpers() {
        {
            const std::lock_guard Hold(Lock);
            Quit = true;
        }
        Wake.notify_all();
        Threads.clear();
    }

    static cSharedHelpers& Process() {
        static cSharedHelpers Helpers;
        return Helpers;
    }

    void Run(cLoop& Loop) {
        {
            const std::lock_guard Hold(Lock);
            if (Threads.empty())
                for (unsigned t = 1; t < Cores(); ++t)
                    Threads.emplace_back([this] { Help(); });
            Loops.push_back(&Loop);
        }
        Wake.notify_all();
        Take(Loop);
        std::unique_lock Hold(Lock);
        Left.wait(Hold, [&] { return Loop.Helping == 0; });
        Loops.erase(std::find(Loops.begin(), Loops.end(), &Loop));
    }

private:
    // Runs Loop's next ks until none is left or one fails, which ends the loop's other ks.
    void Take(cLoop& Loop) {
        for (std::size_t k; (k = Loop.Next.fetch_add(1, std::memory_order_relaxed)) < Loop.Count;) {
            try {
                Loop.Work(k);
            } catch (...) {
                const std::lock_guard Hold(Lock);
                if (!Loop.Failure) Loop.Failure = std::current_exception();
                Loop.Next.store(Loop.Count, std::memory_order_relaxed);
            }
        }
    }

    cLoop* Oldest() const {
        for (cLoop* L : Loops)
            if (L->Next.load(std::memory_order_relaxed) < L->Count) return L;
        return nullptr;
    }

    void Help() {
        std::unique_lock Hold(Lock);
        for (;;) {
            cLoop* Loop = nullptr;
            Wake.wait(Hold, [&] { return Quit || (Loop = Oldest()) != nullptr; });
            if (Quit) return;
            ++Loop->Helping;
            Hold.unlock();
            Take(*Loop);
            Hold.lock();
            if (--Loop->Helping == 0) Left.notify_all();
        }
    }

    std::mutex Lock;
    std::condition_variable Wake, Left;
    std::deque<cLoop*> Loops;
    bool Quit = false;
    std::vector<std::jthread> Threads; // last: ended before the rest goes
};

// Runs Work(k) for k from 0 to Count - 1 on the calling thread and on whichever of the process's shared
// helpers are free, the oldest loop first; the first exception of any k leaves here once no helper
// works on the loop any more (the other ks are not begun). With one k, or none, the caller runs alone.
template <class F> void OnSharedCores(std::size_t Count, F Work) {
    if (Count <= 1) {
        for (std::size_t k = 0; k < Count; ++k)
            Work(k);
        return;
    }
    cSharedHelpers::cLoop Loop;
    Loop.Work = std::ref(Work);
    Loop.Count = Count;
    cSharedHelpers::Process().Run(Loop);
    if (Loop.Failure) std::rethrow_exception(Loop.Failure);
}

} // namespace modEveryCore
