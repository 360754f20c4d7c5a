#pragma once
// Puts one of the benchmarks' rectangles into a view, for the picture benchmarks.

#include "BenchViews.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"

// The view offers no setter for its rectangle, and a drag's single-precision pointer positions
// cannot hit these rectangles exactly. The rectangle is the view's own mutable object, which every
// Recalculate reads, so it is written in place before the picture is asked for again.
inline void ShowBenchView(const cwOrvaneView& View, const cBenchView& R) {
    auto& Coords = const_cast<cOrvaneCoords&>(View.GetCoords());
    Coords.x = R.X;
    Coords.y = R.Y;
    Coords.Width = R.Width;
    Coords.Height = R.Height;
}
