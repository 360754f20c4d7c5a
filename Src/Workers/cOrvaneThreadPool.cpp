/*
 * Starts worker wrappers and lists them, and hands the rows and orbits they report to the pool's
 * event subscribers.
 */
#include "Workers/cOrvaneThreadPool.h"

#include "KitHandles.h"
#include "Workers/cOrvaneThreadWrapper.h"

cOrvaneThreadPool::cOrvaneThreadPool() : ThreadInstances(KitRoot->NewKeyedList(false, 1, true)) {}

void cOrvaneThreadPool::AddThreadInstance(std::int32_t ThreadIdxZeroBased) {
    auto Wrapper = std::make_shared<cOrvaneThreadWrapper>();
    // shared_from_this needs a shared_ptr that already owns the pool, so the pool's constructor
    // could not make this call.
    Wrapper->CreateThread(std::static_pointer_cast<cOrvaneThreadPool>(shared_from_this()),
                          ThreadIdxZeroBased);
    // Nothing compares the index with the list's length, so callers must add 0, 1, 2 in order.
    ThreadInstances->Add(Variant(Wrapper));
}

void cOrvaneThreadPool::RaiseRowsFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender,
                                          std::intptr_t pRow, std::int32_t RowStartIdx, std::int32_t RowCount,
                                          std::int32_t RowStride) {
    Events.RowsFinished(Sender, pRow, RowStartIdx, RowCount, RowStride);
}

void cOrvaneThreadPool::RaiseOrbitFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender,
                                           const Variant& Orbit) {
    Events.OrbitFinished(Sender, Orbit);
}
