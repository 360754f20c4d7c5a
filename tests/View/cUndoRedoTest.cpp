/*
 * Drives the undo history through saves and steps and checks its count, its position and whether
 * undo and redo are enabled. Position counts from the newest state, which is 1, so a step back
 * raises it, up to Count; an empty history has 0 for both. A save drops the states newer than the
 * current one and puts the new state at 1. A step past either end gives null and leaves the
 * position alone.
 */
#include "View/cUndoRedo.h"
#include "Support/FakeKit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A state the history cannot tell from any other object.
class cTag : public cDispatch {
public:
    explicit cTag(std::string Name) : Name(std::move(Name)) {}
    std::string_view ClassName() const override { return "cTag"; }
    std::string Name;
};

// Gives null the name "none", so a table row can expect it like a state's name. The cast relies on
// every saved state being a cTag.
std::string NameOf(const std::shared_ptr<cDispatch>& State) {
    if (!State) return "none";
    return std::dynamic_pointer_cast<cTag>(State)->Name;
}

// Count, Position and the flags are those after the step. In every row Undo holds exactly when
// Position is below Count, and Redo when Position is above 1.
struct cStep {
    char Op; // 'S' SaveState of Arg, 'P' PreviousState, 'N' NextState
    const char* Arg;
    std::int32_t Count, Position;
    const char* Returns; // what PreviousState or NextState gave ("" after SaveState)
    bool Undo, Redo;
};

TEST(UndoRedo, WorkedSequence) {
    cFakeKitScope Kit;
    // Two steps back from C reach A at position 3. Saving D there drops C and B, which leaves D
    // and A, hence a count of 2 and nothing for the following 'N' to return.
    const std::vector<cStep> Steps = {
        {'S', "A", 1, 1, "", false, false},   {'S', "B", 2, 1, "", true, false},
        {'S', "C", 3, 1, "", true, false},    {'P', "", 3, 2, "B", true, true},
        {'P', "", 3, 3, "A", false, true},    {'S', "D", 2, 1, "", true, false},
        {'N', "", 2, 1, "none", true, false}, {'P', "", 2, 2, "A", false, true},
        {'P', "", 2, 2, "none", false, true}, {'N', "", 2, 1, "D", true, false},
    };
    cUndoRedo History;
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(History.Position(), 0);
    EXPECT_FALSE(History.UndoEnabled());
    EXPECT_FALSE(History.RedoEnabled());

    // Keeps each saved object by name, so that a returned pointer can be compared with the one
    // handed in.
    std::map<std::string, std::shared_ptr<cDispatch>> Saved;
    for (std::size_t I = 0; I < Steps.size(); ++I) {
        const cStep& Step = Steps[I];
        SCOPED_TRACE("step " + std::to_string(I + 1) + " '" + Step.Op + "' " + Step.Arg);
        std::shared_ptr<cDispatch> Got;
        if (Step.Op == 'S') {
            Saved[Step.Arg] = std::make_shared<cTag>(Step.Arg);
            History.SaveState(Saved[Step.Arg]);
        } else {
            Got = Step.Op == 'P' ? History.PreviousState() : History.NextState();
            EXPECT_EQ(NameOf(Got), Step.Returns);
            // The history hands back the very object it was given.
            if (Got) {
                EXPECT_EQ(Got, Saved[Step.Returns]);
            }
        }
        EXPECT_EQ(History.Count(), Step.Count);
        EXPECT_EQ(History.Position(), Step.Position);
        EXPECT_EQ(History.UndoEnabled(), Step.Undo);
        EXPECT_EQ(History.RedoEnabled(), Step.Redo);
    }
}

TEST(UndoRedo, EmptyOrWithOneStateEnablesNothingAndStepsGiveNoneAndStay) {
    cFakeKitScope Kit;
    for (std::int32_t States = 0; States <= 1; ++States) {
        SCOPED_TRACE(std::to_string(States) + " states");
        cUndoRedo History;
        if (States == 1) History.SaveState(std::make_shared<cTag>("A"));
        EXPECT_FALSE(History.UndoEnabled());
        EXPECT_FALSE(History.RedoEnabled());
        EXPECT_EQ(History.PreviousState(), nullptr);
        EXPECT_EQ(History.NextState(), nullptr);
        // The number of states is also the expected position: 0 when empty, 1 with a single state.
        EXPECT_EQ(History.Position(), States);
    }
}

TEST(UndoRedo, ClearForgetsEverythingAndSaveStartsAfresh) {
    cFakeKitScope Kit;
    cUndoRedo History;
    for (const char* Name : {"A", "B", "C"})
        History.SaveState(std::make_shared<cTag>(Name));
    // Moves to position 2 first, so that Clear has more than a position of 1 to reset.
    History.PreviousState();
    History.Clear();
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(History.Position(), 0);
    History.SaveState(std::make_shared<cTag>("D"));
    EXPECT_EQ(History.Count(), 1);
    EXPECT_EQ(History.Position(), 1);
    // Null here shows that D has no older state: A, B and C are gone.
    EXPECT_EQ(History.PreviousState(), nullptr);
}

// SaveState at position p discards exactly the p - 1 newer states, and the older ones stay in order.
class UndoRedoSaveAtPosition : public ::testing::TestWithParam<int> {};

TEST_P(UndoRedoSaveAtPosition, DiscardsOnlyTheNewerStates) {
    cFakeKitScope Kit;
    const int Position = GetParam();
    cUndoRedo History;
    for (const char* Name : {"S1", "S2", "S3", "S4", "S5"})
        History.SaveState(std::make_shared<cTag>(Name));
    // Saving leaves the position at 1, so Position - 1 steps back reach the wanted one.
    for (int I = 1; I < Position; ++I)
        History.PreviousState();
    ASSERT_EQ(History.Position(), Position);

    History.SaveState(std::make_shared<cTag>("X"));
    // At position 3, S5 and S4 go and X joins S3, S2 and S1: 5 - 2 + 1 = 4.
    EXPECT_EQ(History.Count(), 5 - (Position - 1) + 1);
    EXPECT_EQ(History.Position(), 1);
    // Walking back from X meets the states that were at Position and older, newest first.
    for (int Older = 6 - Position; Older >= 1; --Older)
        EXPECT_EQ(NameOf(History.PreviousState()), "S" + std::to_string(Older));
    EXPECT_EQ(History.PreviousState(), nullptr);
}

// Position 1 discards nothing and gives 6 states; position 5, the oldest, keeps only S1 beside X.
INSTANTIATE_TEST_SUITE_P(Positions, UndoRedoSaveAtPosition, ::testing::Values(1, 2, 3, 5));

} // namespace
