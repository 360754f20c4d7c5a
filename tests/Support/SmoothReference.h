#pragma once
// The smooth colouring written out a second time, apart from the worker's, for the tests that compare
// smooth pictures with it pixel by pixel: the iteration in std::complex, z0 = c, until |z|^2 reaches
// 65536 (a circle of radius 256), the continuous count mu = n + 1 - log2(log|z_n|), and the colour that
// blends the palette's opaque entries 1 to 255 by mu.

#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>

// mu of the point x + y i at the step limit Limit, or none for a point that never escapes.
inline std::optional<double> ReferenceSmoothValue(double x, double y, std::int32_t Limit) {
    const std::complex<double> c(x, y);
    std::complex<double> z = c;
    for (std::int64_t n = 0; n <= Limit; ++n) {
        const double Norm = std::norm(z);
        if (Norm >= 65536.0 || std::isnan(Norm)) {
            const double Mu = static_cast<double>(n) + 1.0 - std::log2(std::log(Norm) / 2.0);
            return Mu > 0.0 ? Mu : 0.0;
        }
        z = z * z + c;
    }
    return std::nullopt;
}

// The colour of Mu (none: the set, entry 0) in the 256 colours of Palette, shifted by Offset entries.
template <class cTable>
std::uint32_t ReferenceSmoothColour(const cTable& Palette, std::optional<double> Mu, std::int32_t Offset) {
    if (!Mu) return Palette[0];
    const double t = *Mu + Offset;
    const double Below = std::floor(t);
    const auto Entry = static_cast<std::int64_t>(Below) % 255;
    const std::uint32_t From = Palette[1 + Entry], To = Palette[1 + (Entry + 1) % 255];
    std::uint32_t Colour = 0xFF000000u;
    for (int Byte = 0; Byte < 3; ++Byte) {
        const double A = (From >> (8 * Byte)) & 255u, B = (To >> (8 * Byte)) & 255u;
        Colour |= static_cast<std::uint32_t>(std::lrint(A + (B - A) * (t - Below))) << (8 * Byte);
    }
    return Colour;
}
