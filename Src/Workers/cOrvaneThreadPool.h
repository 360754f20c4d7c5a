#pragma once
// The pool of band calculators: one wrapper per worker thread, and the one event through which
// every finished band reaches the view.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cOrvaneThreadWrapper;

class cOrvaneThreadPool : public cDispatch {
public:
    // Once per delivered band, on the user-interface thread: Sender's worker computed RowCount rows
    // from image row RowStartIdx; the first starts at address pRow, the next RowStride bytes on.
    using cRowsFinishedHandler = void(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                                      std::int32_t RowStartIdx, std::int32_t RowCount,
                                      std::int32_t RowStride);
    // Once per reference orbit of a deep picture, on the user-interface thread: Sender's worker made
    // Orbit, which every worker's deep bands may read at once.
    using cOrbitFinishedHandler = void(const std::shared_ptr<cOrvaneThreadWrapper>& Sender,
                                       const Variant& Orbit);
    struct cEvents {
        cEvent<cRowsFinishedHandler> RowsFinished;
        cEvent<cOrbitFinishedHandler> OrbitFinished;
    };
    cEvents Events;

    // An empty pool with a zero-based list.
    cOrvaneThreadPool();

    std::string_view ClassName() const override { return "cOrvaneThreadPool"; }

    // The wrappers, item i being the one created with index i. Each wrapper holds the pool, so
    // replacing this list is what ends the wrappers and their workers and lets the pool go.
    std::shared_ptr<cKeyedList> ThreadInstances;

    // Creates a wrapper whose worker thread is started with this index and appends it to
    // ThreadInstances; when starting the worker fails, the failure passes on and nothing is added.
    void AddThreadInstance(std::int32_t ThreadIdxZeroBased);

    // Raises RowsFinished with the same values; for the wrappers only.
    void RaiseRowsFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                           std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowStride);
    // Raises OrbitFinished with the same values; for the wrappers only.
    void RaiseOrbitFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, const Variant& Orbit);
};
