#include "modRowKernel.h"

#include "modOrvane.h"

namespace modRowKernel {

void CalcRowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                   std::uint32_t* Row) {
    for (std::int32_t col = 0; col < Width; ++col) {
        const double x = static_cast<double>(col) * xStep + MX;
        Row[col] = Palette[static_cast<std::uint32_t>(modOrvane::EscapeCount(x, y)) & 255u];
    }
}

} // namespace modRowKernel
