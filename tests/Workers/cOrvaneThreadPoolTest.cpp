/*
 * Checks how band requests travel from a wrapper to its worker and how results travel back through
 * the pool, with a fake kit in place of real threads. A request made on a wrapper is recorded in
 * the fake worker's Calls; a result handed to the worker's Finish comes back as the pool's
 * RowsFinished event, which the fixture stores in Deliveries. Settings of the fake host that make
 * a start fail or give no handle have to be made before the workers are added. The wrappers keep
 * their pool alive, so a test's pool ends only after its list of wrappers has been replaced.
 */
#include "Workers/cOrvaneThreadPool.h"
#include "Support/FakeKit.h"
#include "Workers/cOrvaneThreadWrapper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>

namespace {

// The arguments of one RowsFinished event. The stored Sender is a shared reference, so a recorded
// delivery keeps its wrapper alive until the entry is dropped.
struct cDelivery {
    std::shared_ptr<cOrvaneThreadWrapper> Sender;
    std::intptr_t pRow;
    std::int32_t RowStartIdx, RowCount, RowStride;
};

class OrvaneThreadPool : public ::testing::Test {
protected:
    // Subscribes before adding workers, so no event can be missed. The caller puts the returned
    // pool into Pools if TearDown is to release it.
    std::shared_ptr<cOrvaneThreadPool> MakePool(int Workers) {
        auto Pool = std::make_shared<cOrvaneThreadPool>();
        Subscriptions.Add(Pool->Events.RowsFinished,
                          [this](const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                                 std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowStride) {
                              Deliveries.push_back({Sender, pRow, RowStartIdx, RowCount, RowStride});
                          });
        // The index passed here is the one the wrapper later reports as ThreadIdx, and it equals
        // the wrapper's position in the list.
        for (int I = 0; I < Workers; ++I)
            Pool->AddThreadInstance(I);
        return Pool;
    }
    // Returns a shared reference: while a test holds it, replacing the pool's list does not
    // destroy that wrapper.
    static std::shared_ptr<cOrvaneThreadWrapper> WrapperAt(cOrvaneThreadPool& Pool, std::int32_t I) {
        return Pool.ThreadInstances->Item(I).As<cOrvaneThreadWrapper>();
    }
    // Breaks the pool's cycle so nothing outlives the test.
    void TearDown() override {
        // The pool owns the list, the list its wrappers, and each wrapper the pool; an empty list
        // cuts that ring. This runs before the members below are destroyed, so KitRoot can still
        // make the list.
        for (auto& Pool : Pools)
            Pool->ThreadInstances = KitRoot->NewKeyedList(false, 1, true);
    }

    // Declared first and therefore destroyed last, after the subscriptions, pools and deliveries
    // that came into being under the fake kit.
    cFakeKitScope Kit;
    std::vector<cDelivery> Deliveries;
    std::vector<std::shared_ptr<cOrvaneThreadPool>> Pools;
    cSubscriptions Subscriptions;
};

TEST_F(OrvaneThreadPool, WrappersAreInCreationOrderWithTheirWorkers) {
    auto Pool = Pools.emplace_back(MakePool(4));
    // The fake host records workers, paths, classes and flags in parallel lists, in order of
    // creation, so one index serves them all.
    const auto& Host = *Kit.Root->Threads;
    ASSERT_EQ(Pool->ThreadInstances->Count(), 4);
    for (std::int32_t I = 0; I < 4; ++I) {
        SCOPED_TRACE("item " + std::to_string(I));
        const auto Wrapper = WrapperAt(*Pool, I);
        EXPECT_EQ(Wrapper->ThreadIdx(), I);
        EXPECT_EQ(Wrapper->ThreadIdx(), I);
        EXPECT_EQ(Wrapper->GetTH(), Host.Workers[static_cast<std::size_t>(I)]);
        // The handle read by property name must be the same object that the typed getter gives.
        EXPECT_EQ(Wrapper->GetProperty("TH").ToObject(), Host.Workers[static_cast<std::size_t>(I)]);
        EXPECT_EQ(Host.Paths[static_cast<std::size_t>(I)], BasePath() + "OrvaneThread.so");
        EXPECT_EQ(Host.Classes[static_cast<std::size_t>(I)], "cOrvaneThread");
        EXPECT_EQ(Host.FlagsSeen[static_cast<std::size_t>(I)], 0);
    }
}

TEST_F(OrvaneThreadPool, ThreadKeysCarryThreadIdAndFullAddressAndAreUnique) {
    auto Pool = Pools.emplace_back(MakePool(4));
    const std::string Prefix = "OrvaneThread_" + std::to_string(gettid());
    std::set<std::string> Keys;
    for (std::int32_t I = 0; I < 4; ++I) {
        const std::string& Key = Kit.Root->Threads->Keys[static_cast<std::size_t>(I)];
        // A key ends in its wrapper's address as a signed decimal number. All four wrappers are
        // alive at once, so their addresses differ, and with them the keys.
        const auto Address = reinterpret_cast<std::intptr_t>(WrapperAt(*Pool, I).get());
        EXPECT_EQ(Key, Prefix + std::to_string(static_cast<std::int64_t>(Address)));
        Keys.insert(Key);
    }
    EXPECT_EQ(Keys.size(), 4u);

    // Addresses past 32 bits keep every digit; the high half of the address space reads negative.
    EXPECT_EQ(cOrvaneThreadWrapper::ThreadKey(reinterpret_cast<void*>(std::intptr_t{0x123456789ABC})),
              Prefix + "20015998343868");
    EXPECT_EQ(cOrvaneThreadWrapper::ThreadKey(reinterpret_cast<void*>(std::intptr_t{-16})), Prefix + "-16");
}

TEST_F(OrvaneThreadPool, FailedWorkerStartPassesOnAndAddsNothing) {
    // Two starts succeed and the third throws; the list must then still hold two wrappers, with no
    // entry for the failed one.
    Kit.Root->Threads->FailAfter = 2;
    auto Pool = Pools.emplace_back(MakePool(2));
    EXPECT_THROW(Pool->AddThreadInstance(2), std::runtime_error);
    EXPECT_EQ(Pool->ThreadInstances->Count(), 2);
}

TEST_F(OrvaneThreadPool, BandRequestGoesOutAsSevenTypedValues) {
    auto Pool = Pools.emplace_back(MakePool(1));
    auto Wrapper = WrapperAt(*Pool, 0);
    // The argument types are mixed on purpose: the 16-bit 16 and the double 8.0 must both reach
    // the worker as 32-bit integers.
    const Variant ByName[] = {
        Variant(std::int16_t{16}), 8.0, Variant(std::int32_t{800}), -2.0, -1.21, 0.004, 0.5};
    Wrapper->CallMethod("CalcOrvanePart", ByName);
    Wrapper->CalcOrvanePart(24, 8, 640, 1.5, 2.5, 0.25, 0.125);

    const auto& Calls = Kit.Root->Threads->Workers[0]->Calls;
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].MethodName, "CalcOrvanePart");
    EXPECT_THAT(Calls[0].Values, ::testing::ElementsAre(Variant(std::int32_t{16}), Variant(std::int32_t{8}),
                                                        Variant(std::int32_t{800}), Variant(-2.0),
                                                        Variant(-1.21), Variant(0.004), Variant(0.5)));
    EXPECT_THAT(Calls[1].Values, ::testing::ElementsAre(Variant(std::int32_t{24}), Variant(std::int32_t{8}),
                                                        Variant(std::int32_t{640}), Variant(1.5),
                                                        Variant(2.5), Variant(0.25), Variant(0.125)));

    const Variant TooFew[] = {Variant(std::int32_t{0})};
    EXPECT_THROW(Wrapper->CallMethod("CalcOrvanePart", TooFew), std::invalid_argument);
    // The seven arguments are the ones accepted above, so only the misspelled name can cause this
    // refusal.
    EXPECT_THROW(Wrapper->CallMethod("CalcOrvaneParts", ByName), std::invalid_argument);
}

TEST_F(OrvaneThreadPool, BandRequestAtAStepLimitGoesOutAsEightTypedValues) {
    auto Pool = Pools.emplace_back(MakePool(1));
    auto Wrapper = WrapperAt(*Pool, 0);
    const Variant ByName[] = {
        Variant(std::int16_t{16}), 8.0, Variant(std::int32_t{800}), -2.0, -1.21, 0.004, 0.5, 4095.0};
    // By name the limit comes as the double 4095.0 and must go out as the 32-bit integer 4095,
    // last of the eight values.
    Wrapper->CallMethod("CalcOrvanePartAtLimit", ByName);
    Wrapper->CalcOrvanePartAtLimit(24, 8, 640, 1.5, 2.5, 0.25, 0.125, 65535);

    const auto& Calls = Kit.Root->Threads->Workers[0]->Calls;
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].MethodName, "CalcOrvanePartAtLimit");
    EXPECT_THAT(Calls[0].Values,
                ::testing::ElementsAre(Variant(std::int32_t{16}), Variant(std::int32_t{8}),
                                       Variant(std::int32_t{800}), Variant(-2.0), Variant(-1.21),
                                       Variant(0.004), Variant(0.5), Variant(std::int32_t{4095})));
    EXPECT_EQ(Calls[1].MethodName, "CalcOrvanePartAtLimit");
    EXPECT_EQ(Calls[1].Values.at(7), Variant(std::int32_t{65535}));

    // Seven values would do for CalcOrvanePart, but here the step limit is lacking.
    const Variant Seven[] = {Variant(std::int32_t{0}), 8.0, 800.0, 0.0, 0.0, 1.0, 1.0};
    EXPECT_THROW(Wrapper->CallMethod("CalcOrvanePartAtLimit", Seven), std::invalid_argument);
}

TEST_F(OrvaneThreadPool, WrapperWithoutHandleIgnoresRequestsAndShutsNothingDown) {
    // Set before the pool is filled: the wrapper is still created and listed, but holds a null
    // handle.
    Kit.Root->Threads->GiveNoHandle = true;
    auto Pool = Pools.emplace_back(MakePool(1));
    auto Wrapper = WrapperAt(*Pool, 0);
    EXPECT_EQ(Wrapper->GetTH(), nullptr);
    EXPECT_TRUE(Wrapper->GetProperty("TH").ToObject() == nullptr);
    const Variant Band[] = {
        Variant(std::int32_t{0}), Variant(std::int32_t{8}), Variant(std::int32_t{800}), 0.0, 0.0, 1.0, 1.0};
    EXPECT_NO_THROW(Wrapper->CallMethod("CalcOrvanePart", Band));
    EXPECT_NO_THROW(Wrapper->CalcOrvanePart(0, 8, 800, 0, 0, 1, 1));
    EXPECT_TRUE(Kit.Root->Threads->Workers.empty());
    EXPECT_TRUE(Deliveries.empty());
    // Its destruction has no handle to shut down and must not fail for it.
    Wrapper.reset();
    // With the local reference gone, replacing the list drops the last one, so the wrapper's
    // destructor runs inside this check and not later in TearDown.
    EXPECT_NO_THROW(Pool->ThreadInstances = KitRoot->NewKeyedList(false, 1, true));
}

TEST_F(OrvaneThreadPool, BandResultRaisesRowsFinishedWithTheSameValuesInOrder) {
    auto Pool = Pools.emplace_back(MakePool(2));
    // Eight rows of 4096 four-byte pixels, which matches the row count 8 and the stride of 16384
    // bytes in the result below.
    static std::uint32_t Buffer[8 * 4096];
    const auto Address = reinterpret_cast<std::intptr_t>(Buffer);
    const Variant Result(Variant::Array{Variant(Address), Variant(std::int32_t{16}), Variant(std::int32_t{8}),
                                        Variant(std::int32_t{16384})});
    // A band at a raised step limit comes back in the same form.
    for (const char* Method : {"CalcOrvanePart", "CalcOrvanePartAtLimit"}) {
        SCOPED_TRACE(Method);
        // Cleared for each method, so that the count of one below belongs to this method alone.
        Deliveries.clear();
        // The second of two workers finishes, so a pool that named the wrong wrapper as sender
        // would be noticed.
        Kit.Root->Threads->Workers[1]->Finish(Method, Result);
        ASSERT_EQ(Deliveries.size(), 1u);
        EXPECT_EQ(Deliveries[0].Sender, WrapperAt(*Pool, 1));
        EXPECT_EQ(Deliveries[0].pRow, Address);
        EXPECT_EQ(Deliveries[0].RowStartIdx, 16);
        EXPECT_EQ(Deliveries[0].RowCount, 8);
        EXPECT_EQ(Deliveries[0].RowStride, 16384);
    }
}

TEST_F(OrvaneThreadPool, FailedCallReportsToTheDeliveryAndRaisesNothing) {
    Pools.emplace_back(MakePool(1));
    auto& Worker = *Kit.Root->Threads->Workers[0];
    // The worker's own words reach the report, not just the empty result.
    EXPECT_THAT(
        [&] { Worker.Events.MethodFinished("CalcOrvanePart", Variant(), "it broke", "cOrvaneThread", 5); },
        testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("it broke")));
    // Two values where a result has four: the call must fail before the event is raised, or a
    // subscriber would get an incomplete band.
    const Variant Short(Variant::Array{Variant(std::int32_t{1}), Variant(std::int32_t{2})});
    EXPECT_THROW(Worker.Finish("CalcOrvanePart", Short), std::out_of_range);
    EXPECT_TRUE(Deliveries.empty());
}

// Takes WithParamInterface and not TestWithParam, because the fixture already derives from
// ::testing::Test and a second such base would be ambiguous.
class OrvaneThreadPoolOtherMethod : public OrvaneThreadPool,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(OrvaneThreadPoolOtherMethod, RaisesNothing) {
    Pools.emplace_back(MakePool(1));
    // A well-formed result of four values, so that only the method name can be the reason why
    // nothing is raised.
    const Variant Result(Variant::Array{Variant(std::intptr_t{4096}), Variant(std::int32_t{0}),
                                        Variant(std::int32_t{8}), Variant(std::int32_t{16384})});
    Kit.Root->Threads->Workers[0]->Finish(GetParam(), Result);
    EXPECT_TRUE(Deliveries.empty()) << "method name '" << GetParam() << "'";
}

// The names differ from the real one in case, by a trailing space or by missing letters: the match
// has to be exact. The cases keep GoogleTest's numbered names, as a space or an empty string is
// not valid in a test name.
INSTANTIATE_TEST_SUITE_P(Names, OrvaneThreadPoolOtherMethod,
                         ::testing::Values("calcorvanepart", "CALCORVANEPART", "CalcOrvanepart",
                                           "CalcOrvanePart ", "CalcOrvane", "CancelExecution", ""));

TEST_F(OrvaneThreadPool, ReplacingTheListShutsEveryWorkerDownOnceAndFreesThePool) {
    std::weak_ptr<cOrvaneThreadPool> Weak;
    {
        // Deliberately not put into Pools: a reference held there would keep Weak from expiring.
        auto Pool = MakePool(3);
        Weak = Pool;
    }
    // The wrappers hold the pool: dropping the last outside reference does not end it.
    auto Pool = Weak.lock();
    ASSERT_TRUE(Pool);
    // The fake host holds the workers itself, so they can still be examined after the wrappers and
    // the pool are gone.
    const auto& Workers = Kit.Root->Threads->Workers;
    for (const auto& Worker : Workers)
        EXPECT_EQ(Worker->Shutdowns, 0);

    // The local Pool keeps the object alive while its own member is assigned and the wrappers let
    // go of it; the reset that follows then drops the last reference.
    Pool->ThreadInstances = KitRoot->NewKeyedList(false, 1, true);
    Pool.reset();
    EXPECT_TRUE(Weak.expired());
    for (std::size_t I = 0; I < Workers.size(); ++I) {
        SCOPED_TRACE("worker " + std::to_string(I));
        // Exactly one: a worker left running and a worker shut down twice would both fail here.
        EXPECT_EQ(Workers[I]->Shutdowns, 1);
        EXPECT_EQ(Workers[I]->LastShutdownTimeout, 3.0);
        // Unsubscribed: a late completion reaches nobody.
        EXPECT_FALSE(Workers[I]->Events.MethodFinished);
    }
}

} // namespace
