#pragma once
// The recount of a deep pixel whose count the band's differences cannot settle: first the finer count
// in twice the bits of doubles (modDeepFineCount), or for a band in the wide form the wide count in
// binary numbers of 128 bits with skips of its own (modDeepWideCount), and where its own bound leaves a
// test open too, the direct count, z <- z^2 + c from z = c in binary numbers, 64 bits more than the reference
// orbit's, from the pixel's point as the band defines it. The bands call it only for the rare pixels whose
// bound on the rounding error of their difference leaves an escape test open (see modDeepBand.cpp).

#include "modDeepBand.h"

#include <cstdint>
#include <vector>

namespace modDeepRecount {

// Bits beyond the reference orbit's that the recount iterates in.
constexpr std::int32_t ExtraBits = 64;

// Whether the band's orbit keeps its reference point, which a recount starts from.
bool CanRecount(const modDeepBand::cBand& Band);

// The escape count of the band's pixel (Col, Row), the point C + (Dx0 + Col * xStep) + (Dy0 + Row *
// yStep) i of the band contract, as modOrvane::EscapeCount defines it, at the band's step limit.
// Polls as the bands do.
std::int32_t Count(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                   modDeepBand::cStopPoll& Poll);
// The same for the point C + Dc of a pixel that is no column and row of the band.
std::int32_t Count(const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc,
                   modDeepBand::cStopPoll& Poll);

// The counts of the band's pixels Pixels, each as Count gives it, in their order: the finer counts on
// the calling thread, the direct ones on it and the helpers that all bands of the process share
// (modEveryCore::OnSharedCores); the stop is asked before each. For the recounts a band put off
// (cBand::Waiting).
std::vector<std::int32_t> CountAll(const modDeepBand::cBand& Band,
                                   const std::vector<modDeepBand::cWaiting>& Pixels, const cCallStop& Stop);

// Recounts begun in this process, and of them those that took the direct count, for the benchmarks
// that show how rare they are.
std::int64_t Begun();
std::int64_t Direct();
// The processor time that the finer counts and the direct ones took so far, on all threads together.
double FinerSeconds();
double DirectSeconds();

} // namespace modDeepRecount
