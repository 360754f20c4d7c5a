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

// Points on the real axis just right of the cusp, found by bisection, whose orbits first leave the
// circle after exactly 1024, 4096, 65536 and 1048575 steps.
constexpr double After1024 = 0x1.0002736827426p-2;
constexpr double After4096 = 0x1.00002769683c4p-2;
constexpr double After65536 = 0x1.0000002779682p-2;
constexpr double After1048575 = 0x1.00000000277a7p-2;

// The steps after which the real orbit of c = x first reaches z^2 >= 4, counted without the library:
// on the real axis z^2 + c is what EscapeCount computes, as the imaginary part stays 0.
std::int64_t RealOrbitSteps(double x) {
    double z = x;
    std::int64_t n = 0;
    while (z * z < 4.0 && n <= 2'000'000)
        z = z * z + x, ++n;
    return n;
}

TEST(EscapeCountFixture, PointsEscapeWhenTheirNamesSay) {
    EXPECT_EQ(RealOrbitSteps(After1024), 1024);
    EXPECT_EQ(RealOrbitSteps(After4096), 4096);
    EXPECT_EQ(RealOrbitSteps(After65536), 65536);
    EXPECT_EQ(RealOrbitSteps(After1048575), 1048575);
}

struct cLimitCase {
    double x, y;
    std::int32_t Limit;
    std::int32_t Expected;
};

std::ostream& operator<<(std::ostream& Out, const cLimitCase& C) {
    return Out << "c = " << C.x << " + " << C.y << "i at step limit " << C.Limit;
}

class EscapeCountAtLimit : public testing::TestWithParam<cLimitCase> {};

TEST_P(EscapeCountAtLimit, CountsUpToTheLimitAndNoFurther) {
    const cLimitCase& C = GetParam();
    EXPECT_EQ(modOrvane::EscapeCount(C.x, C.y, C.Limit), C.Expected)
        << std::hexfloat << "c = " << C.x << " + " << C.y << "i at step limit " << std::dec << C.Limit;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EscapeCountAtLimit,
    testing::Values(
        // An escape after exactly L + 1 steps is past the limit; any higher limit counts it.
        cLimitCase{After1024, 0.0, 1023, 0}, cLimitCase{After1024, 0.0, 2047, 1024},
        cLimitCase{After1024, 0.0, 65535, 1024}, cLimitCase{After4096, 0.0, 4095, 0},
        cLimitCase{After4096, 0.0, 8191, 4096}, cLimitCase{After4096, 0.0, 1048575, 4096},
        cLimitCase{After65536, 0.0, 65535, 0}, cLimitCase{After65536, 0.0, 131071, 65536},
        cLimitCase{After65536, 0.0, 1048575, 65536},
        // The last step that the highest limit tests.
        cLimitCase{After1048575, 0.0, 1048575, 1048575}, cLimitCase{After1048575, 0.0, 524287, 0},
        // Points that never escape, at the highest limit, and counts far below every limit.
        cLimitCase{0.0, 0.0, 1048575, 0}, cLimitCase{-1.0, 0.0, 1048575, 0},
        cLimitCase{0.25, 0.0, 1048575, 0}, cLimitCase{-0.75, 0.0, 1048575, 0},
        cLimitCase{-0.75, 0.1, 65535, 32}, cLimitCase{1.0, 0.0, 4095, 1}, cLimitCase{2.0, 0.0, 65535, 0}));

TEST(StepLimit, AllowsOnlyTwoToTheKMinusOneFrom1023ToTwoToThe30MinusOne) {
    for (std::int64_t Limit = 1023; Limit <= 1073741823; Limit = 2 * Limit + 1)
        EXPECT_TRUE(modBandContract::IsStepLimit(Limit)) << Limit;
    for (const std::int64_t Limit : {-1LL, 0LL, 1LL, 511LL, 1022LL, 1024LL, 2046LL, 4096LL, 65534LL,
                                     1073741824LL, 2147483647LL, 4294967295LL})
        EXPECT_FALSE(modBandContract::IsStepLimit(Limit)) << Limit;
}

} // namespace
