#pragma once
// The one place that decides when the loop paints. Every pass of the loop asks Decide what to do with
// the windows; the rules, in the order they are asked:
//
// | what the pass finds                                   | what it does                                  |
// |-------------------------------------------------------|-----------------------------------------------|
// | nothing marked, no worker result awaited               | Look: the windows may need a paint or a       |
// |                                                       | present of their own (a new size, uncovered)  |
// | nothing marked, results awaited, no pointer move       | Skip: looking costs calls to the display in   |
// |                                                       | every pass of a picture                       |
// | something marked, no result awaited                    | Paint at once                                 |
// | something marked, the pointer moved in this pass       | Paint at once: a drag's selection and a       |
// |                                                       | hovered button follow the hand                |
// | something marked, results awaited (a click, a wheel    | Skip until Hold has passed since the first    |
// | notch, a key, the view's new rows)                     | mark, then Paint: while the loop paints no    |
// |                                                       | result is delivered and every worker waiting  |
// |                                                       | for its next call waits for the paint         |
// | the same, while paints follow each other              | Paint when Hold has passed, or sooner when    |
// |                                                       | the screen would go MaxRowsGap without one    |
// | marked before the loop ran (a window shown first)      | the hold starts with the loop's first pass    |
// | a widget asks for its marks now (PaintNow: a finished  | Paint at once, inside the handler that asks,  |
// | picture before it is announced)                       | whatever is awaited                           |
//
// Hold is three times the cost of the last paint, so that painting takes at most a quarter of a
// picture's time, but at least a display's frame, and at most MaxRowsGap less that cost, so that
// rows delivered reach the screen within MaxRowsGap of each other. While paints follow each other
// (the last was made while results were awaited, so a picture was under way, and began at most twice
// MaxRowsGap before the request), the hold also ends by the time the
// screen would otherwise go MaxRowsGap without a paint, less the last paint's cost and a pass
// (PassSlack), and at once when that time is past: rows that come late after a long band go to the
// screen as they come, so the longest time without new rows is that of their coming, not of their
// coming and a hold.
//
// Where the facts come from: the marks from the widgets' changes and refreshes (the view marks its
// new rows after every eighth band of worker 0 at the default step limit, after every band at a
// raised one, and at a picture's end, which it has painted before it announces the picture); the
// results awaited from the calls that the thread host's worker handles make and settle
// (cMessageLoop::ResultExpected, ResultsSettled); the pointer moves from the backend's events.
// Nothing else holds a paint, and only PaintNow forces one.
//
// Loop thread only. Times are given by the caller, so the pacing does not depend on a clock.

#include <chrono>

class cPaintPacer {
public:
    using cClock = std::chrono::steady_clock;
    // The shortest hold: one frame of a display that shows 60 a second.
    static constexpr cClock::duration FrameTime = std::chrono::microseconds(16667);
    // The longest time that delivered rows wait for the screen, where painting allows.
    static constexpr cClock::duration MaxRowsGap = std::chrono::milliseconds(50);
    // What a pass may add to a paint's deadline: the loop's wake-up, rounded up to a millisecond, and
    // the results it delivers before it paints.
    static constexpr cClock::duration PassSlack = std::chrono::milliseconds(8);

    // What a pass does with the windows: nothing, look at them (they paint what is marked and what
    // they need for themselves), or paint what is marked.
    enum class cAction { Skip, Look, Paint };
    cAction Decide(cClock::time_point Now, bool ResultsAwaited, bool PointerMoved) const;

    // A paint was asked for at Now; the first request since the last paint starts the hold. A request
    // made while the loop is not running is held from the first pass that sees it.
    void Requested(cClock::time_point Now, bool LoopRunning = true);
    // A pass of the loop begins at Now.
    void PassBegins(cClock::time_point Now);
    // Whether a requested paint has not been painted yet.
    bool Pending() const { return IsPending; }
    // The time by which the pending paint happens at the latest.
    cClock::time_point Deadline() const;
    // How long a requested paint may wait while results are awaited.
    cClock::duration Hold() const;
    // Whether the pending paint is due at Now (Decide says Paint). False when none is pending.
    bool Due(cClock::time_point Now, bool ResultsAwaited, bool PointerMoved) const;
    // The paint starts: requests made from now on ask for the next one.
    void Painting() { IsPending = false; }
    // A paint that put something on a window began at Began and took Cost, while results were
    // awaited or not. Only one made while they were starts a run of paints whose gaps are kept: a
    // picture's last paint (or one between pictures) leaves the next picture's first rows to the hold.
    void Painted(cClock::time_point Began, cClock::duration Cost, bool WhileResultsAwaited) {
        LastBegan = WhileResultsAwaited ? Began : cClock::time_point::min();
        LastCost = Cost;
    }

private:
    bool IsPending = false;
    // The pending paint was asked for before the loop ran: its hold starts with the next pass.
    bool Unseen = false;
    cClock::time_point RequestedAt{};
    cClock::duration LastCost = cClock::duration::zero();
    // When the last paint that put something on a window while results were awaited began; long ago
    // before the first and after one made while none were.
    cClock::time_point LastBegan = cClock::time_point::min();
};
