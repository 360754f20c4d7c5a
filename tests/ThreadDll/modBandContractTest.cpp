// The band contract: a request's way through its methods and back, and a band's result.

#include "modBandContract.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace {

using namespace modBandContract;

// A request sent as each method arrives as the same request, its values in the order and of the
// types that the worker library describes; the method without a limit computes at the default one.
TEST(BandRequest, TravelsThroughEachMethodAsItsValues) {
    const cBandRequest Sent{16, 5, 640, -2.5, 1.25, 0.125, -0.0625, 65535, 4096, 3, SmoothColouring};
    for (const cBandMethod* Method : BandMethods) {
        const cBandValues Values(*Method, Sent);
        const std::span<const Variant> Passed = Values;
        ASSERT_EQ(Passed.size(), Method->ValueCount) << Method->Name;
        for (std::size_t I = 0; I < Passed.size(); ++I)
            EXPECT_EQ(Passed[I].Type(), Method->Parameters[I].Type) << Method->Name << " value " << I;
        EXPECT_EQ(Passed[0].ToInt32(), 16);
        EXPECT_EQ(Passed[2].ToInt32(), 640);
        EXPECT_EQ(Passed[3].ToDouble(), -2.5);
        EXPECT_EQ(Passed[6].ToDouble(), -0.0625);
        const cBandRequest Arrived = RequestOf(*Method, Passed);
        EXPECT_EQ(Arrived.RowStartIdx, 16);
        EXPECT_EQ(Arrived.RowCount, 5);
        EXPECT_EQ(Arrived.RowWidth, 640);
        EXPECT_EQ(Arrived.MX, -2.5);
        EXPECT_EQ(Arrived.MY, 1.25);
        EXPECT_EQ(Arrived.xStep, 0.125);
        EXPECT_EQ(Arrived.yStep, -0.0625);
        EXPECT_EQ(Arrived.StepLimit, Method == &CalcOrvanePart ? DefaultStepLimit : 65535) << Method->Name;
        // Only a tile starts past the row's first column.
        const bool Tile = Method == &CalcOrvaneTile || Method == &CalcOrvaneSmoothTile;
        EXPECT_EQ(Arrived.ColStartIdx, Tile ? 4096 : 0) << Method->Name;
        EXPECT_EQ(Arrived.Palette, Tile ? 3 : 0) << Method->Name;
        EXPECT_EQ(Arrived.Colouring, Method == &CalcOrvaneSmoothTile ? SmoothColouring : CountColouring)
            << Method->Name;
        EXPECT_EQ(FindBandMethod(Method->Name), Method);
    }
    EXPECT_EQ(FindBandMethod("CalcOrvanePart "), nullptr);
    EXPECT_EQ(&MethodFor(Sent), &CalcOrvaneSmoothTile);
    EXPECT_EQ(&MethodFor(cBandRequest{16, 5, 640, -2.5, 1.25, 0.125, -0.0625, 65535, 4096, 3}),
              &CalcOrvaneTile);
    EXPECT_EQ(&MethodFor(cBandRequest{16, 5, 640, -2.5, 1.25, 0.125, -0.0625, 65535}),
              &CalcOrvanePartAtLimit);
    EXPECT_EQ(&MethodFor(cBandRequest{16, 5, 640, -2.5, 1.25, 0.125, -0.0625, 1023, 0, 1}), &CalcOrvaneTile);
    EXPECT_EQ(&MethodFor(cBandRequest{}), &CalcOrvanePart);
}

// A band result reads back as it was written; a result that is no band fails its reading.
TEST(BandResult, ReadsBackAndRefusesAShortArray) {
    const cBandResult Band = ResultOf(ToVariant({std::intptr_t{4096}, 24, 8, RowStride}));
    EXPECT_EQ(Band.pRow, 4096);
    EXPECT_EQ(Band.RowStartIdx, 24);
    EXPECT_EQ(Band.RowCount, 8);
    EXPECT_EQ(Band.RowStride, RowStride);
    EXPECT_EQ(Band.pCounts, 0) << "a result of four keeps no counts";
    EXPECT_EQ(Band.pPalettes, 0);
    const cBandResult Full = ResultOf(ToVariant({std::intptr_t{4096}, 24, 8, RowStride, 8192, 12288}));
    EXPECT_EQ(Full.pCounts, 8192);
    EXPECT_EQ(Full.pPalettes, 12288);
    EXPECT_THROW(ResultOf(Variant(Variant::Array{Variant(1), Variant(2)})), std::out_of_range);
}

// A shifted colour is the colour of the count that much further on; the set keeps entry 0, and at
// shift 0 every count takes entry count mod 256, as a band is coloured.
TEST(ColourOf, ShiftsEscapedCountsAndKeepsTheSet) {
    cPaletteTable Table{};
    for (std::uint32_t i = 0; i < 256; ++i)
        Table[i] = 0xFF000000u | i;
    Table[0] = 0;
    struct cCase {
        std::uint32_t Count;
        std::int32_t Offset;
        std::uint32_t Expected;
    };
    const cCase Cases[] = {
        {0, 0, 0},
        {0, 77, 0},
        {5, 0, 0xFF000005u},
        {256, 0, 0},
        {256, 1, 0xFF000001u},
        {250, 6, 0},
        {250, 10, 0xFF000004u},
        {1023, 255, 0xFF0000FEu},
        {65536 + 3, 2, 0xFF000005u},
    };
    for (const cCase& C : Cases)
        EXPECT_EQ(ColourOf(Table, C.Count, C.Offset), C.Expected)
            << "count " << C.Count << ", offset " << C.Offset;
}

} // namespace
