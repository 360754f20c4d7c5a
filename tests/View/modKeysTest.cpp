// The key table: every key it lists gives its own row's action, no key is listed twice, and the
// modifiers decide as the rows say.

#include "View/modKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace KeyCodes;
using modKeys::cAction;

// A row listed after another that already takes one of its keys would never act: each key, with
// exactly its required modifiers, is found in its own row; every row has a name, help and a key.
TEST(KeyTable, EveryKeyGivesItsOwnRow) {
    std::set<std::pair<std::int32_t, std::int32_t>> Seen;
    for (const modKeys::cKeyAction& Row : modKeys::Table) {
        EXPECT_FALSE(Row.Name.empty());
        EXPECT_FALSE(Row.Help.empty()) << Row.Name;
        int Keys = 0;
        for (const modKeys::cChord& Chord : Row.Chords) {
            if (Chord.KeyCode == 0) continue;
            ++Keys;
            EXPECT_FALSE(Chord.Label.empty()) << Row.Name;
            EXPECT_EQ((Chord.Required & Chord.Refused), 0) << Chord.Label << " can never be pressed";
            EXPECT_EQ(modKeys::Find(Chord.KeyCode, Chord.Required), &Row) << Chord.Label;
            EXPECT_TRUE(Seen.insert({Chord.KeyCode, Chord.Required}).second)
                << Chord.Label << " is listed twice";
        }
        EXPECT_GT(Keys, 0) << Row.Name;
    }
}

struct cKeyCase {
    std::int32_t KeyCode, Shift;
    std::optional<cAction> Action;
};

class KeyModifiers : public testing::TestWithParam<cKeyCase> {};

TEST_P(KeyModifiers, DecideTheAction) {
    const modKeys::cKeyAction* Row = modKeys::Find(GetParam().KeyCode, GetParam().Shift);
    if (!GetParam().Action) {
        EXPECT_EQ(Row, nullptr) << (Row ? std::string(Row->Name) : "");
        return;
    }
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->Action, *GetParam().Action) << Row->Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyModifiers,
    testing::Values(
        // Shift with "=" is "+"; Ctrl takes the view's plain keys away.
        cKeyCase{Equals, ShiftMask, cAction::ZoomIn}, cKeyCase{Equals, CtrlMask, std::nullopt},
        cKeyCase{Left, AltMask, cAction::PanLeft}, cKeyCase{RightBracket, ShiftMask, cAction::RaiseStepLimit},
        cKeyCase{LeftBracket, CtrlMask, std::nullopt},
        // Undo and Redo: Shift turns Ctrl+Z into Redo; Backspace undoes, but not with Ctrl.
        cKeyCase{Letter('Z'), CtrlMask, cAction::Undo},
        cKeyCase{Letter('Z'), CtrlMask | AltMask, cAction::Undo},
        cKeyCase{Letter('Z'), CtrlMask | ShiftMask, cAction::Redo}, cKeyCase{Letter('Z'), 0, std::nullopt},
        cKeyCase{Back, ShiftMask, cAction::Undo}, cKeyCase{Back, CtrlMask, std::nullopt},
        cKeyCase{Letter('Y'), CtrlMask | ShiftMask, cAction::Redo},
        // The window's keys: F11 alone only; Ctrl+C and V with Shift but not with Alt; Ctrl+S saves
        // the picture, with Shift a poster.
        cKeyCase{F(11), 0, cAction::FullScreen}, cKeyCase{F(11), ShiftMask, std::nullopt},
        cKeyCase{Letter('S'), CtrlMask, cAction::SavePicture},
        cKeyCase{Letter('S'), CtrlMask | ShiftMask, cAction::SavePoster},
        cKeyCase{Letter('S'), CtrlMask | AltMask, std::nullopt},
        cKeyCase{Letter('V'), CtrlMask, cAction::PastePlace},
        // c and Shift+C step through the palettes; with Ctrl it is the copy.
        cKeyCase{Letter('C'), 0, cAction::NextPalette},
        cKeyCase{Letter('C'), ShiftMask, cAction::PreviousPalette},
        cKeyCase{Letter('C'), CtrlMask | ShiftMask, cAction::CopyPlace},
        // "," and "." shift the colours (with Shift too, where a layout puts them there); P cycles them.
        cKeyCase{Comma, 0, cAction::ShiftColoursBack}, cKeyCase{Period, ShiftMask, cAction::ShiftColoursOn},
        cKeyCase{Period, CtrlMask, std::nullopt}, cKeyCase{Letter('P'), 0, cAction::CycleColours},
        cKeyCase{Letter('P'), CtrlMask, std::nullopt},
        // S alone colours smoothly; with Ctrl it saves.
        cKeyCase{Letter('S'), 0, cAction::ToggleSmooth},
        cKeyCase{Letter('S'), ShiftMask, cAction::ToggleSmooth},
        cKeyCase{F(5), ShiftMask, cAction::Recompute}));

} // namespace
