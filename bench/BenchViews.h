#pragma once
// The plane rectangles and the palette every picture benchmark measures with, so that their figures
// speak of the same pictures.

#include "modOrvane.h"

// One rectangle of the plane: Name labels a benchmark, Title names it in printed tables.
struct cBenchView {
    const char* Name;
    const char* Title;
    double X, Y, Width, Height;
};

// The start picture, a deep view on the boundary (every point costly), a view inside the set (every
// point runs to the limit), and a view outside the disk of radius 2 (every point escapes at once, so
// the picture costs the kit's hand-off and painting and hardly any computation).
inline constexpr cBenchView BenchViews[] = {
    {"Start", "start", -2.0, -1.21, 3.2, 2.4},
    {"Boundary", "boundary", -0.7485, 0.0995, 0.003, 0.00225},
    {"InsideSet", "inside the set", -0.5, -0.3, 0.4, 0.3},
    {"Quick", "quickly escaping", 2.0, 0.0, 0.096, 0.072},
};

// The viewer's palette, built once.
inline const modOrvane::cPalette& BenchPalette() {
    static const modOrvane::cPalette P = [] {
        modOrvane::cPalette Table;
        modOrvane::BuildPalette(Table);
        return Table;
    }();
    return P;
}
