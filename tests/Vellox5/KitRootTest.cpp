// The real kit, loaded the way the program loads it: through Ignis.so from the test's folder.

#include "Kit.h"
#include "KitLoader.h"
#include "KitTestPaths.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

std::shared_ptr<cConstructor> Root() {
    static const std::shared_ptr<cConstructor> Kit = KitLoader::LoadKit(TestBasePath());
    return Kit;
}

// Runs the kit's message loop until Condition holds; no test waits this long unless it fails.
bool RunUntil(const std::function<bool()>& Condition, double Seconds = 30) {
    return Root()->Graphics()->FormSet()->RunMessageLoopUntil(Condition, Seconds);
}

TEST(KitRoot, CpuCoreCountIsTheAffinityAtItsFirstAnswerForTheWholeProcess) {
    cpu_set_t Saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof Saved, &Saved), 0);
    const std::int32_t First = Root()->CpuCoreCount();
    EXPECT_EQ(First, CPU_COUNT(&Saved));

    // Narrowed to its first allowed processor, the process keeps the workers it made from the first
    // answer, and the count keeps naming them.
    int FirstProcessor = 0;
    while (!CPU_ISSET(FirstProcessor, &Saved))
        ++FirstProcessor;
    cpu_set_t One;
    CPU_ZERO(&One);
    CPU_SET(FirstProcessor, &One);
    ASSERT_EQ(sched_setaffinity(0, sizeof One, &One), 0);
    const std::int32_t Narrowed = Root()->CpuCoreCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof Saved, &Saved), 0);
    EXPECT_EQ(Narrowed, First);
}

TEST(KitRoot, CopyMemoryCopiesAndRefusesANullAddress) {
    const std::vector<std::uint8_t> Source = {1, 2, 3, 4, 5, 6, 7};
    std::vector<std::uint8_t> Target(7, 0);
    Root()->CopyMemory(Target.data() + 1, Source.data(), 5);
    EXPECT_EQ(Target, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_THROW(Root()->CopyMemory(nullptr, Source.data(), 1), std::invalid_argument);
    Root()->CopyMemory(nullptr, nullptr, 0); // nothing to copy
}

TEST(KitRoot, KeyedListsAndTextBuildersOfTheRoot) {
    auto List = Root()->NewKeyedList(true, 1, true, {});
    List->Add(Variant("a"));
    List->Add(Variant("b"), {}, Variant(1), {});
    EXPECT_EQ(List->Item(1).ToText(), "b");
    EXPECT_EQ(List->Item(2).ToText(), "a");
    auto Text = Root()->NewTextBuilder();
    Text->Append("Orvane");
    EXPECT_EQ(Text->ToString(), "Orvane");
}

TEST(KitRoot, TimerTicksInTheKitsLoopUntilDropped) {
    auto Timer = Root()->NewTimer(1, true, Variant(std::int32_t(7)));
    EXPECT_EQ(Timer->Tag(), Variant(std::int32_t(7)));
    int Ticks = 0;
    const auto Ticking = Timer->Events.Timer.Subscribe([&] { ++Ticks; });
    ASSERT_TRUE(RunUntil([&] { return Ticks >= 3; }));
    Timer.reset();
    const int WhenDropped = Ticks;
    RunUntil([] { return false; }, 0.02);
    EXPECT_EQ(Ticks, WhenDropped);
}

TEST(KitRoot, WorkerLibraryComputesABandOnItsThread) {
    const std::string Library = TestBasePath() + "OrvaneThread.so";
    if (!std::filesystem::exists(Library)) GTEST_SKIP() << "the worker library is not built";
    auto Worker = Root()->ThreadHost()->CreateWorker("OrvaneThread_1_2", Library, "cOrvaneThread", 0);
    std::vector<Variant> Band;
    std::string Error = "no call finished";
    const auto Finished = Worker->Events.MethodFinished.Subscribe(
        [&](const std::string& Method, const Variant& Result, const std::string& ErrString,
            const std::string&, std::int32_t) {
            EXPECT_EQ(Method, "CalcOrvanePart");
            Error = ErrString;
            if (ErrString.empty()) Band = Result.ToArray();
        });
    const std::vector<Variant> Request = {Variant(std::int32_t(16)),
                                          Variant(std::int32_t(8)),
                                          Variant(std::int32_t(64)),
                                          Variant(-2.0),
                                          Variant(-1.21),
                                          Variant(0.05),
                                          Variant(0.01)};
    Worker->CallAsync("CalcOrvanePart", Request);
    ASSERT_TRUE(RunUntil([&] { return !Band.empty() || Error != "no call finished"; }));
    ASSERT_EQ(Error, "");
    // The four of every band, then the addresses of its counts and of the worker's palettes.
    ASSERT_EQ(Band.size(), 6u);
    EXPECT_NE(Band[0].ToIntPtr(), 0);
    EXPECT_NE(Band[4].ToIntPtr(), 0);
    EXPECT_NE(Band[5].ToIntPtr(), 0);
    EXPECT_EQ(Band[1].ToInt32(), 16);
    EXPECT_EQ(Band[2].ToInt32(), 8);
    EXPECT_EQ(Band[3].ToInt32(), 16384);
    // The row is readable on this thread at the address in the result, and it shows a picture: the
    // row crosses the set's edge, so its escape counts (and colours) differ.
    const auto* Row = static_cast<const std::uint32_t*>(Band[0].ToAddress());
    EXPECT_NE(std::count(Row, Row + 64, Row[0]), 64) << "every pixel has the colour " << Row[0];
    Worker->Shutdown(3.0);
}

} // namespace
