#pragma once
// The row kernel's hooks for tests and benchmarks, which look inside it: the worker library itself
// uses only modRowKernel.h.

#include "modRowKernel.h"

#include <cstdint>

namespace modRowKernel {

// Whether the kernel looks for repeating orbits: Adaptive decides from the rows this thread did last.
enum class eCycleCheck { Adaptive, Always, Never };

// CalcRowPixels with the cycle check chosen by the caller; same pixels.
void CalcRowPixelsWith(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                       std::uint32_t* Row, std::int32_t Limit, eCycleCheck CycleCheck,
                       const cCallStop* Stop = nullptr);

// The instruction sets the kernel was compiled for, as a mask of Highway target bits; the best of
// them that the processor supports runs.
std::int64_t CompiledTargets();

// The Highway target bit of the instruction set that CalcRowPixels runs on now.
std::int64_t DispatchedTarget();

} // namespace modRowKernel
