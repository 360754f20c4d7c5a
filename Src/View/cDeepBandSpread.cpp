/*
 * Spreads the workers' deliveries in three steps: Start resets the state for a new picture, the
 * first call of Next fixes Rows and Period for all, and each other worker's first call turns its
 * arrival place into a delay.
 */
#include "View/cDeepBandSpread.h"

#include <algorithm>

void cDeepBandSpread::Start(cClock::time_point DealtAt, std::int32_t WorkerCount, std::int32_t BandRows) {
    Dealt = DealtAt;
    Workers = WorkerCount;
    Rows = std::max(BandRows, 1);
    Period = cClock::duration::zero();
    Came.assign(static_cast<std::size_t>(std::max(WorkerCount, 0)), false);
    Arrived = 0;
}

cDeepBandSpread::cNext cDeepBandSpread::Next(std::int32_t Worker, cClock::time_point Now) {
    if (Worker < 0 || Worker >= Workers || Came[static_cast<std::size_t>(Worker)])
        return {cClock::duration::zero(), Rows};
    Came[static_cast<std::size_t>(Worker)] = true;
    const std::int32_t Place = Arrived++;
    // The floor of one clock tick keeps the division by RowTime from being by zero.
    if (Place == 0) {
        // The first row in tells the row's time for the picture.
        const cClock::duration RowTime = std::max(Now - Dealt, cClock::duration(1));
        // With rows of 10 ms and 16 rows to a band, 160 ms is above 25 ms, so Rows becomes 2 and
        // Period 20 ms; four workers then wait 0, 5, 10 and 15 ms.
        if (RowTime * Rows > RowsGap / 2) {
            Rows = static_cast<std::int32_t>(std::clamp<cClock::rep>((RowsGap / 2) / RowTime, 1, Rows));
            Period = RowTime * Rows;
        }
    }
    return {Period * Place / Workers, Rows};
}
