#pragma once
// The row kernel: one image row of palette pixels. Every pixel equals
// Palette[EscapeCount(col * xStep + MX, y, Limit) mod 256] exactly; with no Palette (null) the row
// gets the escape counts themselves, EscapeCount(col * xStep + MX, y, Limit).

#include "cCallStop.h"

#include <cstdint>

namespace modRowKernel {

// Writes Row[col] for col = 0 to Width - 1 (nothing when Width <= 0). x = col * xStep + MX, the
// product rounded first and then the sum. Limit is one of the step limits of modBandContract::IsStepLimit.
// Runs on the best instruction set that the kernel was compiled for and the processor supports.
// Polls Stop (when given) every few thousand steps and throws cCallStop::cStopped once it is
// requested; the row is then left part written.
void CalcRowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                   std::uint32_t* Row, std::int32_t Limit, const cCallStop* Stop = nullptr);

// A piece of a wider row: Row[k] for k = 0 to Width - 1 is the pixel of the row's column FirstCol + k,
// x = (FirstCol + k) * xStep + MX, so the pieces of a row give the pixels of the whole row computed at
// once. FirstCol is 0 to 2^53; CalcRowPixels is the piece at FirstCol 0.
void CalcRowPixelsFrom(const std::uint32_t* Palette, double MX, double xStep, double y, std::int64_t FirstCol,
                       std::int32_t Width, std::uint32_t* Row, std::int32_t Limit,
                       const cCallStop* Stop = nullptr);

// True when the kernel proves, before iterating, that the orbit of c = x + y*i never reaches
// |z|^2 >= 4 under double rounding (such a pixel gets colour 0 at once): its orbit stays within
// |z| <= 1.75 for ever.
bool ProvablyInside(double x, double y);

} // namespace modRowKernel
