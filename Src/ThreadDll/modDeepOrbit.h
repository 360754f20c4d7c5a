#pragma once
// The reference orbit of a deep picture: the orbit of one point C computed in binary numbers of as
// many bits as the picture's depth needs, kept as the nearest hardware numbers for the bands, which
// iterate each pixel's difference from it.

#include "cCallStop.h"
#include "cFloat53Exp32.h"

#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace modDeepOrbit {

// Bits beyond the centre's that the orbit is iterated in: its own rounding stays far below what the
// finer count of a pixel (twice the bits of doubles) can tell, at the first places past doubles too.
constexpr std::int32_t IterationExtraBits = 64;

// One orbit point in the wide form, for differences too small for doubles.
struct cWidePoint {
    double ReMantissa, ImMantissa;
    std::int32_t ReExponent, ImExponent;
    cFloat53Exp32 Re() const { return cFloat53Exp32::FromParts(ReMantissa, ReExponent); }
    cFloat53Exp32 Im() const { return cFloat53Exp32::FromParts(ImMantissa, ImExponent); }
};

// The points are kept with one in front: Point k is Z_(k-1), Point 0 is 0. A pixel's iteration that
// starts over from 0 (rebasing) then continues along the same points as one that follows C.
struct cOrbit {
    std::vector<double> Re, Im; // nearest doubles of the points
    // Each point less its double, rounded to nearest: Re + ReLow holds a point to about 106 bits, for
    // the finer recount of the pixels whose differences in doubles cannot settle their escape tests.
    std::vector<double> ReLow, ImLow;
    std::vector<cWidePoint> Wide; // the same points, each part rounded once to 53 bits, any exponent
    bool Escaped = false;         // whether |Z_n|^2 >= 4 was reached (by the last point)
    // Whether the orbit stopped at the step budget before reaching Z_StepLimit.
    bool Truncated = false;
    // Where C is a nucleus of period Period (Z_(Period-1) is 0 in exact numbers), the orbit keeps one
    // period and Period is above 0: a pixel reaching its last point starts over from 0 with nothing lost.
    std::int32_t Period = 0;
    std::int32_t StepLimit = 0;
    // The exact state the orbit stopped in, to go on from: C, the bits, and the last point Z_n, as the
    // binary library's texts.
    std::string CentreRe, CentreIm, LastRe, LastIm;
    std::int32_t PrecisionBits = 0;
    // The bits of the iteration (PrecisionBits + IterationExtraBits): each of its steps rounds Z_(n+1)
    // by less than 2^(5 - IterationBits) while |Z_n|^2 < 4.
    std::int32_t IterationBits = 0;

    // Points kept: 0 followed by Z_0 to Z_n, where Z_n is the first with |Z_n|^2 >= 4, or Z_L; a pixel
    // never needs Z_(L+1), as no count tests it.
    std::int32_t Points() const { return static_cast<std::int32_t>(Re.size()); }
    // Orbit points Z_n kept (Points() - 1).
    std::int32_t Steps() const { return Points() - 1; }
    static constexpr std::int32_t BytesPerPoint = 4 * sizeof(double) + sizeof(cWidePoint);

    // Whether the bands count right with this orbit at Limit: at its own limit or a lower one, and at
    // any limit once it escaped, stopped at the budget (a pixel outliving the orbit starts over from
    // its start) or keeps a whole period.
    bool Serves(std::int64_t Limit) const { return Limit <= StepLimit || Escaped || Truncated || Period > 0; }
    // Whether Limit needs more points than this orbit keeps, which Extend adds.
    bool Extends(std::int64_t Limit) const { return !Serves(Limit); }
};

// V as the binary library's exact hexadecimal text ("%Ra"), which base 0 reads back to the same number.
std::string TextOf(mpfr_srcptr V);

// The most orbit points one orbit keeps: an eighth of the machine's memory for the points and their
// skip table (at most 32 bytes per point), so that an orbit of a point of the set at the highest step
// limit (2^30 steps) cannot take all of it; at least 2^20 points, and above 24 million on a machine of
// 16 GiB, more than any picture short of the highest limits needs.
std::int64_t StepBudget();

// Computes the orbit Z_0 = C = CentreX + CentreY i (read at PrecisionBits bits), Z_(n+1) = Z_n^2 + C at
// IterationExtraBits more (every operation rounded to nearest), until |Z_n|^2 >= 4 or Z_StepLimit. The
// centre's texts are read exactly as the binary library reads numbers in base 0 ("0x1.8p-3", "-1.25e-40"); a
// text that is no number, a precision outside 53 to 2^24 or a step limit that the band contract refuses fails
// with a message naming it. Keeps at most MaxPoints points (Truncated when that stops it). Polls Stop every
// 1024 steps and throws cCallStop::cStopped once it is requested.
std::shared_ptr<const cOrbit> Compute(std::string_view CentreX, std::string_view CentreY,
                                      std::int32_t PrecisionBits, std::int32_t StepLimit,
                                      const cCallStop& Stop, std::int64_t MaxPoints = StepBudget());

// The orbit From computed on to StepLimit from its last exact point: the very orbit that Compute
// makes for the same centre at StepLimit (and MaxPoints). From must be one that Extends(StepLimit),
// or one that a budget below MaxPoints truncated.
std::shared_ptr<const cOrbit> Extend(const cOrbit& From, std::int32_t StepLimit, const cCallStop& Stop,
                                     std::int64_t MaxPoints = StepBudget());

// The orbit of the nucleus C = CentreX + CentreY i of period Period (up to StepLimit): its first
// period, 0 followed by Z_0 to Z_(Period-1), with Period set; null where the orbit escapes first (the
// point is no nucleus of that period).
std::shared_ptr<const cOrbit> ComputeNucleus(std::string_view CentreX, std::string_view CentreY,
                                             std::int32_t PrecisionBits, std::int32_t StepLimit,
                                             std::int32_t Period, const cCallStop& Stop);

} // namespace modDeepOrbit
