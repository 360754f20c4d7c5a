// The palettes' tables: the default one is the seven ramps, every further one keeps the set's
// transparent entry, shows every escaped count in a colour that is not black, changes gently from one
// count to the next (no seam where its stops wrap round) and differs from every other palette.

#include "modPalettes.h"
#include "modBandContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using modBandContract::PaletteCount;
using modBandContract::PaletteNames;

std::int32_t Channel(std::uint32_t Pixel, int Shift) {
    return static_cast<std::int32_t>((Pixel >> Shift) & 255u);
}

std::vector<modOrvane::cPalette> AllPalettes() {
    std::vector<modOrvane::cPalette> All(PaletteCount);
    for (std::int32_t Index = 0; Index < PaletteCount; ++Index) {
        All[Index].fill(0x12345678u); // whatever was there before is replaced
        modPalettes::BuildPalette(Index, All[Index]);
    }
    return All;
}

TEST(Palettes, TheFirstIsTheDefaultAndEveryOtherIsItsOwn) {
    const auto All = AllPalettes();
    modOrvane::cPalette Default;
    modOrvane::BuildPalette(Default);
    EXPECT_EQ(All[0], Default);
    EXPECT_STREQ(PaletteNames[0], "Classic");
    std::set<std::string> Names;
    for (std::int32_t Index = 0; Index < PaletteCount; ++Index) {
        EXPECT_TRUE(Names.insert(PaletteNames[Index]).second) << PaletteNames[Index] << " twice";
        for (std::int32_t Other = 0; Other < Index; ++Other)
            EXPECT_NE(All[Index], All[Other]) << PaletteNames[Index] << " is " << PaletteNames[Other];
    }
    EXPECT_GE(PaletteCount, 6) << "the default and at least five more";
}

TEST(Palettes, KeepTheSetTransparentAndEveryCountVisibleAndChangeGently) {
    const auto All = AllPalettes();
    for (std::int32_t Index = 1; Index < PaletteCount; ++Index) {
        SCOPED_TRACE(PaletteNames[Index]);
        const auto& P = All[Index];
        EXPECT_EQ(P[0], 0u);
        int Changes = 0;
        for (int i = 1; i < 256; ++i) {
            ASSERT_EQ(P[i] >> 24, 0xFFu) << "entry " << i;
            EXPECT_GE(std::max({Channel(P[i], 16), Channel(P[i], 8), Channel(P[i], 0)}), 20)
                << "entry " << i << " is as dark as the set";
            if (i == 1) continue;
            int Step = 0;
            for (const int Shift : {16, 8, 0})
                Step = std::max(Step, std::abs(Channel(P[i], Shift) - Channel(P[i - 1], Shift)));
            // A stop is at most some 40 counts long: neighbours never jump, and rarely stay the same.
            EXPECT_LE(Step, 80) << "entries " << i - 1 << " and " << i;
            Changes += Step > 0;
        }
        EXPECT_GE(Changes, 240) << "entries that differ from the one before";
    }
}

TEST(Palettes, AnIndexOutOfRangeIsRefused) {
    modOrvane::cPalette P;
    for (const std::int32_t Index : {-1, PaletteCount})
        EXPECT_THROW(modPalettes::BuildPalette(Index, P), std::invalid_argument) << Index;
}

} // namespace
