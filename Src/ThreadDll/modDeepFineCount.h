#pragma once
// The finer count of a deep pixel whose differences in doubles cannot settle an escape test: the same
// perturbation against the reference orbit, from the pixel's start, with every difference in twice
// the bits of doubles (a high and a low double) against the orbit's points as their doubles and
// remainders, and a bound on its own error, rounded up, in the spirit of the band's. Where that bound
// settles every escape test the count is the one of the pixel's exact point; where it too leaves one
// open, the direct recount in binary numbers has the last word (modDeepRecount). See
// modDeepFineCount.cpp for the iteration and the bound.

#include "modDeepBand.h"

#include <cstdint>
#include <vector>

namespace modDeepFineCount {

// What Count gives a pixel whose bound leaves an escape test open.
constexpr std::int32_t Open = -1;

// Whether the finer count serves the band: its orbit keeps the points' remainders and its precision,
// and the picture's differences and steps are doubles (not the wide form).
bool Serves(const modDeepBand::cBand& Band);

// The escape counts of the band's pixels Pixels (columns and rows), each the count of the point C +
// (Dx0 + Col * xStep) + (Dy0 + Row * yStep) i that the direct recount takes, or Open; in lanes of
// vectors on the best instruction set, the same counts on every one. For a band it Serves.
std::vector<std::int32_t> Count(const modDeepBand::cBand& Band,
                                const std::vector<modDeepBand::cWaiting>& Pixels,
                                modDeepBand::cStopPoll& Poll);
// The same for the point C + Dc (Dc.Re + Dc.Im i exactly) of no column and row.
std::int32_t Count(const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc,
                   modDeepBand::cStopPoll& Poll);

} // namespace modDeepFineCount
