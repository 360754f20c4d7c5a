#pragma once
// What the row kernel's code for every instruction set shares: the sizes of a chunk, the counts that
// mark a lane's state, and the chunk of pixels that the vector loop iterates. Compiled once, outside
// the per-target code, so every target sees the same types.

#include "cCallStop.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace modRowKernel::Shared {

// Columns taken into one pass of the vector loop; their data sits on the stack.
constexpr std::size_t ChunkColumns = 1024;
// Room after a chunk's last pixel: appending stores whole vectors, of up to 64 bytes on any target.
constexpr std::size_t ChunkPadding = 64 / sizeof(double);
// A lane's count when it has no pixel: far enough below 0 that counting never brings it there.
constexpr std::int64_t NoPixel = std::numeric_limits<std::int64_t>::min() / 2;
// The trap values per pixel: centre A (re, im), centre B (re, im), squared radii of A and B.
constexpr std::size_t TrapValues = 6;

// What one row cost, for choosing whether the next row checks for cycles.
struct cRowStats {
    std::int64_t Steps = 0;         // steps of the scalar iteration for the iterated pixels
    std::int64_t InteriorSteps = 0; // of these, the steps of pixels that never escaped
};

// The pixels of one chunk that need iterating, and where their results go.
struct cChunk {
    const std::uint32_t* Palette;
    std::uint32_t* Row;
    double Xs[ChunkColumns + ChunkPadding];   // x of each pixel to iterate
    double Cols[ChunkColumns + ChunkPadding]; // its column
    double Traps[TrapValues][ChunkColumns + ChunkPadding];
    std::size_t Count = 0; // pixels to iterate
    std::int32_t Limit;    // the step limit: counts above it mean that the point never escapes
    cRowStats* Stats;
    const cCallStop* Stop; // polled every few thousand steps, when given
};

} // namespace modRowKernel::Shared
