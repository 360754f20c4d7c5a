// Faults of the workers. This program runs from a folder of its own whose OrvaneThread.so is the
// test worker library: it computes like the real one and fails one band when a test asks it to.

#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"
#include "Workers/cOrvaneThreadPool.h"
#include "Workers/cOrvaneThreadWrapper.h"
#include "cProgramRun.h"
#include "cViewerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class WorkerFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureKitLoaded(); }
};

int LinesOf(const std::string& Text) {
    return static_cast<int>(std::count(Text.begin(), Text.end(), '\n'));
}

// Calls a method of the test library on worker Index of View and waits until the worker has run it.
::testing::AssertionResult AskTestLibrary(const cwOrvaneView& View, std::int32_t Index,
                                          const std::string& Method, std::span<const Variant> Args) {
    const auto Handle =
        View.GetThreadPool()->ThreadInstances->Item(Index).ToObject()->GetProperty("TH").As<cWorkerHandle>();
    if (!Handle) return ::testing::AssertionFailure() << "worker " << Index << " has no thread";
    bool Done = false;
    // Beside the wrapper's own handler, which passes over a method it did not call.
    const auto Asked = Handle->Events.MethodFinished.Subscribe(
        [&](const std::string& MethodName, const Variant&, const std::string&, const std::string&,
            std::int32_t ErrNumber) {
            if (MethodName == Method) Done = ErrNumber == 0;
        });
    Handle->CallAsync(Method, Args);
    if (!cViewerRig::RunUntil([&] { return Done; }, 10))
        return ::testing::AssertionFailure() << "the test library took no " << Method;
    return ::testing::AssertionSuccess();
}

TEST_F(WorkerFaults, AFailedBandIsReportedOnceAndTheNextPictureIsComplete) {
    auto Host = std::make_shared<cViewHost>();
    Host->AddView(4);
    const auto View = Host->View;
    Host->Resize(200, 160);
    ASSERT_TRUE(cViewerRig::RunUntil([&] { return Host->Done.size() == 1; }));

    // The band at row 16 belongs to worker 2 (16 / 8 mod 4). Its next request for it fails.
    const Variant Row[] = {Variant(std::int32_t{16})};
    ASSERT_TRUE(AskTestLibrary(*View, 2, "FailBandAt", Row));

    testing::internal::CaptureStderr();
    View->Widget()->Events.DblClick();
    // Every other chain ends; worker 2's ends with the failed band.
    const bool Settled = cViewerRig::RunUntil([&] { return View->GetActiveThreads() == 1; }, 60);
    cViewerRig::RunUntil([] { return false; }, 0.3);
    const std::string Report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Settled) << "active chains: " << View->GetActiveThreads();
    EXPECT_EQ(LinesOf(Report), 1) << "standard error: " << Report;
    EXPECT_NE(Report.find("the band at row 16 failed as the test asked"), std::string::npos)
        << "the report does not carry the worker's own words: " << Report;
    std::printf("the failed band was reported as: %s", Report.c_str());
    EXPECT_EQ(Host->Done.size(), 1u) << "a picture with a missing band was announced";

    // The viewer goes on: the next picture is whole and exact.
    View->Widget()->Events.DblClick();
    ASSERT_TRUE(cViewerRig::RunUntil([&] { return Host->Done.size() == 2; }, 60));
    EXPECT_EQ(View->GetActiveThreads(), 0);
    ExpectExactPicture(*View);
}

// A band result with one element outside the band contract, or (Refused false) one the view takes.
struct cBadAnswer {
    const char* Name;
    std::int32_t Element; // 0 address, 1 first row, 2 row count, 3 row stride
    std::int32_t Value;
    bool Refused;
    const char* NamedInTheReport;
};

void PrintTo(const cBadAnswer& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class BadBandAnswer : public WorkerFaults, public ::testing::WithParamInterface<cBadAnswer> {};

TEST_P(BadBandAnswer, IsRefusedAsAFailedBandIsOrWritesNothingPastThePicture) {
    const cBadAnswer& Case = GetParam();
    auto Host = std::make_shared<cViewHost>();
    Host->AddView(4);
    const auto View = Host->View;
    Host->Resize(200, 160);
    ASSERT_TRUE(Host->WaitForPictures(1));

    // Worker 2's first band, at row 16, comes back with the element replaced.
    const Variant Answer[] = {Variant(std::int32_t{16}), Variant(Case.Element), Variant(Case.Value)};
    ASSERT_TRUE(AskTestLibrary(*View, 2, "AnswerBandAt", Answer));
    const auto Worker2 = View->GetThreadPool()->ThreadInstances->Item(2).ToObject();
    int Worker2Bands = 0;
    const auto Counting = View->GetThreadPool()->Events.RowsFinished.Subscribe(
        [&](const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t, std::int32_t, std::int32_t,
            std::int32_t) { Worker2Bands += Sender == Worker2; });

    testing::internal::CaptureStderr();
    View->Widget()->Events.DblClick();
    const bool Settled =
        cViewerRig::RunUntil([&] { return View->GetActiveThreads() == (Case.Refused ? 1 : 0); }, 60);
    cViewerRig::RunUntil([] { return false; }, 0.3);
    const std::string Report = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(Settled) << "active chains: " << View->GetActiveThreads() << "; standard error: " << Report;
    if (Case.Refused) {
        // Like a failed band: one report, no delivery, worker 2's chain ends there, no picture.
        EXPECT_EQ(LinesOf(Report), 1) << "standard error: " << Report;
        EXPECT_NE(Report.find("the band of worker 2 is refused: "), std::string::npos) << Report;
        EXPECT_NE(Report.find(Case.NamedInTheReport), std::string::npos) << Report;
        EXPECT_EQ(Worker2Bands, 0) << "the refused band reached the view";
        EXPECT_EQ(Host->Done.size(), 1u) << "a picture with a refused band was announced";
        std::printf("%s was reported as: %s", Case.Name, Report.c_str());
    } else {
        // A band past the last row: worker 2's chain ends with it, and it copies nothing.
        EXPECT_EQ(Report, "");
        EXPECT_EQ(Worker2Bands, 1);
        EXPECT_EQ(Host->Done.size(), 2u);
    }
    // Nothing was written by it: the surface still holds the exact picture.
    ExpectExactPicture(*View);

    // The viewer goes on: the next picture is whole and exact.
    const std::size_t Before = Host->Done.size();
    View->Widget()->Events.DblClick();
    ASSERT_TRUE(Host->WaitForPictures(Before + 1, 60));
    EXPECT_EQ(View->GetActiveThreads(), 0);
    ExpectExactPicture(*View);
}

// The view is 200 pixels wide: a row of it takes 800 bytes.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadBandAnswer,
    ::testing::Values(cBadAnswer{"NullAddress", 0, 0, true, "its address is null"},
                      cBadAnswer{"NegativeFirstRow", 1, -8, true, "its first row -8 is negative"},
                      cBadAnswer{"NoRows", 2, 0, true, "its row count 0 is outside 1 to 8"},
                      cBadAnswer{"NineRows", 2, 9, true, "its row count 9 is outside 1 to 8"},
                      cBadAnswer{"RowsCloserThanARow", 3, 796, true, "796 bytes apart, fewer than the 800"},
                      cBadAnswer{"FirstRowPastThePicturesEnd", 1,
                                 std::numeric_limits<std::int32_t>::max() - 3, false, ""}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(WorkerFaults, AWorkerThatCannotCreateItsObjectFailsTheViewAtOnceNamingTheLibrary) {
    setenv("ORVANE_TEST_REFUSE_WORKER", "1", 1);
    const int Threads = ThreadsOfThisProcess();
    std::string Message = "(no failure)";
    try {
        auto View = std::make_shared<cwOrvaneView>(3);
    } catch (const std::exception& Failure) {
        Message = Failure.what();
    }
    unsetenv("ORVANE_TEST_REFUSE_WORKER");
    EXPECT_NE(Message.find("OrvaneThread.so"), std::string::npos) << Message;
    EXPECT_NE(Message.find("refuse its worker"), std::string::npos) << Message;
    // Nothing of the failed start keeps running.
    EXPECT_EQ(ThreadsOfThisProcess(), Threads);
}

// The real program started from a folder laid out like the build folder, with another worker library.
struct cStartCase {
    const char* Name;
    const char* WorkerLibrary; // relative to the build folder
    std::vector<std::string> Environment;
    const char* NamedInTheReport;
};

void PrintTo(const cStartCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProgramStart : public ::testing::TestWithParam<cStartCase> {};

TEST_P(ProgramStart, AWorkerThatCannotStartEndsTheProgramWithOneLineNotAHang) {
    const cStartCase& Case = GetParam();
    const fs::path Build = fs::path(BasePath()).parent_path().parent_path();
    std::string Template = (fs::temp_directory_path() / "orvane-worker-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    const fs::path Dir = Template;
    fs::copy_file(Build / "Orvane", Dir / "Orvane");
    fs::create_directory_symlink(Build / "Vellox5Bin", Dir / "Vellox5Bin");
    fs::create_directory_symlink(Build / "Res", Dir / "Res");
    fs::create_symlink(Build / Case.WorkerLibrary, Dir / "OrvaneThread.so");

    std::vector<std::string> Set = Case.Environment;
    Set.push_back("SDL_VIDEODRIVER=dummy");
    Set.push_back("XDG_RUNTIME_DIR=" + Dir.string());
    const auto Start = std::chrono::steady_clock::now();
    cProgramRun Program((Dir / "Orvane").string(), {}, {}, Set, true);
    const std::optional<int> Status = Program.Wait(60s);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    const std::string Stderr = Program.StderrText();
    fs::remove_all(Dir);

    EXPECT_EQ(Status, std::optional<int>(1)) << "standard error: " << Stderr;
    EXPECT_EQ(LinesOf(Stderr), 1) << Stderr;
    EXPECT_EQ(Stderr.rfind("Orvane: ", 0), 0u) << Stderr;
    EXPECT_NE(Stderr.find("OrvaneThread.so"), std::string::npos) << Stderr;
    EXPECT_NE(Stderr.find(Case.NamedInTheReport), std::string::npos) << Stderr;
    std::printf("%s: ended after %.2f s with: %s", Case.Name, Seconds, Stderr.c_str());
}

INSTANTIATE_TEST_SUITE_P(Worker, ProgramStart,
                         ::testing::Values(cStartCase{"DescriptionOfAnotherInterface",
                                                      "TestLibraries/OrvaneThreadWrongVersion.so",
                                                      {},
                                                      "version"},
                                           cStartCase{"ObjectRefused",
                                                      "FaultBase/OrvaneThread.so",
                                                      {"ORVANE_TEST_REFUSE_WORKER=1"},
                                                      "refuse its worker"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
