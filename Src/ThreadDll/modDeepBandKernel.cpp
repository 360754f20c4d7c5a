// The deep band's vector code: the steps of modDeepBand.cpp's iteration, one pixel per lane, on the
// best instruction set that Highway was compiled for here. This file is compiled once for each
// instruction set (see HWY_TARGET_INCLUDE below).
//
// Each lane runs exactly the scalar steps of modDeepBand::Finish: the gather of the orbit point W, z =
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
// Several vectors are in flight so that one's gather, multiply and add chain hides behind the
// others'. A lane whose pixel is done writes it and takes the row's next pixel in place.

#include "modDeepBand.h"
#include "modDeepRecount.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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
    std::size_t Next = 0;

    HWY_ALIGN double DzR[Vectors][Lanes], DzI[Vectors][Lanes], DcR[Vectors][Lanes], DcI[Vectors][Lanes];
    HWY_ALIGN double Bounds[Vectors][Lanes], DcParts[Vectors][Lanes];
    HWY_ALIGN std::int64_t Ms[Vectors][Lanes], Ns[Vectors][Lanes];
    std::int32_t Cols[Vectors][Lanes];
    std::size_t Busy = 0;
    // Gives lane i of vector v the next waiting pixel, or none (column -1, a state that stays put).
    const auto Take = [&](std::size_t v, std::size_t i) {
        if (Next < Waiting.size()) {
            const cWaiting& W = Waiting[Next++];
            DzR[v][i] = W.Pixel.DzRe;
            DzI[v][i] = W.Pixel.DzIm;
            DcR[v][i] = W.Pixel.Dc.ReD;
            DcI[v][i] = W.Pixel.Dc.ImD;
            Bounds[v][i] = W.Pixel.Bound;
            DcParts[v][i] = DcTerm(std::max(std::fabs(W.Pixel.Dc.ReD), std::fabs(W.Pixel.Dc.ImD)));
            Ms[v][i] = W.Pixel.m;
            Ns[v][i] = W.Pixel.n;
            Cols[v][i] = W.Col;
            ++Busy;
        } else {
            DzR[v][i] = DzI[v][i] = DcR[v][i] = DcI[v][i] = Bounds[v][i] = DcParts[v][i] = 0.0;
            Ms[v][i] = Ns[v][i] = 0;
            Cols[v][i] = -1;
        }
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        for (std::size_t i = 0; i < Lanes; ++i)
            Take(v, i);

    V vDzR[Vectors], vDzI[Vectors], vDcR[Vectors], vDcI[Vectors], vE[Vectors], vDcPart[Vectors];
    VI vM[Vectors], vN[Vectors];
    M Live[Vectors];
    const auto Load = [&](std::size_t v) {
        vDzR[v] = hn::Load(d, DzR[v]);
        vDzI[v] = hn::Load(d, DzI[v]);
        vDcR[v] = hn::Load(d, DcR[v]);
        vDcI[v] = hn::Load(d, DcI[v]);
        vE[v] = hn::Load(d, Bounds[v]);
        vDcPart[v] = hn::Load(d, DcParts[v]);
        vM[v] = hn::Load(di, Ms[v]);
        vN[v] = hn::Load(di, Ns[v]);
        HWY_ALIGN double Owned[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i)
            Owned[i] = Cols[v][i] >= 0 ? 1.0 : 0.0;
        Live[v] = hn::Eq(hn::Load(d, Owned), hn::Set(d, 1.0));
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        Load(v);

    const V Four = hn::Set(d, 4.0), Zero = hn::Zero(d);
    // The constants of DoubtOf, RebasedBound and StepBound.
    const V DoubtFloor = hn::Set(d, 0x1p-44), RebaseUnit = hn::Set(d, 0x1p-50),
            Grow = hn::Set(d, 2.0 + 0x1p-47), StepUnit = hn::Set(d, 0x1p-46);
    const V BackBelow = hn::Set(d, Band.Wide ? WideBelow : 0.0);
    const VI LastM = hn::Set(di, Last), Limit = hn::Set(di, Band.Limit), One = hn::Set(di, 1);
    std::int64_t Passes = 0;
    while (Busy > 0) {
        M Escaped[Vectors], Over[Vectors], Back[Vectors];
        bool AnyDone = false;
#pragma GCC unroll 4
        for (std::size_t v = 0; v < Vectors; ++v) {
            // The state before this step, for a lane whose step is taken again in the wide form.
            const V BeforeR = vDzR[v], BeforeI = vDzI[v], BeforeE = vE[v];
            const VI BeforeM = vM[v], BeforeN = vN[v];
            V Wr = hn::GatherIndex(d, Re, vM[v]);
            V Wi = hn::GatherIndex(d, Im, vM[v]);
            const V Zr = hn::Add(Wr, vDzR[v]), Zi = hn::Add(Wi, vDzI[v]);
            const V Norm = hn::Add(hn::Mul(Zr, Zr), hn::Mul(Zi, Zi));
            const V E = vE[v];
            const V Doubt = hn::Add(hn::Mul(hn::Add(E, Four), E), DoubtFloor);
            // Out, or open: the scalar code below tells which.
            Escaped[v] = hn::And(Live[v], hn::Not(hn::Lt(hn::Add(Norm, Doubt), Four)));
            const V Mz = hn::Max(hn::Abs(Zr), hn::Abs(Zi)), Mdz = hn::Max(hn::Abs(vDzR[v]), hn::Abs(vDzI[v]));
            const M Rebase = hn::Or(hn::Lt(Mz, Mdz), hn::RebindMask(d, hn::Eq(vM[v], LastM)));
            const V DzR0 = hn::IfThenElse(Rebase, Zr, vDzR[v]), DzI0 = hn::IfThenElse(Rebase, Zi, vDzI[v]);
            const V E0 = hn::IfThenElse(Rebase, hn::Add(E, hn::Mul(RebaseUnit, hn::Add(Mz, Mdz))), E);
            const V Kept = hn::IfThenElse(Rebase, Mz, Mdz);
            Wr = hn::IfThenElse(Rebase, Zero, Wr);
            Wi = hn::IfThenElse(Rebase, Zero, Wi);
            const VI M0 = hn::IfThenZeroElse(hn::RebindMask(di, Rebase), vM[v]);
            const V Ar = hn::Add(hn::Add(Wr, Wr), DzR0), Ai = hn::Add(hn::Add(Wi, Wi), DzI0);
            const V NewR = hn::Add(hn::Sub(hn::Mul(Ar, DzR0), hn::Mul(Ai, DzI0)), vDcR[v]);
            const V NewI = hn::Add(hn::Add(hn::Mul(Ar, DzI0), hn::Mul(Ai, DzR0)), vDcI[v]);
            const V NewE = hn::Add(hn::Add(hn::Mul(hn::Mul(hn::Sqrt(Norm), Grow), E0), hn::Mul(E0, E0)),
                                   hn::Add(hn::Mul(hn::Mul(Mz, Kept), StepUnit), vDcPart[v]));
            // An escaped lane keeps its state: its count is the steps before this test.
            const auto Stays = hn::RebindMask(di, Escaped[v]);
            vDzR[v] = hn::IfThenElse(Escaped[v], vDzR[v], NewR);
            vDzI[v] = hn::IfThenElse(Escaped[v], vDzI[v], NewI);
            vE[v] = hn::IfThenElse(Escaped[v], vE[v], NewE);
            vM[v] = hn::IfThenElse(Stays, vM[v], hn::Add(M0, One));
            vN[v] = hn::IfThenElse(Stays, vN[v], hn::Add(vN[v], One));
            Over[v] = hn::AndNot(Escaped[v], hn::And(Live[v], hn::RebindMask(d, hn::Gt(vN[v], Limit))));
            Back[v] =
                hn::AndNot(hn::Or(Escaped[v], Over[v]),
                           hn::And(Live[v], hn::Lt(hn::Max(hn::Abs(vDzR[v]), hn::Abs(vDzI[v])), BackBelow)));
            const auto BackI = hn::RebindMask(di, Back[v]);
            vDzR[v] = hn::IfThenElse(Back[v], BeforeR, vDzR[v]);
            vDzI[v] = hn::IfThenElse(Back[v], BeforeI, vDzI[v]);
            vE[v] = hn::IfThenElse(Back[v], BeforeE, vE[v]);
            vM[v] = hn::IfThenElse(BackI, BeforeM, vM[v]);
            vN[v] = hn::IfThenElse(BackI, BeforeN, vN[v]);
            AnyDone = AnyDone || !hn::AllFalse(d, hn::Or(hn::Or(Escaped[v], Over[v]), Back[v]));
        }
        if ((++Passes & 1023) == 0) Poll.Steps(1024 * static_cast<std::int64_t>(Vectors * Lanes));
        if (HWY_LIKELY(!AnyDone)) continue;
        for (std::size_t v = 0; v < Vectors; ++v) {
            const M Done = hn::Or(hn::Or(Escaped[v], Over[v]), Back[v]);
            if (hn::AllFalse(d, Done)) continue;
            std::uint8_t EscapedBits[8] = {}, OverBits[8] = {}, BackBits[8] = {};
            hn::StoreMaskBits(d, Escaped[v], EscapedBits);
            hn::StoreMaskBits(d, Over[v], OverBits);
            hn::StoreMaskBits(d, Back[v], BackBits);
            hn::Store(vDzR[v], d, DzR[v]);
            hn::Store(vDzI[v], d, DzI[v]);
            hn::Store(vM[v], di, Ms[v]);
            hn::Store(vN[v], di, Ns[v]);
            hn::Store(vDcR[v], d, DcR[v]);
            hn::Store(vDcI[v], d, DcI[v]);
            hn::Store(vE[v], d, Bounds[v]);
            for (std::size_t i = 0; i < Lanes; ++i) {
                const unsigned Bit = 1u << i;
                if (!((EscapedBits[0] | OverBits[0] | BackBits[0]) & Bit)) continue;
                std::int32_t Count = 0;
                if (EscapedBits[0] & Bit) {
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
            // The lanes just given a pixel have their values in the arrays, as the others do.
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
