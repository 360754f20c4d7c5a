#pragma once
// The user-interface thread's loop: tasks posted from any thread, timers, and the display's events.
// It blocks in poll() while there is nothing to do and is woken directly through an eventfd.

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
        // Translates every pending display event and dispatches it; must drain the display's queue.
        virtual void PumpEvents() = 0;
        // Repaints whatever was marked with Refresh; called once after each batch of events.
        virtual void PaintDirty() = 0;
    };

    // The loop of the calling thread, which becomes its user-interface thread.
    static std::shared_ptr<cMessageLoop> Create();
    ~cMessageLoop();

    // Queues Task to run on the loop's thread and wakes the loop. Safe from any thread.
    void Post(std::function<void()> Task);

    // Calls Tick every Interval on the loop's thread until StopTimer; returns the timer's id.
    std::uint64_t StartTimer(std::chrono::milliseconds Interval, std::function<void()> Tick);
    void StopTimer(std::uint64_t Id);

    // Plugs the display in (null to unplug).
    void SetBackend(cBackend* Backend);

    // Dispatches until Quit. Each pass: posted tasks, due timers, display events, then one paint.
    void Run();
    // Dispatches until Condition holds (checked after every pass) or Timeout passes.
    bool RunUntil(const std::function<bool()>& Condition, std::chrono::duration<double> Timeout);
    // Ends Run/RunUntil after the current pass; safe from any thread.
    void Quit();

    bool OnLoopThread() const { return std::this_thread::get_id() == Owner; }

    // Runs Handler and reports a failure escaping it once on standard error, naming EventName; the
    // loop goes on. Every event delivery of the kit goes through here.
    static void Deliver(std::string_view EventName, const std::function<void()>& Handler);

private:
    cMessageLoop();
    // See cMessageLoop.cpp.
    struct cState;
    std::unique_ptr<cState> State;
    std::thread::id Owner;
};
