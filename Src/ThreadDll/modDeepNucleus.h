#pragma once
// The periodic reference of a deep picture. A picture that shows a minibrot (of period p) serves best
// from the minibrot's nucleus: the point whose orbit returns to 0 after p steps. Its orbit of p steps
// serves every step limit, since a pixel that reaches the orbit's end goes on from 0 with nothing
// lost, where the middle pixel's orbit, a point of the set, would run to the step limit (and past
// the memory at the highest limits) and keep its pixels' differences far larger.
//
// The period is the first step at which the disc of the picture's points, iterated as a ball about
// the middle's orbit, holds 0 (the lowest period of a nucleus in the picture); Newton's method on
// z_p(c) = 0 from the middle, in the orbit's bits, finds the nucleus; it serves only where it lies in
// the picture and its orbit does not escape in its p steps.

#include "cCallStop.h"
#include "cFloat53Exp32.h"
#include "modDeepOrbit.h"
#include "modDeepReference.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace modDeepNucleus {

// The ball of the points within Radius of an orbit's point C, at Point k of the orbit (z_k of every
// such point lies within R of it); Period is the first k whose ball holds 0, 0 while none has, and
// Done tells that no more will be looked at (a period was found, or the ball outgrew the plane).
struct cBall {
    explicit cBall(cFloat53Exp32 Radius) : Radius(Radius), R(Radius) {}
    cFloat53Exp32 Radius, R;
    std::int64_t k = 1;
    std::int32_t Period = 0;
    bool Done = false;
};

// Carries Ball on along the orbit's points up to its last or the period.
void Advance(const modDeepOrbit::cOrbit& Orbit, cBall& Ball);

// The nucleus of period Period nearest the point (CentreX, CentreY) by Newton's method in Bits bits, as
// the binary library's hexadecimal texts: once a step moves it less than Settled; none where it
// moves farther than Reach from the start, its orbit escapes before Period steps, or it has not
// settled in 64 steps. Polls Stop.
struct cPoint {
    std::string X, Y;
};
std::optional<cPoint> Newton(std::string_view CentreX, std::string_view CentreY, std::int32_t Bits,
                             std::int32_t Period, cFloat53Exp32 Settled, cFloat53Exp32 Reach,
                             const cCallStop& Stop);

// The reference orbit of the picture whose middle is (CentreX, CentreY): the middle's orbit, computed in
// stretches that grow twofold from 2^16 points while it lasts, as modDeepOrbit::Compute makes it;
// or, where a nucleus is found in the picture before the orbit escapes, the nucleus's orbit of one
// period (modDeepOrbit::ComputeNucleus; the middle's own first period where the middle is the
// nucleus to Newton's settling).
std::shared_ptr<const modDeepOrbit::cOrbit> PictureOrbit(std::string_view CentreX, std::string_view CentreY,
                                                         std::int32_t Bits, std::int32_t StepLimit,
                                                         const modDeepReference::cPicture& Picture,
                                                         const cCallStop& Stop);

} // namespace modDeepNucleus
