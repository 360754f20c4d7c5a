#pragma once
// The row kernel: one image row of palette pixels. Every pixel equals
// Palette[EscapeCount(col * xStep + MX, y) mod 256] exactly.

#include <cstdint>

namespace modRowKernel {

// Writes Row[col] for col = 0 to Width - 1 (nothing when Width <= 0). x = col * xStep + MX, the
// product rounded first and then the sum.
void CalcRowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                   std::uint32_t* Row);

// Whether the kernel looks for repeating orbits: Adaptive decides from the rows this thread did last.
enum class eCycleCheck { Adaptive, Always, Never };

// CalcRowPixels with the cycle check chosen by the caller (tests and benchmarks); same pixels.
void CalcRowPixelsWith(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                       std::uint32_t* Row, eCycleCheck CycleCheck);

// True when the kernel proves, before iterating, that the orbit of c = x + y*i never reaches
// |z|^2 >= 4 under double rounding (such a pixel gets colour 0 at once).
bool ProvablyInside(double x, double y);

// The instruction sets the kernel was compiled for, as a mask of Highway target bits; the best of
// them that the processor supports runs.
std::int64_t CompiledTargets();

// The Highway target bit of the instruction set that CalcRowPixels runs on now.
std::int64_t DispatchedTarget();

} // namespace modRowKernel
