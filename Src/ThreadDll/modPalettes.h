#pragma once
// The further palettes, besides the seven ramps of modOrvane::BuildPalette (palette 0, the default):
// each cycles a few times through a handful of colour stops, blending linearly from one stop to the
// next, so that neighbouring counts differ a little and the bands of a filament read apart. Every
// entry is computed in doubles and rounded once, so the tables are exact.

#include "modOrvane.h"

#include <cstdint>

namespace modPalettes {

// Fills Palette with palette Index (0 to modBandContract::PaletteCount - 1): entry 0 is 0
// (transparent: the set, and counts that are multiples of 256), every other entry opaque. Entry i of a
// further palette is the stops' blend at u = (i - 1) * Cycles * Stops / 255: stop floor(u) mod Stops
// blended with the next (the last with the first) by the fraction of u, each channel rounded to nearest.
// An Index out of range fails with std::invalid_argument naming it.
void BuildPalette(std::int32_t Index, modOrvane::cPalette& Palette);

} // namespace modPalettes
