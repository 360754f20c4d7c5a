#pragma once
// What every pixel of a band must be, taken straight from the numeric core: the worker's bands are
// compared with this, pixel by pixel.

#include "modOrvane.h"

#include <cstdint>

// A rectangle of the plane as the band request carries it: the point of pixel (Row, Col) is
// (Col * xStep + MX) + (Row * yStep + MY) i.
struct cBandView {
    double MX, MY, xStep, yStep;

    double X(std::int32_t Col) const { return static_cast<double>(Col) * xStep + MX; }
    double Y(std::int64_t Row) const { return static_cast<double>(Row) * yStep + MY; }
};

// The viewer's start rectangle (x -2, y -1.21, width 3.2, height 2.4) at 800 x 600 pixels.
inline constexpr cBandView DefaultView{-2.0, -1.21, 3.2 / 800, 2.4 / 600};

// 800 x 600 pixels on the rim of the main cardioid, where many counts lie between 1023 and 65535.
inline constexpr cBandView RimView{0.3736232474542219, 0.19273316839380574, 2e-3 / 800, 1.5e-3 / 600};

// Palette[EscapeCount(x, y, Limit) mod 256] for pixel (Row, Col) of View.
inline std::uint32_t ReferencePixel(const modOrvane::cPalette& Palette, const cBandView& View,
                                    std::int64_t Row, std::int32_t Col,
                                    std::int32_t Limit = modBandContract::DefaultStepLimit) {
    return Palette[static_cast<std::uint32_t>(modOrvane::EscapeCount(View.X(Col), View.Y(Row), Limit)) &
                   255u];
}

// A fresh palette, as every worker object builds it.
inline modOrvane::cPalette ReferencePalette() {
    modOrvane::cPalette Palette;
    modOrvane::BuildPalette(Palette);
    return Palette;
}
