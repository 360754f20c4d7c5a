#pragma once
// The wide count of a deep pixel whose differences the band keeps in the wide form (pictures below
// 2^-900 a pixel) and whose escape test the bound of doubles leaves open: the same perturbation
// against the reference orbit, from the pixel's start, in binary numbers of Bits bits (whose exponent
// has no bounds, so the smallest differences need no second form), against the orbit's points as their
// doubles and remainders, with a table of skips of its own whose coefficients are computed in those
// bits, and a bound on its own error in the spirit of the band's. By a minibrot's nucleus a pixel of
// the surroundings takes ten million steps and more, and its z in doubles ends a thousandth or more
// from the exact one: the direct count then costs seconds a pixel, this count about a millisecond.
// Where its bound settles every escape test the count is the exact point's; where it too leaves one
// open, the direct recount has the last word (modDeepRecount). See modDeepWideCount.cpp.

#include "modDeepBand.h"

#include <cstdint>

namespace modDeepWideCount {

// What Count gives a pixel whose bound leaves an escape test open.
constexpr std::int32_t Open = -1;

// The bits of the count's differences and of its table's coefficients.
constexpr std::int32_t Bits = 128;

// Whether the wide count serves the band: a band in the wide form with a skip table (whose bound of
// |dc| the count's own table takes), over an orbit that keeps its points' remainders and its precision.
bool Serves(const modDeepBand::cBand& Band);

// The escape count of the band's pixel (Col, Row), the point C + (Dx0 + Col * xStep) + (Dy0 + Row *
// yStep) i that the direct recount takes, or Open. For a band it Serves; polls as the bands do.
std::int32_t Count(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                   modDeepBand::cStopPoll& Poll);

// Skips and single steps that the counts took so far in this process, for the benchmarks.
std::int64_t Skips();
std::int64_t Steps();

} // namespace modDeepWideCount
