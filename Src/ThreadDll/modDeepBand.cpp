// The deep band's scalar iteration; the vector code (modDeepBandKernel.cpp) runs the very same
// steps in its lanes, in doubles and in the wide form, and hands pixels back here for the rest.
//
// The iteration. The reference orbit keeps Point 0 = 0 and Point k = Z_(k-1), the orbit of the
// reference point C. A pixel c = C + dc has z_n = Point m + dz, starting with m = 1, dz = dc (z_0 = c).
// Each step, with W = Point m:
//   z = W + dz;                          the count is n when |z|^2 >= 4 (as in EscapeCount)
//   rebase when max(|Re z|, |Im z|) < max(|Re dz|, |Im dz|), or when W is the orbit's last point:
//                                        dz <- z, m <- 0, W <- 0   (z unchanged: Point 0 is 0)
//   dz <- (2 W + dz) dz + dc,  m <- m + 1,  n <- n + 1;  count 0 once n > StepLimit.
// (2 W + dz) dz + dc is (W + dz)^2 + C + dc - (W^2 + C), the exact difference of the next iterates,
// and Point m+1 = W^2 + C; so z_(n+1) = Point (m+1) + dz again. Rebasing restates the same z against
// the orbit from its start, which keeps dz smaller than z whenever z passes near 0, the one place
// where a difference from the reference loses its digits; it also carries pixels on past the end of
// a reference that escapes early.
//
// Why the counts agree with the direct count. The escape test is the one of EscapeCount on z = W +
// dz, where W carries 53 bits of the exact orbit point and dz the pixel's own difference in doubles.
// Each step's roundings are small beside dz, but they add up, and the steps carry them on: an error
// d of dz becomes 2 z d + d^2 after a step, as for the exact iterates, and rebasing where z passes
// near 0 keeps the error of its sum W + dz, a few units of the last place of the larger W and dz, in
// a much smaller z. So a pixel that passes near 0 many times, or whose orbit swings far apart from
// the orbits of its neighbours (near the boundary both happen), may end with a dz of few true digits,
// and its count can then be off by many steps. Each pixel in doubles therefore carries Bound, a bound
// of |dz - exact dz| (the exact difference of its exact point, C + Dx0 + col xStep + (Dy0 + row
// yStep) i, from the exact reference): StartBound from the rounding of dc (below), StepBound at each step
// (2 |z| + Bound times the bound, plus the step's roundings as a multiple of |z| |dz| and |dc| with
// room for every rounding of the step and of W's double), RebasedBound at a rebase, and after a skip
// of the table its map's |A| times the bound plus its roundings and a few times its Epsilon of the
// difference (the table's radii keep each step's neglected term below Epsilon of the kept one; a few
// Epsilon is an estimate of what a stretch's steps neglect together, not a bound). The escape test is
// settled where |z|^2 lies further than DoubtOf(Bound) from 4; a pixel whose test is open at some step
// is counted again directly from its exact point (modDeepRecount, in binary numbers of 64 bits more
// than the orbit's, as the tests' direct count), which then is its count. Measured at the first place
// past doubles, about 1.5 % of the pixels are so recounted and at the deeper places far fewer (the
// benchmark prints them). A pixel leaving the wide form starts with BoundFromWide, an estimate of a
// few units of the last place per step taken, not a bound: the wide form carries none.
//
// The rounding of dc. OffsetOf forms dc = Dx0 + col xStep (and the same down), the product and the sum
// each rounded once, so dc misses the exact difference by up to half a unit of the product's last
// place, not of dc's: next to the reference the two cancel to a dc hundreds of times smaller than the
// product. The reference's own pixel holds dc = 0 while its exact point lies about 2^-45 of a step
// away, and its neighbours in a picture of 1920 x 1080 miss by up to 240 times 2^-51 |dc|; a pixel
// whose count changes within that distance would take the reference's count. So OffsetOf takes the
// miss itself, the product's and the sum's errors exactly (Dekker's product and Knuth's sum, which
// need no fused multiply-add), and the start bound, each step's term for dc (DcTerm) and a skip's
// term of |B| |dc| are taken of the larger of |dc| and 2^51 times the miss (DcSizeOf): a pixel whose
// miss 2^-51 |dc| holds, nearly every one, keeps its bound to the bit.
//
// Where the wide form takes over. Doubles hold dz to 53 bits only above 2^-1022. A picture whose step
// is below 2^-900 starts its pixels in cFloat53Exp32 (the same 53 bits, an exponent without bounds)
// and moves a pixel to doubles once its dz reaches 2^-960; dz grows by about |2 W| a step, so that is
// soon. In doubles a dz that falls below 2^-1000 (near a point of the orbit close to 0) goes back to
// the wide form. Above 2^-1000 every rounding to the subnormal range costs at most 2^-1075 in absolute
// terms, below 2^-75 of dz, far inside the 2^-53 that every operation costs anyway. A step whose
// result falls below 2^-1000 is taken again in the wide form from the state before it: its doubles
// may have lost all that mattered (near a reference point close to 0, dz^2 and dc underflow while
// the kept 2 W dz is below them, and a pixel of a minibrot's surroundings would follow the reference
// for ever). Pictures with larger steps stay in doubles all the way: their differences never matter
// below 2^-1000.

#include "modDeepBand.h"

#include "modDeepRecount.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace modDeepBand {

namespace {

const cFloat53Exp32 Zero{};

cFloat53Exp32 MaxAbs(cFloat53Exp32 Re, cFloat53Exp32 Im) {
    return cFloat53Exp32::AbsMax(Re, Im);
}

// |Re| + |Im| as the table compares it.
cBlaTable::cMagnitude MagnitudeOf(cFloat53Exp32 Re, cFloat53Exp32 Im) {
    const cFloat53Exp32 Sum = Re.Abs() + Im.Abs();
    if (Sum.IsZero()) return {};
    return {Sum.Mantissa(), Sum.Exponent()};
}

// Dz <- A Dz + B Dc in the wide form.
void Apply(const cBlaTable::cStretch& S, cFloat53Exp32& DzRe, cFloat53Exp32& DzIm, const cOffset& Dc) {
    const cFloat53Exp32 Ar = cFloat53Exp32::FromParts(S.Ar, S.Ae), Ai = cFloat53Exp32::FromParts(S.Ai, S.Ae);
    const cFloat53Exp32 Br = cFloat53Exp32::FromParts(S.Br, S.Be), Bi = cFloat53Exp32::FromParts(S.Bi, S.Be);
    const cFloat53Exp32 NewRe = (Ar * DzRe - Ai * DzIm) + (Br * Dc.Re - Bi * Dc.Im);
    const cFloat53Exp32 NewIm = (Ar * DzIm + Ai * DzRe) + (Br * Dc.Im + Bi * Dc.Re);
    DzRe = NewRe;
    DzIm = NewIm;
}

// The bound after a skip: the stretch's map applied to the bound, with its roundings and an estimate
// of the terms it neglects (a few times the table's Epsilon) on the difference it gives.
double SkipBound(const cBlaTable::cSkip& Skip, double Epsilon, double Bound, double DzSize, double DcSize) {
    const cBlaTable::cStretch& S = *Skip.Stretch;
    // The moduli of A and B as the table keeps them: the mantissas' parts lie below 2, so their sums of
    // squares neither overflow nor lose more than an ulp against hypot (far inside the 2^-46 allowed
    // below), and the scaling is ldexp's to the bit.
    const double A = S.Am, B = S.Bm;
    const double Relative = 4.0 * Epsilon + 0x1p-46;
    return (A * (1.0 + 0x1p-46)) * Bound + 2.0 * Relative * (A * DzSize + B * DcSize);
}

// The rounding of a pixel's point C + Dc as the band holds it, against the picture's exact pixel: each
// of Dx0, the step and their product and sum rounded once, far below 2^-46 of the larger.
cFloat53Exp32 OwnRoundingOf(const cBand& Band, const cOffset& Dc) {
    return (Dc.Re.Abs() + Dc.Im.Abs() + Band.Dx0.Abs() + Band.Dy0.Abs()).Scaled(-46);
}

// The rounding error of the product A * B of two doubles, exactly (Dekker's split, as operations
// rounded once each: no fused multiply-add is assumed), where the product neither overflows nor
// falls below the normal range.
double ProductError(double A, double B) {
    constexpr double Split = 0x1p27 + 1.0;
    const double Ta = Split * A, Ah = Ta - (Ta - A), Al = A - Ah;
    const double Tb = Split * B, Bh = Tb - (Tb - B), Bl = B - Bh;
    return ((Ah * Bh - A * B) + Ah * Bl + Al * Bh) + Al * Bl;
}

// How far SumD, the nearest double of Sum = Start + Index * Step (the product and the sum rounded once
// each), lies from the exact value (the exact value minus SumD), within 2^-52 of it: the product's
// error exactly (Dekker's, of the mantissas), the sum's exactly (Knuth's; cFloat53Exp32 rounds each
// sum and product once, to nearest, without bounds on its exponent) and the double's.
cFloat53Exp32 MissOf(cFloat53Exp32 Start, std::int64_t Index, cFloat53Exp32 Step, cFloat53Exp32 Sum,
                     double SumD) {
    const cFloat53Exp32 I(static_cast<double>(Index));
    const cFloat53Exp32 Product = I * Step, Back = Sum - Start;
    const cFloat53Exp32 Miss = ((Start - (Sum - Back)) + (Product - Back)) +
                               cFloat53Exp32::FromParts(ProductError(I.Mantissa(), Step.Mantissa()),
                                                        std::int64_t{I.Exponent()} + Step.Exponent());
    return std::isfinite(SumD) ? Miss + (Sum - cFloat53Exp32(SumD)) : Miss;
}

// Whether V is 0 or a double far inside the normal range: the sums and products of such numbers and
// of a column's index, and their rounding errors, are normal doubles, rounded as cFloat53Exp32 rounds.
bool WellInDoubles(cFloat53Exp32 V) {
    return V.IsZero() || (V.Exponent() >= -900 && V.Exponent() <= 900);
}

// MissOf where Start and Step are such doubles and |Index| is below 2^26, in doubles: the
// sum lands on a multiple of 2^-952 and converts to its double exactly, and Index needs no split in
// the product's error.
double MissInDoubles(double Start, double Index, double Step) {
    constexpr double Split = 0x1p27 + 1.0;
    const double T = Split * Step, High = T - (T - Step), Low = Step - High;
    const double Product = Index * Step, Sum = Start + Product, Back = Sum - Start;
    return ((Start - (Sum - Back)) + (Product - Back)) + ((Index * High - Product) + Index * Low);
}

// X * 2^K by two products with powers of two, exact where X and the result are normal doubles (ldexp
// takes a slow way below the normal range). |K| <= 2044.
double TimesPowerOfTwo(double X, std::int32_t K) {
    const auto Power = [](std::int32_t E) {
        return std::bit_cast<double>(static_cast<std::uint64_t>(E + 1023) << 52);
    };
    return X * Power(K / 2) * Power(K - K / 2);
}

// MissOf where 2^K Step, for the K that brings it to [1, 2), leaves 2^K Start a double of the kind
// above and |Index| is below 2^26: the same operations 2^K times as large in doubles, with the one
// rounding they leave out, SumD's below the normal range.
cFloat53Exp32 PartMiss(cFloat53Exp32 Start, std::int64_t Index, cFloat53Exp32 Step, cFloat53Exp32 Sum,
                       double SumD) {
    const std::int32_t K = Step.IsZero() ? 0 : -Step.Exponent();
    const cFloat53Exp32 Near = Start.Scaled(K);
    if (Step.IsZero() || !WellInDoubles(Near) || std::abs(Index) >= (std::int64_t{1} << 26) ||
        std::abs(K) > 2044)
        return MissOf(Start, Index, Step, Sum, SumD);
    double Miss = MissInDoubles(Near.ToDouble(), static_cast<double>(Index), Step.Mantissa());
    if (!Sum.IsZero() && Sum.Exponent() < -1022) {
        // SumD is Sum rounded to a multiple of 2^-1074, here of 2^(K - 1074), in normal doubles alone
        // (an operation on a subnormal number costs a hundred cycles).
        const double Held = Sum.Scaled(K).ToDouble();
        Miss += Held - TimesPowerOfTwo(std::nearbyint(TimesPowerOfTwo(Held, 1074 - K)), K - 1074);
    }
    return cFloat53Exp32::FromParts(Miss, -std::int64_t{K});
}

// cOffset::RoundingSize of O, the offset of pixel (Col, Row): the miss in the plane, up by 2^-49 for
// the roundings of its sums, its root and its double, so that the start bound of this size is at least
// the miss, and each step's term many times it.
double RoundingSizeOf(const cBand& Band, const cOffset& O) {
    constexpr double Up = 0x1p51 * (1.0 + 0x1p-49);
    if (WellInDoubles(Band.Dx0) && WellInDoubles(Band.Dy0) && WellInDoubles(Band.xStep) &&
        WellInDoubles(Band.yStep) && std::max(std::abs(O.Col), std::abs(O.Row)) < (std::int64_t{1} << 26))
        // Every picture in doubles, at a few nanoseconds a pixel.
        return std::hypot(
                   MissInDoubles(Band.Dx0.ToDouble(), static_cast<double>(O.Col), Band.xStep.ToDouble()),
                   MissInDoubles(Band.Dy0.ToDouble(), static_cast<double>(O.Row), Band.yStep.ToDouble())) *
               Up;
    // Far below the doubles the size lies below 2^-1075, where every term taken of it is 0 in doubles
    // anyway: a part's miss is below 8 times 2^Top, where Start and Index * Step lie below 2^(Top + 1).
    const auto Top = [](cFloat53Exp32 Start, std::int64_t Index, cFloat53Exp32 Step) {
        const std::uint64_t Size =
            Index < 0 ? 0 - static_cast<std::uint64_t>(Index) : static_cast<std::uint64_t>(Index);
        return std::max<std::int64_t>(Start.Exponent(),
                                      std::int64_t{Step.Exponent()} + 64 - std::countl_zero(Size));
    };
    if (std::max(Top(Band.Dx0, O.Col, Band.xStep), Top(Band.Dy0, O.Row, Band.yStep)) < -1130) return 0.0;
    const cFloat53Exp32 Re = PartMiss(Band.Dx0, O.Col, Band.xStep, O.Re, O.ReD),
                        Im = PartMiss(Band.Dy0, O.Row, Band.yStep, O.Im, O.ImD);
    const cFloat53Exp32 Larger = cFloat53Exp32::AbsMax(Re, Im);
    if (Larger.IsZero()) return 0.0;
    // Its parts scaled to the larger's binade.
    const std::int32_t E = Larger.Exponent();
    const double Size = std::hypot(Re.Scaled(-E).ToDouble(), Im.Scaled(-E).ToDouble()) * Up; // below 2^53
    if (E >= -1022 && E <= 1020) return TimesPowerOfTwo(Size, E);
    if (E > 1020) return std::numeric_limits<double>::infinity();
    // Below the normal range the power of two above it, or the least subnormal: no bound needs more
    // digits there, and no product with a subnormal result is taken.
    return std::bit_cast<double>(std::uint64_t{1} << std::max(0, E + 53 + 1074));
}

// At a periodic orbit's end: whether the pixel at z = Zr + Zi i, count n, after Operations skips and
// steps, is proven inside.
bool ProvenInside(const cBand& Band, cPixel& P, double Zr, double Zi, std::int64_t n,
                  std::int64_t Operations) {
    return Band.Orbit->Period > 0 &&
           modDeepInterior::Watch(*Band.Orbit, P.Watch, Zr, Zi, n, Operations, Band.Limit, P.Dc.Re, P.Dc.Im,
                                  OwnRoundingOf(Band, P.Dc), cFloat53Exp32::AbsMax(Band.xStep, Band.yStep),
                                  *Band.Proven);
}

} // namespace

cBand::cBand(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 Dx0, cFloat53Exp32 Dy0, cFloat53Exp32 xStep,
             cFloat53Exp32 yStep, const cBlaTable* Table)
    : Orbit(&Orbit), Dx0(Dx0), Dy0(Dy0), xStep(xStep), yStep(yStep), Limit(Orbit.StepLimit), Table(Table) {
    const cFloat53Exp32 Step = cFloat53Exp32::AbsMax(xStep, yStep);
    Wide = Step.IsZero() || Step.Exponent() < WideStepExponent;
}

cOffset OffsetOf(const cBand& Band, std::int64_t Col, std::int64_t Row) {
    cOffset O;
    O.Re = Band.Dx0 + cFloat53Exp32(static_cast<double>(Col)) * Band.xStep;
    O.Im = Band.Dy0 + cFloat53Exp32(static_cast<double>(Row)) * Band.yStep;
    O.ReD = O.Re.ToDouble();
    O.ImD = O.Im.ToDouble();
    O.Col = Col;
    O.Row = Row;
    O.RoundingSize = RoundingSizeOf(Band, O);
    return O;
}

cFloat53Exp32 DcBoundOf(cFloat53Exp32 Dx0, cFloat53Exp32 Dy0, cFloat53Exp32 xStep, cFloat53Exp32 yStep,
                        std::int64_t Columns, std::int64_t Rows) {
    const cFloat53Exp32 Right = Dx0 + cFloat53Exp32(static_cast<double>(Columns - 1)) * xStep;
    const cFloat53Exp32 Bottom = Dy0 + cFloat53Exp32(static_cast<double>(Rows - 1)) * yStep;
    return cFloat53Exp32::AbsMax(Dx0, Right) + cFloat53Exp32::AbsMax(Dy0, Bottom);
}

cBlaTable TableOf(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 DcBound, const cCallStop& Stop) {
    return TableOf(Orbit, DcBound,
                   cBlaTable::SettingsFor(DcBound.IsZero() ? std::numeric_limits<std::int32_t>::min()
                                                           : DcBound.Exponent()),
                   Stop);
}

cBlaTable TableOf(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 DcBound,
                  const cBlaTable::cSettings& Settings, const cCallStop& Stop) {
    // A bound of zero (a picture of one point) still needs a positive one.
    const cFloat53Exp32 Bound = DcBound.IsZero() ? cFloat53Exp32::FromParts(1.0, -100000) : DcBound.Abs();
    return cBlaTable(Orbit.Re, Orbit.Im, Bound.Mantissa(), Bound.Exponent(), Settings, Stop);
}

cPixel StartOf(const cBand& Band, const cOffset& Dc) {
    cPixel P;
    P.Dc = Dc;
    P.Skips = Band.Table && Band.Table->Serves(MagnitudeOf(Dc.Re, Dc.Im));
    P.Wide = Band.Wide && (Dc.Re.IsZero() || Dc.Re.Exponent() < DoubleFromExponent) &&
             (Dc.Im.IsZero() || Dc.Im.Exponent() < DoubleFromExponent);
    if (P.Wide) {
        P.WzRe = Dc.Re;
        P.WzIm = Dc.Im;
    } else {
        P.DzRe = Dc.ReD;
        P.DzIm = Dc.ImD;
        P.Bound = StartBound(DcSizeOf(Dc));
    }
    return P;
}

bool RunWide(const cBand& Band, cPixel& P, std::int32_t& Count, cStopPoll& Poll) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::int64_t Last = O.Points() - 1;
    while (P.Wide) {
        const modDeepOrbit::cWidePoint& Point = O.Wide[static_cast<std::size_t>(P.m)];
        cFloat53Exp32 Wr = Point.Re(), Wi = Point.Im();
        const cFloat53Exp32 Zr = Wr + P.WzRe, Zi = Wi + P.WzIm;
        const double Zrd = Zr.ToDouble(), Zid = Zi.ToDouble();
        if (!(Zrd * Zrd + Zid * Zid < 4.0)) {
            Count = static_cast<std::int32_t>(P.n);
            return true;
        }
        if (cFloat53Exp32::AbsLess(MaxAbs(Zr, Zi), MaxAbs(P.WzRe, P.WzIm)) || P.m == Last) {
            P.WzRe = Zr;
            P.WzIm = Zi;
            P.m = 0;
            Wr = Wi = Zero;
        }
        const cBlaTable::cSkip Skip = P.Skips && Band.Table->MayStart(P.m)
                                          ? Band.Table->Longest(P.m, MagnitudeOf(P.WzRe, P.WzIm))
                                          : cBlaTable::cSkip{};
        if (Skip.Stretch) {
            Apply(*Skip.Stretch, P.WzRe, P.WzIm, P.Dc);
            P.m += Skip.Steps;
            P.n += Skip.Steps;
            ++P.Skipped;
        } else {
            const cFloat53Exp32 Ar = Wr.Scaled(1) + P.WzRe, Ai = Wi.Scaled(1) + P.WzIm;
            const cFloat53Exp32 NewRe = (Ar * P.WzRe - Ai * P.WzIm) + P.Dc.Re;
            const cFloat53Exp32 NewIm = (Ar * P.WzIm + Ai * P.WzRe) + P.Dc.Im;
            P.WzRe = NewRe;
            P.WzIm = NewIm;
            ++P.m;
            ++P.n;
            ++P.Stepped;
        }
        if (P.n > Band.Limit) {
            Count = 0;
            return true;
        }
        Poll.Steps(1);
        const cFloat53Exp32 Size = MaxAbs(P.WzRe, P.WzIm);
        if (!Size.IsZero() && Size.Exponent() >= DoubleFromExponent) {
            // dz is at least 2^-960 and so a normal double in its larger part: exact there, and the
            // smaller part rounds by at most 2^-1075.
            P.DzRe = P.WzRe.ToDouble();
            P.DzIm = P.WzIm.ToDouble();
            P.Bound = BoundFromWide(P.n, std::max(std::fabs(P.DzRe), std::fabs(P.DzIm)));
            P.Wide = false;
        }
    }
    return false;
}

std::int32_t Finish(const cBand& Band, cPixel& P, cStopPoll& Poll) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const double* Re = O.Re.data();
    const double* Im = O.Im.data();
    const std::int64_t Last = O.Points() - 1;
    const double BackBelow = Band.Wide ? WideBelow : 0.0;
    const double DcSize = DcSizeOf(P.Dc), DcPart = DcTerm(DcSize);
    for (;;) {
        std::int32_t Count = 0;
        if (P.Wide && RunWide(Band, P, Count, Poll)) return Count;
        // The pixel's state in locals while it steps in doubles, so that it stays in registers (the
        // table's lookups take no reference to it); written back wherever it leaves.
        double DzRe = P.DzRe, DzIm = P.DzIm, Bound = P.Bound;
        std::int64_t m = P.m, n = P.n, Skipped = P.Skipped, Stepped = P.Stepped;
        const auto Keep = [&] {
            P.DzRe = DzRe;
            P.DzIm = DzIm;
            P.Bound = Bound;
            P.m = m;
            P.n = n;
            P.Skipped = Skipped;
            P.Stepped = Stepped;
        };
        const cBlaTable* Table = P.Skips ? Band.Table : nullptr;
        const double DcRe = P.Dc.ReD, DcIm = P.Dc.ImD;
        std::int64_t Steps = 0;
        for (;;) {
            const double BeforeRe = DzRe, BeforeIm = DzIm, BeforeBound = Bound;
            const std::int64_t BeforeM = m, BeforeN = n;
            double Wr = Re[m], Wi = Im[m];
            const double Zr = Wr + DzRe, Zi = Wi + DzIm;
            const double Norm = Zr * Zr + Zi * Zi, Doubt = DoubtOf(Bound);
            if (!(Norm + Doubt < 4.0)) {
                const bool Out = !(Norm < 4.0);
                if (Norm - Doubt >= 4.0 || modDeepRecount::CanRecount(Band) || Out) {
                    Keep();
                    Poll.Steps(Steps);
                    return Norm - Doubt >= 4.0 ? static_cast<std::int32_t>(n)
                                               : Unsettled(Band, P.Dc, n, Poll);
                }
                // No point to recount from: the bound is given up, and the plain test goes on.
                Bound = 0.0;
            }
            const double Mz = std::max(std::fabs(Zr), std::fabs(Zi)),
                         Mdz = std::max(std::fabs(DzRe), std::fabs(DzIm));
            double Kept = Mdz;
            if (Mz < Mdz || m == Last) {
                const bool AtEnd = m == Last;
                DzRe = Zr;
                DzIm = Zi;
                m = 0;
                Wr = Wi = 0.0;
                Bound = RebasedBound(Bound, Mz, Mdz);
                Kept = Mz;
                if (AtEnd && Band.Proven && ProvenInside(Band, P, Zr, Zi, n, Skipped + Stepped)) {
                    Keep();
                    Poll.Steps(Steps);
                    return 0;
                }
            }
            const cBlaTable::cSkip Skip = Table ? Table->Longest(m, DzRe, DzIm) : cBlaTable::cSkip{};
            if (Skip.Stretch) {
                Bound = SkipBound(Skip, Table->Settings().Epsilon, Bound, Kept, DcSize);
                cBlaTable::Apply(*Skip.Stretch, DzRe, DzIm, DcRe, DcIm);
                m += Skip.Steps;
                n += Skip.Steps;
                ++Skipped;
            } else {
                const double Ar = (Wr + Wr) + DzRe, Ai = (Wi + Wi) + DzIm;
                const double NewRe = (Ar * DzRe - Ai * DzIm) + DcRe;
                const double NewIm = (Ar * DzIm + Ai * DzRe) + DcIm;
                DzRe = NewRe;
                DzIm = NewIm;
                Bound = StepBound(Bound, std::sqrt(Norm), Mz, Kept, DcPart);
                ++m;
                ++n;
                ++Stepped;
            }
            ++Steps;
            if (n > Band.Limit) {
                Keep();
                Poll.Steps(Steps);
                return 0;
            }
            if (std::max(std::fabs(DzRe), std::fabs(DzIm)) < BackBelow) {
                // This step again in the wide form, from its state before (exact: both parts are doubles).
                Keep();
                P.WzRe = cFloat53Exp32(BeforeRe);
                P.WzIm = cFloat53Exp32(BeforeIm);
                P.Bound = BeforeBound;
                P.m = BeforeM;
                P.n = BeforeN;
                P.Wide = true;
                break;
            }
            if ((Steps & 4095) == 0) {
                Poll.Steps(Steps);
                Steps = 0;
            }
        }
        Poll.Steps(Steps);
    }
}

std::int32_t Unsettled(const cBand& Band, const cOffset& Dc, std::int64_t N, cStopPoll& Poll) {
    if (!modDeepRecount::CanRecount(Band)) return static_cast<std::int32_t>(N); // out by the plain test
    if (Band.Waiting && Dc.Col >= 0) {
        Band.Waiting->push_back({Dc.Col, Dc.Row});
        return 0;
    }
    return Dc.Col >= 0 ? modDeepRecount::Count(Band, Dc.Col, Dc.Row, Poll)
                       : modDeepRecount::Count(Band, Dc, Poll);
}

std::int32_t EscapeCount(const cBand& Band, const cOffset& Dc, cStopPoll& Poll) {
    if (Band.Proven && Band.Orbit->Period > 0 && Band.Proven->Holds(Dc.Re, Dc.Im, OwnRoundingOf(Band, Dc)))
        return 0;
    cPixel P = StartOf(Band, Dc);
    return Finish(Band, P, Poll);
}

void CalcRowScalar(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
                   std::uint32_t* Out, cStopPoll& Poll) {
    for (std::int32_t Col = 0; Col < Width; ++Col) {
        const std::int32_t Count = EscapeCount(Band, OffsetOf(Band, Col, Row), Poll);
        Out[Col] = Palette != nullptr ? Palette[static_cast<std::uint32_t>(Count) & 255u]
                                      : static_cast<std::uint32_t>(Count);
    }
}

} // namespace modDeepBand
