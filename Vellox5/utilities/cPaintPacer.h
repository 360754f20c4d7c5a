#pragma once
// When the loop paints a repaint that was asked for. A paint costs the loop milliseconds, and while
// it paints no worker's result is delivered, so every worker waiting for its next call waits for the
// paint. So while results are awaited a requested paint is held, for at most one hold after it was
// asked for; with nothing awaited, or when a pointer move asked for it, it happens at once. The
// hold is a display frame, or three times the last paint of a whole window when that costs more, so
// that a picture being computed still spends most of the loop on its results.
//
// Loop thread only. Times are given by the caller, so the pacing does not depend on a clock.

#include <chrono>

class cPaintPacer {
public:
    using cClock = std::chrono::steady_clock;
    // The shortest hold: one frame of a display that shows 60 a second.
    static constexpr cClock::duration FrameTime = std::chrono::microseconds(16667);

    // A paint was asked for at Now; the first request since the last paint starts the hold. A request
    // made while the loop is not running (before it starts) is held from the first pass that sees it,
    // since no pass could paint it before: a window shown before the loop starts does not have its
    // first paint made at once in front of the results of a picture that the loop's first pass starts.
    void Requested(cClock::time_point Now, bool LoopRunning = true);
    // A pass of the loop begins at Now.
    void PassBegins(cClock::time_point Now);
    // Whether a requested paint has not been painted yet.
    bool Pending() const { return IsPending; }
    // The time by which the pending paint happens at the latest.
    cClock::time_point Deadline() const { return RequestedAt + Hold(); }
    // How long a requested paint may wait while results are awaited.
    cClock::duration Hold() const;
    // Whether the pending paint is due at Now: nothing is awaited, the user's input asked for it, or
    // its hold has run out. False when none is pending.
    bool Due(cClock::time_point Now, bool ResultsAwaited, bool UserInput) const;
    // The paint starts: requests made from now on ask for the next one.
    void Painting() { IsPending = false; }
    // A paint took Cost; WholeWindow when it painted a window's whole area.
    void Painted(cClock::duration Cost, bool WholeWindow);

private:
    bool IsPending = false;
    // The pending paint was asked for before the loop ran: its hold starts with the next pass.
    bool Unseen = false;
    cClock::time_point RequestedAt{};
    cClock::duration LastWholeCost = cClock::duration::zero();
};
