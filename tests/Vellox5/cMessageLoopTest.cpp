#include "utilities/cMessageLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
