/*
 * Turns an exact rectangle and a pixel grid into the numbers a deep picture is computed from.
 * PlaceOf takes the reference point from a pixel and PlaceAt reads it from two texts; both then go
 * through PlaceAround, which measures the rectangle from that point and packs the results. The
 * arithmetic stays in MPFR numbers until WideOf reduces each result to a double and an exponent.
 */
#include "View/modDeepPlace.h"

#include "modBandContract.h"

#include <algorithm>
#include <stdexcept>

namespace modDeepPlace {

cOrvaneThreadWrapper::cWide WideOf(const cMpfrFloat& V) {
    long Exponent = 0;
    // The mantissa's magnitude is in [0.5, 1) and the exponent is kept apart, so values far below
    // a double's range survive: 2^-2000 becomes 0.5 and -1999.
    const double Mantissa = mpfr_get_d_2exp(&Exponent, V.Get(), MPFR_RNDN);
    return cOrvaneThreadWrapper::cWide{Mantissa, static_cast<std::int32_t>(Exponent)};
}

mpfr_prec_t PictureBits(const cExactRect& R) {
    return std::clamp<mpfr_prec_t>(R.Precision(), DeepBand::MinPrecisionBits, DeepBand::MaxPrecisionBits);
}

std::int32_t OrbitBitsOf(mpfr_prec_t Bits) {
    return static_cast<std::int32_t>(
        std::min<mpfr_prec_t>(Bits + OrbitHeadroomBits, DeepBand::MaxPrecisionBits));
}

cSteps StepsOf(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, mpfr_prec_t Bits) {
    return {R.Width.Rounded(Bits) / static_cast<double>(Columns),
            R.Height.Rounded(Bits) / static_cast<double>(Rows)};
}

cPoint PointOf(const cExactRect& R, const cSteps& Steps, mpfr_prec_t Bits, std::int32_t Column,
               std::int32_t Row, std::int32_t OrbitBits) {
    // Each point is reckoned from the top-left corner by its index, not by adding up steps, so
    // rounding errors don't pile up across the picture.
    return {(R.x.Rounded(Bits) + Steps.x * static_cast<double>(Column)).Rounded(OrbitBits),
            (R.y.Rounded(Bits) + Steps.y * static_cast<double>(Row)).Rounded(OrbitBits)};
}

cDifferences DifferencesOf(const cExactRect& R, const cPoint& Centre) {
    cDifferences D{R.x - Centre.x, R.y - Centre.y, cMpfrFloat()};
    // Over an interval the absolute value is largest at one of the ends, so comparing two edges
    // per axis is enough: Dx0 = -3 with Width 4 gives Right = 1 and DxMax = 3.
    const cMpfrFloat Right = D.Dx0 + R.Width, Bottom = D.Dy0 + R.Height;
    const cMpfrFloat DxMax = D.Dx0.Abs() < Right.Abs() ? Right.Abs() : D.Dx0.Abs();
    const cMpfrFloat DyMax = D.Dy0.Abs() < Bottom.Abs() ? Bottom.Abs() : D.Dy0.Abs();
    D.Bound = (DxMax + DyMax).Rounded(53);
    return D;
}

namespace {

cPlace PlaceAround(const cExactRect& R, const cSteps& Steps, const cPoint& Centre, std::int32_t OrbitBits) {
    // The differences are taken from the same rounded Centre that is written out below, so the
    // offsets and the reference point agree.
    const cDifferences D = DifferencesOf(R, Centre);
    cPlace Place;
    Place.OrbitBits = OrbitBits;
    Place.OrbitX = Centre.x.ToHexText();
    Place.OrbitY = Centre.y.ToHexText();
    Place.Dx0 = WideOf(D.Dx0);
    Place.Dy0 = WideOf(D.Dy0);
    Place.xStep = WideOf(Steps.x);
    Place.yStep = WideOf(Steps.y);
    Place.Bound = WideOf(D.Bound);
    return Place;
}

} // namespace

cPlace PlaceOf(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, std::int32_t Column,
               std::int32_t Row) {
    const mpfr_prec_t Bits = PictureBits(R);
    const cSteps Steps = StepsOf(R, Columns, Rows, Bits);
    const std::int32_t OrbitBits = OrbitBitsOf(Bits);
    // A negative Column selects the middle pixel and Row is then ignored: 800 x 600 gives pixel
    // (400, 300).
    const cPoint Centre = Column >= 0 ? PointOf(R, Steps, Bits, Column, Row, OrbitBits)
                                      : PointOf(R, Steps, Bits, Columns / 2, Rows / 2, OrbitBits);
    return PlaceAround(R, Steps, Centre, OrbitBits);
}

cPlace PlaceAt(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, const std::string& X,
               const std::string& Y) {
    const mpfr_prec_t Bits = PictureBits(R);
    const std::int32_t OrbitBits = OrbitBitsOf(Bits);
    cPoint Centre{cMpfrFloat(OrbitBits), cMpfrFloat(OrbitBits)};
    // Base 0 lets MPFR tell the base from the text's prefix, and a result other than 0 means that
    // the whole text is not a number.
    if (mpfr_set_str(Centre.x.Get(), X.c_str(), 0, MPFR_RNDN) != 0 ||
        mpfr_set_str(Centre.y.Get(), Y.c_str(), 0, MPFR_RNDN) != 0)
        throw std::invalid_argument("the reference point '" + X + "', '" + Y + "' is no number");
    return PlaceAround(R, StepsOf(R, Columns, Rows, Bits), Centre, OrbitBits);
}

} // namespace modDeepPlace
