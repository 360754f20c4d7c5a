#pragma once
// A rectangle of the plane at any depth: the top-left pixel's point and the extents, as binary
// numbers of as many bits as the depth needs, in an exponent range far beyond doubles. Beside the
// doubles of cOrvaneCoords it is what the view really shows once the doubles no longer tell its
// pixels apart; where they do, it holds those doubles exactly.

#include "View/cMpfrFloat.h"

#include <string>
#include <string_view>

namespace modNavigation {
struct cPlaneRect;
}

class cExactRect {
public:
    // The smallest binary exponent an extent may have (about 1e-5049212): the reference orbit is
    // computed in at most 2^24 bits, which a rectangle this deep needs with room for its coordinates.
    static constexpr long MinExponent = -(1L << 24) + 4096;
    // The pixels across a view may have, for the precision: a surface is at most 4096 wide.
    static constexpr long PixelBits = 12;
    // Bits kept below a pixel's step.
    static constexpr long GuardBits = 64;

    // All four 0.
    cExactRect();
    // The four doubles exactly.
    explicit cExactRect(const modNavigation::cPlaneRect& R);
    // The four values rounded to the precision they need together.
    cExactRect(const cMpfrFloat& x, const cMpfrFloat& y, const cMpfrFloat& Width, const cMpfrFloat& Height);

    // The bits a rectangle needs to place every pixel of a view 4096 pixels across to GuardBits bits
    // below its step: from the top bit of its largest coordinate down past its smaller extent's
    // step, rounded up to a whole 64 bits and never below 64.
    static mpfr_prec_t PrecisionFor(const cMpfrFloat& x, const cMpfrFloat& y, const cMpfrFloat& Width,
                                    const cMpfrFloat& Height);
    mpfr_prec_t Precision() const { return x.Precision(); }

    // The nearest doubles.
    modNavigation::cPlaneRect Nearest() const;
    // Whether all four values are doubles exactly.
    bool IsDoubles() const;
    // What Fault says of a rectangle whose extents are past the exponent range at the small end.
    static constexpr const char* RangeLimitText = "the limit of the exponent range is reached";
    // What it says of one whose values are past the doubles, where every picture is one colour.
    static constexpr const char* DoubleRangeText =
        "the end of the range of doubles (about 1.8e308) is reached";
    // Whether V lies within the range a rectangle's values may have: finite doubles at the top, and
    // for an extent (Extent true) a binary exponent of at least MinExponent at the bottom.
    static bool WithinRange(const cMpfrFloat& V, bool Extent);
    // Empty where V lies within that range, else which end of it V is past.
    static std::string RangeFault(const cMpfrFloat& V, bool Extent);
    // Why this is no rectangle the view can show (an extent not above 0, a value not finite or past
    // the exponent range), or empty when it is one.
    std::string Fault() const;

    bool operator==(const cExactRect& Other) const = default;

    cMpfrFloat x, y, Width, Height;
};
