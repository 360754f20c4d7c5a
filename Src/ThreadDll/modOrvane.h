#pragma once
// The numeric core of the worker library: the colour table and the escape-time iteration.
// Both are exact IEEE double arithmetic, every operation rounded on its own.

#include "modBandContract.h"

#include <array>
#include <cstdint>

namespace modOrvane {

using cPalette = std::array<std::uint32_t, 256>;

// Fills Palette with the 256 colours of the seven ramps; entry 0 is 0 (transparent), every other
// entry is opaque.
void BuildPalette(cPalette& Palette);

// The number of steps of z <- z^2 + c, starting from z = c = x + y*i, after which |z|^2 >= 4 first
// holds (1 to Limit), or 0 when |c|^2 >= 4 already or z is still inside after Limit steps (the step
// after the Limit-th is computed but not tested). Limit is one that modBandContract::IsStepLimit
// allows.
std::int32_t EscapeCount(double x, double y, std::int32_t Limit = modBandContract::DefaultStepLimit);

// The smooth colouring's iteration for c = x + y*i (modBandContract's SmoothRadius2): the steps after
// which |z|^2 >= SmoothRadius2 first holds (0 when it never does within Limit steps) and the smooth
// value mu of that step (modBandContract::NoSmoothValue when it never does).
struct cSmoothCount {
    std::int32_t Count;
    double Value;
};
cSmoothCount SmoothCount(double x, double y, std::int32_t Limit);

} // namespace modOrvane
