#pragma once
// The numeric core of the worker library: the colour table and the escape-time iteration.
// Both are exact IEEE double arithmetic, every operation rounded on its own.

#include <array>
#include <cstdint>

namespace modOrvane {

using cPalette = std::array<std::uint32_t, 256>;

// Fills Palette with the 256 colours of the seven ramps; entry 0 is 0 (transparent), every other
// entry is opaque.
void BuildPalette(cPalette& Palette);

// The step limits a picture may be computed with: 2^k - 1 from 1023, the viewer's own, to 2^30 - 1
// (deep places need millions of steps; the count of steps still fits an int32 with room to spare).
constexpr std::int32_t DefaultStepLimit = 1023;
constexpr std::int32_t MaxStepLimit = (1 << 30) - 1;
constexpr bool IsStepLimit(std::int64_t Limit) {
    return Limit >= DefaultStepLimit && Limit <= MaxStepLimit && ((Limit + 1) & Limit) == 0;
}

// The number of steps of z <- z^2 + c, starting from z = c = x + y*i, after which |z|^2 >= 4 first
// holds (1 to Limit), or 0 when |c|^2 >= 4 already or z is still inside after Limit steps (the step
// after the Limit-th is computed but not tested). Limit is one of the step limits above.
std::int32_t EscapeCount(double x, double y, std::int32_t Limit = DefaultStepLimit);

} // namespace modOrvane
