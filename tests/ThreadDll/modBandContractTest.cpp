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
    const cBandRequest Sent{16, 5, 640, -2.5, 1.25, 0.125, -0.0625, 65535, 4096, 3};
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
        EXPECT_EQ(Arrived.ColStartIdx, Method == &CalcOrvaneTile ? 4096 : 0) << Method->Name;
        EXPECT_EQ(Arrived.Palette, Method == &CalcOrvaneTile ? 3 : 0) << Method->Name;
        EXPECT_EQ(FindBandMethod(Method->Name), Method);
    }
    EXPECT_EQ(FindBandMethod("CalcOrvanePart "), nullptr);
    EXPECT_EQ(&MethodFor(Sent), &CalcOrvaneTile);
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
    EXPECT_THROW(ResultOf(Variant(Variant::Array{Variant(1), Variant(2)})), std::out_of_range);
}

} // namespace
