// The finer count, one pixel per lane, on the best instruction set that Highway was compiled for here (this
// file is compiled once for each, see HWY_TARGET_INCLUDE below).
//
// The iteration is the band's (modDeepBand.cpp): z_n = Point m + dz, the escape test on z, rebasing where
// max(|Re z|, |Im z|) < max(|Re dz|, |Im dz|) or at the orbit's last point, and dz <- (2 W + dz) dz + dc; but
// every difference has twice the bits of doubles (High + Low, |Low| at most half a unit of High's last
// place), and so has each orbit point W (its double and its remainder, modDeepOrbit). The sums are the exact
// two-sums of the high parts with the low parts added, the products the exact product of the high parts (by
// Dekker's splitting) with the cross terms added; every operation is one IEEE operation in a fixed order, so
// every instruction set gives the same values, and a pixel's count does not depend on the lane or the other
// pixels it runs with.
//
// The bound. Let W~ be the orbit as the binary numbers computed it and d_n = z_n - W~_m the exact difference
// of the exact point's iterate: d <- (2 W~ + d) d + dc - r_m, where r_m is the orbit's own rounding at its
// step (each of its five operations rounded to its P bits, the orbit's IterationBits, |r| < 2^(5-P) while
// |Z|^2 < 4). With e = d - dz and t = W~ - W (the point's remainder rounded, at most 2^-106 |W|), a step
// gives e' = e (2 z + e) + 2 t (dz + e) + (dc's rounding) - r - (the step's roundings), where z = W + dz.
// Each sum here costs at most 3 u^2 (u = 2^-53) of its operands' magnitudes (a sum of three 12 u^2) and each
// product 8 u^2 of theirs; over the step's two sums, four products and two sums of three that is below 2^-100
// (|2 W + dz| + |dz|) |dz| + 2^-102 |dc| in the plane, which the bound takes four times over. Hence Bound, a
// bound of |e| in the plane: at the start the rounding of dc (the exact sum of the band's offset and the
// product of the step, in two doubles) and of the exact point that the direct recount takes (its binary sum,
// rounded to its bits); each step (2 |z| + Bound) Bound plus the terms above, |z| taken from the escape
// test's doubles with room for what they leave out; a rebase adds its sum's rounding and the point's
// remainder. Every bound is computed in doubles, each term with room of at least 2^-45 of itself, and the
// step's result is multiplied by 1 + 2^-45, which keeps it above the exact bound whatever its roundings (each
// at most 2^-53 of a positive sum). An absolute 2^-1060 a step covers what underflow might lose (the sums and
// products are exact only above the subnormals). The escape test takes z's doubles, at most 2^-51 (|z| + |W|
// + |dz|) from W + dz, and is settled where |z|^2 lies further than (E + 4) E + 2^-49 (|z|^2 + 4) from 4, E
// the bound with that added: then the exact point's |z_n| lies on the same side of 2. A test left open ends
// the pixel as Open.

#include "modDeepFineCount.h"

#include "modDeepRecount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#ifndef ORVANE_DEEP_FINE_COUNT_TYPES
#define ORVANE_DEEP_FINE_COUNT_TYPES
namespace modDeepFineCount {

// A pixel as the lanes take it: dc in two doubles a part, the bound at its start and what each step
// adds for the rounding of dc, of the exact point and of the orbit, and the underflow's room.
struct cStart {
    double ReHigh = 0.0, ReLow = 0.0, ImHigh = 0.0, ImLow = 0.0;
    double Bound = 0.0, DcPart = 0.0;
};

// Room for what underflow may lose in one step's operations, and in the rounding of an escape test.
constexpr double Tiny = 0x1p-1060;

} // namespace modDeepFineCount
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modDeepFineCount.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace modDeepFineCount::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// Vectors in flight, so that the chains of dependent operations of one hide behind the others'.
constexpr std::size_t Vectors = 4;

// A number of twice the bits of doubles in lanes: High + Low.
struct cTwo {
    V H, L;
};

// S + E = A + B exactly.
HWY_INLINE cTwo TwoSum(V A, V B) {
    const V S = hn::Add(A, B);
    const V Bb = hn::Sub(S, A);
    return {S, hn::Add(hn::Sub(A, hn::Sub(S, Bb)), hn::Sub(B, Bb))};
}

// A factor of products: its two doubles, and its high double split into halves of 26 bits whose
// products are exact (Dekker's splitting, as the numeric core takes no fused multiply-add), split once
// for the two products that each factor of a step enters.
struct cFactor {
    V H, L, Hh, Hl;
};

HWY_INLINE cFactor FactorOf(const cTwo& A) {
    const D d;
    const V C = hn::Mul(hn::Set(d, 134217729.0), A.H); // 2^27 + 1
    const V Hh = hn::Sub(C, hn::Sub(C, A.H));
    return {A.H, A.L, Hh, hn::Sub(A.H, Hh)};
}

// A + B, within 3 u^2 (|A| + |B|).
HWY_INLINE cTwo Sum(const cTwo& A, const cTwo& B) {
    const cTwo S = TwoSum(A.H, B.H);
    return TwoSum(S.H, hn::Add(S.L, hn::Add(A.L, B.L)));
}

// A + B + C, within 12 u^2 (|A| + |B| + |C|).
HWY_INLINE cTwo Sum(const cTwo& A, const cTwo& B, const cTwo& C) {
    const cTwo S = TwoSum(A.H, B.H), T = TwoSum(S.H, C.H);
    return TwoSum(T.H, hn::Add(hn::Add(hn::Add(S.L, T.L), hn::Add(A.L, B.L)), C.L));
}

// A * B, within 8 u^2 |A| |B| (above the subnormals and far below overflow).
HWY_INLINE cTwo Product(const cFactor& A, const cFactor& B) {
    const V P = hn::Mul(A.H, B.H);
    // A.H * B.H - P exactly, from the halves.
    const V Error =
        hn::Add(hn::Add(hn::Add(hn::Sub(hn::Mul(A.Hh, B.Hh), P), hn::Mul(A.Hh, B.Hl)), hn::Mul(A.Hl, B.Hh)),
                hn::Mul(A.Hl, B.Hl));
    const V E = hn::Add(Error, hn::Add(hn::Mul(A.H, B.L), hn::Mul(A.L, B.H)));
    // |E| is far below |P|: the fast two-sum is exact.
    const V H = hn::Add(P, E);
    return {H, hn::Sub(E, hn::Sub(H, P))};
}

HWY_INLINE cTwo Negated(const cTwo& A) {
    return {hn::Neg(A.H), hn::Neg(A.L)};
}

HWY_INLINE cTwo Doubled(const cTwo& A) {
    return {hn::Add(A.H, A.H), hn::Add(A.L, A.L)};
}

HWY_INLINE cTwo Chosen(M Where, const cTwo& A, const cTwo& B) {
    return {hn::IfThenElse(Where, A.H, B.H), hn::IfThenElse(Where, A.L, B.L)};
}

HWY_INLINE V MaxAbs(V A, V B) {
    return hn::Max(hn::Abs(A), hn::Abs(B));
}

void CountLanes(const modDeepBand::cBand& Band, const cStart* Pixels, std::size_t Count, std::int32_t* Counts,
                modDeepBand::cStopPoll& Poll) {
    const D d;
    const DI di;
    constexpr std::size_t Lanes = hn::MaxLanes(D());
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const double *Re = O.Re.data(), *Im = O.Im.data(), *ReLow = O.ReLow.data(), *ImLow = O.ImLow.data();
    const std::int64_t Last = O.Points() - 1;

    HWY_ALIGN double DzRh[Vectors][Lanes], DzRl[Vectors][Lanes], DzIh[Vectors][Lanes], DzIl[Vectors][Lanes];
    HWY_ALIGN double DcRh[Vectors][Lanes], DcRl[Vectors][Lanes], DcIh[Vectors][Lanes], DcIl[Vectors][Lanes];
    HWY_ALIGN double Bounds[Vectors][Lanes], DcParts[Vectors][Lanes], Owned[Vectors][Lanes];
    HWY_ALIGN std::int64_t Ms[Vectors][Lanes], Ns[Vectors][Lanes];
    std::size_t Of[Vectors][Lanes];
    std::size_t Next = 0, Busy = 0;
    // Gives lane i of vector v the next pixel at its start (z_0 = c: m = 1, dz = dc), or none (a state
    // that stays put).
    const auto Take = [&](std::size_t v, std::size_t i) {
        const bool Has = Next < Count;
        const cStart S = Has ? Pixels[Next] : cStart{};
        DzRh[v][i] = DcRh[v][i] = S.ReHigh;
        DzRl[v][i] = DcRl[v][i] = S.ReLow;
        DzIh[v][i] = DcIh[v][i] = S.ImHigh;
        DzIl[v][i] = DcIl[v][i] = S.ImLow;
        Bounds[v][i] = S.Bound;
        DcParts[v][i] = S.DcPart;
        Ms[v][i] = Has ? 1 : 0;
        Ns[v][i] = 0;
        Owned[v][i] = Has ? 1.0 : 0.0;
        Of[v][i] = Next;
        if (Has) {
            ++Next;
            ++Busy;
        }
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        for (std::size_t i = 0; i < Lanes; ++i)
            Take(v, i);

    cTwo Dzr[Vectors], Dzi[Vectors], Dcr[Vectors], Dci[Vectors];
    V vE[Vectors], vDcPart[Vectors];
    VI vM[Vectors], vN[Vectors];
    M Live[Vectors];
    const auto Load = [&](std::size_t v) {
        Dzr[v] = {hn::Load(d, DzRh[v]), hn::Load(d, DzRl[v])};
        Dzi[v] = {hn::Load(d, DzIh[v]), hn::Load(d, DzIl[v])};
        Dcr[v] = {hn::Load(d, DcRh[v]), hn::Load(d, DcRl[v])};
        Dci[v] = {hn::Load(d, DcIh[v]), hn::Load(d, DcIl[v])};
        vE[v] = hn::Load(d, Bounds[v]);
        vDcPart[v] = hn::Load(d, DcParts[v]);
        vM[v] = hn::Load(di, Ms[v]);
        vN[v] = hn::Load(di, Ns[v]);
        Live[v] = hn::Eq(hn::Load(d, Owned[v]), hn::Set(d, 1.0));
    };
    const auto Store = [&](std::size_t v) {
        hn::Store(Dzr[v].H, d, DzRh[v]);
        hn::Store(Dzr[v].L, d, DzRl[v]);
        hn::Store(Dzi[v].H, d, DzIh[v]);
        hn::Store(Dzi[v].L, d, DzIl[v]);
        hn::Store(vE[v], d, Bounds[v]);
        hn::Store(vM[v], di, Ms[v]);
        hn::Store(vN[v], di, Ns[v]);
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        Load(v);

    const V Four = hn::Set(d, 4.0), Two = hn::Set(d, 2.0);
    const V SlackUnit = hn::Set(d, 0x1p-51), NormUnit = hn::Set(d, 0x1p-49),
            RebaseUnit = hn::Set(d, 0x1p-102), StepUnit = hn::Set(d, 0x1p-98),
            Grow = hn::Set(d, 2.0 + 0x1p-45), RoundUp = hn::Set(d, 1.0 + 0x1p-45),
            Underflow = hn::Set(d, Tiny);
    const VI LastM = hn::Set(di, Last), Limit = hn::Set(di, Band.Limit), One = hn::Set(di, 1);
    std::int64_t Passes = 0;
    while (Busy > 0) {
        M Escaped[Vectors], Out[Vectors], Over[Vectors];
        bool AnyDone = false;
        for (std::size_t v = 0; v < Vectors; ++v) {
            cTwo Wr = {hn::GatherIndex(d, Re, vM[v]), hn::GatherIndex(d, ReLow, vM[v])};
            cTwo Wi = {hn::GatherIndex(d, Im, vM[v]), hn::GatherIndex(d, ImLow, vM[v])};
            // The escape test on z's doubles, with room for the low parts they leave out.
            const V Zr = hn::Add(Wr.H, Dzr[v].H), Zi = hn::Add(Wi.H, Dzi[v].H);
            const V Norm = hn::Add(hn::Mul(Zr, Zr), hn::Mul(Zi, Zi));
            const V Mz = MaxAbs(Zr, Zi), Mw = MaxAbs(Wr.H, Wi.H);
            V Md = MaxAbs(Dzr[v].H, Dzi[v].H);
            const V Slack = hn::Add(hn::Mul(SlackUnit, hn::Add(hn::Add(Mz, Mw), Md)), Underflow);
            const V Et = hn::Add(vE[v], Slack);
            const V Doubt = hn::Add(hn::Mul(hn::Add(Et, Four), Et), hn::Mul(NormUnit, hn::Add(Norm, Four)));
            Escaped[v] = hn::AndNot(hn::Lt(hn::Add(Norm, Doubt), Four), Live[v]);
            Out[v] = hn::And(Escaped[v], hn::Ge(hn::Sub(Norm, Doubt), Four));
            // Rebasing: dz <- W + dz in twice the bits, against the orbit's start.
            const M Rebase = hn::Or(hn::Lt(Mz, Md), hn::RebindMask(d, hn::Eq(vM[v], LastM)));
            V E = vE[v];
            if (!hn::AllFalse(d, Rebase)) {
                Dzr[v] = Chosen(Rebase, Sum(Wr, Dzr[v]), Dzr[v]);
                Dzi[v] = Chosen(Rebase, Sum(Wi, Dzi[v]), Dzi[v]);
                E = hn::IfThenElse(Rebase,
                                   hn::Add(hn::Add(E, hn::Mul(RebaseUnit, hn::Add(Mw, Md))), Underflow), E);
                Wr = {hn::IfThenZeroElse(Rebase, Wr.H), hn::IfThenZeroElse(Rebase, Wr.L)};
                Wi = {hn::IfThenZeroElse(Rebase, Wi.H), hn::IfThenZeroElse(Rebase, Wi.L)};
                Md = MaxAbs(Dzr[v].H, Dzi[v].H);
            }
            const VI M0 = hn::IfThenZeroElse(hn::RebindMask(di, Rebase), vM[v]);
            // dz <- (2 W + dz) dz + dc.
            const cTwo Ar = Sum(Doubled(Wr), Dzr[v]), Ai = Sum(Doubled(Wi), Dzi[v]);
            const cFactor Fr = FactorOf(Ar), Fi = FactorOf(Ai), Dr = FactorOf(Dzr[v]), Di = FactorOf(Dzi[v]);
            const cTwo NewR = Sum(Product(Fr, Dr), Negated(Product(Fi, Di)), Dcr[v]);
            const cTwo NewI = Sum(Product(Fr, Di), Product(Fi, Dr), Dci[v]);
            const V Ma = MaxAbs(Ar.H, Ai.H);
            const V Carried = hn::Mul(hn::Add(hn::Mul(hn::Sqrt(Norm), Grow), hn::Mul(Two, Slack)), E);
            const V Own = hn::Add(hn::Mul(hn::Mul(StepUnit, hn::Add(Ma, Md)), hn::Add(Md, E)), vDcPart[v]);
            const V NewE = hn::Mul(hn::Add(hn::Add(Carried, hn::Mul(E, E)), Own), RoundUp);
            // An escaped lane keeps its state: its count is the steps before this test.
            const auto Stays = hn::RebindMask(di, Escaped[v]);
            Dzr[v] = Chosen(Escaped[v], Dzr[v], NewR);
            Dzi[v] = Chosen(Escaped[v], Dzi[v], NewI);
            vE[v] = hn::IfThenElse(Escaped[v], vE[v], NewE);
            vM[v] = hn::IfThenElse(Stays, vM[v], hn::Add(M0, One));
            vN[v] = hn::IfThenElse(Stays, vN[v], hn::Add(vN[v], One));
            Over[v] = hn::AndNot(Escaped[v], hn::And(Live[v], hn::RebindMask(d, hn::Gt(vN[v], Limit))));
            AnyDone = AnyDone || !hn::AllFalse(d, hn::Or(Escaped[v], Over[v]));
        }
        if ((++Passes & 1023) == 0) Poll.Steps(1024 * static_cast<std::int64_t>(Vectors * Lanes));
        if (HWY_LIKELY(!AnyDone)) continue;
        for (std::size_t v = 0; v < Vectors; ++v) {
            const M Done = hn::Or(Escaped[v], Over[v]);
            if (hn::AllFalse(d, Done)) continue;
            std::uint8_t EscapedBits[8] = {}, OutBits[8] = {}, OverBits[8] = {};
            hn::StoreMaskBits(d, Escaped[v], EscapedBits);
            hn::StoreMaskBits(d, Out[v], OutBits);
            hn::StoreMaskBits(d, Over[v], OverBits);
            Store(v);
            for (std::size_t i = 0; i < Lanes; ++i) {
                const unsigned Bit = 1u << i;
                if (!((EscapedBits[0] | OverBits[0]) & Bit)) continue;
                Counts[Of[v][i]] = (OverBits[0] & Bit)  ? 0
                                   : (OutBits[0] & Bit) ? static_cast<std::int32_t>(Ns[v][i])
                                                        : Open;
                --Busy;
                Take(v, i);
            }
            Load(v);
        }
    }
}

} // namespace modDeepFineCount::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modDeepFineCount {

HWY_EXPORT(CountLanes);

namespace {

bool IsDouble(cFloat53Exp32 V) {
    return V.IsZero() || (V.Exponent() >= -1022 && V.Exponent() <= 1023);
}

// A * B - P exactly for the rounded product P (Dekker's splitting; the operands far inside the range).
double ProductError(double A, double B, double P) {
    const auto Split = [](double X, double& High, double& Low) {
        const double C = 134217729.0 * X;
        High = C - (C - X);
        Low = X - High;
    };
    double Ah = 0, Al = 0, Bh = 0, Bl = 0;
    Split(A, Ah, Al);
    Split(B, Bh, Bl);
    return (((Ah * Bh - P) + Ah * Bl) + Al * Bh) + Al * Bl;
}

void TwoSum(double A, double B, double& S, double& E) {
    S = A + B;
    const double Bb = S - A;
    E = (A - (S - Bb)) + (B - Bb);
}

// Start + Index * Step as High + Low, and the larger of |Start + the product's double| and |the
// product's double|, of which the two doubles' rounding is at most 2^-106.
void PartOf(double Start, std::int64_t Index, double Step, double& High, double& Low, double& Size) {
    const double I = static_cast<double>(Index);
    const double P = I * Step, Pe = ProductError(I, Step, P);
    double S = 0, Se = 0;
    TwoSum(Start, P, S, Se);
    TwoSum(S, Se + Pe, High, Low);
    Size = std::fabs(S) + std::fabs(P);
}

// The pixel's start from its parts' sizes (see PartOf).
cStart StartOf(const modDeepBand::cBand& Band, double ReHigh, double ReLow, double ReSize, double ImHigh,
               double ImLow, double ImSize) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    cStart S;
    S.ReHigh = ReHigh;
    S.ReLow = ReLow;
    S.ImHigh = ImHigh;
    S.ImLow = ImLow;
    const double Dc = std::max(std::fabs(ReHigh), std::fabs(ImHigh));
    const double C = std::max(std::fabs(O.Re[1]), std::fabs(O.Im[1]));
    // The two doubles' rounding of dc, and the exact point's: the direct recount's sums each rounded to
    // ExtraBits more than the centre's (2^-(P+ExtraBits) of |dc| and of |C + dc|, in the plane).
    const double OwnRounding = 0x1p-104 * std::max(ReSize, ImSize);
    const double PointRounding =
        std::ldexp(2.0 * Dc + C + 1.0, 1 - O.PrecisionBits - modDeepRecount::ExtraBits);
    S.Bound = (OwnRounding + PointRounding) * (1.0 + 0x1p-45) + Tiny;
    // Each step adds that again, the step's rounding of dc, and the orbit's rounding at its step.
    S.DcPart = (S.Bound + 0x1p-100 * Dc + std::ldexp(1.0, 5 - O.IterationBits)) * (1.0 + 0x1p-45) + Tiny;
    return S;
}

} // namespace

bool Serves(const modDeepBand::cBand& Band) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    return !Band.Wide && O.PrecisionBits > 0 && O.IterationBits >= O.PrecisionBits && O.Points() >= 2 &&
           O.ReLow.size() == O.Re.size() && O.ImLow.size() == O.Im.size() && IsDouble(Band.Dx0) &&
           IsDouble(Band.Dy0) && IsDouble(Band.xStep) && IsDouble(Band.yStep);
}

std::vector<std::int32_t> Count(const modDeepBand::cBand& Band,
                                const std::vector<modDeepBand::cWaiting>& Pixels,
                                modDeepBand::cStopPoll& Poll) {
    std::vector<cStart> Starts;
    Starts.reserve(Pixels.size());
    for (const modDeepBand::cWaiting& P : Pixels) {
        double ReHigh = 0, ReLow = 0, ReSize = 0, ImHigh = 0, ImLow = 0, ImSize = 0;
        PartOf(Band.Dx0.ToDouble(), P.Col, Band.xStep.ToDouble(), ReHigh, ReLow, ReSize);
        PartOf(Band.Dy0.ToDouble(), P.Row, Band.yStep.ToDouble(), ImHigh, ImLow, ImSize);
        Starts.push_back(StartOf(Band, ReHigh, ReLow, ReSize, ImHigh, ImLow, ImSize));
    }
    std::vector<std::int32_t> Counts(Pixels.size(), Open);
    HWY_DYNAMIC_DISPATCH(CountLanes)(Band, Starts.data(), Starts.size(), Counts.data(), Poll);
    return Counts;
}

std::int32_t Count(const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc,
                   modDeepBand::cStopPoll& Poll) {
    if (!IsDouble(Dc.Re) || !IsDouble(Dc.Im)) return Open;
    const double Re = Dc.Re.ToDouble(), Im = Dc.Im.ToDouble();
    const cStart Start = StartOf(Band, Re, 0.0, std::fabs(Re), Im, 0.0, std::fabs(Im));
    std::int32_t Result = Open;
    HWY_DYNAMIC_DISPATCH(CountLanes)(Band, &Start, 1, &Result, Poll);
    return Result;
}

} // namespace modDeepFineCount
#endif
