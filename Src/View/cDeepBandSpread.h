#pragma once
// When the next deep band of a worker is dealt. At depth the rows of a picture cost about the same,
// so workers that start together hand in their rows together, one row's time after another,
// whatever the rows of their first bands: between two such moments the screen shows nothing new
// for a whole row's time of one worker, which far from the doubles is a tenth of a second and more.
// The first band of each worker tells the time of a row; where that is longer than half of
// RowsGap, each worker's next band waits for its share of a row's time, the workers in the order in
// which their first bands came, so that their deliveries spread over a row's time from then on.
// The bands and their pixels stay the same; the workers lose at most a row's time each, once.

#include <chrono>
#include <cstdint>
#include <vector>

class cDeepBandSpread {
public:
    using cClock = std::chrono::steady_clock;
    // The longest time the screen should go without new rows.
    static constexpr cClock::duration RowsGap = std::chrono::milliseconds(50);

    // The first bands of Workers workers were dealt at Dealt; forgets the picture before.
    void Start(cClock::time_point Dealt, std::int32_t Workers);
    // Worker (an index below Workers) handed in a band of Rows rows at Now: how long its next band
    // waits. Only a worker's first band after Start puts one off.
    cClock::duration DelayAfter(std::int32_t Worker, std::int32_t Rows, cClock::time_point Now);

private:
    cClock::time_point Dealt{};
    std::int32_t Workers = 0;
    // Which workers handed in their first band, and how many did.
    std::vector<bool> Came;
    std::int32_t Arrived = 0;
};
