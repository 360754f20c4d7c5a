#include "modPalettes.h"

#include "modBandContract.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace modPalettes {

namespace {

struct cStop {
    std::uint8_t R, G, B;
};

struct cRecipe {
    std::int32_t Cycles;
    std::int32_t StopCount;
    std::array<cStop, 8> Stops;
};

// In the order of modBandContract::PaletteNames from the second on. The stops avoid black, which
// is the set's: every escaped point shows.
constexpr cRecipe Recipes[] = {
    // Fire: embers to yellow-white and back.
    {4,
     7,
     {{{40, 0, 0},
       {190, 20, 0},
       {255, 120, 0},
       {255, 220, 80},
       {255, 255, 220},
       {255, 160, 20},
       {150, 20, 0}}}},
    // Ice: deep blue to cyan and frost.
    {4, 6, {{{0, 10, 40}, {0, 60, 160}, {40, 160, 230}, {200, 240, 255}, {60, 140, 220}, {0, 40, 110}}}},
    // Ocean: teal and foam.
    {4, 6, {{{0, 20, 30}, {0, 90, 110}, {20, 170, 160}, {230, 240, 200}, {30, 120, 170}, {5, 40, 80}}}},
    // Sunset: violet, rose, orange, gold.
    {4,
     7,
     {{{30, 0, 50},
       {120, 20, 110},
       {230, 60, 80},
       {255, 170, 60},
       {255, 230, 150},
       {200, 90, 90},
       {80, 20, 90}}}},
    // Rainbow: the hues round the circle.
    {3,
     7,
     {{{255, 0, 0}, {255, 160, 0}, {240, 240, 0}, {0, 200, 0}, {0, 180, 255}, {60, 60, 255}, {200, 0, 220}}}},
    // Grey: dark to light, many times.
    {8, 2, {{{30, 30, 30}, {245, 245, 245}}}},
};
static_assert(std::size(Recipes) + 1 == modBandContract::PaletteCount);

std::uint32_t Blend(std::uint8_t From, std::uint8_t To, double Fraction) {
    return static_cast<std::uint32_t>(std::nearbyint(From + (To - From) * Fraction));
}

} // namespace

void BuildPalette(std::int32_t Index, modOrvane::cPalette& Palette) {
    if (Index < 0 || Index >= modBandContract::PaletteCount)
        throw std::invalid_argument("the palette " + std::to_string(Index) + " is not 0 to " +
                                    std::to_string(modBandContract::PaletteCount - 1));
    if (Index == 0) return modOrvane::BuildPalette(Palette);
    const cRecipe& R = Recipes[Index - 1];
    Palette[0] = 0;
    for (std::int32_t i = 1; i < 256; ++i) {
        const double u = static_cast<double>((i - 1) * R.Cycles * R.StopCount) / 255.0;
        const double Whole = std::floor(u);
        const double Fraction = u - Whole;
        const auto s = static_cast<std::int32_t>(Whole) % R.StopCount;
        const cStop& A = R.Stops[s];
        const cStop& B = R.Stops[(s + 1) % R.StopCount];
        Palette[i] = 0xFF000000u | Blend(A.R, B.R, Fraction) << 16 | Blend(A.G, B.G, Fraction) << 8 |
                     Blend(A.B, B.B, Fraction);
    }
}

} // namespace modPalettes
