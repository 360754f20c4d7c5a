#pragma once
// The kit's tally of the paints that put something on a window, and a watch over it during one
// picture, for the benchmarks that show pictures in a window.

#include "Kit.h"
#include "KitHandles.h"

#include <algorithm>
#include <chrono>

struct cPaints {
    double Count, Seconds;
    static cPaints Now() {
        const auto Forms = KitGraphics->FormSet();
        return {Forms->GetProperty("Paints").ToDouble(), Forms->GetProperty("PaintSeconds").ToDouble()};
    }
};

// Started just before a picture is asked for; Pass is called in every pass of the loop until the
// picture is announced.
class cPaintWatch {
public:
    using cClock = std::chrono::steady_clock;

    void Pass() {
        const double Count = cPaints::Now().Count;
        if (Count == LastCount) return;
        const auto Now = cClock::now();
        Gap = std::max(Gap, Seconds(LastPaint, Now));
        LastPaint = Now;
        LastCount = Count;
    }
    // The longest time from the start to the first paint or between two paints, in seconds.
    double LongestGap() const { return Gap; }
    // The same, counting also the time since the last paint.
    double LongestGapUntilNow() const { return std::max(Gap, Seconds(LastPaint, cClock::now())); }
    // Seconds since the start.
    double Elapsed() const { return Seconds(Begin, cClock::now()); }
    // The paints made since the start, and the seconds they took.
    cPaints Made() const {
        const cPaints Now = cPaints::Now();
        return {Now.Count - First.Count, Now.Seconds - First.Seconds};
    }

private:
    static double Seconds(cClock::time_point From, cClock::time_point To) {
        return std::chrono::duration<double>(To - From).count();
    }

    cPaints First = cPaints::Now();
    cClock::time_point Begin = cClock::now();
    cClock::time_point LastPaint = Begin;
    double LastCount = First.Count;
    double Gap = 0;
};
