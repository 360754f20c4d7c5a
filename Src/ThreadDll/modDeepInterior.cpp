#include "modDeepInterior.h"

#include <algorithm>
#include <cmath>

namespace modDeepInterior {

namespace {

using cWide = cFloat53Exp32;

cWide Norm1(cWide Re, cWide Im) {
    return Re.Abs() + Im.Abs();
}

// V rounded up by 2^-48 of itself: more than the rounding of the few operations that made it.
cWide Up(cWide V) {
    return V + V.Abs().Scaled(-48);
}

bool Below(cWide A, cWide B) {
    return cWide::AbsLess(A, B);
}

} // namespace

cWide SquareRoot(cWide V) {
    if (V.IsZero()) return V;
    const std::int32_t E = V.Exponent();
    const std::int32_t Half = E >= 0 ? E / 2 : -((-E + 1) / 2); // floor(E / 2)
    return cWide::FromParts(std::sqrt(V.Mantissa() * (E - 2 * Half == 1 ? 2.0 : 1.0)), Half);
}

bool cProven::Holds(cWide DcRe, cWide DcIm, cWide Own) const {
    for (std::size_t i = 0; i < Count; ++i) {
        const cDisc& D = Discs[i];
        if (Below(Up(Up(Norm1(DcRe - D.Re, DcIm - D.Im)) + Own), D.R)) return true;
    }
    return false;
}

void cProven::Add(const cDisc& Disc) {
    Discs[Next] = Disc;
    Next = (Next + 1) % Kept;
    Count = std::min(Count + 1, Kept);
    ++Total;
}

cWide ProveInside(const modDeepOrbit::cOrbit& Orbit, cWide DcRe, cWide DcIm, cWide Own,
                  const std::array<cWide, 2>& CRadii, double ZRe, double ZIm,
                  const std::array<cWide, 3>& Rhos, std::int32_t Periods) {
    const std::int64_t Period = Orbit.Period;
    if (Period <= 0 || Orbit.Points() != Period + 1) return cWide(-1.0);
    // The candidates: each disc about Z for each disc of c (the wider ones first, then the pixel's own).
    constexpr std::size_t Candidates = 3 * 3;
    std::array<cWide, Candidates> R{}, Rc{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            R[i * 3 + j] = Rhos[i];
            Rc[i * 3 + j] = j < 2 ? Up(Own + CRadii[j]) : Own;
        }
    // The orbit's points are its binary numbers' results, each operation rounded once: within 2^(8 -
    // bits) of the exact Z^2 + C of the point before, for points below 2 and C below 2.
    const cWide OrbitError = cWide::FromParts(1.0, 8 - static_cast<std::int64_t>(Orbit.PrecisionBits));
    const cWide AbsDc = Norm1(DcRe, DcIm);
    const cWide Limit = cWide::FromParts(1.0, 4);
    cWide dRe(ZRe), dIm(ZIm);
    for (std::int64_t Step = 0; Step < Period * Periods; ++Step) {
        const std::int64_t m = Step % Period;
        if (Step > 0 && m == 0) {
            // Past the orbit's end: the disc about Z_(p-1) + d is the disc about 0 + (W_p + d), wider
            // by W_p's rounding and that of the sum.
            const modDeepOrbit::cWidePoint& End = Orbit.Wide[static_cast<std::size_t>(Period)];
            const cWide Sr = End.Re() + dRe, Si = End.Im() + dIm;
            const cWide Widened = Up(Norm1(End.Re(), End.Im()).Scaled(-52) +
                                     (Norm1(End.Re(), End.Im()) + Norm1(dRe, dIm)).Scaled(-52));
            dRe = Sr;
            dIm = Si;
            for (std::size_t k = 0; k < Candidates; ++k)
                R[k] = Up(R[k] + Widened);
        }
        const modDeepOrbit::cWidePoint& Point = Orbit.Wide[static_cast<std::size_t>(m)];
        const cWide Wr = Point.Re(), Wi = Point.Im();
        const cWide EW = Norm1(Wr, Wi).Scaled(-52);
        const cWide Sr = Wr + dRe, Si = Wi + dIm;
        const cWide AbsS = Up(SquareRoot(Sr * Sr + Si * Si)) + Norm1(Sr, Si).Scaled(-52);
        const cWide A = Up(AbsS + EW).Scaled(1);
        const cWide Ar = Wr.Scaled(1) + dRe, Ai = Wi.Scaled(1) + dIm;
        const cWide AbsD = Norm1(dRe, dIm);
        const cWide Base =
            Up((Norm1(Ar, Ai) * AbsD + AbsDc).Scaled(-50) + (EW * AbsD).Scaled(1) + OrbitError);
        const cWide NewRe = (Ar * dRe - Ai * dIm) + DcRe, NewIm = (Ar * dIm + Ai * dRe) + DcIm;
        dRe = NewRe;
        dIm = NewIm;
        bool Any = false;
        for (std::size_t k = 0; k < Candidates; ++k) {
            if (!Below(R[k], Limit)) continue;
            R[k] = Up(((A * R[k] + R[k] * R[k]) + Base) + Rc[k]);
            Any = Any || Below(R[k], Limit);
        }
        if (!Any) return cWide(-1.0);
    }
    // The image disc about Z_(p-1) + d against the disc about Z.
    const modDeepOrbit::cWidePoint& End = Orbit.Wide[static_cast<std::size_t>(Period)];
    const cWide Er = End.Re(), Ei = End.Im();
    const cWide Zr(ZRe), Zi(ZIm);
    const cWide Fr = (Er + dRe) - Zr, Fi = (Ei + dIm) - Zi;
    const cWide Off = Up(Norm1(Fr, Fi) + (Norm1(Er, Ei) + Norm1(dRe, dIm) + Norm1(Zr, Zi)).Scaled(-51) +
                         Norm1(Er, Ei).Scaled(-52));
    cWide Best(-1.0);
    for (std::size_t k = 0; k < Candidates; ++k)
        if (Below(R[k], Limit) && Below(Up(Off + R[k]), Rhos[k / 3]) &&
            (Best.Mantissa() < 0.0 || Below(Best, Rc[k])))
            Best = Rc[k];
    return Best;
}

bool Watch(const modDeepOrbit::cOrbit& Orbit, cWatch& W, double ZRe, double ZIm, std::int64_t n,
           std::int64_t Operations, std::int64_t Limit, cWide DcRe, cWide DcIm, cWide Own, cWide PixelStep,
           cProven& Proven) {
    const std::int64_t Period = Orbit.Period;
    if (W.Kept > 0 && n - W.n != Period) { // a rebase within the period: the watch starts over
        W.Kept = 0;
        W.Moved = {};
    }
    bool Proved = false;
    const double Size = std::max(std::fabs(ZRe), std::fabs(ZIm));
    // A proof costs about ProofCost skips a step of the period (the wide form, nine discs at once);
    // it is tried only where the pixel's own skips and steps to the limit would cost more.
    constexpr double ProofCost = 16.0;
    const double Left = static_cast<double>(Limit - n) * static_cast<double>(Operations) /
                        static_cast<double>(std::max<std::int64_t>(n, 1));
    // The states of a cycle of k periods (the minibrot's cardioid for k = 1, its bulbs beyond) settle
    // every k periods: each move over k periods shorter than the one before.
    for (std::int32_t k = 1; k <= cWatch::Cycles && !Proved; ++k) {
        if (W.Kept < k) break;
        const std::size_t Back = (W.Next + cWatch::Cycles - static_cast<std::size_t>(k)) % cWatch::Cycles;
        const double Moved = std::max(std::fabs(ZRe - W.Re[Back]), std::fabs(ZIm - W.Im[Back]));
        const double Before = W.Moved[static_cast<std::size_t>(k - 1)];
        W.Moved[static_cast<std::size_t>(k - 1)] = Moved;
        if (!(Before > 0.0 && Moved < Before && Moved <= Size * 0x1p-3 && n >= W.NextTry &&
              Left > ProofCost * static_cast<double>(Period * k)))
            continue;
        const double Ratio = Moved / Before;
        // The fixed point lies about Moved Ratio / (1 - Ratio) away; discs a few times that.
        const cWide Base(std::max(Moved / (1.0 - Ratio), Size * 0x1p-40));
        const std::array<cWide, 3> Rhos = {Base.Scaled(1), Base.Scaled(3), Base.Scaled(5)};
        const std::array<cWide, 2> CRadii = {PixelStep.Abs().Scaled(3), PixelStep.Abs().Scaled(1)};
        const cWide Radius = ProveInside(Orbit, DcRe, DcIm, Own, CRadii, ZRe, ZIm, Rhos, k);
        if (Radius.Mantissa() >= 0.0) {
            Proven.Add({DcRe, DcIm, Radius});
            Proved = true;
        } else {
            W.NextTry = 2 * n;
        }
    }
    W.Re[W.Next] = ZRe;
    W.Im[W.Next] = ZIm;
    W.Next = (W.Next + 1) % cWatch::Cycles;
    W.Kept = std::min(W.Kept + 1, cWatch::Cycles);
    W.n = n;
    return Proved;
}

} // namespace modDeepInterior
