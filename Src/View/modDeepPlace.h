#pragma once
// The values of a picture past doubles that the worker's deep methods take, from its exact rectangle:
// the bits it is computed in, the step from one pixel to the next, the reference point of a pixel,
// the differences from it and their bound. The window's deep pictures and the posters of deep places
// both take them from here, so that a poster at the window's size is the window's picture.

#include "View/cExactRect.h"
#include "Workers/cOrvaneThreadWrapper.h"

#include <cstdint>
#include <string>

namespace modDeepPlace {

// Bits the reference orbit is computed in beyond those the picture needs, so that it serves 32 wheel
// notches in as well.
inline constexpr mpfr_prec_t OrbitHeadroomBits = 32;

// The nearest double's digits of V, with its exponent.
cOrvaneThreadWrapper::cWide WideOf(const cMpfrFloat& V);

// The bits that R's picture is computed in: its own, within what the deep methods accept.
mpfr_prec_t PictureBits(const cExactRect& R);
// The bits of the reference orbit of a picture computed in Bits.
std::int32_t OrbitBitsOf(mpfr_prec_t Bits);

// The step from one column (x) and one row (y) to the next of R's picture of Columns x Rows, in Bits.
struct cSteps {
    cMpfrFloat x, y;
};
cSteps StepsOf(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, mpfr_prec_t Bits);

// The point of pixel (Column, Row) of that picture, rounded to OrbitBits.
struct cPoint {
    cMpfrFloat x, y;
};
cPoint PointOf(const cExactRect& R, const cSteps& Steps, mpfr_prec_t Bits, std::int32_t Column,
               std::int32_t Row, std::int32_t OrbitBits);

// The largest |Re dc| + |Im dc| of R's pixels about the reference point Centre (at one of R's corners),
// with the difference of R's top-left point from it.
struct cDifferences {
    cMpfrFloat Dx0, Dy0, Bound;
};
cDifferences DifferencesOf(const cExactRect& R, const cPoint& Centre);

// Everything a picture of Columns x Rows of R needs with the reference at pixel (Column, Row), or at
// the middle pixel when Column is below 0: the worker's values.
struct cPlace {
    std::string OrbitX, OrbitY;
    std::int32_t OrbitBits = 0;
    cOrvaneThreadWrapper::cWide Dx0, Dy0, xStep, yStep, Bound;
};
cPlace PlaceOf(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, std::int32_t Column = -1,
               std::int32_t Row = -1);
// The same with the reference at the point (X, Y), the binary library's texts of an orbit's point (a
// nucleus that the worker found in the picture); fails for a text that is no number.
cPlace PlaceAt(const cExactRect& R, std::int32_t Columns, std::int32_t Rows, const std::string& X,
               const std::string& Y);

} // namespace modDeepPlace
