// The parallel loops of the worker library: every index run once, the loops of many bands at once
// sharing one helper a core, and a failure ending its loop and leaving with it.

#include "modEveryCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Twenty callers at once, as twenty workers finishing bands, each with a loop of its own: every index
// of every loop runs once, and all of them together run on the callers and at most one helper a core
// besides (a thread a core for each caller would be hundreds).
TEST(SharedCores, LoopsOfManyCallersShareOneHelperACore) {
    constexpr std::size_t Callers = 20, Count = 300;
    std::vector<std::vector<std::atomic<int>>> Runs(Callers);
    for (auto& R : Runs)
        R = std::vector<std::atomic<int>>(Count);
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    {
        std::vector<std::jthread> Calling;
        for (std::size_t c = 0; c < Callers; ++c)
            Calling.emplace_back([&, c] {
                modEveryCore::OnSharedCores(Count, [&](std::size_t k) {
                    ++Runs[c][k];
                    {
                        const std::lock_guard Hold(Lock);
                        Threads.insert(std::this_thread::get_id());
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                });
            });
    }
    for (std::size_t c = 0; c < Callers; ++c)
        for (std::size_t k = 0; k < Count; ++k)
            ASSERT_EQ(Runs[c][k].load(), 1) << "caller " << c << ", index " << k;
    EXPECT_LE(Threads.size(), Callers + modEveryCore::Cores() - 1);
}

// One caller's long loop is shared with the idle helpers: it does not run on the caller alone.
TEST(SharedCores, ALongLoopTakesTheIdleHelpers) {
    if (modEveryCore::Cores() < 2) GTEST_SKIP() << "one core: no helper to take";
    std::mutex Lock;
    std::set<std::thread::id> Threads;
    modEveryCore::OnSharedCores(64, [&](std::size_t) {
        {
            const std::lock_guard Hold(Lock);
            Threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    EXPECT_GT(Threads.size(), 1u);
}

// The first failure leaves the loop once no helper works on it, the indices not yet begun are not
// begun, and the helpers serve the next loop as before.
TEST(SharedCores, AFailureEndsItsLoopAndLeavesWithIt) {
    constexpr std::size_t Count = 10000;
    std::atomic<std::size_t> Begun{0};
    EXPECT_THROW(modEveryCore::OnSharedCores(Count,
                                             [&](std::size_t k) {
                                                 ++Begun;
                                                 if (k == 5) throw std::runtime_error("index 5");
                                                 std::this_thread::sleep_for(std::chrono::microseconds(20));
                                             }),
                 std::runtime_error);
    EXPECT_LT(Begun.load(), Count);
    std::atomic<std::size_t> Done{0};
    modEveryCore::OnSharedCores(100, [&](std::size_t) { ++Done; });
    EXPECT_EQ(Done.load(), 100u);
}

} // namespace
