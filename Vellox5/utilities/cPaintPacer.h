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
// | the same, no task waiting in the pass (the loop would  | Paint ahead: about AheadPixels of the marks,  |
// | otherwise wait for the next result), and painting     | first rows first, the rest still held; then   |
// | took less than an eighth of the time since results     | the next slice, until a task comes            |
// | began to be awaited                                   |                                               |
// | marked before the loop ran (a window shown first)      | the hold starts with the loop's first pass    |
// | a widget asks for its marks now (PaintNow: a finished  | Paint at once, inside the handler that asks,  |
// | picture before it is announced)                       | whatever is awaited, and return once the      |
// |                                                       | display shows it                              |
//
// Painting ahead uses the loop's time between results, which a held paint would leave idle: a
// result that comes meanwhile waits for one slice only (a fraction of a millisecond), and a
// picture's end finds most of its rows on the screen already, so its last paint, which the caption
// waits for, is of the last rows alone and not of the whole window, and rows that come one band at
// a time (at depth, where a band takes a worker a tenth of a second) show as they come instead of
// after a hold. Painting ahead stops while the paints since the results began to be awaited
// took an eighth of that time (AheadShareDivisor): they run beside the workers, and on a machine whose cores
// the workers fill they take their time from them. Where a window can only show its whole frame (a
// renderer's), nothing is painted ahead.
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
#include <cstdint>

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
    // The pixels of one slice painted ahead: a megabyte of the frame, a few tenths of a millisecond
    // of painting and sending.
    static constexpr std::int64_t AheadPixels = std::int64_t{1} << 18;
    // The largest share of the time since results began to be awaited that paints may have taken for
    // a slice to be painted ahead: with a slice over it and the held paints, painting stays within a
    // quarter of a picture's time.
    static constexpr int AheadShareDivisor = 8;

    // What a pass does with the windows: nothing, look at them (they paint what is marked and what
    // they need for themselves), or paint what is marked.
    enum class cAction { Skip, Look, Paint };
    cAction Decide(cClock::time_point Now, bool ResultsAwaited, bool PointerMoved) const;
    // Whether a pass that Decide told to skip paints a slice ahead: a paint is held for the results
    // awaited, and no task waits.
    bool PaintsAhead(cClock::time_point Now, bool ResultsAwaited, bool TasksWaiting) const {
        return IsPending && ResultsAwaited && !TasksWaiting &&
               AheadShareDivisor * AwaitedPaint < Now - AwaitedSince;
    }
    // Results began to be awaited at Now (none were before).
    void AwaitingBegins(cClock::time_point Now) {
        AwaitedSince = Now;
        AwaitedPaint = cClock::duration::zero();
    }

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
        if (WhileResultsAwaited) AwaitedPaint += Cost;
    }

    // A slice painted ahead began at Began and took Cost; with no marks Left the held paint is done.
    // It put rows on the screen as a paint does: the gaps are kept from it.
    void PaintedAhead(cClock::time_point Began, cClock::duration Cost, bool Left) {
        if (!Left) IsPending = false;
        Painted(Began, Cost, true);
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
    // Since when results are awaited, and the paints made since then.
    cClock::time_point AwaitedSince{};
    cClock::duration AwaitedPaint = cClock::duration::zero();
};
