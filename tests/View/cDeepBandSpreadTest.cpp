#include "View/cDeepBandSpread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using cClock = cDeepBandSpread::cClock;

// Four workers whose rows take 100 ms, with first bands of 1, 1, 2 and 2 rows: each worker's first
// band puts its next off by its place among the first bands' arrivals times a quarter of a row, so
// that the four deliver a quarter of a row apart; later bands, and a worker's band handed in again,
// wait for nothing.
TEST(cDeepBandSpread, SpreadsTheWorkersOverARowsTimeOnceTheirFirstBandsCame) {
    cDeepBandSpread Spread;
    const cClock::time_point T0{10s};
    Spread.Start(T0, 4);
    EXPECT_EQ(Spread.DelayAfter(1, 1, T0 + 100ms), 0ms);
    EXPECT_EQ(Spread.DelayAfter(0, 1, T0 + 100ms), 25ms);
    EXPECT_EQ(Spread.DelayAfter(0, 4, T0 + 500ms), 0ms) << "a worker's second band";
    EXPECT_EQ(Spread.DelayAfter(3, 2, T0 + 200ms), 50ms);
    EXPECT_EQ(Spread.DelayAfter(2, 2, T0 + 200ms), 75ms);

    // A new picture starts over.
    Spread.Start(T0 + 1s, 4);
    EXPECT_EQ(Spread.DelayAfter(2, 1, T0 + 1100ms), 0ms);
    EXPECT_EQ(Spread.DelayAfter(0, 1, T0 + 1100ms), 25ms);
}

// Rows of at most half the gap reach the screen often enough at once: nothing waits. Nor does a
// worker that is not one of the picture's.
TEST(cDeepBandSpread, FastRowsAndUnknownWorkersWaitForNothing) {
    cDeepBandSpread Spread;
    const cClock::time_point T0{10s};
    Spread.Start(T0, 4);
    EXPECT_EQ(Spread.DelayAfter(0, 2, T0 + 50ms), 0ms);
    EXPECT_EQ(Spread.DelayAfter(1, 2, T0 + 50ms), 0ms);
    EXPECT_EQ(Spread.DelayAfter(7, 1, T0 + 500ms), 0ms);
    EXPECT_EQ(Spread.DelayAfter(-1, 1, T0 + 500ms), 0ms);
}

} // namespace
