#include "KitServices.h"
#include "KitTestPaths.h"
#include "utilities/cMessageLoop.h"
#include "utilities/cWorkerActivity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

namespace {

struct cFinished {
    std::string Method;
    Variant Result;
    std::string ErrString;
    std::string ErrSource;
    std::int32_t ErrNumber;
};

std::vector<Variant> Values(std::initializer_list<Variant> List) {
    return List;
}

std::size_t ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator Tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(Tasks), end(Tasks)));
}

// Waits until the worker's Gate call has reached its gate. Atomic waits do not notify across the
// library boundary, so the gate is watched.
void WaitUntilGateReached(const std::atomic<int>& Gate) {
    while (Gate.load() == 0)
        std::this_thread::sleep_for(100us);
}

class ThreadHostTest : public testing::Test {
protected:
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::shared_ptr<cThreadHost> Host = Vellox5::NewThreadHost(Loop);
    std::vector<cFinished> Finished;
    cSubscriptions Subscriptions;

    std::shared_ptr<cWorkerHandle> NewWorker() {
        auto Worker =
            Host->CreateWorker("TestWorker_1", TestBasePath() + "KitTestWorker.so", "cKitTestWorker", 0);
        Subscriptions.Add(Worker->Events.MethodFinished,
                          [this](const std::string& Method, const Variant& Result,
                                 const std::string& ErrString, const std::string& ErrSource,
                                 std::int32_t ErrNumber) {
                              Finished.push_back({Method, Result, ErrString, ErrSource, ErrNumber});
                          });
        return Worker;
    }
    // Runs the loop until Count completions arrived; no test waits this long unless it fails.
    bool WaitForFinished(std::size_t Count) {
        return Loop->RunUntil([&] { return Finished.size() >= Count; }, 30s);
    }
    // The completion of the single call Method(Args) on a fresh worker.
    cFinished CallOnce(const std::string& Method, std::vector<Variant> Args) {
        auto Worker = NewWorker();
        Worker->CallAsync(Method, Args);
        EXPECT_TRUE(WaitForFinished(1)) << Method << " never finished";
        return Finished.empty() ? cFinished{} : Finished.front();
    }
};

TEST_F(ThreadHostTest, CallsRunInOrderOnTheWorkersOwnThread) {
    auto Worker = NewWorker();
    Worker->CallAsync("ThreadId", {});
    for (std::int32_t I = 0; I < 50; ++I)
        Worker->CallAsync("Add", Values({Variant(I), Variant(std::int32_t(1000))}));
    Worker->CallAsync("ThreadId", {});
    Worker->CallAsync("ThreadName", {});
    ASSERT_TRUE(WaitForFinished(53));
    ASSERT_EQ(Finished.size(), 53u);
    // The thread key names the thread, as far as the system's 15 bytes go.
    EXPECT_EQ(Finished.back().Result.ToText(), "TestWorker_1");
    Finished.pop_back();
    for (std::int32_t I = 0; I < 50; ++I) {
        EXPECT_EQ(Finished[I + 1].Method, "Add");
        EXPECT_EQ(Finished[I + 1].Result, Variant(std::int32_t(1000 + I))) << "call " << I << " out of order";
    }
    const std::int32_t WorkerThread = Finished.front().Result.ToInt32();
    EXPECT_EQ(Finished.back().Result.ToInt32(), WorkerThread) << "calls of one handle ran on two threads";
    EXPECT_NE(WorkerThread, static_cast<std::int32_t>(gettid()));
    EXPECT_EQ(Finished.front().ErrNumber, 0);
    EXPECT_EQ(Finished.front().ErrString, "");
}

TEST_F(ThreadHostTest, ValuesAreCopiedAtCallAsync) {
    auto Worker = NewWorker();
    {
        std::vector<Variant> Args = {Variant(std::string("as it was at the call"))};
        Worker->CallAsync("Echo", Args);
        Args[0] = Variant("changed afterwards");
    } // and gone before the worker may have started
    Worker->CallAsync("Echo", Values({Variant(Variant::Array{Variant(1), Variant("two")})}));
    ASSERT_TRUE(WaitForFinished(2));
    EXPECT_EQ(Finished[0].Result.ToText(), "as it was at the call");
    EXPECT_EQ(Finished[1].Result, Variant(Variant::Array{Variant(1), Variant("two")}));
}

// A call's values are converted to the declared parameter types, or the call fails with its fields set.
struct cCallCase {
    const char* Name;
    const char* Method;
    std::vector<Variant> Args;
    Variant Result;         // for a call that succeeds
    std::int32_t ErrNumber; // 0 for success
    const char* ErrString;  // the exact message of a failed call
};

class ThreadHostCallTest : public ThreadHostTest, public testing::WithParamInterface<cCallCase> {};

TEST_P(ThreadHostCallTest, ResultOrErrorFields) {
    const cCallCase& C = GetParam();
    const cFinished F = CallOnce(C.Method, C.Args);
    EXPECT_EQ(F.Method, C.Method);
    EXPECT_EQ(F.ErrNumber, C.ErrNumber) << "ErrString: " << F.ErrString;
    EXPECT_EQ(F.ErrString, C.ErrString);
    EXPECT_EQ(F.Result, C.Result) << "got a " << F.Result.TypeName() << ", expected a "
                                  << C.Result.TypeName();
    if (C.ErrNumber != 0) {
        EXPECT_EQ(F.ErrSource, std::string("cKitTestWorker.") + C.Method);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadHostCallTest,
    testing::Values(
        cCallCase{"TextAndDoubleConvertToInt32",
                  "Add",
                  {Variant("2"), Variant(3.0)},
                  Variant(std::int32_t(5)),
                  0,
                  ""},
        cCallCase{"HalfRoundsToEven",
                  "Add",
                  {Variant(2.5), Variant(std::int16_t(1))},
                  Variant(std::int32_t(3)),
                  0,
                  ""},
        cCallCase{"NumbersConvertToText",
                  "Concat",
                  {Variant(std::int32_t(1)), Variant(2.5)},
                  Variant("12.5"),
                  0,
                  ""},
        cCallCase{"UnknownMethod", "Nope", {}, Variant(), 1, "cKitTestWorker has no method 'Nope'"},
        cCallCase{"MethodNamesAreCaseSensitive",
                  "add",
                  {Variant(1), Variant(2)},
                  Variant(),
                  1,
                  "cKitTestWorker has no method 'add'"},
        cCallCase{"TooFewArguments",
                  "Add",
                  {Variant(1)},
                  Variant(),
                  2,
                  "cKitTestWorker.Add takes 2 arguments, not 1"},
        cCallCase{"TooManyArguments",
                  "ThreadId",
                  {Variant(1)},
                  Variant(),
                  2,
                  "cKitTestWorker.ThreadId takes 0 arguments, not 1"},
        cCallCase{"TextThatIsNoNumber",
                  "Add",
                  {Variant("x"), Variant(1)},
                  Variant(),
                  3,
                  "argument 1 (A) of cKitTestWorker.Add: cannot convert Text to a number (the text is 'x')"},
        cCallCase{"ValueOutOfRange",
                  "Add",
                  {Variant(1), Variant(3e9)},
                  Variant(),
                  3,
                  "argument 2 (B) of cKitTestWorker.Add: the value 3000000000 does not fit in Int32"},
        cCallCase{
            "ExceptionFromTheMethod", "Fail", {Variant("no band today")}, Variant(), 4, "no band today"},
        cCallCase{"DeclaredButNotImplemented",
                  "Undeclared",
                  {},
                  Variant(),
                  4,
                  "cKitTestWorker has no method 'Undeclared'"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(ThreadHostTest, CancelDropsQueuedCallsAndSuppressesTheRunningOne) {
    auto Worker = NewWorker();
    std::atomic<int> Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    for (int I = 0; I < 3; ++I)
        Worker->CallAsync("Add", Values({Variant(1), Variant(1)}));
    WaitUntilGateReached(Gate); // the gate call is running now, the three others are queued
    Worker->CallMethod("CancelExecution", {});
    Gate = 2;
    Worker->CallAsync("Add", Values({Variant(40), Variant(2)}));
    // Outcomes are delivered in the order they were posted, so the gate's would come before this one.
    ASSERT_TRUE(WaitForFinished(1));
    ASSERT_EQ(Finished.size(), 1u) << "a cancelled call was reported: " << Finished[0].Method;
    EXPECT_EQ(Finished[0].Result, Variant(std::int32_t(42)));
}

// A call that polls its stop ends when its calls are cancelled: the worker is free for the next call
// long before the minute the running one would take, and the cancelled one is never reported. Queued
// after the cancel, the next call is not asked to stop.
TEST_F(ThreadHostTest, CancelStopsTheRunningCallThatPollsItsStop) {
    auto Worker = NewWorker();
    Worker->CallAsync("Spin", Values({Variant(60000.0)}));
    std::this_thread::sleep_for(20ms); // the spin runs now, most likely
    Worker->CancelExecution();
    Worker->CallAsync("Spin", Values({Variant(30.0)}));
    ASSERT_TRUE(WaitForFinished(1)) << "the cancelled call held the worker";
    ASSERT_EQ(Finished.size(), 1u);
    EXPECT_EQ(Finished[0].ErrNumber, 0) << Finished[0].ErrString;
    EXPECT_EQ(Finished[0].Result, Variant(30.0));
}

// Shutting a worker down stops its running call too, so a closing window does not wait for it.
TEST_F(ThreadHostTest, ShutdownStopsTheRunningCallThatPollsItsStop) {
    auto Worker = NewWorker();
    Worker->CallAsync("Spin", Values({Variant(60000.0)}));
    std::this_thread::sleep_for(20ms);
    testing::internal::CaptureStderr();
    Worker->Shutdown(20.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the shutdown waited for the spin";
    EXPECT_TRUE(Finished.empty());
}

// The loop holds its paints while results are awaited, so every call must be settled exactly once:
// by its delivery, by a cancel or by the shutdown, never by a cancelled call's late outcome.
TEST_F(ThreadHostTest, TheLoopAwaitsEachResultUntilItIsDeliveredCancelledOrShutDown) {
    auto Worker = NewWorker();
    std::vector<std::int32_t> AwaitedInHandler;
    Subscriptions.Clear();
    Subscriptions.Add(
        Worker->Events.MethodFinished,
        [&](const std::string&, const Variant&, const std::string&, const std::string&, std::int32_t) {
            AwaitedInHandler.push_back(Loop->ResultsAwaited());
            Finished.push_back({});
        });
    std::atomic<int> Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    Worker->CallAsync("Add", Values({Variant(1), Variant(1)}));
    EXPECT_EQ(Loop->ResultsAwaited(), 2);
    WaitUntilGateReached(Gate);
    Worker->CancelExecution();
    EXPECT_EQ(Loop->ResultsAwaited(), 0) << "cancelled calls are never delivered";
    Worker->CallAsync("Add", Values({Variant(2), Variant(2)}));
    Worker->CallAsync("Add", Values({Variant(3), Variant(3)}));
    Gate = 2;
    ASSERT_TRUE(WaitForFinished(2));
    // The gate's late outcome settles nothing; each delivery settles its own call before its handler.
    EXPECT_EQ(AwaitedInHandler, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(Loop->ResultsAwaited(), 0);

    Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    WaitUntilGateReached(Gate);
    // Its outcome may be posted already; it is not delivered yet.
    Gate = 2;
    EXPECT_EQ(Loop->ResultsAwaited(), 1);
    Worker->Shutdown(3.0);
    EXPECT_EQ(Loop->ResultsAwaited(), 0) << "a shut-down worker delivers nothing more";
}

TEST_F(ThreadHostTest, CallFromInsideTheHandlerOfTheSameHandle) {
    auto Worker = NewWorker();
    std::vector<std::int32_t> Chain;
    const auto Chaining = Worker->Events.MethodFinished.Subscribe(
        [&](const std::string&, const Variant& Result, const std::string&, const std::string&, std::int32_t) {
            Chain.push_back(Result.ToInt32());
            if (Chain.size() < 5) Worker->CallAsync("Add", Values({Result, Variant(1)}));
        });
    Worker->CallAsync("Add", Values({Variant(0), Variant(1)}));
    ASSERT_TRUE(Loop->RunUntil([&] { return Chain.size() == 5; }, 30s));
    EXPECT_EQ(Chain, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

// After a call the worker looks for the next one for a short while, then sleeps: a call made at
// any moment of that, or long after, must wake it.
TEST_F(ThreadHostTest, CallsRunWhateverThePauseBeforeThem) {
    auto Worker = NewWorker();
    const std::chrono::microseconds Pauses[] = {0us, 50us, 250us, 300us, 400us, 2000us, 10000us, 0us, 350us};
    std::int32_t Expected = 0;
    for (const auto Pause : Pauses) {
        std::this_thread::sleep_for(Pause);
        Worker->CallAsync("Add", Values({Variant(Expected), Variant(1)}));
        ++Expected;
        ASSERT_TRUE(WaitForFinished(static_cast<std::size_t>(Expected)))
            << "the call after a pause of " << Pause.count() << " us never ran";
        EXPECT_EQ(Finished.back().Result, Variant(Expected));
    }
}

// The loop spins for an outcome only on a core that no worker holds; a worker that is miscounted
// would make it spin on a worker's core, or never.
TEST_F(ThreadHostTest, WorkerCountsAsHoldingACoreFromItsWakeUpUntilItSleeps) {
    const cWorkerActivity& Activity = cWorkerActivity::Process();
    const std::int32_t AtRest = Activity.FreeCores();
    auto Worker = NewWorker();
    // Past its short spin for a next call, a worker sleeps; no test waits this long unless it fails.
    const auto Asleep = [&] {
        const auto Until = std::chrono::steady_clock::now() + 30s;
        while (Activity.FreeCores() != AtRest && std::chrono::steady_clock::now() < Until)
            std::this_thread::sleep_for(1ms);
        return Activity.FreeCores() == AtRest;
    };
    EXPECT_TRUE(Asleep()) << "a new worker without calls";

    std::atomic<int> Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    EXPECT_EQ(Activity.FreeCores(), AtRest - 1) << "counted from the call that wakes it, before it runs";
    WaitUntilGateReached(Gate);
    EXPECT_EQ(Activity.ResultDueWithCoreToSpare(), AtRest > 1);
    Gate = 2;
    ASSERT_TRUE(WaitForFinished(1));
    EXPECT_TRUE(Asleep()) << "after its call";

    Worker->Shutdown(3.0);
    EXPECT_EQ(Activity.FreeCores(), AtRest) << "after its thread ended";
    EXPECT_FALSE(Activity.ResultDueWithCoreToSpare());
}

TEST_F(ThreadHostTest, HandlerMayDropTheLastHolderOfItsHandle) {
    auto Worker = NewWorker();
    std::weak_ptr<cWorkerHandle> Watch = Worker;
    bool AliveInHandler = false;
    const auto Dropping = Worker->Events.MethodFinished.Subscribe(
        [&](const std::string&, const Variant&, const std::string&, const std::string&, std::int32_t) {
            Worker.reset();
            AliveInHandler = !Watch.expired();
        });
    Watch.lock()->CallAsync("ThreadId", {});
    ASSERT_TRUE(Loop->RunUntil([&] { return Watch.expired(); }, 30s));
    EXPECT_TRUE(AliveInHandler);
}

TEST_F(ThreadHostTest, ShutdownWithWorkQueuedReleasesTheObjectOnItsThreadAndReportsNothingMore) {
    auto Worker = NewWorker();
    std::atomic<int> ReleasedOn = 0;
    Worker->CallAsync("WatchRelease", Values({Variant::FromAddress(&ReleasedOn)}));
    Worker->CallAsync("ThreadId", {});
    ASSERT_TRUE(WaitForFinished(2));
    const std::int32_t WorkerThread = Finished[1].Result.ToInt32();

    std::atomic<int> Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    for (int I = 0; I < 3; ++I)
        Worker->CallAsync("Add", Values({Variant(1), Variant(1)}));
    WaitUntilGateReached(Gate); // running, with three calls queued behind it
    // Opens the gate while Shutdown most likely waits for the running call; either order must hold.
    std::thread Opener([&] {
        std::this_thread::sleep_for(10ms);
        Gate = 2;
    });
    Worker->Shutdown(3.0);
    Opener.join();
    EXPECT_EQ(ReleasedOn.load(), WorkerThread) << "the object was not released on its worker thread";

    // The gate's outcome was posted before the thread ended; it must not be delivered.
    Loop->RunUntil([] { return false; }, 20ms);
    EXPECT_EQ(Finished.size(), 2u);
    EXPECT_THROW(Worker->CallAsync("ThreadId", {}), std::logic_error);
    Worker->Shutdown(3.0); // a second shutdown does nothing
}

TEST_F(ThreadHostTest, ShutdownSaysOnStandardErrorWhenItWaitsLongerThanItsTimeout) {
    auto Worker = NewWorker();
    std::atomic<int> Gate = 0;
    Worker->CallAsync("Gate", Values({Variant::FromAddress(&Gate)}));
    WaitUntilGateReached(Gate);

    // Standard error goes into a pipe; the gate opens only once the message has come through it.
    int Pipe[2];
    ASSERT_EQ(pipe(Pipe), 0);
    const int SavedStderr = dup(2);
    dup2(Pipe[1], 2);
    std::string Said;
    std::thread Opener([&] {
        char Buffer[512];
        const ssize_t Length = read(Pipe[0], Buffer, sizeof Buffer);
        if (Length > 0) Said.assign(Buffer, static_cast<std::size_t>(Length));
        Gate = 2;
    });
    Worker->Shutdown(0.0);
    dup2(SavedStderr, 2);
    close(SavedStderr);
    close(Pipe[1]);
    Opener.join();
    close(Pipe[0]);
    EXPECT_EQ(Said, "Vellox5: the worker 'TestWorker_1' is still busy after 0 s; waiting for it to finish\n");
}

TEST_F(ThreadHostTest, DestroyingTheHostStopsItsWorkers) {
    auto Worker = NewWorker();
    Worker->CallAsync("Wait", Values({Variant(5.0)}));
    Host.reset();
    EXPECT_THROW(Worker->CallAsync("ThreadId", {}), std::logic_error);
    Loop->RunUntil([] { return false; }, 20ms);
    EXPECT_TRUE(Finished.empty());
}

// CreateWorker refuses what it cannot host, with a message naming the worker and the reason, and
// returns (no thread is left behind).
struct cRefusalCase {
    const char* Name;
    const char* Library; // below the test's folder unless it is the relative path case
    bool Relative;
    const char* Class;
    std::vector<const char*> Message;
};

class ThreadHostRefusalTest : public ThreadHostTest, public testing::WithParamInterface<cRefusalCase> {};

TEST_P(ThreadHostRefusalTest, FailsWithAClearMessage) {
    const cRefusalCase& C = GetParam();
    const std::string Path = C.Relative ? C.Library : TestBasePath() + C.Library;
    const auto ThreadsBefore = ThreadsOfThisProcess();
    try {
        Host->CreateWorker("Refused_7", Path, C.Class, 0);
        FAIL() << "CreateWorker accepted " << Path;
    } catch (const std::exception& Failure) {
        const std::string What = Failure.what();
        for (const char* Part : C.Message)
            EXPECT_THAT(What, HasSubstr(Part));
        EXPECT_THAT(What, Not(HasSubstr("Refused_7"))) << "the report names the caller's key";
        if (!C.Relative) {
            EXPECT_THAT(What, HasSubstr(Path));
        }
    }
    EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore) << "a refused worker left its thread behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ThreadHostRefusalTest,
    testing::Values(
        cRefusalCase{"MissingLibrary",
                     "NoSuchWorker.so",
                     false,
                     "cKitTestWorker",
                     {"cannot start a worker of '", "NoSuchWorker.so': cannot open the library"}},
        cRefusalCase{"RelativePath",
                     "KitTestWorker.so",
                     true,
                     "cKitTestWorker",
                     {"cannot start a worker of 'KitTestWorker.so': the path is not absolute"}},
        cRefusalCase{"MismatchedLibrary",
                     "KitMismatchedWorker.so",
                     false,
                     "cKitTestWorker",
                     {"built for kit interface version 4, this program speaks version 3"}},
        cRefusalCase{
            "UnknownClass", "KitTestWorker.so", false, "cNoSuchClass", {"has no class 'cNoSuchClass'"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
