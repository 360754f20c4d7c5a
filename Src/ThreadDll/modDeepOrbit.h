#pragma once
// The reference orbit of a deep picture: the orbit of one point C computed in binary numbers of as
// many bits as the picture's depth needs, kept as the nearest hardware numbers for the bands, which
// iterate each pixel's difference from it.

#include "cCallStop.h"
#include "cFloat53Exp32.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace modDeepOrbit {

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
    std::vector<double> Re, Im;   // nearest doubles of the points
    std::vector<cWidePoint> Wide; // the same points, each part rounded once to 53 bits, any exponent
    bool Escaped = false;         // whether |Z_n|^2 >= 4 was reached (by the last point)
    std::int32_t StepLimit = 0;

    // Points kept: 0 followed by Z_0 to Z_n, where Z_n is the first with |Z_n|^2 >= 4, or Z_L; a pixel
    // never needs Z_(L+1), as no count tests it.
    std::int32_t Points() const { return static_cast<std::int32_t>(Re.size()); }
    // Orbit points Z_n kept (Points() - 1).
    std::int32_t Steps() const { return Points() - 1; }
    static constexpr std::int32_t BytesPerPoint = 2 * sizeof(double) + sizeof(cWidePoint);
};

// Computes the orbit Z_0 = C = CentreX + CentreY i, Z_(n+1) = Z_n^2 + C at PrecisionBits bits (every
// operation rounded to nearest), until |Z_n|^2 >= 4 or Z_StepLimit. The centre's texts are read
// exactly as the binary library reads numbers in base 0 ("0x1.8p-3", "-1.25e-40"); a text that is no
// number, a precision outside 53 to 2^24 or a step limit that the band contract refuses fails with a message
// naming it. Polls Stop every 1024 steps and throws cCallStop::cStopped once it is requested.
std::shared_ptr<const cOrbit> Compute(std::string_view CentreX, std::string_view CentreY,
                                      std::int32_t PrecisionBits, std::int32_t StepLimit,
                                      const cCallStop& Stop);

} // namespace modDeepOrbit
