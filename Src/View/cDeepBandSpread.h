#pragma once
// How the deep bands after the first are dealt. At depth the rows of a picture cost about the same,
// so workers that start together hand in their bands together, one band's time after another:
// between two such moments the screen shows nothing new for a whole band's time of one worker,
// which far from the doubles is a tenth of a second and more. Every worker's first band is one row,
// which tells the time of a row. Where a band of BandRows rows takes at most half of RowsGap, the
// bands are whole and dealt at once; otherwise they are as many rows as take half of RowsGap (at
// least one), and each worker's second band waits for its share of such a band's time, the workers
// in the order in which their first bands came, so that their deliveries spread over that time from
// then on. The pixels stay the same; each worker loses less than a band's time, once.

#include <chrono>
#include <cstdint>
#include <vector>

class cDeepBandSpread {
public:
    using cClock = std::chrono::steady_clock;
    // The longest time the screen should go without new rows.
    static constexpr cClock::duration RowsGap = std::chrono::milliseconds(50);

    // The first bands (one row each) of Workers workers were dealt at Dealt, and the later ones are
    // of up to BandRows rows; forgets the picture before.
    void Start(cClock::time_point Dealt, std::int32_t Workers, std::int32_t BandRows);

    struct cNext {
        cClock::duration Delay;
        std::int32_t Rows;
    };
    // Worker (an index below Workers) handed in a band at Now: how long its next band waits, and its
    // rows.
    cNext Next(std::int32_t Worker, cClock::time_point Now);

private:
    cClock::time_point Dealt{};
    std::int32_t Workers = 0;
    std::int32_t Rows = 1;
    // The time of a band of Rows rows where the workers are spread over it; zero where they are not.
    cClock::duration Period = cClock::duration::zero();
    // Which workers handed in their first band, and how many did.
    std::vector<bool> Came;
    std::int32_t Arrived = 0;
};
