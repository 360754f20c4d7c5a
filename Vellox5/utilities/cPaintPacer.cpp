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
    return std::max(FrameTime, std::min(3 * LastCost, MaxRowsGap - LastCost));
}

bool cPaintPacer::Due(cClock::time_point Now, bool ResultsAwaited, bool PointerMoved) const {
    if (!IsPending) return false;
    return !ResultsAwaited || PointerMoved || Now >= Deadline();
}

cPaintPacer::cAction cPaintPacer::Decide(cClock::time_point Now, bool ResultsAwaited,
                                         bool PointerMoved) const {
    if (IsPending) return Due(Now, ResultsAwaited, PointerMoved) ? cAction::Paint : cAction::Skip;
    return ResultsAwaited && !PointerMoved ? cAction::Skip : cAction::Look;
}
