#include "utilities/cMessageLoop.h"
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
#include <vector>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

// Records what the loop asks of the display, interleaved with the tasks' own entries.
class cRecordingBackend : public cMessageLoop::cBackend {
public:
    explicit cRecordingBackend(std::vector<std::string>& Log) : Log(Log) {}
    int DisplayFd() override { return -1; }
    void PumpEvents() override { Log.push_back("pump"); }
    void PaintDirty() override { Log.push_back("paint"); }

private:
    std::vector<std::string>& Log;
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

TEST(cMessageLoop, EachPassRunsTasksThenPumpsThenPaintsOnce) {
    auto Loop = cMessageLoop::Create();
    std::vector<std::string> Log;
    cRecordingBackend Backend(Log);
    Loop->SetBackend(&Backend);
    Loop->Post([&] {
        Log.push_back("task 1");
        // Posted from inside a task: runs in the next pass, after this pass's paint.
        Loop->Post([&] { Log.push_back("task 3"); });
    });
    Loop->Post([&] { Log.push_back("task 2"); });
    Loop->RunUntil([&] { return std::count(Log.begin(), Log.end(), "paint") == 2; }, 10s);
    Loop->SetBackend(nullptr);
    EXPECT_THAT(Log, ElementsAre("task 1", "task 2", "pump", "paint", "task 3", "pump", "paint"));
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
