#pragma once
// The deep band: pixels whose differences from the reference point doubles cannot hold, computed
// by perturbation against a reference orbit (modDeepOrbit). See modDeepBand.cpp for the iteration.

#include "cBlaTable.h"
#include "cCallStop.h"
#include "cFloat53Exp32.h"
#include "modDeepInterior.h"
#include "modDeepOrbit.h"

#include <algorithm>
#include <cmath>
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

// A pixel of a band, by its column and row, whose direct recount waits (see cBand::Waiting).
struct cWaiting {
    std::int64_t Col = 0, Row = 0;
};

// What every pixel of a band shares.
struct cBand {
    const modDeepOrbit::cOrbit* Orbit = nullptr;
    cFloat53Exp32 Dx0, Dy0, xStep, yStep; // pixel (0, 0) minus the reference point, and the steps
    std::int32_t Limit = 0;               // the step limit, the orbit's
    bool Wide = false;                    // whether the picture's step is below 2^WideStepExponent
    // The orbit's bilinear approximation, or none: every step is then taken one by one.
    const cBlaTable* Table = nullptr;
    // Where the orbit keeps a period, the discs of points proven inside so far (modDeepInterior), which
    // the band's pixels add to and end at once in; none without it. One band's, never shared.
    modDeepInterior::cProven* Proven = nullptr;
    // Where set, a pixel of a column and row that needs the direct recount is not recounted at once
    // but listed here and counted 0 meanwhile, for the caller to recount once the band's other pixels
    // are done, on every core (modDeepRecount::CountAll): a band's recounts may hold a worker for
    // seconds, all of them on one row by the real axis. None: each is recounted where it is found.
    std::vector<cWaiting>* Waiting = nullptr;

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
// Col and Row name the pixel for a direct recount of its exact point (-1: a point of no column).
// RoundingSize is 2^51 times a bound of how far ReD + ImD i lies from the exact difference of that
// point: next to the reference a product cancels against Dx0 and leaves its rounding, up to half a
// unit of the product's last place, in a dc hundreds of times smaller (0 where dc is exact).
struct cOffset {
    cFloat53Exp32 Re, Im;
    double ReD = 0.0, ImD = 0.0;
    std::int64_t Col = -1, Row = -1;
    double RoundingSize = 0.0;
};
cOffset OffsetOf(const cBand& Band, std::int64_t Col, std::int64_t Row);

// The size that the bound takes dc's rounding of (StartBound, DcTerm): the larger part of dc, or
// RoundingSize where that is more.
inline double DcSizeOf(const cOffset& Dc) {
    return std::max(std::max(std::fabs(Dc.ReD), std::fabs(Dc.ImD)), Dc.RoundingSize);
}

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
// otherwise DzRe/DzIm, and Bound bounds how far each part of dz may lie from the exact difference of
// the pixel's exact point (see modDeepBand.cpp).
struct cPixel {
    cOffset Dc;
    cFloat53Exp32 WzRe, WzIm;
    double DzRe = 0.0, DzIm = 0.0;
    double Bound = 0.0;
    std::int64_t m = 1, n = 0;
    bool Wide = false;
    bool Skips = false;            // whether the band's table serves this pixel's dc
    modDeepInterior::cWatch Watch; // its states at the periodic orbit's end, for the proof of the inside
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

// The bound of a pixel's rounding error, step by step in doubles, in the same operations for the
// scalar and the vector code; it bounds the distance |dz - exact dz| in the plane. Doubt is the margin
// around |z|^2 = 4 within which the escape test is open for a pixel whose bound is E: a test is settled
// when |z|^2 + Doubt < 4 (inside) or |z|^2 - Doubt >= 4 (out).
inline double DoubtOf(double E) {
    return (E + 4.0) * E + 0x1p-44;
}
// The bound at the start, from dc's size (DcSizeOf), and for a pixel that leaves the wide form at
// step n with the difference Size (the larger part): a few units of its last place for every step.
inline double StartBound(double DcSize) {
    return 0x1p-51 * DcSize;
}
inline double BoundFromWide(std::int64_t n, double Size) {
    return 0x1p-47 * static_cast<double>(n + 1) * Size;
}
// What a step adds for the pixel's dc: 2^-46 of its size (DcSizeOf).
inline double DcTerm(double DcSize) {
    return 0x1p-46 * DcSize;
}
// The bound after a step dz <- (2 W + dz) dz + dc from the bound E, where Root is the computed |z|
// (the root of the escape test's |z|^2), Mz the larger part of z = W + dz and Kept the larger part of
// the dz stepped from (after any rebasing, at most Mz): the error carried, 2 z times it plus its
// square, and the step's roundings, of W's double and of each operation.
inline double StepBound(double E, double Root, double Mz, double Kept, double DcPart) {
    return (Root * (2.0 + 0x1p-47) * E + E * E) + (Mz * Kept * 0x1p-46 + DcPart);
}
// The bound after rebasing, dz <- z: the rounding of the sum and of W's double added.
inline double RebasedBound(double E, double Mz, double Mdz) {
    return E + 0x1p-50 * (Mz + Mdz);
}
// The pixel's count where its escape test at step N is open: the direct recount where the orbit keeps
// its point (modDeepRecount). Without one the band gives the bound up and takes the plain test, whose
// count (N where |z|^2 >= 4) this is.
std::int32_t Unsettled(const cBand& Band, const cOffset& Dc, std::int64_t N, cStopPoll& Poll);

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
