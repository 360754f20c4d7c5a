#pragma once
// What a call running on a worker thread polls to learn that its outcome is no longer wanted: the
// worker's calls were cancelled or the worker is shutting down. A long call that polls it every few
// thousand steps ends within milliseconds of the cancellation instead of running to its end.
//
// The worker thread counts cancellations; a call remembers the count as it was when the call was
// queued, and is asked to stop once the count has moved on. The count is the only value shared
// between threads, an atomic; the stop itself lives on the worker thread and is read only there.

#include <atomic>
#include <cstdint>
#include <stdexcept>

class cCallStop {
public:
    // What a call that stops early throws; its outcome is never delivered.
    struct cStopped : std::runtime_error {
        cStopped() : std::runtime_error("the call was cancelled") {}
    };

    // A stop that is never requested.
    cCallStop() = default;
    // Requested once Cancellations differs from CallCancellations.
    cCallStop(const std::atomic<std::uint64_t>& Cancellations, std::uint64_t CallCancellations)
        : Cancellations(&Cancellations), CallCancellations(CallCancellations) {}

    bool Requested() const {
        return Cancellations != nullptr &&
               Cancellations->load(std::memory_order_relaxed) != CallCancellations;
    }
    void ThrowIfRequested() const {
        if (Requested()) throw cStopped();
    }

private:
    const std::atomic<std::uint64_t>* Cancellations = nullptr;
    std::uint64_t CallCancellations = 0;
};
