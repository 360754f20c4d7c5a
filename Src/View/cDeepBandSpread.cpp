#include "View/cDeepBandSpread.h"

#include <algorithm>

void cDeepBandSpread::Start(cClock::time_point DealtAt, std::int32_t WorkerCount) {
    Dealt = DealtAt;
    Workers = WorkerCount;
    Came.assign(static_cast<std::size_t>(std::max(WorkerCount, 0)), false);
    Arrived = 0;
}

cDeepBandSpread::cClock::duration cDeepBandSpread::DelayAfter(std::int32_t Worker, std::int32_t Rows,
                                                              cClock::time_point Now) {
    if (Worker < 0 || Worker >= Workers || Came[static_cast<std::size_t>(Worker)] || Rows < 1)
        return cClock::duration::zero();
    Came[static_cast<std::size_t>(Worker)] = true;
    const std::int32_t Place = Arrived++;
    const cClock::duration RowTime = (Now - Dealt) / Rows;
    if (RowTime <= RowsGap / 2) return cClock::duration::zero();
    return RowTime * Place / Workers;
}
