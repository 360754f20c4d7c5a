#pragma once
// The choice of a deep picture's reference point. The middle pixel serves while its orbit lasts to
// the step limit. An orbit that escapes first leaves the pixels that outlive it to go on from its
// start with differences as large as themselves, which keep no more digits than a double iteration;
// so where the middle's orbit ends before the picture's deepest pixels, the reference moves to the
// deepest pixel of a first pass over a grid of the picture (a point of the set when there is one).

#include "cCallStop.h"
#include "cFloat53Exp32.h"
#include "modDeepOrbit.h"

#include <cstdint>

namespace modDeepReference {

// A picture of Columns x Rows whose pixel (col, row) lies at the orbit's point plus (Dx0 + col * xStep,
// Dy0 + row * yStep).
struct cPicture {
    cFloat53Exp32 Dx0, Dy0, xStep, yStep;
    std::int32_t Columns = 0, Rows = 0;
};

// The pixel to take as the reference instead of the orbit's point, or none (Column -1).
struct cChoice {
    std::int32_t Column = -1, Row = -1;
};

// The grid of the first pass: at most this many pixels across and down, at the middles of its cells.
constexpr std::int32_t GridColumns = 64, GridRows = 36;

// Where the orbit escapes before the step limit, the grid pixel of the highest count (inside counts
// highest, the first in rows of the highest) when it reaches the orbit's end; none otherwise.
// Counts the grid with the orbit's skip table on one thread per core, and polls Stop as the bands do.
cChoice Choose(const modDeepOrbit::cOrbit& Orbit, const cPicture& Picture, const cCallStop& Stop);

} // namespace modDeepReference
