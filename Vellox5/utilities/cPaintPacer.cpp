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

cPaintPacer::cClock::time_point cPaintPacer::Deadline() const {
    const cClock::time_point Held = RequestedAt + Hold();
    // A request long after the last paint starts a new run of paints and is held alone.
    if (LastBegan == cClock::time_point::min() || RequestedAt - LastBegan > 2 * MaxRowsGap) return Held;
    // At least a frame passes between the end of one paint and the next.
    const cClock::time_point GapEnds =
        std::max(LastBegan + MaxRowsGap - LastCost - PassSlack, LastBegan + LastCost + FrameTime);
    return std::min(Held, std::max(RequestedAt, GapEnds));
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
