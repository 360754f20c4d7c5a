#pragma once
// The user-interface thread's loop: tasks posted from any thread, timers, and the display's events.
// It blocks in poll() while there is nothing to do and is woken directly through an eventfd.
//
// Threads: Post and Quit may be called from any thread; the posted-task queue is guarded by the
// loop's mutex and the eventfd wakes the loop. Everything else (timers, the backend, Run and
// RunUntil) belongs to the loop's own thread, the thread that called Create.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

class cMessageLoop {
public:
    // What the display backend plugs into the loop.
    class cBackend {
    public:
        virtual ~cBackend() = default;
        // A file descriptor that becomes readable when display events are pending, or -1 for none.
        virtual int DisplayFd() = 0;
        // What a paint covered: nothing, part of a window, or some window's whole area.
        enum class cPainted { Nothing, Part, WholeWindow };

        // Translates every pending display event and dispatches it; must drain the display's queue.
        // Returns whether the pointer moved among them (cPaintPacer decides what that means).
        virtual bool PumpEvents() = 0;
        // Repaints whatever was marked with Refresh; called after a batch of events when cPaintPacer
        // says the pass paints or looks at the windows.
        virtual cPainted PaintDirty() = 0;
        // What a paint ahead did: whether it put something on a window, and whether marks are left.
        struct cAhead {
            bool Painted = false;
            bool Left = true;
        };
        // Paints about MaxPixels of what is marked, the marks' first rows first, in windows that can
        // show part of their frame alone; the rest stays marked.
        // A backend that shows only whole frames paints nothing ahead.
        virtual cAhead PaintAhead(std::int64_t /*MaxPixels*/) { return {}; }
        // Whether a paint was sent that the display has not yet put on its window (a backend that
        // waits for the display in every paint has none). Must not wait for the display; the loop
        // wakes for the display's news through DisplayFd.
        virtual bool Showing() { return false; }
        // Waits until the display has put every paint sent on its window.
        virtual void AwaitShown() {}
    };

    // The loop of the calling thread, which becomes its user-interface thread.
    static std::shared_ptr<cMessageLoop> Create();
    ~cMessageLoop();
    cMessageLoop(const cMessageLoop&) = delete;
    cMessageLoop& operator=(const cMessageLoop&) = delete;

    // Queues Task to run on the loop's thread and wakes the loop. Safe from any thread. Tasks run in
    // the order they were posted; a failure escaping a task is reported like a handler's.
    void Post(std::function<void()> Task);

    // Calls Tick every Interval on the loop's thread until StopTimer; returns the timer's id (never 0).
    // Intervals below 1 ms count as 1 ms; a timer that falls behind by more than one interval skips
    // the missed ticks. Loop thread only.
    std::uint64_t StartTimer(std::chrono::milliseconds Interval, std::function<void()> Tick);
    // Stops the timer Id; unknown ids (and 0) are ignored. Safe from inside that timer's own Tick.
    void StopTimer(std::uint64_t Id);

    // Plugs the display in (null to unplug).
    void SetBackend(cBackend* Backend);

    // Something was marked for painting; cPaintPacer's rules say when the paint comes, and the loop
    // wakes up for it when its hold runs out. Loop thread only.
    void RequestPaint();
    // Paints what is marked at once, from inside the caller's handler, and returns once the display
    // shows it: for a change that what the caller does next must not run ahead of. Loop thread only.
    void PaintNow();
    // Whether something was marked that no paint has taken yet, or a paint has not yet reached the
    // display's window.
    bool PaintPending() const;
    // A call to a worker was made whose result this loop will deliver. Loop thread only.
    void ResultExpected();
    // Count awaited results were delivered or will never come (cancelled, the worker shut down).
    void ResultsSettled(std::int32_t Count);
    // The results expected and not yet settled.
    std::int32_t ResultsAwaited() const;

    // The paints of the backend that painted something, and the time they took, since the loop was
    // made; for tools that measure how much of the loop goes to painting.
    struct cPaintTally {
        std::int64_t Paints = 0;
        std::chrono::duration<double> Time{};
    };
    cPaintTally PaintTally() const;

    // Dispatches until Quit. Each pass: posted tasks, due timers, display events, then one paint
    // (unless it is held).
    void Run();
    // Dispatches until Condition holds (checked before the first pass and after every pass), Quit is
    // called, or Timeout passes; returns whether Condition holds at the end.
    bool RunUntil(const std::function<bool()>& Condition, std::chrono::duration<double> Timeout);
    // Ends Run/RunUntil after the current pass; safe from any thread.
    void Quit();

    bool OnLoopThread() const { return std::this_thread::get_id() == Owner; }

    // Runs Handler and reports a failure escaping it once on standard error, naming EventName; the
    // loop goes on. Every event delivery of the kit goes through here. An empty Handler does nothing.
    static void Deliver(std::string_view EventName, const std::function<void()>& Handler);

private:
    cMessageLoop();
    // One pass; waits for something to do, at most until Deadline.
    void RunPass(std::chrono::steady_clock::time_point Deadline);
    // Has the backend paint what is marked, and tallies a paint that put something on a window.
    void PaintWindows();
    // Paints a slice of what is marked while a held paint waits (cPaintPacer's rules).
    void PaintAhead();
    // See cMessageLoop.cpp.
    struct cState;
    std::unique_ptr<cState> State;
    std::thread::id Owner;
};
