#pragma once
// A short-lived parallel loop for the rare work of the worker library that one worker cannot carry
// alone in time: the first pass of a deep picture, and a band's direct recounts.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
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

} // namespace modEveryCore
