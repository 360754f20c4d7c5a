#pragma once
// The deep band: pixels whose differences from the reference point doubles cannot hold, computed
// by perturbation against a reference orbit (modDeepOrbit). See modDeepBand.cpp for the iteration.

#include "cBlaTable.h"
#include "cCallStop.h"
#include "cFloat53Exp32.h"
#include "modDeepOrbit.h"

#include <cstdint>
#include <vector>

namespace modDeepBand {

// Below this exponent a difference leaves the doubles' comfortable range: with a picture step under
// 2^WideStepExponent the pixels start in the wide form and may return to it.
constexpr std::int32_t WideStepExponent = -900;
// A pixel in the wide form moves to doubles once its difference reaches 2^DoubleFromExponent ...
constexpr std::int32_t DoubleFromExponent = -960;
// ... and a pixel in doubles returns to the wide form when its difference falls below 2^-1000.
constexpr double WideBelow = 0x1p-1000;

// What every pixel of a band shares.
struct cBand {
    const modDeepOrbit::cOrbit* Orbit = nullptr;
    cFloat53Exp32 Dx0, Dy0, xStep, yStep; // pixel (0, 0) minus the reference point, and the steps
    std::int32_t Limit = 0;               // the step limit, the orbit's
    bool Wide = false;                    // whether the picture's step is below 2^WideStepExponent
    // The orbit's bilinear approximation, or none: every step is then taken one by one.
    const cBlaTable* Table = nullptr;

    cBand(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 Dx0, cFloat53Exp32 Dy0, cFloat53Exp32 xStep,
          cFloat53Exp32 yStep, const cBlaTable* Table = nullptr);
};

// A bound of |Re dc| + |Im dc| (and so of |dc|) over the pixels of a picture of Columns x Rows whose
// pixel (0, 0) is Dx0 + Dy0 i from the reference point: the largest at its four corners.
cFloat53Exp32 DcBoundOf(cFloat53Exp32 Dx0, cFloat53Exp32 Dy0, cFloat53Exp32 xStep, cFloat53Exp32 yStep,
                        std::int64_t Columns, std::int64_t Rows);

// The bilinear approximation table of Orbit for pictures whose |dc| stays below DcBound, with the
// settings cBlaTable::SettingsFor gives for that bound, or with Settings.
cBlaTable TableOf(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 DcBound,
                  const cCallStop& Stop = cCallStop());
cBlaTable TableOf(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 DcBound,
                  const cBlaTable::cSettings& Settings, const cCallStop& Stop = cCallStop());

// A pixel's point minus the reference point: Dx0 + Col * xStep, Dy0 + Row * yStep, each product and
// sum rounded once; and the same as nearest doubles.
struct cOffset {
    cFloat53Exp32 Re, Im;
    double ReD = 0.0, ImD = 0.0;
};
cOffset OffsetOf(const cBand& Band, std::int64_t Col, std::int64_t Row);

// Counts steps and asks the stop every few thousand of them.
class cStopPoll {
public:
    explicit cStopPoll(const cCallStop& Stop) : Stop(Stop) {}
    void Steps(std::int64_t Count) {
        Left -= Count;
        if (Left <= 0) {
            Left = Interval;
            Stop.ThrowIfRequested();
        }
    }

private:
    static constexpr std::int64_t Interval = 8192;
    const cCallStop& Stop;
    std::int64_t Left = Interval;
};

// One pixel's iteration at some step: z_n = Point m of the orbit + dz. While Wide, dz is WzRe/WzIm,
// otherwise DzRe/DzIm.
struct cPixel {
    cOffset Dc;
    cFloat53Exp32 WzRe, WzIm;
    double DzRe = 0.0, DzIm = 0.0;
    std::int64_t m = 1, n = 0;
    bool Wide = false;
    bool Skips = false; // whether the band's table serves this pixel's dc
    // The scalar code's skips and single steps so far (a step taken again in the wide form counts
    // twice), for the benches' account of where a pixel's time goes.
    std::int64_t Skipped = 0, Stepped = 0;
};

// The pixel at z_0 = c, dz = Dc, m = 1 (Point 1 is Z_0 = C).
cPixel StartOf(const cBand& Band, const cOffset& Dc);

// Runs the pixel in the wide form until its difference is large enough for doubles (Wide turns
// false) or its count is known; returns true with Count set in the second case.
bool RunWide(const cBand& Band, cPixel& P, std::int32_t& Count, cStopPoll& Poll);
// Runs the pixel from its state to its count.
std::int32_t Finish(const cBand& Band, cPixel& P, cStopPoll& Poll);

// The escape count of the pixel with the difference Dc, as modOrvane::EscapeCount defines it.
std::int32_t EscapeCount(const cBand& Band, const cOffset& Dc, cStopPoll& Poll);

// Row Row of the picture, columns 0 to Width - 1, as palette pixels into Out (with no Palette, null,
// as the escape counts themselves); the scalar iteration.
void CalcRowScalar(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
                   std::uint32_t* Out, cStopPoll& Poll);
// The same pixels, on the best instruction set (modDeepBandKernel.cpp).
void CalcRow(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
             std::uint32_t* Out, cStopPoll& Poll);

// The vector code's wide numbers, lane by lane on the instruction set dispatched, for the tests
// that hold them to cFloat53Exp32's: for each pair A[i], B[i] the sum, the difference, the product,
// A's nearest double and whether |A| < |B|; Normalised tells whether every mantissa came out in
// [1, 2) or 0.
struct cWideResults {
    std::vector<cFloat53Exp32> Sums, Differences, Products;
    std::vector<double> Doubles;
    std::vector<bool> Less;
    bool Normalised = true;
};
void WideLaneOperations(const std::vector<cFloat53Exp32>& A, const std::vector<cFloat53Exp32>& B,
                        cWideResults& Out);
// Runs Pixels (each in the wide form) in the vector code's lanes as RunWide runs them: each ends in the
// state RunWide leaves, with its count in Counts, or -1 where it left the wide form.
void RunWideInLanes(const cBand& Band, std::vector<cPixel>& Pixels, std::vector<std::int32_t>& Counts);

} // namespace modDeepBand
