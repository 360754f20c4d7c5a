// The deep band's vector code: the steps of modDeepBand.cpp's iteration, one pixel per lane, on the
// best instruction set that Highway was compiled for here. This file is compiled once for each
// instruction set (see HWY_TARGET_INCLUDE below).
//
// Each lane runs exactly the scalar steps of modDeepBand::Finish: the load of the orbit point W, z =
// W + dz, the escape test, the rebasing test and dz <- ((2 W + dz) dz) + dc as separate IEEE
// operations in the same order (the build has no fused multiply-add; max, abs and the square root are
// exact or correctly rounded), and so is the pixel's bound on its rounding error; so every lane computes
// the very values of the scalar iteration and the pixels agree to the bit. A lane whose escape test is
// out or open leaves the loop, and the scalar code tells which: an open one is recounted directly. The pixels
// that start in the wide form (pictures below 2^-900 a pixel) run it in lanes as well, the steps of
// modDeepBand::RunWide: each lane holds cFloat53Exp32's mantissa and exponent, and each operation is
// that class's (the smaller operand scaled onto the larger's exponent by a power of two, one rounded
// double sum or product, the exponent field set to normalise), so a lane's wide numbers are the scalar
// ones to the bit too; a pixel that reaches 2^-960 moves on to the lanes in doubles. What the lanes do
// not do is handed to the scalar code, with the pixel's state: the wide form again where a step in
// doubles falls below 2^-1000 (that step taken again from the state before it), and the skips of a
// bilinear approximation table (a band with a table takes the scalar code for all of its pixels).
// A step in doubles costs a few cycles a lane, so what bounds it is how long one step waits for the
// last, not the arithmetic: each lane's state goes on without waiting for its escape test (the rare step
// that a lane leaves in puts the state before it back), the orbit's point for the next step is loaded
// while this one decides on a rebase (after a rebase it is point 1, the same for every lane), from the
// orbit's points copied side by side for the row, and the tests of the orbit's last point and of the
// step limit are left out for as many passes as no lane can reach them in. Several vectors are in
// flight so that one's chain of loads, multiplies and adds hides behind the others'. A lane whose pixel
// is done writes it and takes the row's next pixel in place.

#include "modDeepBand.h"
#include "modDeepRecount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modDeepBandKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace modDeepBand::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// Vectors in flight.
constexpr std::size_t Vectors = 3;

// A pixel waiting for a lane: its state in doubles and its column.
struct cWaiting {
    cPixel Pixel;
    std::int32_t Col;
};

// The wide form in lanes: cFloat53Exp32's mantissa and exponent, each operation the very one of that
// class (its exact result rounded once), so that a lane computes the scalar code's values to the bit.
// Zero has the mantissa 0 and the exponent ZeroExponent, as in the class; so comparisons of magnitude
// can look at the exponents first.
struct cLaneWide {
    V M;
    VI E;
};

constexpr std::int64_t ExponentField = std::int64_t{0x7FF} << 52;

// X * 2^Exponent for X 0 or 2^-62 <= |X| < 4, normalised by setting the double's exponent field.
HWY_INLINE cLaneWide Normalised(V X, VI Exponent) {
    const D d;
    const DI di;
    const VI Bits = hn::BitCast(di, X);
    const VI Shift =
        hn::Sub(hn::ShiftRight<52>(hn::And(Bits, hn::Set(di, ExponentField))), hn::Set(di, 1023));
    const V Mantissa = hn::BitCast(
        d, hn::Or(hn::AndNot(hn::Set(di, ExponentField), Bits), hn::Set(di, std::int64_t{1023} << 52)));
    const M IsZero = hn::Eq(X, hn::Zero(d));
    return {hn::IfThenZeroElse(IsZero, Mantissa),
            hn::IfThenElse(hn::RebindMask(di, IsZero), hn::Set(di, cFloat53Exp32::ZeroExponent),
                           hn::Add(Exponent, Shift))};
}

HWY_INLINE cLaneWide Product(const cLaneWide& A, const cLaneWide& B) {
    return Normalised(hn::Mul(A.M, B.M), hn::Add(A.E, B.E));
}

HWY_INLINE cLaneWide Negated(const cLaneWide& A) {
    return {hn::Neg(A.M), A.E};
}

// 2^K for K from -1022 to 1023, exact.
HWY_INLINE V PowerOfTwo(VI K) {
    const D d;
    const DI di;
    return hn::BitCast(d, hn::ShiftLeft<52>(hn::Add(K, hn::Set(di, 1023))));
}

// The larger operand's mantissa plus the smaller one's scaled onto its exponent (exact up to 60
// apart); further apart, or with a zero, the larger operand itself.
HWY_INLINE cLaneWide Sum(const cLaneWide& A, const cLaneWide& B) {
    const D d;
    const DI di;
    const auto Swap = hn::Lt(A.E, B.E);
    const auto SwapD = hn::RebindMask(d, Swap);
    const V HiM = hn::IfThenElse(SwapD, B.M, A.M), LoM = hn::IfThenElse(SwapD, A.M, B.M);
    const VI HiE = hn::IfThenElse(Swap, B.E, A.E), LoE = hn::IfThenElse(Swap, A.E, B.E);
    const VI K = hn::Sub(HiE, LoE);
    const V Scale = PowerOfTwo(hn::Neg(hn::Min(K, hn::Set(di, 61))));
    const cLaneWide S = Normalised(hn::Add(HiM, hn::Mul(LoM, Scale)), HiE);
    const M Keep = hn::Or(hn::Eq(LoM, hn::Zero(d)), hn::RebindMask(d, hn::Gt(K, hn::Set(di, 60))));
    return {hn::IfThenElse(Keep, HiM, S.M), hn::IfThenElse(hn::RebindMask(di, Keep), HiE, S.E)};
}

// Times 2: the exponent plus one, except for zero.
HWY_INLINE cLaneWide Doubled(const cLaneWide& A) {
    const D d;
    const DI di;
    return {A.M,
            hn::IfThenElse(hn::RebindMask(di, hn::Eq(A.M, hn::Zero(d))), A.E, hn::Add(A.E, hn::Set(di, 1)))};
}

// Whether |A| < |B|.
HWY_INLINE M AbsLess(const cLaneWide& A, const cLaneWide& B) {
    const D d;
    return hn::Or(hn::RebindMask(d, hn::Lt(A.E, B.E)),
                  hn::And(hn::RebindMask(d, hn::Eq(A.E, B.E)), hn::Lt(hn::Abs(A.M), hn::Abs(B.M))));
}

// The larger of |A| and |B|.
HWY_INLINE cLaneWide AbsMax(const cLaneWide& A, const cLaneWide& B) {
    const DI di;
    const M Less = AbsLess(A, B);
    return {hn::IfThenElse(Less, hn::Abs(B.M), hn::Abs(A.M)),
            hn::IfThenElse(hn::RebindMask(di, Less), B.E, A.E)};
}

// The nearest double, as ToDouble: two exact scalings by powers of two, the second rounding once
// (to a subnormal or zero below the doubles' range, to infinity above), and +0 for zero.
HWY_INLINE V ToDouble(const cLaneWide& A) {
    const D d;
    const DI di;
    const VI Low = hn::Set(di, -1022), High = hn::Set(di, 1023);
    const VI First = hn::Min(hn::Max(A.E, Low), High);
    const VI Second = hn::Min(hn::Max(hn::Sub(A.E, First), Low), High);
    const V R = hn::Mul(hn::Mul(A.M, PowerOfTwo(First)), PowerOfTwo(Second));
    return hn::IfThenZeroElse(hn::Eq(A.M, hn::Zero(d)), R);
}

// The lanes' operations on pairs of wide numbers, for the tests (see modDeepBand.h).
void WideLaneOperations(const std::vector<cFloat53Exp32>& A, const std::vector<cFloat53Exp32>& B,
                        cWideResults& Out) {
    const D d;
    const DI di;
    constexpr std::size_t Lanes = hn::MaxLanes(D());
    Out = {};
    HWY_ALIGN double Am[Lanes], Bm[Lanes], Results[4][Lanes];
    HWY_ALIGN std::int64_t Ae[Lanes], Be[Lanes], ResultExponents[3][Lanes];
    std::uint8_t LessBits[8] = {};
    for (std::size_t First = 0; First < A.size(); First += Lanes) {
        const std::size_t Count = std::min(Lanes, A.size() - First);
        for (std::size_t i = 0; i < Lanes; ++i) {
            const cFloat53Exp32 X = i < Count ? A[First + i] : cFloat53Exp32(),
                                Y = i < Count ? B[First + i] : cFloat53Exp32();
            Am[i] = X.Mantissa();
            Ae[i] = X.Exponent();
            Bm[i] = Y.Mantissa();
            Be[i] = Y.Exponent();
        }
        const cLaneWide X{hn::Load(d, Am), hn::Load(di, Ae)}, Y{hn::Load(d, Bm), hn::Load(di, Be)};
        const cLaneWide Results3[3] = {Sum(X, Y), Sum(X, Negated(Y)), Product(X, Y)};
        for (std::size_t k = 0; k < 3; ++k) {
            hn::Store(Results3[k].M, d, Results[k]);
            hn::Store(Results3[k].E, di, ResultExponents[k]);
        }
        hn::Store(ToDouble(X), d, Results[3]);
        hn::StoreMaskBits(d, AbsLess(X, Y), LessBits);
        for (std::size_t i = 0; i < Count; ++i) {
            const auto Wide = [&](std::size_t k) {
                return cFloat53Exp32::FromParts(Results[k][i], ResultExponents[k][i]);
            };
            Out.Sums.push_back(Wide(0));
            Out.Differences.push_back(Wide(1));
            Out.Products.push_back(Wide(2));
            // A mantissa that FromParts would have to normalise, or a zero with another exponent than
            // the class's, is a fault of the lanes' code.
            for (std::size_t k = 0; k < 3; ++k) {
                const double Mantissa = std::fabs(Results[k][i]);
                Out.Normalised =
                    Out.Normalised && (Mantissa == 0.0 ? ResultExponents[k][i] == cFloat53Exp32::ZeroExponent
                                                       : Mantissa >= 1.0 && Mantissa < 2.0);
            }
            Out.Doubles.push_back(Results[3][i]);
            Out.Less.push_back(((LessBits[i / 8] >> (i % 8)) & 1) != 0);
        }
    }
}

// Vectors of pixels in the wide form in flight.
constexpr std::size_t WideVectors = 2;

// Runs the pixels of Starting (all in the wide form) in lanes, the steps of RunWide without a table,
// until each leaves the wide form or its count is known; then calls Finished(its index in Starting,
// its state as RunWide leaves it, whether the count is known, the count).
template <class cFinished>
void RunWideLanes(const cBand& Band, const std::vector<cWaiting>& Starting, const cFinished& Finished,
                  cStopPoll& Poll) {
    const D d;
    const DI di;
    using D32 = hn::Rebind<std::int32_t, D>;
    const D32 d32;
    constexpr std::size_t Lanes = hn::MaxLanes(D());
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    static_assert(sizeof(modDeepOrbit::cWidePoint) == 3 * sizeof(double) &&
                  offsetof(modDeepOrbit::cWidePoint, ImMantissa) == sizeof(double) &&
                  offsetof(modDeepOrbit::cWidePoint, ReExponent) == 2 * sizeof(double) &&
                  offsetof(modDeepOrbit::cWidePoint, ImExponent) ==
                      2 * sizeof(double) + sizeof(std::int32_t));
    // Point m's mantissas are doubles 3 m and 3 m + 1 from the first's, its exponents int32 6 m and 6 m + 1
    // from the first's exponent.
    const double* Mantissas = &O.Wide.data()->ReMantissa;
    const std::int32_t* Exponents = &O.Wide.data()->ReExponent;
    const std::int64_t Last = O.Points() - 1;

    struct cLaneState {
        HWY_ALIGN double M[4][Lanes]; // Wz re, Wz im, dc re, dc im
        HWY_ALIGN std::int64_t E[4][Lanes];
        HWY_ALIGN std::int64_t m[Lanes], n[Lanes];
        std::int32_t At[Lanes]; // the index in Starting, or -1
    };
    cLaneState State[WideVectors];
    std::size_t Next = 0, Busy = 0;
    const auto Take = [&](std::size_t v, std::size_t i) {
        cLaneState& S = State[v];
        if (Next < Starting.size()) {
            const cPixel& P = Starting[Next].Pixel;
            const cFloat53Exp32 Parts[4] = {P.WzRe, P.WzIm, P.Dc.Re, P.Dc.Im};
            for (std::size_t k = 0; k < 4; ++k) {
                S.M[k][i] = Parts[k].Mantissa();
                S.E[k][i] = Parts[k].Exponent();
            }
            S.m[i] = P.m;
            S.n[i] = P.n;
            S.At[i] = static_cast<std::int32_t>(Next++);
            ++Busy;
        } else {
            for (std::size_t k = 0; k < 4; ++k) {
                S.M[k][i] = 0.0;
                S.E[k][i] = cFloat53Exp32::ZeroExponent;
            }
            S.m[i] = S.n[i] = 0;
            S.At[i] = -1;
        }
    };
    for (std::size_t v = 0; v < WideVectors; ++v)
        for (std::size_t i = 0; i < Lanes; ++i)
            Take(v, i);

    cLaneWide Wz[WideVectors][2], Dc[WideVectors][2];
    VI vM[WideVectors], vN[WideVectors];
    M Live[WideVectors];
    const auto Load = [&](std::size_t v) {
        const cLaneState& S = State[v];
        for (std::size_t k = 0; k < 2; ++k) {
            Wz[v][k] = {hn::Load(d, S.M[k]), hn::Load(di, S.E[k])};
            Dc[v][k] = {hn::Load(d, S.M[k + 2]), hn::Load(di, S.E[k + 2])};
        }
        vM[v] = hn::Load(di, S.m);
        vN[v] = hn::Load(di, S.n);
        HWY_ALIGN std::int64_t Owned[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i)
            Owned[i] = S.At[i] >= 0 ? 1 : 0;
        Live[v] = hn::RebindMask(d, hn::Eq(hn::Load(di, Owned), hn::Set(di, 1)));
    };
    const auto Store = [&](std::size_t v) {
        cLaneState& S = State[v];
        for (std::size_t k = 0; k < 2; ++k) {
            hn::Store(Wz[v][k].M, d, S.M[k]);
            hn::Store(Wz[v][k].E, di, S.E[k]);
        }
        hn::Store(vM[v], di, S.m);
        hn::Store(vN[v], di, S.n);
    };
    for (std::size_t v = 0; v < WideVectors; ++v)
        Load(v);

    const V Four = hn::Set(d, 4.0);
    const cLaneWide Zero{hn::Zero(d), hn::Set(di, cFloat53Exp32::ZeroExponent)};
    const VI LastM = hn::Set(di, Last), Limit = hn::Set(di, Band.Limit), One = hn::Set(di, 1);
    const VI DoubleFrom = hn::Set(di, DoubleFromExponent - 1);
    const V Six = hn::Set(d, 6.0);
    std::int64_t Passes = 0;
    while (Busy > 0) {
        M Escaped[WideVectors], Over[WideVectors], Left[WideVectors];
        bool AnyDone = false;
        for (std::size_t v = 0; v < WideVectors; ++v) {
            // 6 m, exact in doubles and within int32 for the orbits that come here.
            const auto Pair = hn::DemoteTo(d32, hn::Mul(hn::ConvertTo(d, vM[v]), Six));
            const VI Triple = hn::Add(hn::ShiftLeft<1>(vM[v]), vM[v]); // 3 m
            cLaneWide Wr{hn::GatherIndex(d, Mantissas, Triple),
                         hn::PromoteTo(di, hn::GatherIndex(d32, Exponents, Pair))};
            cLaneWide Wi{hn::GatherIndex(d, Mantissas + 1, Triple),
                         hn::PromoteTo(di, hn::GatherIndex(d32, Exponents + 1, Pair))};
            const cLaneWide Zr = Sum(Wr, Wz[v][0]), Zi = Sum(Wi, Wz[v][1]);
            const V Zrd = ToDouble(Zr), Zid = ToDouble(Zi);
            Escaped[v] =
                hn::And(Live[v], hn::Not(hn::Lt(hn::Add(hn::Mul(Zrd, Zrd), hn::Mul(Zid, Zid)), Four)));
            const M Rebase = hn::Or(AbsLess(AbsMax(Zr, Zi), AbsMax(Wz[v][0], Wz[v][1])),
                                    hn::RebindMask(d, hn::Eq(vM[v], LastM)));
            const auto RebaseI = hn::RebindMask(di, Rebase);
            const auto Pick = [&](const cLaneWide& IfRebased, const cLaneWide& Else) {
                return cLaneWide{hn::IfThenElse(Rebase, IfRebased.M, Else.M),
                                 hn::IfThenElse(RebaseI, IfRebased.E, Else.E)};
            };
            const cLaneWide DzR0 = Pick(Zr, Wz[v][0]), DzI0 = Pick(Zi, Wz[v][1]);
            Wr = Pick(Zero, Wr);
            Wi = Pick(Zero, Wi);
            const VI M0 = hn::IfThenZeroElse(RebaseI, vM[v]);
            const cLaneWide Ar = Sum(Doubled(Wr), DzR0), Ai = Sum(Doubled(Wi), DzI0);
            const cLaneWide NewR = Sum(Sum(Product(Ar, DzR0), Negated(Product(Ai, DzI0))), Dc[v][0]);
            const cLaneWide NewI = Sum(Sum(Product(Ar, DzI0), Product(Ai, DzR0)), Dc[v][1]);
            // An escaped lane keeps its state: its count is the steps before this test.
            const auto Stays = hn::RebindMask(di, Escaped[v]);
            const auto Keep = [&](const cLaneWide& Old, const cLaneWide& New) {
                return cLaneWide{hn::IfThenElse(Escaped[v], Old.M, New.M),
                                 hn::IfThenElse(Stays, Old.E, New.E)};
            };
            Wz[v][0] = Keep(Wz[v][0], NewR);
            Wz[v][1] = Keep(Wz[v][1], NewI);
            vM[v] = hn::IfThenElse(Stays, vM[v], hn::Add(M0, One));
            vN[v] = hn::IfThenElse(Stays, vN[v], hn::Add(vN[v], One));
            Over[v] = hn::AndNot(Escaped[v], hn::And(Live[v], hn::RebindMask(d, hn::Gt(vN[v], Limit))));
            // Large enough for doubles: the larger part's exponent at least DoubleFromExponent.
            Left[v] = hn::AndNot(
                hn::Or(Escaped[v], Over[v]),
                hn::And(Live[v], hn::RebindMask(d, hn::Gt(hn::Max(Wz[v][0].E, Wz[v][1].E), DoubleFrom))));
            AnyDone = AnyDone || !hn::AllFalse(d, hn::Or(hn::Or(Escaped[v], Over[v]), Left[v]));
        }
        if ((++Passes & 1023) == 0) Poll.Steps(1024 * static_cast<std::int64_t>(WideVectors * Lanes));
        if (HWY_LIKELY(!AnyDone)) continue;
        for (std::size_t v = 0; v < WideVectors; ++v) {
            if (hn::AllFalse(d, hn::Or(hn::Or(Escaped[v], Over[v]), Left[v]))) continue;
            std::uint8_t EscapedBits[8] = {}, OverBits[8] = {}, LeftBits[8] = {};
            hn::StoreMaskBits(d, Escaped[v], EscapedBits);
            hn::StoreMaskBits(d, Over[v], OverBits);
            hn::StoreMaskBits(d, Left[v], LeftBits);
            Store(v);
            cLaneState& S = State[v];
            for (std::size_t i = 0; i < Lanes; ++i) {
                const unsigned Bit = 1u << i;
                if (!((EscapedBits[0] | OverBits[0] | LeftBits[0]) & Bit)) continue;
                cPixel P = Starting[static_cast<std::size_t>(S.At[i])].Pixel;
                P.WzRe = cFloat53Exp32::FromParts(S.M[0][i], S.E[0][i]);
                P.WzIm = cFloat53Exp32::FromParts(S.M[1][i], S.E[1][i]);
                P.m = S.m[i];
                P.n = S.n[i];
                const bool Known = !(LeftBits[0] & Bit);
                if (!Known) {
                    P.DzRe = P.WzRe.ToDouble();
                    P.DzIm = P.WzIm.ToDouble();
                    P.Bound = BoundFromWide(P.n, std::max(std::fabs(P.DzRe), std::fabs(P.DzIm)));
                    P.Wide = false;
                }
                Finished(static_cast<std::size_t>(S.At[i]), P, Known,
                         (EscapedBits[0] & Bit) ? static_cast<std::int32_t>(S.n[i]) : 0);
                --Busy;
                Take(v, i);
            }
            Load(v);
        }
    }
}

// The wide form's steps in lanes for the tests (see modDeepBand.h).
void RunWideInLanes(const cBand& Band, std::vector<cPixel>& Pixels, std::vector<std::int32_t>& Counts) {
    std::vector<cWaiting> Starting;
    for (const cPixel& P : Pixels)
        Starting.push_back({P, static_cast<std::int32_t>(Starting.size())});
    Counts.assign(Pixels.size(), -1);
    const cCallStop Never;
    cStopPoll Poll(Never);
    RunWideLanes(
        Band, Starting,
        [&](std::size_t Index, const cPixel& P, bool Known, std::int32_t Count) {
            Pixels[Index] = P;
            if (Known) Counts[Index] = Count;
        },
        Poll);
}

// The larger of |A| and |B|, as max(|A|, |B|) gives it: one instruction where the processor has it.
HWY_INLINE V MaxOfAbs(V A, V B) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    // The range operation's larger magnitude with the sign cleared: exact, as the maximum is.
    return V{_mm512_range_pd(A.raw, B.raw, 0x0B)};
#else
    return hn::Max(hn::Abs(A), hn::Abs(B));
#endif
}

// The orbit's first points for a row's lanes in doubles as pairs side by side, Re and Im of point m at
// 2 m and 2 m + 1, so that a lane loads its point in one piece of 16 bytes: where the processor gathers,
// two gathers of 8 bytes a lane take longer. Only as many points are copied as the row's lanes come
// to (so a row costs the copy of no more points than its steps reach), and at most Cap of them: past
// them (a long orbit) the lanes gather from the orbit's own parts.
class cPointPairs {
public:
    static constexpr std::int64_t Cap = std::int64_t{1} << 17; // 2 MiB
    explicit cPointPairs(const modDeepOrbit::cOrbit& O)
        : Re(O.Re.data()), Im(O.Im.data()), Size(std::min<std::int64_t>(O.Points(), Cap)),
          Pairs(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(2 * Size))) {}
    // Copies points up to Upto - 1 where they are not yet; false where that passes Cap.
    bool Cover(std::int64_t Upto) {
        if (Upto <= Ready) return true;
        if (Upto > Size) return false;
        const std::int64_t To = std::min(Size, std::max({Upto, 2 * Ready, std::int64_t{4096}}));
        for (std::int64_t k = Ready; k < To; ++k) {
            Pairs[static_cast<std::size_t>(2 * k)] = Re[k];
            Pairs[static_cast<std::size_t>(2 * k + 1)] = Im[k];
        }
        Ready = To;
        return true;
    }
    const double* Data() const { return Pairs.get(); }

private:
    const double* Re;
    const double* Im;
    std::int64_t Size, Ready = 0;
    std::unique_ptr<double[]> Pairs;
};

// Where the lanes load the orbit's points from: the pairs, and the orbit's own parts.
struct cPointSource {
    const double* Pairs;
    const double* Re;
    const double* Im;
};

// The orbit's points at Point in the lanes: from the pairs where Paired, else by two gathers.
template <bool Paired> HWY_INLINE void PointsAt(const cPointSource& S, VI Point, V& Wr, V& Wi) {
    const D d;
    if constexpr (!Paired) {
        Wr = hn::GatherIndex(d, S.Re, Point);
        Wi = hn::GatherIndex(d, S.Im, Point);
    } else {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
        // Each lane's pair in its place of two vectors of four pairs, then the parts apart.
        const DI di;
        HWY_ALIGN std::int64_t At[8];
        hn::Store(Point, di, At);
        const auto Pair = [&](std::size_t i) { return _mm_loadu_pd(S.Pairs + 2 * At[i]); };
        __m512d Low = _mm512_castpd128_pd512(Pair(0)), High = _mm512_castpd128_pd512(Pair(4));
        Low = _mm512_insertf64x2(Low, Pair(1), 1);
        High = _mm512_insertf64x2(High, Pair(5), 1);
        Low = _mm512_insertf64x2(Low, Pair(2), 2);
        High = _mm512_insertf64x2(High, Pair(6), 2);
        Low = _mm512_insertf64x2(Low, Pair(3), 3);
        High = _mm512_insertf64x2(High, Pair(7), 3);
        Wr = V{_mm512_permutex2var_pd(Low, _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0), High)};
        Wi = V{_mm512_permutex2var_pd(Low, _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1), High)};
#else
        const VI Twice = hn::Add(Point, Point);
        Wr = hn::GatherIndex(d, S.Pairs, Twice);
        Wi = hn::GatherIndex(d, S.Pairs + 1, Twice);
#endif
    }
}

// One vector's lanes of pixels in doubles, the state of modDeepBand::Finish that changes every step:
// dz, the bound E, the point m (Point) and the orbit's point there, loaded a step ahead. A lane
// without a pixel holds a difference of NaN, whose escape and rebasing tests never pass.
struct cLanes {
    V DzR, DzI, E, Wr, Wi;
    VI Point;
};

// What a step of the lanes reads of their pixels and does not change: dc and DcTerm of it.
struct cLaneDc {
    const double* Re;
    const double* Im;
    const double* Part;
};

// What the steps in doubles compare with: 4, the constants of DoubtOf, RebasedBound and StepBound, the
// difference below which a step is taken again in the wide form, the orbit's point 1 (which follows a
// rebase), the orbit's last point, the limit.
struct cStepConstants {
    V Four, DoubtFloor, RebaseUnit, Grow, StepUnit, BackBelow, FirstR, FirstI;
    VI LastM, Limit, One;
};

// The lanes that leave the steps in doubles, in the order the scalar code tells them: the escape test
// out or open (the state before the step kept), the step limit passed, and a difference fallen below
// 2^-1000 (the state before the step kept: the step is taken again in the wide form).
struct cExits {
    M Open, Over, Back;
};

// One step of Finish in every lane of L. Checked: whether a lane may be at the orbit's last point or
// pass the limit (Live tells the lanes with a pixel, Steps their n), which the caller rules out for
// runs of passes; Wide: whether a difference may fall below 2^-1000. Returns whether a lane leaves,
// with X telling which; the others take the new state. The state does not wait for the escape test:
// only the rare step that a lane leaves in puts the state before it back. And the next step's point is
// loaded before this step's rebasing test decides on it (after a rebase it is point 1), so that the
// load's latency overlaps with the step instead of adding to it.
template <bool Checked, bool Wide, bool Paired>
HWY_INLINE bool StepLanes(const cStepConstants& K, const cPointSource& S, const cLaneDc& Dc, M Live, VI Steps,
                          cLanes& L, cExits& X) {
    const D d;
    const DI di;
    const VI Following = hn::Add(L.Point, K.One);
    V NextR, NextI;
    // At the last point the step rebases, and the point loaded ahead goes unused.
    PointsAt<Paired>(S, Checked ? hn::Min(Following, K.LastM) : Following, NextR, NextI);
    const V Zr = hn::Add(L.Wr, L.DzR), Zi = hn::Add(L.Wi, L.DzI);
    const V Norm = hn::Add(hn::Mul(Zr, Zr), hn::Mul(Zi, Zi));
    const V E = L.E;
    const V Doubt = hn::Add(hn::Mul(hn::Add(E, K.Four), E), K.DoubtFloor);
    // Out, or open: the scalar code tells which. (Not below 4 is at least 4 where no NaN is involved.)
    const M Open = hn::Ge(hn::Add(Norm, Doubt), K.Four);
    const V Mz = MaxOfAbs(Zr, Zi), Mdz = MaxOfAbs(L.DzR, L.DzI);
    M Rebase = hn::Lt(Mz, Mdz);
    if constexpr (Checked) Rebase = hn::Or(Rebase, hn::RebindMask(d, hn::Eq(L.Point, K.LastM)));
    const V DzR0 = hn::IfThenElse(Rebase, Zr, L.DzR), DzI0 = hn::IfThenElse(Rebase, Zi, L.DzI);
    const V E0 = hn::IfThenElse(Rebase, hn::Add(E, hn::Mul(K.RebaseUnit, hn::Add(Mz, Mdz))), E);
    const V Kept = hn::IfThenElse(Rebase, Mz, Mdz);
    const V Wr = hn::IfThenZeroElse(Rebase, L.Wr), Wi = hn::IfThenZeroElse(Rebase, L.Wi);
    VI Point = hn::IfThenElse(hn::RebindMask(di, Rebase), K.One, Following);
    const V Ar = hn::Add(hn::Add(Wr, Wr), DzR0), Ai = hn::Add(hn::Add(Wi, Wi), DzI0);
    V NewR = hn::Add(hn::Sub(hn::Mul(Ar, DzR0), hn::Mul(Ai, DzI0)), hn::Load(d, Dc.Re));
    V NewI = hn::Add(hn::Add(hn::Mul(Ar, DzI0), hn::Mul(Ai, DzR0)), hn::Load(d, Dc.Im));
    V NewE = hn::Add(hn::Add(hn::Mul(hn::Mul(hn::Sqrt(Norm), K.Grow), E0), hn::Mul(E0, E0)),
                     hn::Add(hn::Mul(hn::Mul(Mz, Kept), K.StepUnit), hn::Load(d, Dc.Part)));
    NextR = hn::IfThenElse(Rebase, K.FirstR, NextR);
    NextI = hn::IfThenElse(Rebase, K.FirstI, NextI);
    M Over = hn::FirstN(d, 0), Back = hn::FirstN(d, 0);
    if constexpr (Checked)
        Over = hn::AndNot(Open, hn::And(Live, hn::RebindMask(d, hn::Gt(hn::Add(Steps, K.One), K.Limit))));
    if constexpr (Wide) Back = hn::AndNot(hn::Or(Open, Over), hn::Lt(MaxOfAbs(NewR, NewI), K.BackBelow));
    const M Before = hn::Or(Open, Back);
    const bool Leaves = !hn::AllFalse(d, hn::Or(Before, Over));
    if (HWY_UNLIKELY(Leaves)) {
        X = {Open, Over, Back};
        NewR = hn::IfThenElse(Before, L.DzR, NewR);
        NewI = hn::IfThenElse(Before, L.DzI, NewI);
        NewE = hn::IfThenElse(Before, L.E, NewE);
        NextR = hn::IfThenElse(Before, L.Wr, NextR);
        NextI = hn::IfThenElse(Before, L.Wi, NextI);
        Point = hn::IfThenElse(hn::RebindMask(di, Before), L.Point, Point);
    }
    L.DzR = NewR;
    L.DzI = NewI;
    L.E = NewE;
    L.Wr = NextR;
    L.Wi = NextI;
    L.Point = Point;
    return Leaves;
}

// Passes over the vectors of L, one step of every lane each, until a lane leaves (returned: the bits of
// the vectors it leaves from, X telling which lanes) or At passes are done; Done counts them. Live and
// Steps: each vector's lanes with a pixel and their n before the first pass. The states are locals
// meanwhile, so that they stay in registers.
template <bool Wide, bool Paired>
HWY_INLINE unsigned RunPasses(const cStepConstants& K, const cPointSource& S, const cLaneDc (&Dc)[Vectors],
                              const M (&Live)[Vectors], const VI (&Steps)[Vectors], cLanes (&L)[Vectors],
                              cExits (&X)[Vectors], std::int64_t At, std::int64_t& Done) {
    const DI di;
    cLanes Local[Vectors];
#pragma GCC unroll 8
    for (std::size_t v = 0; v < Vectors; ++v)
        Local[v] = L[v];
    // Passes in which no lane comes to the orbit's last point and no pixel to the step limit need
    // neither test: a lane's point rises by one a pass at most (a rebase sets it to 1).
    VI Room = hn::Set(di, At);
#pragma GCC unroll 8
    for (std::size_t v = 0; v < Vectors; ++v) {
        Room = hn::Min(Room, hn::Sub(K.LastM, Local[v].Point));
        Room = hn::Min(Room, hn::IfThenElse(hn::RebindMask(di, Live[v]), hn::Sub(K.Limit, Steps[v]), Room));
    }
    const std::int64_t Passes = hn::GetLane(hn::MinOfLanes(di, Room));
    unsigned Left = 0;
    Done = 0;
    if (Passes == 0) {
#pragma GCC unroll 8
        for (std::size_t v = 0; v < Vectors; ++v)
            Left |= static_cast<unsigned>(
                        StepLanes<true, Wide, Paired>(K, S, Dc[v], Live[v], Steps[v], Local[v], X[v]))
                    << v;
        Done = 1;
    } else {
        while (Done < Passes && Left == 0) {
#pragma GCC unroll 8
            for (std::size_t v = 0; v < Vectors; ++v)
                Left |= static_cast<unsigned>(
                            StepLanes<false, Wide, Paired>(K, S, Dc[v], Live[v], Steps[v], Local[v], X[v]))
                        << v;
            ++Done;
        }
    }
#pragma GCC unroll 8
    for (std::size_t v = 0; v < Vectors; ++v)
        L[v] = Local[v];
    return Left;
}

void RowPixels(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
               std::uint32_t* Out, cStopPoll& Poll) {
    const D d;
    const DI di;
    constexpr std::size_t Lanes = hn::MaxLanes(D());
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const double* Re = O.Re.data();
    const double* Im = O.Im.data();
    const std::int64_t Last = O.Points() - 1;
    const auto Write = [&](std::int32_t Col, std::int32_t Count) {
        Out[Col] = Palette != nullptr ? Palette[static_cast<std::uint32_t>(Count) & 255u]
                                      : static_cast<std::uint32_t>(Count);
    };

    // The pixels that start in the wide form run it in lanes until they reach doubles (in the scalar
    // code for an orbit too long for 32-bit indices of its exponents).
    std::vector<cWaiting> Waiting, Starting;
    Waiting.reserve(static_cast<std::size_t>(Width > 0 ? Width : 0));
    const bool WideInLanes = O.Points() <= std::numeric_limits<std::int32_t>::max() / 6;
    for (std::int32_t Col = 0; Col < Width; ++Col) {
        cPixel P = StartOf(Band, OffsetOf(Band, Col, Row));
        std::int32_t Count = 0;
        if (P.Wide && WideInLanes) {
            Starting.push_back({P, Col});
            continue;
        }
        if (P.Wide && RunWide(Band, P, Count, Poll)) {
            Write(Col, Count);
            continue;
        }
        Waiting.push_back({P, Col});
    }
    if (!Starting.empty())
        RunWideLanes(
            Band, Starting,
            [&](std::size_t Index, const cPixel& P, bool Known, std::int32_t Count) {
                if (Known)
                    Write(Starting[Index].Col, Count);
                else
                    Waiting.push_back({P, Starting[Index].Col});
            },
            Poll);
    if (Waiting.empty()) return;
    std::size_t Next = 0;

    HWY_ALIGN double DzR[Vectors][Lanes], DzI[Vectors][Lanes], DcR[Vectors][Lanes], DcI[Vectors][Lanes];
    HWY_ALIGN double Bounds[Vectors][Lanes], DcParts[Vectors][Lanes];
    HWY_ALIGN std::int64_t Ms[Vectors][Lanes], Ns[Vectors][Lanes];
    std::int32_t Cols[Vectors][Lanes];
    std::size_t Busy = 0;
    // Gives lane i of vector v the next waiting pixel, or none (column -1, a difference of NaN).
    const auto Take = [&](std::size_t v, std::size_t i) {
        if (Next < Waiting.size()) {
            const cWaiting& W = Waiting[Next++];
            DzR[v][i] = W.Pixel.DzRe;
            DzI[v][i] = W.Pixel.DzIm;
            DcR[v][i] = W.Pixel.Dc.ReD;
            DcI[v][i] = W.Pixel.Dc.ImD;
            Bounds[v][i] = W.Pixel.Bound;
            DcParts[v][i] = DcTerm(DcSizeOf(W.Pixel.Dc));
            Ms[v][i] = W.Pixel.m;
            Ns[v][i] = W.Pixel.n;
            Cols[v][i] = W.Col;
            ++Busy;
        } else {
            DzR[v][i] = DzI[v][i] = std::numeric_limits<double>::quiet_NaN();
            DcR[v][i] = DcI[v][i] = Bounds[v][i] = DcParts[v][i] = 0.0;
            Ms[v][i] = Ns[v][i] = 0;
            Cols[v][i] = -1;
        }
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        for (std::size_t i = 0; i < Lanes; ++i)
            Take(v, i);

    cLanes L[Vectors];
    M Live[Vectors];
    VI Steps[Vectors];
    cLaneDc Dc[Vectors];
    for (std::size_t v = 0; v < Vectors; ++v)
        Dc[v] = {DcR[v], DcI[v], DcParts[v]};
    const auto Load = [&](std::size_t v) {
        L[v].DzR = hn::Load(d, DzR[v]);
        L[v].DzI = hn::Load(d, DzI[v]);
        L[v].E = hn::Load(d, Bounds[v]);
        L[v].Point = hn::Load(di, Ms[v]);
        L[v].Wr = hn::GatherIndex(d, Re, L[v].Point);
        L[v].Wi = hn::GatherIndex(d, Im, L[v].Point);
        Steps[v] = hn::Load(di, Ns[v]);
        HWY_ALIGN double Owned[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i)
            Owned[i] = Cols[v][i] >= 0 ? 1.0 : 0.0;
        Live[v] = hn::Eq(hn::Load(d, Owned), hn::Set(d, 1.0));
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        Load(v);

    cPointPairs Pairs(O);
    bool Paired = true;
    const cPointSource Source{Pairs.Data(), Re, Im};
    const cStepConstants K{hn::Set(d, 4.0),
                           hn::Set(d, 0x1p-44),
                           hn::Set(d, 0x1p-50),
                           hn::Set(d, 2.0 + 0x1p-47),
                           hn::Set(d, 0x1p-46),
                           hn::Set(d, Band.Wide ? WideBelow : 0.0),
                           hn::Set(d, Last >= 1 ? Re[1] : 0.0),
                           hn::Set(d, Last >= 1 ? Im[1] : 0.0),
                           hn::Set(di, Last),
                           hn::Set(di, Band.Limit),
                           hn::Set(di, 1)};
    cExits X[Vectors];
    // Passes between polls of the stop.
    constexpr std::int64_t PollPasses = 1024;
    std::int64_t UntilPoll = PollPasses;
    while (Busy > 0) {
        if (Paired) {
            // The pairs as far as the lanes' points may come before the next poll, and one ahead.
            VI Furthest = L[0].Point;
            for (std::size_t v = 1; v < Vectors; ++v)
                Furthest = hn::Max(Furthest, L[v].Point);
            Paired =
                Pairs.Cover(std::min(Last + 1, hn::GetLane(hn::MaxOfLanes(di, Furthest)) + UntilPoll + 2));
        }
        std::int64_t Done = 0;
        const unsigned Left =
            Band.Wide ? (Paired ? RunPasses<true, true>(K, Source, Dc, Live, Steps, L, X, UntilPoll, Done)
                                : RunPasses<true, false>(K, Source, Dc, Live, Steps, L, X, UntilPoll, Done))
                      : (Paired ? RunPasses<false, true>(K, Source, Dc, Live, Steps, L, X, UntilPoll, Done)
                                : RunPasses<false, false>(K, Source, Dc, Live, Steps, L, X, UntilPoll, Done));
        for (std::size_t v = 0; v < Vectors; ++v)
            Steps[v] = hn::Add(Steps[v], hn::Set(di, Done));
        UntilPoll -= Done;
        if (UntilPoll == 0) {
            Poll.Steps(PollPasses * static_cast<std::int64_t>(Vectors * Lanes));
            UntilPoll = PollPasses;
        }
        if (Left == 0) continue;
        for (std::size_t v = 0; v < Vectors; ++v) {
            if (!((Left >> v) & 1)) continue;
            std::uint8_t OpenBits[8] = {}, OverBits[8] = {}, BackBits[8] = {};
            hn::StoreMaskBits(d, X[v].Open, OpenBits);
            hn::StoreMaskBits(d, X[v].Over, OverBits);
            hn::StoreMaskBits(d, X[v].Back, BackBits);
            hn::Store(L[v].DzR, d, DzR[v]);
            hn::Store(L[v].DzI, d, DzI[v]);
            hn::Store(L[v].Point, di, Ms[v]);
            hn::Store(L[v].E, d, Bounds[v]);
            // A lane that leaves with its state before the last pass's step has the n before it.
            hn::Store(hn::Sub(Steps[v], hn::IfThenElseZero(hn::RebindMask(di, hn::Or(X[v].Open, X[v].Back)),
                                                           hn::Set(di, 1))),
                      di, Ns[v]);
            for (std::size_t i = 0; i < Lanes; ++i) {
                const unsigned Bit = 1u << i;
                if (!((OpenBits[0] | OverBits[0] | BackBits[0]) & Bit)) continue;
                std::int32_t Count = 0;
                if (OpenBits[0] & Bit) {
                    // Out, or open where |z|^2 lies within the doubt of 4: the test again, as the scalar
                    // code takes it.
                    const std::int64_t m = Ms[v][i];
                    const double Zr = Re[m] + DzR[v][i], Zi = Im[m] + DzI[v][i];
                    const double Norm = Zr * Zr + Zi * Zi;
                    if (Norm - DoubtOf(Bounds[v][i]) >= 4.0) {
                        Count = static_cast<std::int32_t>(Ns[v][i]);
                    } else if (modDeepRecount::CanRecount(Band) || !(Norm < 4.0)) {
                        Count = Unsettled(Band, OffsetOf(Band, Cols[v][i], Row), Ns[v][i], Poll);
                    } else {
                        // No point to recount from: the scalar code goes on from this step without the bound.
                        cPixel P;
                        P.Dc = OffsetOf(Band, Cols[v][i], Row);
                        P.DzRe = DzR[v][i];
                        P.DzIm = DzI[v][i];
                        P.m = m;
                        P.n = Ns[v][i];
                        Count = Finish(Band, P, Poll);
                    }
                } else if (BackBits[0] & Bit) {
                    // This step again in the wide form, from the lane's state before it, in the scalar code.
                    cPixel P;
                    P.Dc = OffsetOf(Band, Cols[v][i], Row);
                    P.WzRe = cFloat53Exp32(DzR[v][i]);
                    P.WzIm = cFloat53Exp32(DzI[v][i]);
                    P.Bound = Bounds[v][i];
                    P.m = Ms[v][i];
                    P.n = Ns[v][i];
                    P.Wide = true;
                    Count = Finish(Band, P, Poll);
                }
                Write(Cols[v][i], Count);
                --Busy;
                Take(v, i);
            }
            // Every lane from the arrays: the ones just given a pixel, and the others as they stood.
            Load(v);
        }
    }
}

} // namespace modDeepBand::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modDeepBand {

HWY_EXPORT(RowPixels);
HWY_EXPORT(WideLaneOperations);
HWY_EXPORT(RunWideInLanes);

void RunWideInLanes(const cBand& Band, std::vector<cPixel>& Pixels, std::vector<std::int32_t>& Counts) {
    HWY_DYNAMIC_DISPATCH(RunWideInLanes)(Band, Pixels, Counts);
}

void WideLaneOperations(const std::vector<cFloat53Exp32>& A, const std::vector<cFloat53Exp32>& B,
                        cWideResults& Out) {
    HWY_DYNAMIC_DISPATCH(WideLaneOperations)(A, B, Out);
}

void CalcRow(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
             std::uint32_t* Out, cStopPoll& Poll) {
    // Skips of the table are the scalar code's alone.
    if (Band.Table != nullptr) return CalcRowScalar(Palette, Band, Row, Width, Out, Poll);
    HWY_DYNAMIC_DISPATCH(RowPixels)(Palette, Band, Row, Width, Out, Poll);
}

} // namespace modDeepBand
#endif
