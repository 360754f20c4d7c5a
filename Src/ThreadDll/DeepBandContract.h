#pragma once
// The deep band request: what a caller passes to the worker object to compute a picture whose pixels
// doubles cannot tell apart. One reference orbit per picture is computed in binary numbers of any
// precision on a worker thread; every band then iterates each pixel's difference from it in hardware
// floats. This header is the whole of what the caller needs to know.
//
// Step limits: every band method (CalcOrvanePartAtLimit, CalcOrvaneDeepPart) and CalcReferenceOrbit
// take a StepLimit of 2^k - 1 from 1023 to 2^30 - 1 (DeepBand::MaxStepLimit); any other value fails
// the call with an error naming it.
//
// Method "CalcReferenceOrbit", four values:
//   CentreX        Text   real part of the reference point, as binary floating point text in base 0
//                         notation (hexadecimal "-0x1.4b8p-3" as printf's %a or MPFR's %Ra
//                         write it, or decimal); read exactly at PrecisionBits
//   CentreY        Text   imaginary part of the reference point, the same way
//   PrecisionBits  Int32  bits of the binary numbers the orbit is computed in, 53 to 1 << 24
//   StepLimit      Int32  the picture's step limit, as above
//   Result         Object the reference orbit (class "cDeepOrbit"): Z_0 = C, Z_(n+1) = Z_n^2 + C,
//                         computed until |Z_n|^2 >= 4 or StepLimit + 1 steps; read-only once made, so
//                         one object may be passed to the bands of every worker at once; it keeps at
//                         most 64 bytes per step. Its properties, read by name:
//                           "Steps"        Int32   points of the orbit kept (Z_0 to Z_(Steps-1))
//                           "Escaped"      Boolean whether the reference itself reached |Z|^2 >= 4
//                           "StepLimit"    Int32   the limit it was computed for
//                           "BytesPerStep" Int32   memory kept per step
//                         Cancelling the worker's calls stops the computation within 50 ms (the call's
//                         outcome is then never delivered).
//
// Method "CalcOrvaneDeepPart", thirteen values; a wide number below is two values, Mantissa (Double,
//   any finite value) and Exponent (Int32), and stands for Mantissa * 2^Exponent exactly:
//   RowStartIdx    Int32  first row of the band, as for CalcOrvanePart
//   RowCount       Int32  rows of the band, clamped to 1..8 as for CalcOrvanePart
//   RowWidth       Int32  columns, at most 4096 computed, as for CalcOrvanePart
//   Orbit          Object a cDeepOrbit made by CalcReferenceOrbit (on any worker) for this StepLimit
//   Dx0, Dy0       wide   point of pixel (0, 0) minus the reference point C, real and imaginary part
//   xStep, yStep   wide   distance from one column, one row, to the next
//   StepLimit      Int32  the step limit; must equal the orbit's
//   Result         Array  as CalcOrvanePart's: buffer address, RowStartIdx, clamped RowCount, stride
// Pixel (col, row) of the picture has the point c = C + (Dx0 + col * xStep) + (Dy0 + row * yStep) i;
// the row is the picture's row (RowStartIdx + k for band row k). As in the double picture, y grows with
// the row: row 0 is the top of the screen and holds the smallest imaginary part when yStep > 0.
// Its colour is the palette's entry for the escape count of c modulo 256, the count defined as for the
// double picture: z_0 = c, z_(n+1) = z_n^2 + c, the count is the first n with |z_n|^2 >= 4, 0 when
// there is none up to StepLimit. Cancelling the worker's calls stops a running band within 50 ms.

#include "modOrvane.h"

#include <cstdint>

namespace DeepBand {

inline constexpr const char* ReferenceOrbitMethod = "CalcReferenceOrbit";
inline constexpr const char* DeepPartMethod = "CalcOrvaneDeepPart";
inline constexpr const char* OrbitClass = "cDeepOrbit";

inline constexpr std::int32_t MaxStepLimit = modOrvane::MaxStepLimit;
static_assert(MaxStepLimit == (1 << 30) - 1);

// Bits the reference orbit may be computed in.
inline constexpr std::int32_t MinPrecisionBits = 53;
inline constexpr std::int32_t MaxPrecisionBits = 1 << 24;

// The positions of CalcOrvaneDeepPart's values.
enum eDeepPartValue : std::int32_t {
    RowStartIdx = 0,
    RowCount,
    RowWidth,
    Orbit,
    Dx0Mantissa,
    Dx0Exponent,
    Dy0Mantissa,
    Dy0Exponent,
    xStepMantissa,
    xStepExponent,
    yStepMantissa,
    yStepExponent,
    StepLimit,
    DeepPartValues // how many there are
};

} // namespace DeepBand
