#include "View/cDeepBandSpread.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using cClock = cDeepBandSpread::cClock;

struct cArrival {
    std::int32_t Worker;
    cClock::duration After;
    cClock::duration Delay;
    std::int32_t Rows;
};

// Four workers, bands of up to 4 rows, each first band one row: what each delivery's next band
// waits and takes, by the time of the first row in.
TEST(cDeepBandSpread, SpreadsTheWorkersOverABandsTimeWhereBandsAreSlow) {
    struct cCase {
        const char* What;
        std::vector<cArrival> Arrivals;
    };
    const cCase Cases[] = {
        {"rows of 100 ms: bands of one row, the workers a quarter of a row apart; later bands and a "
         "worker's second delivery wait for nothing",
         {{1, 100ms, 0ms, 1},
          {0, 101ms, 25ms, 1},
          {0, 230ms, 0ms, 1},
          {3, 102ms, 50ms, 1},
          {2, 103ms, 75ms, 1}}},
        {"rows of 10 ms: bands of two rows, 20 ms, the workers 5 ms apart",
         {{2, 10ms, 0ms, 2}, {0, 10ms, 5ms, 2}, {1, 11ms, 10ms, 2}, {3, 11ms, 15ms, 2}}},
        {"rows of 5 ms: whole bands of 20 ms at once",
         {{0, 5ms, 0ms, 4}, {1, 5ms, 0ms, 4}, {2, 6ms, 0ms, 4}, {3, 6ms, 0ms, 4}}},
        {"a worker that is not one of the picture's takes the picture's bands at once",
         {{7, 100ms, 0ms, 4}, {-1, 100ms, 0ms, 4}, {0, 100ms, 0ms, 1}}},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.What);
        cDeepBandSpread Spread;
        const cClock::time_point T0{10s};
        // A picture before, whose rows were slow, is forgotten.
        Spread.Start(T0 - 5s, 4, 4);
        Spread.Next(0, T0 - 4s);
        Spread.Start(T0, 4, 4);
        for (const cArrival& A : C.Arrivals) {
            const cDeepBandSpread::cNext Next = Spread.Next(A.Worker, T0 + A.After);
            EXPECT_EQ(Next.Delay, A.Delay) << "worker " << A.Worker;
            EXPECT_EQ(Next.Rows, A.Rows) << "worker " << A.Worker;
        }
    }
}

} // namespace
