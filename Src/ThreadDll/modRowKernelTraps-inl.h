// The row kernel's trapping disks, compiled once per instruction set: for a vector of points c,
// disks around the attracting fixed point of the main cardioid or the attracting 2-cycle of the
// period-2 bulb that the map sends into themselves, and the test whether an iterate lies in them.
// Why a disk proves that an orbit never escapes is part (1) of the header comment of
// modRowKernel.cpp, the kernel that uses them.

// Highway's per-target include guard: the kernel's source is compiled once for each instruction set,
// and this header must be seen anew each time.
#if defined(ORVANE_THREADDLL_MODROWKERNELTRAPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ORVANE_THREADDLL_MODROWKERNELTRAPS_INL_H_
#undef ORVANE_THREADDLL_MODROWKERNELTRAPS_INL_H_
#else
#define ORVANE_THREADDLL_MODROWKERNELTRAPS_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace modRowKernel::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;

// The trapping disks of a vector of points c = X + Y*i (see the kernel's header comment): an attracting
// fixed point a with one disk (A = B = a), or an attracting 2-cycle {p, q} with a disk around each
// (A = p, B = q). Radii are checked against the invariance inequalities in double with Slack to
// spare, then shrunk by Slack; a lane without a proven trap gets squared radii -1.
struct cTrap {
    V Ar, Ai, Br, Bi, RA2, RB2;
};

// The principal square root of u + v*i (real part >= 0).
HWY_INLINE void ComplexSqrt(D d, V u, V v, V& Re, V& Im) {
    const V Half = hn::Set(d, 0.5);
    const V m = hn::Sqrt(hn::Add(hn::Mul(u, u), hn::Mul(v, v)));
    Re = hn::Sqrt(hn::Mul(hn::Max(hn::Add(m, u), hn::Zero(d)), Half));
    Im = hn::CopySign(hn::Sqrt(hn::Mul(hn::Max(hn::Sub(m, u), hn::Zero(d)), Half)), v);
}

HWY_INLINE V Modulus(V Re, V Im) {
    return hn::Sqrt(hn::Add(hn::Mul(Re, Re), hn::Mul(Im, Im)));
}

HWY_INLINE M InDisk(V zr, V zi, V Ar, V Ai, V R2) {
    const V dr = hn::Sub(zr, Ar), di = hn::Sub(zi, Ai);
    return hn::Le(hn::Add(hn::Mul(dr, dr), hn::Mul(di, di)), R2);
}

// Whether c = X + Y*i may lie in the main cardioid or in the period-2 bulb (up to rounding; these
// only filter, TrapOf decides).
struct cCandidates {
    M Cardioid, Bulb;
};

HWY_INLINE cCandidates CandidatesOf(D d, V X, V Y) {
    const V Y2 = hn::Mul(Y, Y);
    const V X1 = hn::Add(X, hn::Set(d, 1.0));
    const V Xq = hn::Sub(X, hn::Set(d, 0.25));
    const V q = hn::Add(hn::Mul(Xq, Xq), Y2);
    return {hn::Lt(hn::Mul(q, hn::Add(q, Xq)), hn::Mul(hn::Set(d, 0.25), Y2)),
            hn::Lt(hn::Add(hn::Mul(X1, X1), Y2), hn::Set(d, 0.0625))};
}

// The traps of the candidate lanes; each half is computed only when a lane needs it, since its
// square roots and divisions cost more than iterating most points.
HWY_INLINE cTrap TrapOf(D d, V X, V Y, const cCandidates& Candidates) {
    const V One = hn::Set(d, 1.0), Half = hn::Set(d, 0.5), Four = hn::Set(d, 4.0);
    const V Slack = hn::Set(d, 1e-9), MaxModulus = hn::Set(d, 1.75), MaxGain = hn::Set(d, 0.999);
    const V None = hn::Set(d, -1.0);
    cTrap T{X, Y, X, Y, None, None};
    V sr, si;

    M Fixed = hn::Lt(None, None);
    if (!hn::AllFalse(d, Candidates.Cardioid)) {
        // Cardioid: a = (1 - sqrt(1 - 4c)) / 2, gain g = |2a|; D(a, R) with R = 0.9 (1 - g) is
        // invariant when g R + R^2 + Slack <= R.
        ComplexSqrt(d, hn::Sub(One, hn::Mul(Four, X)), hn::Neg(hn::Mul(Four, Y)), sr, si);
        const V ar = hn::Mul(hn::Sub(One, sr), Half), ai = hn::Neg(hn::Mul(si, Half));
        const V ModA = Modulus(ar, ai);
        const V g = hn::Add(ModA, ModA);
        const V R = hn::Mul(hn::Set(d, 0.9), hn::Sub(One, g));
        Fixed = hn::And(Candidates.Cardioid,
                        hn::And(hn::And(hn::Le(g, MaxGain),
                                        hn::Le(hn::Add(hn::Add(hn::Mul(g, R), hn::Mul(R, R)), Slack), R)),
                                hn::Le(hn::Add(ModA, R), MaxModulus)));
        const V RShrunk = hn::Sub(R, Slack);
        T.Ar = T.Br = hn::IfThenElse(Fixed, ar, T.Ar);
        T.Ai = T.Bi = hn::IfThenElse(Fixed, ai, T.Ai);
        T.RA2 = T.RB2 = hn::IfThenElse(Fixed, hn::Mul(RShrunk, RShrunk), None);
    }

    const M BulbLanes = hn::AndNot(Fixed, Candidates.Bulb);
    if (!hn::AllFalse(d, BulbLanes)) {
        // Period-2 bulb: p, q = (-1 +- sqrt(-3 - 4c)) / 2 with gains alpha = |2p|, beta = |2q|. D(p, Rp)
        // maps into D(q, Rq) when alpha Rp + Rp^2 + Slack <= Rq, and back when beta Rq + Rq^2 + Slack
        // <= Rp. Otherwise the radii are balanced, Rq = k Rp with k = sqrt(alpha / beta), so that both
        // maps shrink by sqrt(alpha beta), and Rp at half of what that allows.
        ComplexSqrt(d, hn::Sub(hn::Set(d, -3.0), hn::Mul(Four, X)), hn::Neg(hn::Mul(Four, Y)), sr, si);
        const V pr = hn::Mul(hn::Sub(sr, One), Half), pi = hn::Mul(si, Half);
        const V qr = hn::Mul(hn::Sub(hn::Neg(sr), One), Half), qi = hn::Neg(pi);
        const V ModP = Modulus(pr, pi), ModQ = Modulus(qr, qi);
        const V Alpha = hn::Add(ModP, ModP), Beta = hn::Add(ModQ, ModQ);
        const V Shrink = hn::Sqrt(hn::Mul(Alpha, Beta));
        const V k = hn::Sqrt(hn::Div(Alpha, Beta));
        const V RpBalanced =
            hn::Mul(hn::Mul(Half, hn::Sub(One, Shrink)), hn::Min(k, hn::Div(One, hn::Mul(k, k))));
        // Preferred where it holds: the disk around q just large enough to hold c (so the pixel needs
        // no iterating) and the disk around p that it maps into.
        const V RqStart = hn::Add(Modulus(hn::Sub(X, qr), hn::Sub(Y, qi)), hn::Add(Slack, Slack));
        const V RpStart = hn::Add(hn::Add(hn::Mul(Beta, RqStart), hn::Mul(RqStart, RqStart)), Slack);
        const M StartFits =
            hn::Le(hn::Add(hn::Add(hn::Mul(Alpha, RpStart), hn::Mul(RpStart, RpStart)), Slack), RqStart);
        const V Rp = hn::IfThenElse(StartFits, RpStart, RpBalanced);
        const V Rq = hn::IfThenElse(StartFits, RqStart, hn::Mul(k, RpBalanced));
        const M PIntoQ = hn::Le(hn::Add(hn::Add(hn::Mul(Alpha, Rp), hn::Mul(Rp, Rp)), Slack), Rq);
        const M QIntoP = hn::Le(hn::Add(hn::Add(hn::Mul(Beta, Rq), hn::Mul(Rq, Rq)), Slack), Rp);
        const M Small = hn::And(hn::Le(hn::Add(ModP, Rp), MaxModulus), hn::Le(hn::Add(ModQ, Rq), MaxModulus));
        const M Cycle =
            hn::And(BulbLanes, hn::And(hn::And(hn::Le(Shrink, MaxGain), Small), hn::And(PIntoQ, QIntoP)));
        const V RpShrunk = hn::Sub(Rp, Slack), RqShrunk = hn::Sub(Rq, Slack);
        T.Ar = hn::IfThenElse(Cycle, pr, T.Ar);
        T.Ai = hn::IfThenElse(Cycle, pi, T.Ai);
        T.Br = hn::IfThenElse(Cycle, qr, T.Br);
        T.Bi = hn::IfThenElse(Cycle, qi, T.Bi);
        T.RA2 = hn::IfThenElse(Cycle, hn::Mul(RpShrunk, RpShrunk), T.RA2);
        T.RB2 = hn::IfThenElse(Cycle, hn::Mul(RqShrunk, RqShrunk), T.RB2);
    }
    return T;
}

HWY_INLINE M TrappedAt(const cTrap& T, V zr, V zi) {
    return hn::Or(InDisk(zr, zi, T.Ar, T.Ai, T.RA2), InDisk(zr, zi, T.Br, T.Bi, T.RB2));
}

} // namespace modRowKernel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif // per-target include guard
