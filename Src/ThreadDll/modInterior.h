#pragma once
// Exact interior shortcuts of the escape-time iteration: proofs, computed per point, that the
// iteration of EscapeCount never reaches |z|^2 >= 4, so that its count is 0 without iterating.
// A false answer proves nothing; a true answer is a proof that holds under double rounding.

namespace modInterior {

// True when c = x + y*i lies (up to rounding) in the main cardioid or the period-2 bulb, the only
// places where ProvablyInside can be true. Cheap enough to run on every pixel; NaN gives false.
// It only filters: a point that it lets through wrongly is refused by ProvablyInside.
inline bool MayBeInside(double x, double y) {
    const double y2 = y * y;
    const double x1 = x + 1.0;
    if (x1 * x1 + y2 < 0.0625) return true;
    // The cardioid's own equation in the form q * (q + x - 1/4) < y^2 / 4, q = (x - 1/4)^2 + y^2.
    const double xq = x - 0.25;
    const double q = xq * xq + y2;
    return q * (q + xq) < 0.25 * y2;
}

// True only when the orbit z0 = c, z(n+1) = z(n)^2 + c, computed with every operation rounded to
// double on its own, provably keeps |z|^2 < 4 at every step, however many steps are taken.
bool ProvablyInside(double x, double y);

} // namespace modInterior
