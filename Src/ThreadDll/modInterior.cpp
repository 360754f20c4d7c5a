#include "modInterior.h"

#include <complex>

// Why a trapping disk is a proof under rounding.
//
// One computed step of EscapeCount is the exact step z^2 + c plus an error e. While |Re z| and
// |Im z| stay below 1.76 and |x|, |y| <= 2, every intermediate value lies below 8.2 in magnitude,
// so each of the six rounded operations errs by at most 8.2 * 2^-53 < 1e-15 and |e| < 3e-15.
//
// Let D(a, R) be the disk of centre a and radius R. If the exact map sends D(a, R) into
// D(b, R' - Slack) and D(b, R') into D(a, R - Slack) with Slack far above |e|, the computed orbit,
// once in either disk, alternates between them for ever (a = b for a single disk). If both disks
// lie within |z| <= 1.75, then |z|^2 <= 3.07 and its rounded value is below 4 at every step: the
// point never escapes and its count is 0.
//
// For the exact map, with w = z - a: z^2 + c = f(a) + 2*a*w + w^2, so D(a, R) goes into
// D(f(a), 2*|a|*R + R^2). The centres below are an attracting fixed point (f(a) = a) or the two
// points of an attracting 2-cycle (f(a) = b, f(b) = a). They, their moduli and distances are
// computed in double and may be off by some 1e-15; Slack = 1e-9 covers that and the rounding e
// many times over, so every inequality below holds for the true values with room to spare. The
// orbit starts at z0 = c, which must lie inside one of the disks.
//
// The tests are written so that a NaN anywhere makes them fail.

namespace modInterior {

namespace {

using cComplex = std::complex<double>;

constexpr double Slack = 1e-9;
constexpr double MaxModulus = 1.75;

// The single-disk proof around an attracting fixed point a = f(a): D(a, R) with R = |c - a|
// plus slack is invariant when 2|a| R + R^2 + Slack <= R.
bool TrappedByFixedPoint(cComplex c) {
    // a = (1 - sqrt(1 - 4c)) / 2 is the fixed point that is attracting inside the cardioid.
    const cComplex a = (1.0 - std::sqrt(1.0 - 4.0 * c)) / 2.0;
    const double R = std::abs(c - a) + 2.0 * Slack;
    const double Gain = 2.0 * std::abs(a);
    return Gain * R + R * R + Slack <= R && std::abs(a) + R <= MaxModulus;
}

// The two-disk proof around the attracting 2-cycle {p, q} of the period-2 bulb, c starting in
// the disk around Start; the other disk gets the smallest radius that the first one maps into.
bool TrappedByCycle(cComplex c, cComplex Start, cComplex Other) {
    const double RStart = std::abs(c - Start) + 2.0 * Slack;
    const double ROther = 2.0 * std::abs(Start) * RStart + RStart * RStart + Slack;
    return 2.0 * std::abs(Other) * ROther + ROther * ROther + Slack <= RStart &&
           std::abs(Start) + RStart <= MaxModulus && std::abs(Other) + ROther <= MaxModulus;
}

bool TrappedByTwoCycle(cComplex c) {
    // p and q solve z^2 + z + c + 1 = 0, the 2-cycle of z^2 + c.
    const cComplex s = std::sqrt(-3.0 - 4.0 * c);
    const cComplex p = (-1.0 + s) / 2.0;
    const cComplex q = (-1.0 - s) / 2.0;
    return TrappedByCycle(c, p, q) || TrappedByCycle(c, q, p);
}

} // namespace

bool ProvablyInside(double x, double y) {
    if (!(x * x + y * y < 4.0)) return false;
    const cComplex c(x, y);
    return TrappedByFixedPoint(c) || TrappedByTwoCycle(c);
}

} // namespace modInterior
