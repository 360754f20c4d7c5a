#pragma once
// The pixels of a kit surface, row by row, for tests that compare pictures whole.

#include "Kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline std::vector<std::uint32_t> PixelsOf(cPixelSurface& Surface) {
    cPixelView View;
    EXPECT_TRUE(Surface.MapPixels(View));
    std::vector<std::uint32_t> Pixels;
    for (std::int32_t Row = 0; Row < View.Height; ++Row) {
        const auto* Line = reinterpret_cast<const std::uint32_t*>(View.Row(Row));
        Pixels.insert(Pixels.end(), Line, Line + View.Width);
    }
    if (View.Data != nullptr) Surface.UnmapPixels(View);
    return Pixels;
}
