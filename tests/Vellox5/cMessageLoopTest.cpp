#include "utilities/cMessageLoop.h"
#include "utilities/cPaintPacer.h"
#include "utilities/cWorkerActivity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

// Records what the loop asks of the display, interleaved with the tasks' own entries. Input makes
// the next pump report the user's input.
class cRecordingBackend : public cMessageLoop::cBackend {
public:
    explicit cRecordingBackend(std::vector<std::string>& Log) : Log(Log) {}
    int DisplayFd() override { return -1; }
    bool PumpEvents() override {
        Log.push_back("pump");
        return std::exchange(Input, false);
    }
    cPainted PaintDirty() override {
        Log.push_back("paint");
        return cPainted::WholeWindow;
    }
    // Paints one of AheadSlices slices ahead; with none, it paints nothing ahead, as a backend of
    // whole frames.
    cAhead PaintAhead(std::int64_t) override {
        if (AheadSlices == 0) return {};
        Log.push_back("ahead");
        --AheadSlices;
        return {true, AheadSlices > 0};
    }
    long Paints() const { return std::count(Log.begin(), Log.end(), "paint"); }

    bool Input = false;
    int AheadSlices = 0;

private:
    std::vector<std::string>& Log;
};

// A loop whose display is the recording backend, for the tests of what each pass does.
class LoopOnARecordingDisplay : public testing::Test {
protected:
    void SetUp() override { Loop->SetBackend(&Backend); }
    void TearDown() override { Loop->SetBackend(nullptr); }

    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::vector<std::string> Log;
    cRecordingBackend Backend{Log};
};

TEST(cMessageLoop, PostFromAnotherThreadWakesTheBlockedLoop) {
    auto Loop = cMessageLoop::Create();
    std::atomic<bool> Ran = false;
    std::thread Poster([&] {
        std::this_thread::sleep_for(20ms);
        Loop->Post([&] { Ran = true; });
    });
    // Nothing else would wake the loop before the long timeout: only the post can end this wait.
    EXPECT_TRUE(Loop->RunUntil([&] { return Ran.load(); }, 60s));
    Poster.join();
}

TEST_F(LoopOnARecordingDisplay, EachPassRunsTasksThenPumpsThenPaintsOnce) {
    Loop->Post([&] {
        Log.push_back("task 1");
        // Posted from inside a task: runs in the next pass, after this pass's paint.
        Loop->Post([&] { Log.push_back("task 3"); });
    });
    Loop->Post([&] { Log.push_back("task 2"); });
    Loop->RunUntil([&] { return std::count(Log.begin(), Log.end(), "paint") == 2; }, 10s);
    EXPECT_THAT(Log, ElementsAre("task 1", "task 2", "pump", "paint", "task 3", "pump", "paint"));
    EXPECT_EQ(Loop->PaintTally().Paints, 2);
}

// The pacing of requested paints, on a clock of the test's own.
TEST(cPaintPacer, HoldsAPaintOnlyWhileResultsAreAwaitedAndNoLongerThanItsHold) {
    using cClock = cPaintPacer::cClock;
    const cClock::time_point T0{std::chrono::seconds(100)};
    const auto Frame = cPaintPacer::FrameTime;
    struct cCase {
        const char* What;
        cClock::duration After;
        bool Awaited, Input, Due;
    };
    const cCase Cases[] = {
        {"nothing awaited: at once", 0ms, false, false, true},
        {"results awaited: held", 0ms, true, false, false},
        {"results awaited, just before the hold ends", Frame - 1us, true, false, false},
        {"results awaited, the hold has run out", Frame, true, false, true},
        {"results awaited, the user's input: at once", 0ms, true, true, true},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.What);
        cPaintPacer Pacer;
        EXPECT_FALSE(Pacer.Due(T0, false, true)) << "nothing was requested";
        Pacer.Requested(T0);
        // Later requests do not put the deadline off.
        Pacer.Requested(T0 + Frame / 2);
        EXPECT_TRUE(Pacer.Pending());
        EXPECT_EQ(Pacer.Due(T0 + C.After, C.Awaited, C.Input), C.Due);
        Pacer.Painting();
        EXPECT_FALSE(Pacer.Pending());
        EXPECT_FALSE(Pacer.Due(T0 + 1h, true, true));
    }
}

// Three times the last paint's cost, so that painting takes at most a quarter of the time, within a
// frame and what keeps rows from waiting longer than the rows' gap.
TEST(cPaintPacer, TheHoldIsThreeOfTheLastPaintBetweenAFrameAndTheRowsGap) {
    using cClock = cPaintPacer::cClock;
    struct cCase {
        cClock::duration LastPaint, Hold;
    };
    const cCase Cases[] = {
        {0ms, cPaintPacer::FrameTime},
        {5ms, cPaintPacer::FrameTime},
        {10ms, 30ms},
        {12500us, 37500us},
        // 20 ms of paint and 30 of hold bring rows within 50 ms.
        {20ms, 30ms},
        {45ms, cPaintPacer::FrameTime},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE("last paint " +
                     std::to_string(std::chrono::duration<double, std::milli>(C.LastPaint).count()) + " ms");
        cPaintPacer Pacer;
        // Long before the request, so the hold alone decides.
        Pacer.Painted(cClock::time_point{}, C.LastPaint, true);
        EXPECT_EQ(Pacer.Hold(), C.Hold);
        const cClock::time_point T0{std::chrono::seconds(7)};
        Pacer.Requested(T0);
        EXPECT_EQ(Pacer.Deadline(), T0 + C.Hold);
        EXPECT_FALSE(Pacer.Due(T0 + C.Hold - 1us, true, false));
        EXPECT_TRUE(Pacer.Due(T0 + C.Hold, true, false));
    }
}

// While paints follow each other during a picture, rows that come late after the last paint are not
// held on top of their lateness: the screen goes no longer than the rows' gap without a paint where
// their coming allows, and the hold still keeps a frame between paints.
TEST(cPaintPacer, RowsThatComeLateAfterTheLastPaintAreHeldOnlyUntilTheRowsGapEnds) {
    using cClock = cPaintPacer::cClock;
    const cClock::time_point Last{std::chrono::seconds(9)};
    const auto Gap = cPaintPacer::MaxRowsGap, Slack = cPaintPacer::PassSlack, Frame = cPaintPacer::FrameTime;
    struct cCase {
        const char* What;
        cClock::duration Cost, RequestAfterLast, DeadlineAfterLast;
        bool LastWhileResultsAwaited = true;
    };
    const cCase Cases[] = {
        {"soon after a cheap paint: the whole hold", 1ms, 5ms, 5ms + Frame},
        {"late after a cheap paint: until the gap ends", 1ms, 30ms, Gap - 1ms - Slack},
        {"after the gap's end: at once", 1ms, 45ms, 45ms},
        {"long after: at once", 1ms, 90ms, 90ms},
        {"after a dear paint: a frame after it ended", 20ms, 21ms, 20ms + Frame},
        {"a new run of paints: the whole hold", 1ms, 2 * Gap + 1ms, 2 * Gap + 1ms + Frame},
        {"after the last picture's last paint: the whole hold", 1ms, 30ms, 30ms + Frame, false},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.What);
        cPaintPacer Pacer;
        Pacer.Painted(Last, C.Cost, C.LastWhileResultsAwaited);
        Pacer.Requested(Last + C.RequestAfterLast);
        EXPECT_EQ(Pacer.Deadline(), Last + C.DeadlineAfterLast);
        if (C.DeadlineAfterLast > C.RequestAfterLast) {
            EXPECT_FALSE(Pacer.Due(Last + C.DeadlineAfterLast - 1us, true, false));
        }
        EXPECT_TRUE(Pacer.Due(Last + C.DeadlineAfterLast, true, false));
    }
}

// What a pass does with the windows, by the rules of the pacer's table.
TEST(cPaintPacer, DecidesWhetherAPassSkipsLooksAtOrPaintsTheWindows) {
    using cAction = cPaintPacer::cAction;
    const cPaintPacer::cClock::time_point T0{std::chrono::seconds(3)};
    struct cCase {
        const char* What;
        bool Marked, Awaited, PointerMoved;
        cPaintPacer::cClock::duration After;
        cAction Action;
    };
    const cCase Cases[] = {
        {"nothing marked, nothing awaited: look", false, false, false, 0ms, cAction::Look},
        {"nothing marked, results awaited: skip", false, true, false, 0ms, cAction::Skip},
        {"nothing marked, results awaited, a pointer move: look", false, true, true, 0ms, cAction::Look},
        {"marked, nothing awaited: paint", true, false, false, 0ms, cAction::Paint},
        {"marked, results awaited: held", true, true, false, 0ms, cAction::Skip},
        {"marked, results awaited, a pointer move: paint", true, true, true, 0ms, cAction::Paint},
        {"marked, results awaited, the hold ran out: paint", true, true, false, cPaintPacer::FrameTime,
         cAction::Paint},
    };
    for (const cCase& C : Cases) {
        SCOPED_TRACE(C.What);
        cPaintPacer Pacer;
        if (C.Marked) Pacer.Requested(T0);
        EXPECT_EQ(Pacer.Decide(T0 + C.After, C.Awaited, C.PointerMoved), C.Action);
    }
}

// A window shown before the loop runs asks for its first paint then; that request is held from the
// loop's first pass, so a picture which that pass starts gets its results before the paint.
TEST_F(LoopOnARecordingDisplay, APaintAskedForBeforeTheLoopRunsIsHeldFromItsFirstPass) {
    Loop->RequestPaint();
    // Older than any hold by the time the loop runs.
    std::this_thread::sleep_for(2 * cPaintPacer::FrameTime);
    Loop->Post([&] {
        Loop->ResultExpected();
        Log.push_back("picture started");
    });
    const auto Begin = std::chrono::steady_clock::now();
    Loop->RunUntil([&] { return std::count(Log.begin(), Log.end(), "pump") > 0; }, 10s);
    if (std::chrono::steady_clock::now() - Begin < cPaintPacer::FrameTime) {
        EXPECT_THAT(Log, ElementsAre("picture started", "pump")) << "painted in front of the results";
    }
    Loop->ResultsSettled(1);
    EXPECT_TRUE(Loop->RunUntil([&] { return Backend.Paints() == 1; }, 10s));
}

TEST_F(LoopOnARecordingDisplay, APaintHeldForAwaitedResultsHappensWhenItsHoldRunsOut) {
    Loop->ResultExpected();
    Loop->RequestPaint();
    // The result never comes and nothing else happens: only the hold's end can wake the loop.
    EXPECT_TRUE(Loop->RunUntil([&] { return Backend.Paints() == 1; }, 60s));
    EXPECT_EQ(Loop->ResultsAwaited(), 1);
    Loop->ResultsSettled(1);
}

// With nothing to deliver, the loop paints a held paint ahead, a slice a pass, long before its hold
// would end, and the paint is no longer pending once no mark is left.
TEST_F(LoopOnARecordingDisplay, AHeldPaintIsPaintedAheadSliceBySliceWhileResultsAreAwaited) {
    Backend.AheadSlices = 3;
    Loop->ResultExpected();
    Loop->RequestPaint();
    EXPECT_TRUE(Loop->RunUntil([&] { return !Loop->PaintPending(); }, 10s));
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "ahead"), 3);
    EXPECT_EQ(Backend.Paints(), 0) << "the hold ran out before the slices were painted";
    Loop->ResultsSettled(1);
}

TEST_F(LoopOnARecordingDisplay, ThePaintAskedForWithTheLastResultComesInItsOwnPass) {
    Loop->ResultExpected();
    Loop->ResultExpected();
    bool Last = false;
    // Each task stands for a delivered result that asks for a paint; results also drop out by
    // cancelling, which settles them as well.
    Loop->Post([&] {
        Log.push_back("result");
        Loop->ResultsSettled(1);
        Loop->RequestPaint();
        Loop->Post([&] {
            Log.push_back("last result");
            Loop->ResultsSettled(5);
            Loop->RequestPaint();
            Last = true;
        });
    });
    ASSERT_TRUE(Loop->RunUntil([&] { return Last; }, 60s));
    // The pass that delivered the last result painted: nothing was awaited any more.
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.back(), "paint");
    EXPECT_EQ(Loop->ResultsAwaited(), 0);
}

TEST_F(LoopOnARecordingDisplay, TheUsersInputIsPaintedAtOnceWhileResultsAreAwaited) {
    Loop->ResultExpected();
    bool Ran = false;
    Loop->Post([&] {
        // A drag's move: it arrives with the display's events and asks for a paint.
        Backend.Input = true;
        Loop->RequestPaint();
        Ran = true;
    });
    ASSERT_TRUE(Loop->RunUntil([&] { return Ran; }, 60s));
    EXPECT_THAT(Log, ElementsAre("pump", "paint"));
    Loop->ResultsSettled(1);
}

TEST(cMessageLoop, QuitFromAnotherThreadEndsRun) {
    auto Loop = cMessageLoop::Create();
    std::thread Quitter([&] {
        std::this_thread::sleep_for(10ms);
        Loop->Quit();
    });
    Loop->Run(); // would block for ever if Quit did not wake it
    Quitter.join();
    SUCCEED();
}

// Stands for a worker thread that holds a core and is inside a call, for as long as it lives.
class cBusyWorker {
public:
    cBusyWorker() {
        cWorkerActivity::Process().Awake();
        cWorkerActivity::Process().CallStarted();
    }
    ~cBusyWorker() {
        cWorkerActivity::Process().CallEnded();
        cWorkerActivity::Process().Asleep();
    }
    cBusyWorker(const cBusyWorker&) = delete;
    cBusyWorker& operator=(const cBusyWorker&) = delete;
};

TEST(cMessageLoop, PostOrQuitDuringAWorkersCallArrivesWhetherTheLoopSpinsOrSleeps) {
    // While a worker is in a call the loop first spins for its outcome, then sleeps: a post or a
    // quit must get through before, during and after the spin.
    for (const auto Delay : {0us, 50us, 150us, 400us, 5000us}) {
        for (const bool ByQuit : {false, true}) {
            SCOPED_TRACE(std::to_string(Delay.count()) + " us, " + (ByQuit ? "quit" : "post"));
            auto Loop = cMessageLoop::Create();
            // A quit before the loop runs would be forgotten by RunUntil: the worker waits for it.
            std::atomic<bool> Running = false;
            std::atomic<bool> Ran = false;
            Loop->Post([&] { Running = true; });
            std::thread Worker([&] {
                const cBusyWorker Busy;
                while (!Running)
                    std::this_thread::yield();
                std::this_thread::sleep_for(Delay);
                if (ByQuit)
                    Loop->Quit();
                else
                    Loop->Post([&] { Ran = true; });
            });
            // Only the worker can end this wait before the long timeout.
            const auto Begin = std::chrono::steady_clock::now();
            const bool Held = Loop->RunUntil([&] { return Ran.load(); }, 60s);
            Worker.join();
            EXPECT_EQ(Held, !ByQuit);
            EXPECT_LT(std::chrono::steady_clock::now() - Begin, 30s)
                << "the loop missed the worker's wake-up";
        }
    }
}

TEST(cWorkerActivity, ResultIsDueOnlyWhileACallRunsAndACoreIsFreeForTheWaiter) {
    cWorkerActivity& Activity = cWorkerActivity::Process();
    // The cores that count are those this process may use, not all the machine's.
    cpu_set_t Set;
    CPU_ZERO(&Set);
    ASSERT_EQ(sched_getaffinity(0, sizeof Set, &Set), 0);
    const int Usable = CPU_COUNT(&Set);
    ASSERT_EQ(Activity.FreeCores(), Usable) << "no worker exists yet";
    EXPECT_FALSE(Activity.ResultDueWithCoreToSpare()) << "no call under way";

    Activity.CallStarted();
    for (int Holding = 0; Holding <= Usable; ++Holding) {
        EXPECT_EQ(Activity.ResultDueWithCoreToSpare(), Holding < Usable) << Holding << " cores held";
        Activity.Awake();
    }
    for (int Holding = 0; Holding <= Usable; ++Holding)
        Activity.Asleep();
    Activity.CallEnded();
    EXPECT_EQ(Activity.FreeCores(), Usable);
    EXPECT_FALSE(Activity.ResultDueWithCoreToSpare());
}

TEST(cMessageLoop, TimerTicksUntilStoppedFromItsOwnTick) {
    auto Loop = cMessageLoop::Create();
    int Ticks = 0;
    std::uint64_t Id = 0;
    Id = Loop->StartTimer(1ms, [&] {
        if (++Ticks == 3) Loop->StopTimer(Id);
    });
    EXPECT_NE(Id, 0u);
    EXPECT_TRUE(Loop->RunUntil([&] { return Ticks == 3; }, 10s));
    // Stopped: no further tick within many intervals.
    Loop->RunUntil([] { return false; }, 30ms);
    EXPECT_EQ(Ticks, 3);
}

TEST(cMessageLoop, FailingHandlerIsReportedOnceAndTheLoopGoesOn) {
    testing::internal::CaptureStderr();
    cMessageLoop::Deliver("MethodFinished", [] { throw std::runtime_error("no band"); });
    const std::string Report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Report, "Vellox5: the handler of MethodFinished failed: no band\n");

    auto Loop = cMessageLoop::Create();
    bool After = false;
    testing::internal::CaptureStderr();
    Loop->Post([] { throw std::logic_error("posted"); });
    Loop->Post([&] { After = true; });
    EXPECT_TRUE(Loop->RunUntil([&] { return After; }, 10s));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("failed: posted\n"));
}

} // namespace
