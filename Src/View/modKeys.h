#pragma once
// Every key of the viewer and what it does, in one table: the main window and the view act on a key
// by looking it up here, and a list of the keys for the user reads the same rows. A new key is a row
// (and, for a new action, the action's case where the main window or the view performs it).

#include "KeyCodes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace modKeys {

enum class cAction {
    // The view's.
    Undo,
    Redo,
    CancelSelection,
    ZoomIn,
    ZoomOut,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    GoHome,
    Recompute,
    RaiseStepLimit,
    LowerStepLimit,
    ToggleDeepPath,
    NextPalette,
    PreviousPalette,
    ShiftColoursBack,
    ShiftColoursOn,
    CycleColours,
    ToggleSmooth,
    // The main window's.
    ShowHelp,
    FullScreen,
    SavePicture,
    SavePoster,
    CopyPlace,
    PastePlace,
};

// One key with its modifiers: every modifier bit of Required held and none of Refused; the others
// may be held or not (Shift with "=" is still "=").
struct cChord {
    std::int32_t KeyCode = 0; // 0: no chord
    std::int32_t Required = 0;
    std::int32_t Refused = 0;
    std::string_view Label; // the key as the user reads it: "Ctrl+Z"

    constexpr bool Matches(std::int32_t Code, std::int32_t Shift) const {
        return KeyCode != 0 && Code == KeyCode && (Shift & Required) == Required && (Shift & Refused) == 0;
    }
};

// An action, its name and its help text, and the keys that give it.
struct cKeyAction {
    cAction Action;
    std::string_view Name;
    std::string_view Help;
    std::array<cChord, 3> Chords;
};

using namespace KeyCodes;

// A key alone, with Shift or Alt held or not but never Ctrl, as most of the view's keys are.
constexpr cChord Plain(std::int32_t KeyCode, std::string_view Label) {
    return {KeyCode, 0, CtrlMask, Label};
}

// The keys, each in the first row that lists it.
inline constexpr cKeyAction Table[] = {
    {cAction::Undo,
     "Undo",
     "one step back through the history",
     {{{Letter('Z'), CtrlMask, ShiftMask, "Ctrl+Z"}, {Back, 0, CtrlMask, "Backspace"}}}},
    {cAction::Redo,
     "Redo",
     "one step forward through the history",
     {{{Letter('Y'), CtrlMask, 0, "Ctrl+Y"}, {Letter('Z'), CtrlMask | ShiftMask, 0, "Ctrl+Shift+Z"}}}},
    {cAction::CancelSelection,
     "Cancel the selection",
     "during a drag: the selection disappears and the release zooms nothing; while a poster is "
     "being computed: stops it",
     {{Plain(Escape, "Escape")}}},
    {cAction::ZoomIn,
     "Zoom in",
     "zooms in by 2 about the centre",
     {{Plain(Equals, "+ or ="), Plain(KeypadAdd, "keypad +")}}},
    {cAction::ZoomOut,
     "Zoom out",
     "zooms out by 2 about the centre",
     {{Plain(Minus, "-"), Plain(KeypadSubtract, "keypad -")}}},
    {cAction::PanLeft, "Left", "moves the view left by a quarter of its width", {{Plain(Left, "Left")}}},
    {cAction::PanRight, "Right", "moves the view right by a quarter of its width", {{Plain(Right, "Right")}}},
    {cAction::PanUp, "Up", "moves the view up by a quarter of its height", {{Plain(Up, "Up")}}},
    {cAction::PanDown, "Down", "moves the view down by a quarter of its height", {{Plain(Down, "Down")}}},
    {cAction::GoHome, "Home", "back to the whole set, as a new step of the history", {{Plain(Home, "Home")}}},
    {cAction::Recompute, "Compute again", "computes the picture again", {{Plain(F(5), "F5")}}},
    {cAction::RaiseStepLimit,
     "Raise the step limit",
     "doubles the step limit and computes the picture again",
     {{Plain(RightBracket, "]")}}},
    {cAction::LowerStepLimit,
     "Lower the step limit",
     "halves the step limit and computes the picture again",
     {{Plain(LeftBracket, "[")}}},
    {cAction::ToggleDeepPath,
     "Deep path",
     "asks for the deep path's counts wherever the view is, or again for doubles where they resolve it",
     {{Plain(Letter('D'), "D")}}},
    {cAction::ShowHelp,
     "Help",
     "shows this list of keys and gestures, and hides it again (so does Escape)",
     {{{F(1), 0, CtrlMask | AltMask, "F1"}, {Slash, ShiftMask, CtrlMask | AltMask, "?"}}}},
    {cAction::NextPalette,
     "Next palette",
     "colours the picture with the next palette (Classic, Fire, Ice, Ocean, Sunset, Rainbow, Grey) from "
     "the counts kept, without computing it again; a note names it",
     {{{Letter('C'), 0, CtrlMask | ShiftMask, "c"}}}},
    {cAction::PreviousPalette,
     "Previous palette",
     "colours the picture with the palette before",
     {{{Letter('C'), ShiftMask, CtrlMask, "Shift+C"}}}},
    {cAction::ShiftColoursBack,
     "Shift the colours back",
     "shifts the palette back by 8 of its 256 colours, from the counts kept: nothing is computed again",
     {{Plain(Comma, ",")}}},
    {cAction::ShiftColoursOn,
     "Shift the colours on",
     "shifts the palette on by 8 of its 256 colours, from the counts kept",
     {{Plain(Period, ".")}}},
    {cAction::CycleColours,
     "Cycle the colours",
     "starts cycling the palette, one colour further every frame, and stops it again",
     {{Plain(Letter('P'), "P")}}},
    {cAction::ToggleSmooth,
     "Smooth colouring",
     "colours by the continuous count, so the bands of equal count melt into gradients, and again by "
     "the count (the default); the picture is computed again",
     {{Plain(Letter('S'), "S")}}},
    {cAction::FullScreen,
     "Full screen",
     "full screen on and off",
     {{{F(11), 0, ShiftMask | CtrlMask | AltMask, "F11"}}}},
    {cAction::SavePicture,
     "Save",
     "saves the last finished picture in your pictures folder",
     {{{Letter('S'), CtrlMask, AltMask | ShiftMask, "Ctrl+S"}}}},
    {cAction::SavePoster,
     "Save a poster",
     "saves the view at 4 times the picture's pixels, each the mean of 4 x 4 points, in your pictures "
     "folder; the notice shows how far it is",
     {{{Letter('S'), CtrlMask | ShiftMask, AltMask, "Ctrl+Shift+S"}}}},
    {cAction::CopyPlace,
     "Copy the place",
     "puts the rectangle on the clipboard as x y width height",
     {{{Letter('C'), CtrlMask, AltMask, "Ctrl+C"}}}},
    {cAction::PastePlace,
     "Go to the place",
     "goes to the rectangle on the clipboard",
     {{{Letter('V'), CtrlMask, AltMask, "Ctrl+V"}}}},
};

// What the mouse does, for the lists of the keys: a gesture is no key, and the view's mouse events
// act on it.
struct cGesture {
    std::string_view Label;
    std::string_view Help;
};

inline constexpr cGesture Gestures[] = {
    {"Drag", "zooms into the dragged rectangle, right and down, with any mouse button"},
    {"Shift+drag", "the same, keeping the window's proportions"},
    {"Wheel", "zooms in or out by 2 about the pointer"},
    {"Double-click", "computes the picture again"},
    {"Arrow buttons", "Undo and Redo, greyed out with nowhere to step"},
};

// The keys of Row as the user reads them: "Ctrl+Z, Backspace".
inline std::string KeysText(const cKeyAction& Row) {
    std::string Text;
    for (const cChord& Chord : Row.Chords)
        if (Chord.KeyCode != 0) Text += (Text.empty() ? "" : ", ") + std::string(Chord.Label);
    return Text;
}

// The row whose keys include KeyCode with the modifier bits Shift, or null.
constexpr const cKeyAction* Find(std::int32_t KeyCode, std::int32_t Shift) {
    for (const cKeyAction& Row : Table)
        for (const cChord& Chord : Row.Chords)
            if (Chord.Matches(KeyCode, Shift)) return &Row;
    return nullptr;
}

} // namespace modKeys
