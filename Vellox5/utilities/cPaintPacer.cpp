#include "cPaintPacer.h"

#include <algorithm>

void cPaintPacer::Requested(cClock::time_point Now, bool LoopRunning) {
    if (IsPending) return;
    IsPending = true;
    Unseen = !LoopRunning;
    RequestedAt = Now;
}

void cPaintPacer::PassBegins(cClock::time_point Now) {
    if (!IsPending || !Unseen) return;
    Unseen = false;
    RequestedAt = Now;
}

cPaintPacer::cClock::duration cPaintPacer::Hold() const {
    return std::max(FrameTime, 3 * LastWholeCost);
}

bool cPaintPacer::Due(cClock::time_point Now, bool ResultsAwaited, bool UserInput) const {
    if (!IsPending) return false;
    return !ResultsAwaited || UserInput || Now >= Deadline();
}

void cPaintPacer::Painted(cClock::duration Cost, bool WholeWindow) {
    if (WholeWindow) LastWholeCost = Cost;
}
