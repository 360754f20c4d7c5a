#include "modOrvane.h"

#include <cmath>

namespace modOrvane {

namespace {
// Conversions from floating point to integer round to nearest, ties to even (256 / 7 gives 37).
std::int32_t Round(double V) {
    return static_cast<std::int32_t>(std::nearbyint(V));
}
} // namespace

void BuildPalette(cPalette& Palette) {
    Palette.fill(0);
    const std::int32_t SegmentLength = Round(256.0 / 7.0);
    // A level that a segment does not set holds the value it had at the end of the segment before.
    std::int32_t HighLevel = 0, MidLevel = 0, LowLevel = 0;
    for (std::int32_t i = 0; i < 256; ++i) {
        const std::int32_t Segment = i / SegmentLength;
        const std::int32_t k = i % SegmentLength;
        const std::int32_t Fraction = Round(static_cast<double>(k * 255) / SegmentLength);
        switch (Segment) {
        case 0:
            HighLevel = Fraction;
            break;
        case 1:
            HighLevel = 255 - Fraction;
            LowLevel = Fraction;
            break;
        case 2:
            HighLevel = Fraction;
            break;
        case 3:
            HighLevel = 255 - Fraction;
            MidLevel = Fraction;
            LowLevel = 255 - Fraction;
            break;
        case 4:
            HighLevel = Fraction;
            break;
        case 5:
            HighLevel = 255 - Fraction;
            LowLevel = Fraction;
            break;
        default:
            HighLevel = Fraction;
            break;
        }
        Palette[i] = 0xFF000000u + static_cast<std::uint32_t>(Round(0.9 * HighLevel)) * 65536u +
                     static_cast<std::uint32_t>(Round(0.7 * MidLevel)) * 256u +
                     static_cast<std::uint32_t>(LowLevel);
    }
    // Points of the set, points outside the circle and counts that are multiples of 256 stay transparent.
    Palette[0] = 0;
}

std::int32_t EscapeCount(double x, double y, std::int32_t Limit) {
    double zr = x, zi = y;
    std::int32_t n = 0;
    for (;;) {
        const double zr2 = zr * zr;
        const double zi2 = zi * zi;
        // Written as "not less than" so that equality, and a NaN, count as escaped.
        if (!(zr2 + zi2 < 4.0)) return n;
        const double NewZi = (2.0 * zr) * zi + y;
        zr = (zr2 - zi2) + x;
        zi = NewZi;
        if (++n > Limit) return 0;
    }
}

cSmoothCount SmoothCount(double x, double y, std::int32_t Limit) {
    double zr = x, zi = y;
    std::int32_t n = 0;
    for (;;) {
        const double zr2 = zr * zr;
        const double zi2 = zi * zi;
        const double Norm = zr2 + zi2;
        if (!(Norm < modBandContract::SmoothRadius2)) {
            const double Mu = static_cast<double>(n) + 1.0 - std::log2(0.5 * std::log(Norm));
            return {n, Mu > 0.0 ? Mu : 0.0};
        }
        const double NewZi = (2.0 * zr) * zi + y;
        zr = (zr2 - zi2) + x;
        zi = NewZi;
        if (++n > Limit) return {0, modBandContract::NoSmoothValue};
    }
}

} // namespace modOrvane
