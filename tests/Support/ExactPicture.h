#pragma once
// Checks shared by the tests that run the view on the real kit and worker library.

#include "BandReference.h"
#include "Support/SmoothReference.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"
#include "modPalettes.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>

// Compares every pixel of the view's surface with the colour of the escape count of its point at the
// view's step limit, in the view's palette and shift (the first palette unshifted unless chosen), or of
// its smooth value in the reference's smooth colouring when the view colours smoothly: a band of
// another picture, or of other colours, anywhere in it shows.
inline void ExpectExactPicture(const cwOrvaneView& View) {
    const auto& Surface = View.GetImageSurface();
    ASSERT_TRUE(Surface);
    const auto& Coords = View.GetCoords();
    ASSERT_EQ(View.GetxStep(), Coords.Width / Surface->Width());
    ASSERT_EQ(View.GetyStep(), Coords.Height / Surface->Height());
    const cBandView Plane{Coords.x, Coords.y, View.GetxStep(), View.GetyStep()};
    modOrvane::cPalette Palette;
    modPalettes::BuildPalette(View.GetPalette(), Palette);

    cPixelView Pixels;
    ASSERT_TRUE(Surface->MapPixels(Pixels));
    int Wrong = 0;
    for (std::int32_t Row = 0; Row < Pixels.Height; ++Row) {
        const auto* Line = reinterpret_cast<const std::uint32_t*>(Pixels.Row(Row));
        for (std::int32_t Column = 0; Column < Pixels.Width; ++Column) {
            std::uint32_t Expected;
            if (View.GetSmooth()) {
                Expected = ReferenceSmoothColour(
                    Palette, ReferenceSmoothValue(Plane.X(Column), Plane.Y(Row), View.GetStepLimit()),
                    View.GetColourOffset());
            } else {
                const auto Count = static_cast<std::uint32_t>(
                    modOrvane::EscapeCount(Plane.X(Column), Plane.Y(Row), View.GetStepLimit()));
                Expected = modBandContract::ColourOf(Palette, Count, View.GetColourOffset());
            }
            if (Line[Column] != Expected && Wrong++ < 5)
                ADD_FAILURE() << "pixel (" << Column << ", " << Row << ") of " << Pixels.Width << " x "
                              << Pixels.Height << " of " << Coords.ToString() << " is 0x" << std::hex
                              << Line[Column] << ", expected 0x" << Expected << std::dec;
        }
    }
    Surface->UnmapPixels(Pixels);
    EXPECT_EQ(Wrong, 0) << "pixels that differ";
}

// The threads of this process now, or -1 when they cannot be listed.
inline int ThreadsOfThisProcess() {
    int Count = 0;
    DIR* Tasks = opendir("/proc/self/task");
    if (Tasks == nullptr) return -1;
    while (const dirent* Entry = readdir(Tasks))
        if (Entry->d_name[0] != '.') ++Count;
    closedir(Tasks);
    return Count;
}
