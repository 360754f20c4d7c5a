#pragma once
// The key codes of the kit's KeyDown events and the modifier bits that come with them. Letters and
// digits are their upper-case character codes; the other keys follow the common desktop numbering.
// A key means the same whatever the modifiers: Shift with "=" is still Equals.

#include <cstdint>

namespace KeyCodes {

// Modifier bits, as the mouse events carry them too.
constexpr std::int32_t ShiftMask = 1;
constexpr std::int32_t CtrlMask = 2;
constexpr std::int32_t AltMask = 4;

constexpr std::int32_t Back = 8; // Backspace
constexpr std::int32_t Tab = 9;
constexpr std::int32_t Return = 13;
constexpr std::int32_t Escape = 27;
constexpr std::int32_t Space = 32;
constexpr std::int32_t Home = 36;
constexpr std::int32_t Left = 37;
constexpr std::int32_t Up = 38;
constexpr std::int32_t Right = 39;
constexpr std::int32_t Down = 40;
constexpr std::int32_t Delete = 46;
// 'A' to 'Z' and '0' to '9' stand for themselves.
constexpr std::int32_t Letter(char Upper) {
    return static_cast<std::int32_t>(Upper);
}
constexpr std::int32_t KeypadAdd = 107;
constexpr std::int32_t KeypadSubtract = 109;
constexpr std::int32_t F1 = 112; // F1 to F12 are 112 to 123
constexpr std::int32_t F(int Number) {
    return F1 + Number - 1;
}
constexpr std::int32_t Equals = 187;       // the "=" / "+" key of the main block
constexpr std::int32_t Comma = 188;        // the "," / "<" key
constexpr std::int32_t Minus = 189;        // the "-" / "_" key of the main block
constexpr std::int32_t Period = 190;       // the "." / ">" key
constexpr std::int32_t LeftBracket = 219;  // the "[" / "{" key
constexpr std::int32_t RightBracket = 221; // the "]" / "}" key
constexpr std::int32_t Slash = 191;        // the "/" / "?" key

} // namespace KeyCodes
