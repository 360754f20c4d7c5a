// The colour table and the escape-time iteration, checked against worked values.

#include "modOrvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

struct cPaletteCase {
    int Index;
    std::uint32_t Mask; // the bits of the entry that the case is about
    std::uint32_t Expected;
    const char* Why;
};

std::ostream& operator<<(std::ostream& Out, const cPaletteCase& C) {
    return Out << "entry " << C.Index << " (" << C.Why << ")";
}

constexpr std::uint32_t Whole = 0xFFFFFFFFu;
constexpr std::uint32_t High = 0x00FF0000u, Mid = 0x0000FF00u;
constexpr std::uint32_t HighIs(std::uint32_t V) {
    return V << 16;
}
constexpr std::uint32_t MidIs(std::uint32_t V) {
    return V << 8;
}

class PaletteEntry : public testing::TestWithParam<cPaletteCase> {
protected:
    static void SetUpTestSuite() { modOrvane::BuildPalette(Palette); }
    static inline modOrvane::cPalette Palette{};
};

TEST_P(PaletteEntry, HasItsValue) {
    const cPaletteCase& C = GetParam();
    const std::uint32_t Entry = Palette[C.Index];
    EXPECT_EQ(Entry & C.Mask, C.Expected) << std::hex << std::showbase << "entry " << std::dec << C.Index
                                          << " is " << std::hex << Entry << ", mask " << C.Mask;
}

INSTANTIATE_TEST_SUITE_P(
    WorkedAndTies, PaletteEntry,
    testing::Values(
        // Worked entries, one or more from every segment, the segment starts and both ends.
        cPaletteCase{0, Whole, 0x00000000u, "forced transparent"},
        cPaletteCase{1, Whole, 0xFF060000u, "worked"}, cPaletteCase{21, Whole, 0xFF820000u, "worked"},
        cPaletteCase{36, Whole, 0xFFDF0000u, "worked"}, cPaletteCase{37, Whole, 0xFFE60000u, "worked"},
        cPaletteCase{38, Whole, 0xFFDF0007u, "worked"}, cPaletteCase{100, Whole, 0xFFA100F8u, "worked"},
        cPaletteCase{111, Whole, 0xFFE600FFu, "worked"}, cPaletteCase{132, Whole, 0xFF63666Eu, "worked"},
        cPaletteCase{147, Whole, 0xFF06AE07u, "worked"}, cPaletteCase{148, Whole, 0xFF00AE07u, "worked"},
        cPaletteCase{185, Whole, 0xFFE6AE00u, "worked"}, cPaletteCase{222, Whole, 0xFF00AEF8u, "worked"},
        cPaletteCase{255, Whole, 0xFFCCAEF8u, "worked"},
        // Halves round to the even neighbour, and the products are plain doubles.
        cPaletteCase{21, High, HighIs(130), "0.9 * 145 = 130.5"},
        cPaletteCase{24, High, HighIs(148), "0.9 * 165 = 148.5"},
        cPaletteCase{50, High, HighIs(148), "0.9 * 165 = 148.5"},
        cPaletteCase{119, Mid, MidIs(38), "0.7 * 55 = 38.5"},
        cPaletteCase{132, Mid, MidIs(102), "0.7 * 145 = 101.5"},
        cPaletteCase{37, High, HighIs(230), "0.9 * 255 = 229.5"},
        cPaletteCase{111, High, HighIs(230), "0.9 * 255 = 229.5"},
        cPaletteCase{185, High, HighIs(230), "0.9 * 255 = 229.5"}));

TEST(Palette, OnlyEntryZeroIsTransparent) {
    modOrvane::cPalette Palette;
    Palette.fill(0x12345678u); // whatever was there before is replaced
    modOrvane::BuildPalette(Palette);
    EXPECT_EQ(Palette[0], 0u);
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(Palette[i] >> 24, 0xFFu) << "entry " << i << " = " << std::hex << Palette[i];
}

struct cEscapeCase {
    double x, y;
    std::int32_t Expected;
    const char* Why;
};

std::ostream& operator<<(std::ostream& Out, const cEscapeCase& C) {
    return Out << "c = " << C.x << " + " << C.y << "i (" << C.Why << ")";
}

class EscapeCount : public testing::TestWithParam<cEscapeCase> {};

TEST_P(EscapeCount, CountsTheSteps) {
    const cEscapeCase& C = GetParam();
    EXPECT_EQ(modOrvane::EscapeCount(C.x, C.y), C.Expected) << "c = " << C.x << " + " << C.y << "i";
}

INSTANTIATE_TEST_SUITE_P(ListedPoints, EscapeCount,
                         testing::Values(cEscapeCase{2.0, 0.0, 0, "|c|^2 = 4 exactly counts as escaped"},
                                         cEscapeCase{-2.0, 0.0, 0, "|c|^2 = 4 on the negative side"},
                                         cEscapeCase{1.0, 0.0, 1, "z is 2 after one step"},
                                         cEscapeCase{0.5, 0.0, 4, "real axis"},
                                         cEscapeCase{0.26, 0.0, 29, "just outside the cusp"},
                                         cEscapeCase{-0.75, 0.1, 32, "near the neck"},
                                         cEscapeCase{-0.1, 0.9, 23, "upper bulb's edge"},
                                         cEscapeCase{0.0, 0.0, 0, "fixed point"},
                                         cEscapeCase{-1.0, 0.0, 0, "period two"},
                                         cEscapeCase{0.25, 0.0, 0, "the cusp: the orbit creeps up to 1/2"}));

} // namespace
