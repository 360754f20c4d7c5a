/*
 * Converts between stored channel bytes and linear light: decoding is a lookup in a table,
 * encoding computes a power for each channel.
 */
#include "Render/modLinearLight.h"

#include <cmath>

namespace modLinearLight {

const std::array<double, 256>& DecodeTable() {
    // Built once, on the first call, even when several threads arrive together; the reference
    // stays valid afterwards.
    static const std::array<double, 256> Table = [] {
        std::array<double, 256> T{};
        for (int s = 0; s < 256; ++s) {
            const double v = s / 255.0;
            // Value 10 (0.0392) is still on the straight part, 11 (0.0431) the first on the curve.
            T[s] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return T;
    }();
    return Table;
}

std::uint8_t Encode(double Linear) {
    const double v = Linear <= 0.0031308 ? 12.92 * Linear : 1.055 * std::pow(Linear, 1.0 / 2.4) - 0.055;
    // Linear 0.5 gives v = 0.7354, scaled 187.5, stored as 188.
    const double Scaled = std::nearbyint(255.0 * v);
    // A mean of values 0 to 1 stays in 0 to 1, but its rounding may sit a hair outside.
    return static_cast<std::uint8_t>(Scaled < 0.0 ? 0.0 : Scaled > 255.0 ? 255.0 : Scaled);
}

std::uint32_t EncodePixel(double Red, double Green, double Blue) {
    return 0xFF000000u | std::uint32_t{Encode(Red)} << 16 | std::uint32_t{Encode(Green)} << 8 |
           std::uint32_t{Encode(Blue)};
}

} // namespace modLinearLight
