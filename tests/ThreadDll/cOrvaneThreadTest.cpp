// The worker object's bands: row clamping, the buffer's layout as the viewer reads it, widths at
// and past the buffer's edges, and the address that stays put.

#include "cOrvaneThread.h"
#include "BandReference.h"
#include "Support/SmoothReference.h"

#include <gtest/gtest.h>

#include "cDeepOrbit.h"
#include "modDeepBand.h"
#include "modDeepRecount.h"
#include "modPalettes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

// Alpha 0xA5 is neither transparent nor opaque, so no palette value can ever equal it: a pixel that
// still holds it was not written.
constexpr std::uint32_t Sentinel = 0xA5A5A5A5u;

// The worker with guard words right behind it, where a write past the end of the row buffer would land.
struct cGuardedWorker {
    cOrvaneThread Worker;
    std::array<std::uint32_t, 64> Guard;
};

class WorkerBand : public testing::Test {
protected:
    void SetUp() override {
        Guarded->Worker.RowBuffer.fill(Sentinel);
        Guarded->Guard.fill(Sentinel);
    }

    cOrvaneThread& Worker() { return Guarded->Worker; }

    // Checks every pixel of the eight band rows as the viewer reads them, through the result's address
    // and stride: rows 0 to Rows - 1, columns 0 to Width - 1, are the reference pixels of image rows
    // RowStartIdx.., every other pixel still holds the sentinel.
    void ExpectBand(const Variant& Result, const cBandView& View, std::int64_t RowStartIdx, std::int32_t Rows,
                    std::int32_t Width, std::int32_t Limit = modBandContract::DefaultStepLimit) {
        const auto* Base = static_cast<const unsigned char*>(Result.Element(0).ToAddress());
        const std::int32_t Stride = Result.Element(3).ToInt32();
        int Mismatches = 0;
        for (std::int32_t k = 0; k < cOrvaneThread::MaxRows; ++k)
            for (std::int32_t col = 0; col < cOrvaneThread::RowPixels; ++col) {
                std::uint32_t Actual;
                std::memcpy(&Actual, Base + std::ptrdiff_t{Stride} * k + 4 * col, 4);
                const bool Written = k < Rows && col < Width;
                const std::uint32_t Expected =
                    Written ? ReferencePixel(Palette, View, RowStartIdx + k, col, Limit) : Sentinel;
                if (Actual != Expected && ++Mismatches <= 5)
                    ADD_FAILURE() << "band row " << k << ", column " << col
                                  << (Written ? " (computed)" : " (untouched)") << ": expected " << std::hex
                                  << Expected << ", got " << Actual;
            }
        EXPECT_EQ(Mismatches, 0) << "pixels that differ";
    }

    const modOrvane::cPalette Palette = ReferencePalette();
    std::unique_ptr<cGuardedWorker> Guarded = std::make_unique<cGuardedWorker>();
};

TEST_F(WorkerBand, StartsWithItsPaletteAndAZeroBuffer) {
    const cOrvaneThread Fresh;
    EXPECT_EQ(Fresh.Palette, Palette);
    std::int32_t NonZero = 0;
    for (const std::uint32_t Pixel : Fresh.RowBuffer)
        NonZero += Pixel != 0;
    EXPECT_EQ(NonZero, 0) << "pixels of a new row buffer that are not 0";
}

// Rows 592 to 599 of the start picture at width 800: what the viewer reads at byte offset
// 16384 * k + 4 * col from the address, with pixels 800 to 4095 of each row left as they were.
TEST_F(WorkerBand, LaysOutTheBandAsTheViewerReadsIt) {
    const Variant Result = Worker().CalcOrvanePart(592, 8, 800, DefaultView.MX, DefaultView.MY,
                                                   DefaultView.xStep, DefaultView.yStep);
    ASSERT_EQ(Result.ToArray().size(), 6u);
    EXPECT_EQ(Result.Element(0).Type(), Variant::cType::IntPtr)
        << "the address must be carried at full width";
    EXPECT_EQ(Result.Element(0).ToAddress(), Worker().RowBuffer.data());
    EXPECT_EQ(Result.Element(1), Variant(std::int32_t{592}));
    EXPECT_EQ(Result.Element(2), Variant(std::int32_t{8}));
    EXPECT_EQ(Result.Element(3), Variant(std::int32_t{16384}));
    EXPECT_EQ(Result.Element(4).ToAddress(), Worker().CountBuffer.data());
    EXPECT_EQ(Result.Element(5).ToAddress(), Worker().Palettes.data());
    ExpectBand(Result, DefaultView, 592, 8, 800);
}

// Every band keeps its escape counts beside its colours, laid out as the rows, and its colours are
// the palette's entries for them: a band of doubles in each palette at a raised limit, where counts
// above 255 and above 1023 occur, and a deep band, whose counts are those of the deep iteration.
TEST_F(WorkerBand, KeepsTheCountsItColoursBeside) {
    for (std::int32_t Index = 0; Index < modBandContract::PaletteCount; ++Index) {
        SCOPED_TRACE(modBandContract::PaletteNames[Index]);
        const modBandContract::cBandRequest Request{
            296, 2, 800, RimView.MX, RimView.MY, RimView.xStep, RimView.yStep, 4095, 0, Index};
        const auto& Method = modBandContract::MethodFor(Request);
        const auto Band = modBandContract::ResultOf(
            Worker().CallMethod(Method.Name, modBandContract::cBandValues(Method, Request)));
        const auto* Tables = reinterpret_cast<const modBandContract::cPaletteTable*>(Band.pPalettes);
        int Mismatches = 0, Above255 = 0;
        for (std::int32_t k = 0; k < 2; ++k)
            for (std::int32_t c = 0; c < 800; ++c) {
                const auto Count = reinterpret_cast<const std::uint32_t*>(
                    Band.pCounts + std::intptr_t{Band.RowStride} * k)[c];
                const auto Expected = static_cast<std::uint32_t>(
                    modOrvane::EscapeCount(RimView.X(c), RimView.Y(296 + k), 4095));
                Above255 += Count > 255;
                if ((Count != Expected || Worker().RowBuffer[k * cOrvaneThread::RowPixels + c] !=
                                              modBandContract::ColourOf(Tables[Index], Count, 0)) &&
                    ++Mismatches <= 3)
                    ADD_FAILURE() << "band row " << k << ", column " << c << ": count " << Count
                                  << ", expected " << Expected;
            }
        EXPECT_EQ(Mismatches, 0);
        EXPECT_GT(Above255, 0) << "the band shows no count that the colours alone would lose";
    }
    // A deep band by the seahorse valley: counts as the scalar deep iteration gives them, colours of the
    // first palette.
    const Variant Orbit = Worker().CalcReferenceOrbit("-0.743643887037151", "0.13182590420533", 80, 4095);
    const auto Wide = [](double V) { return cFloat53Exp32(V); };
    const auto Band = modBandContract::ResultOf(Worker().CalcOrvaneDeepPart(
        3, 1, 64, Orbit, Wide(-32e-12), Wide(-3e-12), Wide(1e-12), Wide(1e-12), 4095));
    const modDeepBand::cBand Deep(Orbit.As<cDeepOrbit>()->Points(), Wide(-32e-12), Wide(-3e-12), Wide(1e-12),
                                  Wide(1e-12), nullptr);
    std::array<std::uint32_t, 64> Scalar{};
    const cCallStop NeverStop;
    modDeepBand::cStopPoll Poll(NeverStop);
    modDeepBand::CalcRowScalar(nullptr, Deep, 3, 64, Scalar.data(), Poll);
    const auto* Counts = reinterpret_cast<const std::uint32_t*>(Band.pCounts);
    std::int32_t Escaped = 0;
    for (std::int32_t c = 0; c < 64; ++c) {
        EXPECT_EQ(Counts[c], Scalar[c]) << "deep column " << c;
        EXPECT_EQ(Worker().RowBuffer[c], Palette[Counts[c] & 255u]) << "deep column " << c;
        Escaped += Counts[c] != 0;
    }
    EXPECT_GT(Escaped, 0) << "the deep band shows no escaping point";
}

// A deep band just past the doubles by the seahorse valley, where about one pixel in sixty needs the
// direct recount: the worker puts them off to the band's end and recounts them on every core, and every
// count is the one the scalar deep iteration gives recounting each where it finds it.
TEST_F(WorkerBand, PutsOffTheDirectRecountsOfADeepBandToTheSameCounts) {
    constexpr std::int32_t Rows = 8, Width = 1920, Limit = 8191;
    const double Step = 9.094947017729282e-14 / Width;
    const auto Wide = [](double V) { return cFloat53Exp32(V); };
    const Variant Orbit = Worker().CalcReferenceOrbit("-0.743643887037151", "0.131825904205330", 80, Limit);
    const std::int64_t Before = modDeepRecount::Begun();
    const auto Band = modBandContract::ResultOf(Worker().CalcOrvaneDeepPart(
        536, Rows, Width, Orbit, Wide(-960 * Step), Wide(-540 * Step), Wide(Step), Wide(Step), Limit));
    const std::int64_t Recounted = modDeepRecount::Begun() - Before;
    const modDeepBand::cBand Deep(Orbit.As<cDeepOrbit>()->Points(), Wide(-960 * Step), Wide(-540 * Step),
                                  Wide(Step), Wide(Step), nullptr);
    ASSERT_EQ(Deep.Waiting, nullptr);
    std::vector<std::uint32_t> Scalar(Width);
    const cCallStop NeverStop;
    modDeepBand::cStopPoll Poll(NeverStop);
    std::int32_t Mismatches = 0;
    for (std::int32_t k = 0; k < Rows; ++k) {
        modDeepBand::CalcRowScalar(nullptr, Deep, 536 + k, Width, Scalar.data(), Poll);
        const auto* Counts =
            reinterpret_cast<const std::uint32_t*>(Band.pCounts + std::intptr_t{Band.RowStride} * k);
        for (std::int32_t c = 0; c < Width; ++c)
            if ((Counts[c] != Scalar[c] ||
                 Worker().RowBuffer[static_cast<std::size_t>(k) * cOrvaneThread::RowPixels + c] !=
                     Palette[Counts[c] & 255u]) &&
                ++Mismatches <= 5)
                ADD_FAILURE() << "band row " << k << ", column " << c << ": count " << Counts[c]
                              << ", the scalar iteration's " << Scalar[c];
    }
    EXPECT_EQ(Mismatches, 0);
    // The scalar rows recount the same pixels once more, one by one.
    EXPECT_EQ(modDeepRecount::Begun() - Before, 2 * Recounted);
    EXPECT_GT(Recounted, 1) << "the band needs no recount to put off";
}

TEST_F(WorkerBand, KeepsOneAlignedAddress) {
    const Variant First = Worker().CalcOrvanePart(0, 8, 800, -2.0, -1.21, 0.004, 0.004);
    const Variant Second = Worker().CalcOrvanePart(8, 3, 20, 0.5, 0.5, 0.001, 0.001);
    EXPECT_EQ(First.Element(0), Second.Element(0));
    EXPECT_EQ(First.Element(0).ToIntPtr() % 64, 0) << "address " << std::hex << First.Element(0).ToIntPtr();
}

// Image rows past the largest 32-bit integer still get their own y: the row index is not wrapped.
TEST_F(WorkerBand, RowsNearTheLargestIndexKeepTheirY) {
    constexpr std::int32_t Start = std::numeric_limits<std::int32_t>::max() - 3;
    // y is about 0.1 at these rows; a wrapped index would put the rows near y = -1.9.
    const cBandView View{-2.0, 0.1 - 1.0, 0.004, 1.0 / 2147483648.0};
    const Variant Result = Worker().CalcOrvanePart(Start, 8, 800, View.MX, View.MY, View.xStep, View.yStep);
    EXPECT_EQ(Result.Element(1), Variant(Start));
    ExpectBand(Result, View, Start, 8, 800);
}

// The first point on the real axis right of the cusp whose orbit first leaves the circle at step
// 256, found with an orbit of its own.
double PointEscapingAfter256Steps() {
    const auto Steps = [](double x) {
        const std::complex<double> c(x, 0.0);
        std::complex<double> z = c;
        int n = 0;
        while (std::norm(z) < 4.0 && n < 1024)
            z = z * z + c, ++n;
        return n;
    };
    for (double d = 0.01; d > 1e-6; d *= 0.999)
        if (Steps(0.25 + d) == 256) return 0.25 + d;
    return 0.0;
}

TEST_F(WorkerBand, EscapeAfter256StepsIsTransparent) {
    const double x = PointEscapingAfter256Steps();
    ASSERT_NE(x, 0.0) << "no point found";
    ASSERT_EQ(modOrvane::EscapeCount(x, 0.0), 256) << "x = " << x;
    Worker().CalcOrvanePart(0, 1, 1, x, 0.0, 0.0, 0.0);
    EXPECT_EQ(Worker().RowBuffer[0], 0u) << "x = " << x;
    EXPECT_EQ(Worker().RowBuffer[1], Sentinel);
}

// At 1023 the method with a limit is CalcOrvanePart; at higher limits its bands are the reference's
// at that limit, which differ from the 1023 picture wherever a count lies between the two.
TEST_F(WorkerBand, ComputesBandsAtTheStepLimitAsked) {
    const Variant Default =
        Worker().CalcOrvanePart(296, 8, 800, RimView.MX, RimView.MY, RimView.xStep, RimView.yStep);
    const auto Band1023 = Worker().RowBuffer;
    Worker().RowBuffer.fill(Sentinel);
    const Variant AtLimit = Worker().CalcOrvanePartAtLimit(296, 8, 800, RimView.MX, RimView.MY, RimView.xStep,
                                                           RimView.yStep, 1023);
    EXPECT_EQ(AtLimit, Default);
    EXPECT_TRUE(Worker().RowBuffer == Band1023) << "the band at limit 1023 differs from CalcOrvanePart's";

    for (const std::int32_t Limit : {4095, 65535}) {
        Worker().RowBuffer.fill(Sentinel);
        const Variant Result = Worker().CalcOrvanePartAtLimit(296, 8, 800, RimView.MX, RimView.MY,
                                                              RimView.xStep, RimView.yStep, Limit);
        EXPECT_EQ(Result, Default);
        ExpectBand(Result, RimView, 296, 8, 800, Limit);
        EXPECT_FALSE(Worker().RowBuffer == Band1023) << "limit " << Limit << " gave the 1023 band";
    }
}

// A picture wider than a band row comes in tiles: each tile's band column k is the picture's column
// ColStartIdx + k, at the x of that column in the whole row (not at a shifted origin, whose rounding
// would differ), so the tiles of a row give the row's pixels exactly.
TEST_F(WorkerBand, TilesOfAWideRowAreThatRowsColumns) {
    constexpr std::int32_t Columns = 9000;
    const cBandView Wide{DefaultView.MX, DefaultView.MY, 3.2 / Columns, 2.4 / 6750};
    for (const std::int32_t ColStart : {0, 4096, 8192, 8999}) {
        Worker().RowBuffer.fill(Sentinel);
        const std::int32_t Width = std::min(cOrvaneThread::RowPixels, Columns - ColStart);
        const Variant Result =
            Worker().CalcOrvaneTile(3370, 2, Width, Wide.MX, Wide.MY, Wide.xStep, Wide.yStep,
                                    modBandContract::DefaultStepLimit, ColStart);
        EXPECT_EQ(Result.Element(2), Variant(std::int32_t{2}));
        int Mismatches = 0;
        for (std::int32_t k = 0; k < 2; ++k)
            for (std::int32_t c = 0; c < cOrvaneThread::RowPixels; ++c) {
                const std::uint32_t Expected =
                    c < Width ? ReferencePixel(Palette, Wide, 3370 + k, ColStart + c) : Sentinel;
                const std::uint32_t Actual = Worker().RowBuffer[k * cOrvaneThread::RowPixels + c];
                if (Actual != Expected && ++Mismatches <= 5)
                    ADD_FAILURE() << "tile at column " << ColStart << ", band row " << k << ", column " << c
                                  << ": expected " << std::hex << Expected << ", got " << Actual;
            }
        EXPECT_EQ(Mismatches, 0) << "tile at column " << ColStart;
    }
    EXPECT_THROW(Worker().CalcOrvaneTile(0, 1, 10, Wide.MX, Wide.MY, Wide.xStep, Wide.yStep,
                                         modBandContract::DefaultStepLimit, -1),
                 std::invalid_argument);
}

// A band in another palette is the same counts in that palette's colours, also in a tile; the
// palettes' own tables are tested on their own.
TEST_F(WorkerBand, ColoursABandInThePaletteAsked) {
    for (std::int32_t Index = 0; Index < modBandContract::PaletteCount; ++Index) {
        SCOPED_TRACE(modBandContract::PaletteNames[Index]);
        Worker().RowBuffer.fill(Sentinel);
        const modBandContract::cBandRequest Request{
            296, 2, 800, RimView.MX, RimView.MY, RimView.xStep, RimView.yStep, 4095, 0, Index};
        const auto& Method = modBandContract::MethodFor(Request);
        const Variant Result =
            Worker().CallMethod(Method.Name, modBandContract::cBandValues(Method, Request));
        modOrvane::cPalette Colours;
        modPalettes::BuildPalette(Index, Colours);
        int Mismatches = 0;
        for (std::int32_t k = 0; k < 2; ++k)
            for (std::int32_t c = 0; c < 800; ++c)
                if (Worker().RowBuffer[k * cOrvaneThread::RowPixels + c] !=
                        ReferencePixel(Colours, RimView, 296 + k, c, 4095) &&
                    ++Mismatches <= 3)
                    ADD_FAILURE() << "band row " << k << ", column " << c;
        EXPECT_EQ(Mismatches, 0);
        EXPECT_EQ(Result.Element(2), Variant(std::int32_t{2}));
    }
    const modBandContract::cBandRequest Outside{0,   1,   10,   0, 0,
                                                0.1, 0.1, 1023, 0, modBandContract::PaletteCount};
    EXPECT_THROW(Worker().CallMethod("CalcOrvaneTile",
                                     modBandContract::cBandValues(modBandContract::CalcOrvaneTile, Outside)),
                 std::invalid_argument);
}

// A smooth band is the reference's smooth colouring pixel for pixel, in each palette, in a tile past
// column 0 too: its smooth values, and its colours at shift 0. Each value lies where the escape radius
// puts it, between its count less 2.47 and its count less 1.47, and the points of the set have none.
TEST_F(WorkerBand, ColoursABandSmoothlyAsTheReferenceDoes) {
    constexpr std::int32_t Limit = 4095, Rows = 3, Width = 700, FirstCol = 150;
    const double xStep = RimView.xStep * 800.0 / (FirstCol + Width);
    for (const std::int32_t Index : {0, 3}) {
        SCOPED_TRACE(modBandContract::PaletteNames[Index]);
        const modBandContract::cBandRequest Request{290,
                                                    Rows,
                                                    Width,
                                                    RimView.MX,
                                                    RimView.MY,
                                                    xStep,
                                                    RimView.yStep,
                                                    Limit,
                                                    FirstCol,
                                                    Index,
                                                    modBandContract::SmoothColouring};
        const auto& Method = modBandContract::MethodFor(Request);
        ASSERT_STREQ(Method.Name, "CalcOrvaneSmoothTile");
        const auto Band = modBandContract::ResultOf(
            Worker().CallMethod(Method.Name, modBandContract::cBandValues(Method, Request)));
        ASSERT_NE(Band.pSmooth, 0);
        modOrvane::cPalette Colours;
        modPalettes::BuildPalette(Index, Colours);
        int Mismatches = 0, Inside = 0, Outside = 0;
        for (std::int32_t k = 0; k < Rows; ++k)
            for (std::int32_t c = 0; c < Width; ++c) {
                const double x = static_cast<double>(FirstCol + c) * xStep + RimView.MX;
                const std::optional<double> Expected = ReferenceSmoothValue(x, RimView.Y(290 + k), Limit);
                const double Value = reinterpret_cast<const double*>(
                    Band.pSmooth + std::intptr_t{modBandContract::SmoothStride} * k)[c];
                const std::uint32_t Count = Worker().CountBuffer[k * cOrvaneThread::RowPixels + c];
                const std::uint32_t Pixel = Worker().RowBuffer[k * cOrvaneThread::RowPixels + c];
                const bool Right = Expected
                                       ? Value == *Expected && Value > Count - 2.48 && Value <= Count - 1.46
                                       : Value == modBandContract::NoSmoothValue && Count == 0;
                if ((!Right || Pixel != ReferenceSmoothColour(Colours, Expected, 0)) && ++Mismatches <= 3)
                    ADD_FAILURE() << "band row " << k << ", column " << c << ": value " << Value << ", count "
                                  << Count << ", expected " << (Expected ? *Expected : -1.0) << ", colour "
                                  << std::hex << Pixel;
                (Expected ? Outside : Inside) += 1;
            }
        EXPECT_EQ(Mismatches, 0);
        EXPECT_GT(Inside, 0) << "the band crosses no point of the set";
        EXPECT_GT(Outside, 0);
    }
    const modBandContract::cBandRequest Unknown{0, 1, 10, 0, 0, 0.1, 0.1, 1023, 0, 0, 2};
    EXPECT_THROW(
        Worker().CallMethod("CalcOrvaneSmoothTile",
                            modBandContract::cBandValues(modBandContract::CalcOrvaneSmoothTile, Unknown)),
        std::invalid_argument);
}

class BadStepLimit : public WorkerBand, public testing::WithParamInterface<std::int32_t> {};

// A limit that is not 2^k - 1 from 1023 to 2^30 - 1 fails the call with its value, and no pixel changes.
TEST_P(BadStepLimit, FailsNamingTheLimitAndWritesNothing) {
    const std::int32_t Limit = GetParam();
    try {
        Worker().CalcOrvanePartAtLimit(0, 8, 800, DefaultView.MX, DefaultView.MY, DefaultView.xStep,
                                       DefaultView.yStep, Limit);
        ADD_FAILURE() << "limit " << Limit << " was accepted";
    } catch (const std::invalid_argument& E) {
        EXPECT_NE(std::string(E.what()).find("step limit " + std::to_string(Limit) + " "), std::string::npos)
            << E.what();
    }
    for (const std::uint32_t Pixel : Worker().RowBuffer)
        ASSERT_EQ(Pixel, Sentinel) << "a refused call wrote pixels";
}

INSTANTIATE_TEST_SUITE_P(Limits, BadStepLimit,
                         testing::Values(Int32Min, -1, 0, 511, 1022, 1024, 4096, 1073741824, 2147483646,
                                         Int32Max));

struct cShapeCase {
    std::int32_t RowCount, RowWidth;
    std::int32_t Rows, Width; // what must be computed
};

std::ostream& operator<<(std::ostream& Out, const cShapeCase& C) {
    return Out << "RowCount " << C.RowCount << ", RowWidth " << C.RowWidth;
}

class BandShape : public WorkerBand, public testing::WithParamInterface<cShapeCase> {};

// Row counts outside 1 to 8 are clamped and reported; widths of 0 or less write nothing; widths past
// 4096 compute the first 4096 columns and never write outside the buffer.
TEST_P(BandShape, ComputesOnlyTheClampedRowsAndColumns) {
    const cShapeCase& C = GetParam();
    constexpr std::int32_t Start = 296; // rows through the middle of the start picture
    const Variant Result = Worker().CalcOrvanePart(Start, C.RowCount, C.RowWidth, DefaultView.MX,
                                                   DefaultView.MY, DefaultView.xStep, DefaultView.yStep);
    EXPECT_EQ(Result.Element(1), Variant(Start));
    EXPECT_EQ(Result.Element(2), Variant(C.Rows));
    EXPECT_EQ(Result.Element(3), Variant(std::int32_t{16384}));
    ExpectBand(Result, DefaultView, Start, C.Rows, C.Width);

    ASSERT_EQ(static_cast<const void*>(Guarded->Guard.data()),
              static_cast<const void*>(Worker().RowBuffer.data() + Worker().RowBuffer.size()))
        << "the guard words must sit right behind the row buffer";
    for (const std::uint32_t Word : Guarded->Guard)
        ASSERT_EQ(Word, Sentinel) << "written past the row buffer";
    EXPECT_EQ(Worker().Palette, Palette) << "the palette was overwritten";
}

INSTANTIATE_TEST_SUITE_P(RowsAndWidths, BandShape,
                         testing::Values(cShapeCase{0, 800, 1, 800}, cShapeCase{-5, 800, 1, 800},
                                         cShapeCase{20, 800, 8, 800}, cShapeCase{3, 800, 3, 800},
                                         cShapeCase{Int32Min, 800, 1, 800}, cShapeCase{8, 0, 8, 0},
                                         cShapeCase{8, -1, 8, 0}, cShapeCase{8, Int32Min, 8, 0},
                                         cShapeCase{8, 4096, 8, 4096}, cShapeCase{1, 5000, 1, 4096},
                                         cShapeCase{8, 5000, 8, 4096}, cShapeCase{20, Int32Max, 8, 4096}));

} // namespace

namespace {

// Calls that would run for minutes end with the stop's exception once their stop is requested,
// here 30 ms after they start: a band of points by the cusp at 2^30 - 1 steps (some three million
// steps each), a deep band of points of the period-2 bulb that never escape (against a reference
// that escapes at once, so they go on from its start), an orbit that never escapes either, and the
// first pass over such a picture, which counts its grid on every core.
TEST(WorkerStop, LongCallsEndOnceTheirStopIsRequested) {
    constexpr std::int32_t Top = modBandContract::MaxStepLimit;
    auto Worker = std::make_unique<cOrvaneThread>();
    const Variant ShortOrbit = Worker->CalcReferenceOrbit("1", "0", 64, Top);
    const auto Wide = [](double V) { return cFloat53Exp32(V); };
    const std::vector<std::pair<const char*, std::function<void()>>> Calls = {
        {"CalcOrvanePartAtLimit",
         [&] { Worker->CalcOrvanePartAtLimit(0, 8, 4096, 0.25 + 1e-12, 0.0, 1e-16, 1e-16, Top); }},
        {"CalcOrvaneDeepPart",
         [&] {
             Worker->CalcOrvaneDeepPart(0, 8, 4096, ShortOrbit, Wide(-2.0), Wide(0.0), Wide(1e-9), Wide(1e-9),
                                        Top);
         }},
        {"CalcReferenceOrbit", [&] { Worker->CalcReferenceOrbit("-1", "0", 64, Top); }},
        {"CalcPictureOrbit",
         [&] {
             Worker->CalcPictureOrbit("1", "0", 64, Top,
                                      {Wide(-2.0), Wide(0.0), Wide(1e-9), Wide(1e-9), 64, 36});
         }},
    };
    for (const auto& [Name, Call] : Calls) {
        std::atomic<std::uint64_t> Cancellations{0};
        const cCallStop Stop(Cancellations, 0);
        Worker->SetCallStop(&Stop);
        std::thread Canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            Cancellations.fetch_add(1);
        });
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_THROW(Call(), cCallStop::cStopped) << Name;
        Canceller.join();
        std::cout
            << Name << " stopped after "
            << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count()
            << " ms\n";
    }
    Worker->SetCallStop(nullptr);
}

} // namespace
