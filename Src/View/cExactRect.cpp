/*
 * Gives the four numbers of a rectangle one common precision, derived from their binary exponents,
 * and tells whether the view can show the result. The constructors lead to PrecisionFor, which
 * needs only the exponents and so runs before anything is rounded. Fault goes from finiteness to
 * sign to range, and takes the wording for the range from RangeFault.
 */
#include "View/cExactRect.h"

#include "View/modNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

cExactRect::cExactRect() : x(64), y(64), Width(64), Height(64) {}

// 64 bits hold every double exactly, so nothing is lost before the common precision is chosen.
cExactRect::cExactRect(const modNavigation::cPlaneRect& R)
    : cExactRect(cMpfrFloat(R.x, 64), cMpfrFloat(R.y, 64), cMpfrFloat(R.Width, 64),
                 cMpfrFloat(R.Height, 64)) {}

// The member x is initialised first and the others read its precision, so x must stay the first of
// the four in the class.
cExactRect::cExactRect(const cMpfrFloat& x, const cMpfrFloat& y, const cMpfrFloat& Width,
                       const cMpfrFloat& Height)
    : x(x.Rounded(PrecisionFor(x, y, Width, Height))), y(y.Rounded(this->x.Precision())),
      Width(Width.Rounded(this->x.Precision())), Height(Height.Rounded(this->x.Precision())) {}

mpfr_prec_t cExactRect::PrecisionFor(const cMpfrFloat& x, const cMpfrFloat& y, const cMpfrFloat& Width,
                                     const cMpfrFloat& Height) {
    const auto Finite = [](const cMpfrFloat& V) { return V.IsFinite() && !V.IsZero(); };
    long Top = 1;
    for (const cMpfrFloat* V : {&x, &y})
        if (Finite(*V)) Top = std::max(Top, V->Exponent());
    long Bottom = Top;
    for (const cMpfrFloat* V : {&Width, &Height})
        if (Finite(*V)) Bottom = std::min(Bottom, V->Exponent());
    // For x = 1 (exponent 1) and a smaller extent of 2^-100 (exponent -99) this is 1 + 99 + 12 +
    // 64 = 176 bits, which rounds up to 192.
    const long Bits = Top - Bottom + PixelBits + GuardBits;
    return static_cast<mpfr_prec_t>(std::max(64L, (Bits + 63) / 64 * 64));
}

modNavigation::cPlaneRect cExactRect::Nearest() const {
    return {x.ToDouble(), y.ToDouble(), Width.ToDouble(), Height.ToDouble()};
}

bool cExactRect::IsDoubles() const {
    return x.IsDouble() && y.IsDouble() && Width.IsDouble() && Height.IsDouble();
}

std::string cExactRect::Fault() const {
    // This has to come first: a NaN coordinate would pass WithinRange, because its comparison with
    // the largest double is false.
    for (const cMpfrFloat* V : {&x, &y, &Width, &Height})
        if (!V->IsFinite()) return "the numbers must be finite";
    if (Width.Sign() <= 0 || Height.Sign() <= 0) return "the width and the height must be above 0";
    const std::pair<const cMpfrFloat*, bool> Values[] = {
        {&x, false}, {&y, false}, {&Width, true}, {&Height, true}};
    for (const auto& [V, Extent] : Values)
        if (std::string Why = RangeFault(*V, Extent); !Why.empty()) return Why;
    return "";
}

std::string cExactRect::RangeFault(const cMpfrFloat& V, bool Extent) {
    if (WithinRange(V, Extent)) return "";
    // WithinRange fails for one of two reasons, so repeating the test at the top end tells which.
    return std::abs(V.ToDouble()) > std::numeric_limits<double>::max() ? DoubleRangeText : RangeLimitText;
}

bool cExactRect::WithinRange(const cMpfrFloat& V, bool Extent) {
    // Beyond the doubles' range a picture is one colour; below MinExponent the steps leave the
    // range of the deep bands.
    if (std::abs(V.ToDouble()) > std::numeric_limits<double>::max()) return false;
    // An extent of 0 has no exponent to judge and passes here; Fault has already turned it away by
    // its sign.
    return !Extent || V.IsZero() || V.Exponent() >= MinExponent;
}
