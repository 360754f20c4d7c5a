/*
 * Tests the keyed list, the text builder and the tick timer that the Vellox5 factory functions
 * hand out. Two tables drive the list, and each case starts from a fresh one: the first table
 * compares the contents after appends, an insert or a remove, the second compares the whole
 * failure text and checks that the count stayed as it was. The timer tests run a message loop
 * through RunUntil: they wait for ticks under a 10 s limit, and check for silence by running the
 * loop for 20 ms on a condition that is never true.
 */
#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One step applied to a fresh list: the items added in order, then an optional insert or remove.
struct cListCase {
    const char* Name;
    bool OneBased;
    std::vector<std::int32_t> Initial;
    // With None the list stays as the initial items left it and Position is not read.
    enum { None, Insert, Remove } Step;
    std::int32_t Position; // of the insert or remove
    std::vector<std::int32_t> Expected;
};

// Reads through Item in the list's own numbering, so OneBased must match the flag the list was
// created with. Three items are read at 1, 2, 3 or at 0, 1, 2; an empty list gives no reads, so
// Item is never asked for a position it would refuse.
std::vector<std::int32_t> Contents(const cKeyedList& List, bool OneBased) {
    std::vector<std::int32_t> Out;
    const std::int32_t First = OneBased ? 1 : 0;
    for (std::int32_t P = First; P < First + List.Count(); ++P)
        Out.push_back(List.Item(P).ToInt32());
    return Out;
}

class KeyedListTest : public testing::TestWithParam<cListCase> {};

TEST_P(KeyedListTest, ResultingItemsInOrder) {
    const cListCase& C = GetParam();
    auto List = Vellox5::NewKeyedList(C.OneBased);
    for (const std::int32_t V : C.Initial)
        List->Add(Variant(V));
    // The arguments after the value are key, Before and After; only Before is given here. 99
    // occurs in no Initial list, so its place in the result is unambiguous.
    if (C.Step == cListCase::Insert) List->Add(Variant(std::int32_t(99)), {}, Variant(C.Position), {});
    if (C.Step == cListCase::Remove) List->Remove(C.Position);
    EXPECT_EQ(Contents(*List, C.OneBased), C.Expected);
    EXPECT_EQ(List->Count(), static_cast<std::int32_t>(C.Expected.size()));
}

// An insert may name the position just past the last item, which appends: with two items in
// one-based numbering, position 3 gives 10, 20, 99. Name becomes part of the test's name, so it
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedListTest,
    testing::Values(
        cListCase{"AppendZeroBased", false, {10, 20, 30}, cListCase::None, 0, {10, 20, 30}},
        cListCase{"AppendOneBased", true, {10, 20, 30}, cListCase::None, 0, {10, 20, 30}},
        cListCase{"InsertIntoEmptyZeroBased", false, {}, cListCase::Insert, 0, {99}},
        cListCase{"InsertIntoEmptyOneBased", true, {}, cListCase::Insert, 1, {99}},
        cListCase{"InsertBeforeFirstOneBased", true, {10, 20}, cListCase::Insert, 1, {99, 10, 20}},
        cListCase{"InsertBeforeSecondZeroBased", false, {10, 20}, cListCase::Insert, 1, {10, 99, 20}},
        cListCase{"InsertAtEndOneBased", true, {10, 20}, cListCase::Insert, 3, {10, 20, 99}},
        cListCase{"RemoveFirstOneBased", true, {10, 20, 30}, cListCase::Remove, 1, {20, 30}},
        cListCase{"RemoveMiddleZeroBased", false, {10, 20, 30}, cListCase::Remove, 1, {10, 30}},
        cListCase{"RemoveLastZeroBased", false, {10, 20, 30}, cListCase::Remove, 2, {10, 20}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Out-of-range positions fail with a message naming the position and the valid range.
struct cRangeCase {
    const char* Name;
    bool OneBased;
    std::int32_t Count;
    // Selects the one call that is expected to throw.
    enum { Item, Remove, Insert } Operation;
    std::int32_t Position;
    const char* Message;
};

class KeyedListRangeTest : public testing::TestWithParam<cRangeCase> {};

TEST_P(KeyedListRangeTest, FailsNamingPositionAndRange) {
    const cRangeCase& C = GetParam();
    auto List = Vellox5::NewKeyedList(C.OneBased);
    for (std::int32_t I = 0; I < C.Count; ++I)
        List->Add(Variant(I));
    // FAIL returns from the test body, so the count check below is reached only after the expected
    // exception. An exception of another type is not caught here and fails the test.
    try {
        if (C.Operation == cRangeCase::Item) List->Item(C.Position);
        if (C.Operation == cRangeCase::Remove) List->Remove(C.Position);
        if (C.Operation == cRangeCase::Insert) List->Add(Variant(1), {}, Variant(C.Position), {});
        FAIL() << "no failure for position " << C.Position;
    } catch (const std::out_of_range& Failure) {
        EXPECT_STREQ(Failure.what(), C.Message);
    }
    EXPECT_EQ(List->Count(), C.Count) << "a failed operation changed the list";
}

// The valid range depends on the operation: with two items in one-based numbering, Item takes 1 to
// 2 but an insert takes 1 to 3. An empty list has no valid position for Item, hence its different
// message, while an insert still has one, reported as 1 to 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedListRangeTest,
    testing::Values(
        cRangeCase{"ItemZeroOfOneBased", true, 2, cRangeCase::Item, 0,
                   "cKeyedList.Item: position 0 is outside 1 to 2"},
        cRangeCase{"ItemPastEndZeroBased", false, 2, cRangeCase::Item, 2,
                   "cKeyedList.Item: position 2 is outside 0 to 1"},
        cRangeCase{
            "ItemOfEmpty", false, 0, cRangeCase::Item, 0,
            "cKeyedList.Item: position 0 is outside the list, which is empty (positions count from 0)"},
        cRangeCase{"RemoveNegative", false, 1, cRangeCase::Remove, -1,
                   "cKeyedList.Remove: position -1 is outside 0 to 0"},
        cRangeCase{"InsertPastEnd", true, 2, cRangeCase::Insert, 4,
                   "cKeyedList.Add: position 4 is outside 1 to 3"},
        cRangeCase{"InsertZeroIntoEmptyOneBased", true, 0, cRangeCase::Insert, 0,
                   "cKeyedList.Add: position 0 is outside 1 to 1"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(KeyedList, RefusesKeysAndAfterAndKeepsItemsByValue) {
    auto List = Vellox5::NewKeyedList(false);
    // Turns the outcome into text, so a single comparison covers both a missing exception and a
    // wrong message.
    const auto FailureOf = [&](const Variant& Key, const Variant& After) {
        try {
            List->Add(Variant(1), Key, {}, After);
        } catch (const std::invalid_argument& Failure) {
            return std::string(Failure.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(FailureOf(Variant("k1"), {}),
              "cKeyedList.Add: the list holds no keys, but the key 'k1' was given");
    EXPECT_EQ(FailureOf({}, Variant(0)),
              "cKeyedList.Add: only 'Before' places an item, but 'After' '0' was given");
    // Both refused calls must have added nothing; the Item(0) below also relies on this to find
    // the text added next.
    EXPECT_EQ(List->Count(), 0);
    std::string Text = "first";
    List->Add(Variant(Text));
    Text = "changed";
    EXPECT_EQ(List->Item(0).ToText(), "first");
    EXPECT_EQ(List->Count(), 1);
}

// The builder puts nothing between pieces: the commas and spaces in the result come from the
// pieces themselves.
TEST(TextBuilder, JoinsAppendedPieces) {
    auto Builder = Vellox5::NewTextBuilder();
    EXPECT_EQ(Builder->ToString(), "");
    for (const char* Piece : {"WorkerThreads: ", "4", ", Time needed: ", "12 msec"})
        Builder->Append(Piece);
    EXPECT_EQ(Builder->ToString(), "WorkerThreads: 4, Time needed: 12 msec");
}

TEST(TickTimer, TicksWhileEnabledAndStopsWhenDropped) {
    auto Loop = cMessageLoop::Create();
    auto Timer = Vellox5::NewTickTimer(Loop, 1, true, Variant("fade"));
    EXPECT_EQ(Timer->Tag().ToText(), "fade");
    int Ticks = 0;
    const auto Ticking = Timer->Events.Timer.Subscribe([&] { ++Ticks; });
    EXPECT_TRUE(Loop->RunUntil([&] { return Ticks >= 3; }, 10s));

    Timer->SetEnabled(false);
    // The wait above ends at three or more ticks, so the later checks compare with the count
    // reached, not with 3.
    const int WhenDisabled = Ticks;
    // The condition never holds, so the loop runs for the full 20 ms, many times the 1 ms
    // interval.
    Loop->RunUntil([] { return false; }, 20ms);
    EXPECT_EQ(Ticks, WhenDisabled) << "ticked while disabled";

    Timer->SetEnabled(true);
    EXPECT_TRUE(Loop->RunUntil([&] { return Ticks > WhenDisabled; }, 10s));
    std::weak_ptr<cTickTimer> Watch = Timer;
    Timer.reset();
    // Expiry while Loop and Ticking still exist shows that neither keeps the timer alive.
    EXPECT_TRUE(Watch.expired());
    const int WhenDropped = Ticks;
    Loop->RunUntil([] { return false; }, 20ms);
    EXPECT_EQ(Ticks, WhenDropped) << "ticked after its last holder dropped it";
}

TEST(TickTimer, SurvivesItsOwnHandlerDroppingIt) {
    auto Loop = cMessageLoop::Create();
    std::shared_ptr<cTickTimer> Timer = Vellox5::NewTickTimer(Loop, 1, true, {});
    std::weak_ptr<cTickTimer> Watch = Timer;
    int Ticks = 0;
    bool AliveInHandler = false;
    const auto Ticking = Timer->Events.Timer.Subscribe([&] {
        ++Ticks;
        Timer.reset(); // the last holder goes while its tick is being delivered
        // Has to be read inside the handler: the test's own pointer is already empty, so the timer
        // lives on only if the delivery of the tick holds it.
        AliveInHandler = !Watch.expired();
    });
    EXPECT_TRUE(Loop->RunUntil([&] { return Ticks == 1; }, 10s));
    EXPECT_TRUE(AliveInHandler);
    // That hold must end with the delivery, or the dropped timer would stay alive.
    EXPECT_TRUE(Watch.expired());
    Loop->RunUntil([] { return false; }, 20ms);
    EXPECT_EQ(Ticks, 1);
}

TEST(TickTimer, RefusesAnIntervalBelowOneMillisecond) {
    auto Loop = cMessageLoop::Create();
    // 0 is the nearest value below the limit; the tests above create their timers with 1.
    EXPECT_THROW(Vellox5::NewTickTimer(Loop, 0, true, {}), std::invalid_argument);
}

} // namespace
