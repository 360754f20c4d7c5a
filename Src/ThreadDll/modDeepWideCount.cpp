// The wide count: the band's iteration (modDeepBand.cpp) in binary numbers of Bits bits.
//
// The iteration. z_n = W_m + dz with W_m the orbit's point m (its double and its remainder, summed
// exactly: about 106 bits), the escape test on z's doubles, rebasing where max(|Re z|, |Im z|) <
// max(|Re dz|, |Im dz|) or at the orbit's last point, and dz <- (2 W + dz) dz + dc; or, where the count's
// table holds a valid stretch from m, dz <- A dz + B dc for its 2^j steps. dc is the exact offset of the
// pixel (the band's Dx0 plus Col times its step, as the direct recount takes it) rounded once to Bits.
// The binary numbers have no lower bound of their exponent, so a difference of 2^-1330 by a minibrot's
// nucleus takes the same operations as one of 2^-10.
//
// Why a table of its own. The band's table keeps its coefficients in 53 bits and lets a skip neglect up
// to 2^-40 of the kept term; by a minibrot whose surroundings escape after ten million steps a pixel's
// error grows some 2^45-fold from its last passes near the reference to its escape, so either would
// leave the count no better than the band's. This table has the band's layout (cBlaTable, from level
// FirstLevel up) with radii for Epsilon = 2^-64, and its own coefficients computed in Bits bits from the
// orbit's points of 106 bits: A, B, an upper bound of |A|, |B| and of the sum of the moduli of B's terms,
// and Delta, a bound of the relative error of A and of B's terms against the products of the exact
// orbit (the points' remainders' rounding, the orbit's points being W~ = W + t with |t| at most
// 2^-105 of W's parts, and each operation's 2^-Bits).
//
// The bound. As in the band and in the finer count: Bound bounds |dz - d| in the plane, d the exact
// difference of the exact point's iterate from the orbit's computed points W~. A step gives e' = e (2 z
// + e) + 2 t (dz + e) - r + (the step's roundings), r the orbit's own rounding at its step (below
// 2^(5 - IterationBits) while |Z|^2 < 4); the step's roundings, at most 2^-Bits of each operation's
// result, are taken as 2^(4 - Bits) (|2 W + dz| + |dz|) |dz| + 2^(3 - Bits) |dc|. A skip gives e' = A~ e +
// (A~ - A) dz + (B~ - B) dc + (what it neglects) + (its roundings): |A| (1 + Delta) Bound + Delta (|A|
// |dz| + BSum |dc|) + r BSum (r also covering the exact point's rounding to the direct recount's bits, which
// enters every step as dc does), and 4 Epsilon (|A| |dz| + |B| |dc|) for what its steps neglect, the band's
// estimate of it (the radii keep each step's neglected square below Epsilon of its kept term; a few
// Epsilon is what a stretch's steps neglect together, not a bound), and 2^(3 - Bits) of the same for its
// roundings. A rebase adds the sum's rounding and t. Every bound is a wide number (cFloat53Exp32) and
// each result is raised by 2^-40 of itself, which covers its own roundings to nearest. The escape test
// takes z's doubles and is settled where |z|^2 lies further than (E + 4) E + 2^-49 (|z|^2 + 4) from 4, E
// the bound with t and z's rounding added; a test left open ends the pixel as Open.

#include "modDeepWideCount.h"

#include "cBig.h"
#include "cBlaTable.h"
#include "modBigWide.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace modDeepWideCount {

namespace {

using cWide = cFloat53Exp32;

// The count's table: radii for Epsilon, its shortest stretch 2^FirstLevel steps (a skip of fewer costs
// about as much as stepping them in binary numbers; fewer stretches keep the table small).
// Measured on 40 000 pixels of the minibrot of period 1537380 (bench_deep --open): of their 1885 open
// pixels Epsilon 2^-80, 2^-72 and 2^-64 left none open, 2^-56 3 and 2^-48 31, where 2^-64 takes a third
// fewer single steps than 2^-80 (1080 against 1475 a pixel at FirstLevel 2); FirstLevel 3 takes about
// 40 % more single steps than 2 and half its memory (some 100 MB for that orbit of 1.5 million steps).
constexpr double Epsilon = 0x1p-64;
constexpr int FirstLevel = 3;

std::atomic<std::int64_t> SkipsTaken{0}, StepsTaken{0};

// X raised by 2^-40 of itself: room for the roundings to nearest of a bound's few operations.
cWide Up(cWide X) {
    return X + X.Scaled(-40);
}

// |V|, rounded up.
cWide MagnitudeOf(mpfr_srcptr V) {
    if (mpfr_zero_p(V)) return cWide();
    long E = 0;
    const double M = mpfr_get_d_2exp(&E, V, MPFR_RNDA);
    return cWide::FromParts(std::fabs(M), E);
}

// |Re + Im i|, rounded up.
cWide ModulusOf(mpfr_srcptr Re, mpfr_srcptr Im) {
    const cWide A = MagnitudeOf(Re), B = MagnitudeOf(Im);
    const cWide Large = cWide::AbsMax(A, B), Small = Large == A ? B : A;
    if (Large.IsZero()) return cWide();
    // Small's mantissa on Large's exponent; an underflow to 0 loses less than the room below.
    const double S = Small.IsZero() ? 0.0 : std::ldexp(Small.Mantissa(), Small.Exponent() - Large.Exponent());
    return cWide::FromParts(std::hypot(Large.Mantissa(), S) * (1.0 + 0x1p-50), Large.Exponent());
}

// Binary numbers of one precision in one array, released with it.
class cNumbers {
public:
    cNumbers(std::size_t Count, mpfr_prec_t Precision) : V(Count) {
        for (__mpfr_struct& N : V)
            mpfr_init2(&N, Precision);
    }
    ~cNumbers() {
        for (__mpfr_struct& N : V)
            mpfr_clear(&N);
    }
    cNumbers(const cNumbers&) = delete;
    cNumbers& operator=(const cNumbers&) = delete;
    mpfr_ptr operator[](std::size_t i) { return &V[i]; }
    mpfr_srcptr operator[](std::size_t i) const { return &V[i]; }

private:
    std::vector<__mpfr_struct> V;
};

// |X + Y i| for doubles X, Y whose larger part is at least 2^-1000, rounded up with room for their own
// rounding to nearest from the numbers they stand for (hypot is within an ulp).
cWide ModulusOfDoubles(double X, double Y) {
    return cWide(std::hypot(X, Y) * (1.0 + 0x1p-50));
}

bool InDoubles(double X, double Y) {
    return std::max(std::fabs(X), std::fabs(Y)) >= 0x1p-1000;
}

// Point m of the orbit into Re, Im (its double and its remainder summed, exact in Bits); a bound of its
// distance t from the orbit's computed point in the plane, and of its modulus.
struct cPointBounds {
    cWide T, Modulus;
};
cPointBounds PointOf(const modDeepOrbit::cOrbit& O, std::size_t m, mpfr_ptr Re, mpfr_ptr Im) {
    const double ReHigh = O.Re[m], ImHigh = O.Im[m];
    if (InDoubles(ReHigh, ImHigh)) {
        // The remainders are the rest rounded to nearest (a subnormal one by at most 2^-1075).
        mpfr_set_d(Re, ReHigh, MPFR_RNDN);
        mpfr_add_d(Re, Re, O.ReLow[m], MPFR_RNDN);
        mpfr_set_d(Im, ImHigh, MPFR_RNDN);
        mpfr_add_d(Im, Im, O.ImLow[m], MPFR_RNDN);
        return {cWide((0x1p-105 * (std::fabs(ReHigh) + std::fabs(ImHigh)) + 0x1p-1069) * (1.0 + 0x1p-50)),
                ModulusOfDoubles(ReHigh, ImHigh)};
    }
    cWide T;
    const auto Part = [&](double High, double Low, cWide Wide, mpfr_ptr Into) {
        if (High != 0.0 || Wide.IsZero()) {
            mpfr_set_d(Into, High, MPFR_RNDN);
            mpfr_add_d(Into, Into, Low, MPFR_RNDN);
            T = T + cWide(std::fabs(High)).Scaled(-105) + cWide::FromParts(1.0, -1070);
        } else {
            // A point below the doubles' range: its wide form of 53 bits.
            modBigWide::Set(Into, Wide);
            T = T + Wide.Abs().Scaled(-52);
        }
    };
    Part(ReHigh, O.ReLow[m], O.Wide[m].Re(), Re);
    Part(ImHigh, O.ImLow[m], O.Wide[m].Im(), Im);
    return {Up(T), ModulusOf(Re, Im)};
}

// The count's table of one orbit, for pictures whose |dc| stays below the band's table's bound.
class cTable {
public:
    cTable(const modDeepOrbit::cOrbit& O, cBlaTable::cMagnitude DcMax, modDeepBand::cStopPoll& Poll)
        : Radii(O.Re, O.Im, DcMax.Mantissa, DcMax.Exponent, Settings()), Numbers(4 * Total(Radii), Bits),
          Moduli(Total(Radii)), Deltas(Total(Radii)) {
        std::size_t Base = 0;
        for (int j = 0; j < Radii.Levels(); ++j) {
            Starts.push_back(Base);
            const std::size_t Count = Radii.Level(FirstLevel + j).size();
            InSlices(
                Count,
                [&](std::size_t k, cBig& Wr, cBig& Wi, cBig& Tr, cBig& Ti, cBig& U) {
                    const std::size_t i = Base + k;
                    mpfr_ptr Ar = Numbers[4 * i], Ai = Numbers[4 * i + 1], Br = Numbers[4 * i + 2],
                             Bi = Numbers[4 * i + 3];
                    if (j == 0) {
                        // Step by step from point 1 + k 2^FirstLevel: A <- 2 W A, B <- 2 W B + 1.
                        const std::size_t First = 1 + (k << FirstLevel);
                        mpfr_set_ui(Ar, 1, MPFR_RNDN);
                        mpfr_set_ui(Ai, 0, MPFR_RNDN);
                        mpfr_set_ui(Br, 0, MPFR_RNDN);
                        mpfr_set_ui(Bi, 0, MPFR_RNDN);
                        cWide Sum;
                        double Delta = 0.0;
                        for (std::size_t m = First; m < First + (std::size_t{1} << FirstLevel); ++m) {
                            const cWide T = PointOf(O, m, *Wr, *Wi).T;
                            mpfr_mul_2ui(*Wr, *Wr, 1, MPFR_RNDN);
                            mpfr_mul_2ui(*Wi, *Wi, 1, MPFR_RNDN);
                            const cWide TwoW = ModulusOf(*Wr, *Wi);
                            Times(Ar, Ai, *Wr, *Wi, *Tr, *Ti, *U);
                            Times(Br, Bi, *Wr, *Wi, *Tr, *Ti, *U);
                            mpfr_add_ui(Br, Br, 1, MPFR_RNDN);
                            Sum = Up(Sum * TwoW + cWide(1.0));
                            // 2 W's relative error, and the step's operations'.
                            Delta +=
                                TwoW.IsZero() ? 1.0 : Up(T.Scaled(1) * Inverse(TwoW)).ToDouble() + 0x1p-124;
                        }
                        Moduli[i] = {ModulusOf(Ar, Ai), ModulusOf(Br, Bi), Sum};
                        Deltas[i] = Delta;
                    } else {
                        // The stretches 2k then 2k + 1 of the level below: A = Ay Ax, B = Ay Bx + By.
                        const std::size_t x = Starts[static_cast<std::size_t>(j - 1)] + 2 * k, y = x + 1;
                        mpfr_set(Ar, Numbers[4 * x], MPFR_RNDN);
                        mpfr_set(Ai, Numbers[4 * x + 1], MPFR_RNDN);
                        Times(Ar, Ai, Numbers[4 * y], Numbers[4 * y + 1], *Tr, *Ti, *U);
                        mpfr_set(Br, Numbers[4 * x + 2], MPFR_RNDN);
                        mpfr_set(Bi, Numbers[4 * x + 3], MPFR_RNDN);
                        Times(Br, Bi, Numbers[4 * y], Numbers[4 * y + 1], *Tr, *Ti, *U);
                        mpfr_add(Br, Br, Numbers[4 * y + 2], MPFR_RNDN);
                        mpfr_add(Bi, Bi, Numbers[4 * y + 3], MPFR_RNDN);
                        Moduli[i] = {ModulusOf(Ar, Ai), ModulusOf(Br, Bi),
                                     Up(Moduli[y].A * Moduli[x].BSum + Moduli[y].BSum)};
                        Deltas[i] = (Deltas[x] + Deltas[y] + 0x1p-124) * (1.0 + 0x1p-50);
                    }
                },
                Poll);
            Base += Count;
        }
    }

    struct cModuli {
        cWide A, B, BSum;
    };
    struct cSkip {
        mpfr_srcptr Ar = nullptr, Ai = nullptr, Br = nullptr, Bi = nullptr;
        cModuli Moduli;
        double Delta = 0.0;
        std::int64_t Steps = 0;
    };

    // The longest valid stretch from point m for a difference of magnitude |Re| + |Im| at most Magnitude;
    // none (Steps 0) where there is none.
    cSkip Longest(std::int64_t m, cWide Magnitude) const {
        cSkip Skip;
        if (!Radii.MayStart(m)) return Skip;
        const cBlaTable::cSkip Found = Radii.Longest(
            m, cBlaTable::cMagnitude{Magnitude.IsZero() ? 0.0 : Magnitude.Mantissa(),
                                     Magnitude.IsZero() ? cBlaTable::ZeroExponent : Magnitude.Exponent()});
        if (!Found.Stretch) return Skip;
        const int j = std::countr_zero(static_cast<std::uint64_t>(Found.Steps)) - FirstLevel;
        const std::size_t i = Starts[static_cast<std::size_t>(j)] +
                              static_cast<std::size_t>(Found.Stretch - Radii.Level(FirstLevel + j).data());
        Skip = {Numbers[4 * i], Numbers[4 * i + 1], Numbers[4 * i + 2], Numbers[4 * i + 3],
                Moduli[i],      Deltas[i],          Found.Steps};
        return Skip;
    }

    bool Serves(cBlaTable::cMagnitude Dc) const { return Radii.Serves(Dc); }

private:
    // Work(k, and five numbers of Bits of its thread's own) for k from 0 to Count - 1, in slices on one
    // thread a core: the first count of a picture waits for the table, and its time is the picture's.
    // The calling thread polls the stop; once it is requested the other slices end too, and it leaves.
    template <class F> static void InSlices(std::size_t Count, const F& Work, modDeepBand::cStopPoll& Poll) {
        const std::size_t Threads =
            std::clamp<std::size_t>(Count / 4096, 1, std::max(1u, std::thread::hardware_concurrency()));
        std::atomic<bool> Stopped{false};
        const auto Slice = [&](std::size_t From, std::size_t To, modDeepBand::cStopPoll* Polled) {
            cBig Wr(Bits), Wi(Bits), Tr(Bits), Ti(Bits), U(Bits);
            for (std::size_t k = From; k < To && !Stopped.load(std::memory_order_relaxed); ++k) {
                Work(k, Wr, Wi, Tr, Ti, U);
                if (Polled) Polled->Steps(64);
            }
            mpfr_free_cache();
        };
        std::vector<std::thread> Helpers;
        for (std::size_t t = 1; t < Threads; ++t)
            Helpers.emplace_back(Slice, Count * t / Threads, Count * (t + 1) / Threads, nullptr);
        try {
            Slice(0, Count / Threads, &Poll);
        } catch (...) {
            Stopped = true;
            for (std::thread& T : Helpers)
                T.join();
            throw;
        }
        for (std::thread& T : Helpers)
            T.join();
    }
    static cBlaTable::cSettings Settings() {
        cBlaTable::cSettings S;
        S.Epsilon = Epsilon;
        S.FirstLevel = FirstLevel;
        return S;
    }
    static std::size_t Total(const cBlaTable& T) {
        std::size_t N = 0;
        for (int j = 0; j < T.Levels(); ++j)
            N += T.Level(FirstLevel + j).size();
        return N;
    }
    // 1 / X, rounded up enough for a bound's factor.
    static cWide Inverse(cWide X) { return cWide::FromParts((1.0 + 0x1p-50) / X.Mantissa(), -X.Exponent()); }
    // (Ar + Ai i) <- (Ar + Ai i) (Wr + Wi i), each operation rounded to nearest.
    static void Times(mpfr_ptr Ar, mpfr_ptr Ai, mpfr_srcptr Wr, mpfr_srcptr Wi, mpfr_ptr Tr, mpfr_ptr Ti,
                      mpfr_ptr U) {
        mpfr_mul(Tr, Ar, Wr, MPFR_RNDN);
        mpfr_mul(U, Ai, Wi, MPFR_RNDN);
        mpfr_sub(Tr, Tr, U, MPFR_RNDN);
        mpfr_mul(Ti, Ar, Wi, MPFR_RNDN);
        mpfr_mul(U, Ai, Wr, MPFR_RNDN);
        mpfr_add(Ti, Ti, U, MPFR_RNDN);
        mpfr_set(Ar, Tr, MPFR_RNDN);
        mpfr_set(Ai, Ti, MPFR_RNDN);
    }

    const cBlaTable Radii;
    cNumbers Numbers; // Ar, Ai, Br, Bi of each stretch, level by level
    std::vector<cModuli> Moduli;
    std::vector<double> Deltas;
    std::vector<std::size_t> Starts; // each level's first stretch
};

// The table of the last orbit the counts took, built by the first count that needs it: a picture's
// recounts share it. An orbit is known by its centre, bits and points (the same orbit to the bit), and
// by the bound of |dc| of its band's table.
struct cHeld {
    std::string CentreRe, CentreIm;
    std::int32_t PrecisionBits = 0, Points = 0;
    cBlaTable::cMagnitude DcMax;
    std::shared_ptr<const cTable> Table;
};

std::shared_ptr<const cTable> TableFor(const modDeepBand::cBand& Band, modDeepBand::cStopPoll& Poll) {
    static std::mutex Lock;
    static cHeld Held;
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const cBlaTable::cMagnitude DcMax = Band.Table->DcMax();
    const std::lock_guard<std::mutex> Guard(Lock);
    if (!Held.Table || Held.CentreRe != O.CentreRe || Held.CentreIm != O.CentreIm ||
        Held.PrecisionBits != O.PrecisionBits || Held.Points != O.Points() ||
        Held.DcMax.Mantissa != DcMax.Mantissa || Held.DcMax.Exponent != DcMax.Exponent) {
        Held.Table.reset();
        Held = {O.CentreRe, O.CentreIm, O.PrecisionBits,
                O.Points(), DcMax,      std::make_shared<const cTable>(O, DcMax, Poll)};
    }
    return Held.Table;
}

} // namespace

bool Serves(const modDeepBand::cBand& Band) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    return Band.Wide && Band.Table != nullptr && Band.Table->SkipsAny() && O.PrecisionBits > 0 &&
           !O.CentreRe.empty() && O.IterationBits >= O.PrecisionBits && O.Points() >= 2 &&
           O.ReLow.size() == O.Re.size() && O.ImLow.size() == O.Im.size() && O.Wide.size() == O.Re.size();
}

std::int64_t Skips() {
    return SkipsTaken.load(std::memory_order_relaxed);
}

std::int64_t Steps() {
    return StepsTaken.load(std::memory_order_relaxed);
}

std::int32_t Count(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                   modDeepBand::cStopPoll& Poll) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::shared_ptr<const cTable> Table = TableFor(Band, Poll);
    cBig DcR(Bits), DcI(Bits), DzR(Bits), DzI(Bits), Wr(Bits), Wi(Bits), Zr(Bits), Zi(Bits), Ar(Bits),
        Ai(Bits), Nr(Bits), Ni(Bits), T(Bits);
    modBigWide::SetOffset(*DcR, Band.Dx0, Col, Band.xStep);
    modBigWide::SetOffset(*DcI, Band.Dy0, Row, Band.yStep);
    const cWide Dc = ModulusOf(*DcR, *DcI);
    const bool Skipping = Table->Serves(
        {Dc.IsZero() ? 0.0 : Dc.Mantissa(), Dc.IsZero() ? cBlaTable::ZeroExponent : Dc.Exponent()});
    // What a step adds for the orbit's own rounding (below 2^(5 - IterationBits)) and for the exact point's
    // rounding to the direct recount's bits (as many), which enters every step as dc does.
    const cWide Orbit = cWide::FromParts(1.0, 6 - O.IterationBits);
    const cWide Fixed = cWide::FromParts(1.0, 3 - Bits);
    // |Re dz| + |Im dz|, as the table compares it, is at most sqrt(2) |dz|.
    const cWide RootTwo(1.4142135623730951 * (1.0 + 0x1p-50));
    mpfr_set(*DzR, *DcR, MPFR_RNDN);
    mpfr_set(*DzI, *DcI, MPFR_RNDN);
    cWide Bound = Up(Dc.Scaled(-Bits) + Orbit);
    const std::int64_t Last = O.Points() - 1;
    std::int64_t m = 1, n = 0, Taken = 0, Stepped = 0;
    const auto Done = [&](std::int32_t Count) {
        SkipsTaken.fetch_add(Taken, std::memory_order_relaxed);
        StepsTaken.fetch_add(Stepped, std::memory_order_relaxed);
        return Count;
    };
    for (;;) {
        const cPointBounds Point = PointOf(O, static_cast<std::size_t>(m), *Wr, *Wi);
        const cWide Tm = Point.T, Mw = Point.Modulus;
        mpfr_add(*Zr, *Wr, *DzR, MPFR_RNDN);
        mpfr_add(*Zi, *Wi, *DzI, MPFR_RNDN);
        const double Zrd = mpfr_get_d(*Zr, MPFR_RNDN), Zid = mpfr_get_d(*Zi, MPFR_RNDN);
        const double Norm = Zrd * Zrd + Zid * Zid;
        const cWide Mz = InDoubles(Zrd, Zid) ? ModulusOfDoubles(Zrd, Zid) : ModulusOf(*Zr, *Zi);
        cWide Size = ModulusOf(*DzR, *DzI);
        // z's error: the bound, the point's t and the sums' rounding.
        const double E = Up(Bound + Tm + (Mw + Size).Scaled(1 - Bits)).ToDouble();
        const double Doubt = (E + 4.0) * E + 0x1p-49 * (Norm + 4.0);
        if (!(Norm + Doubt < 4.0)) return Done(Norm - Doubt >= 4.0 ? static_cast<std::int32_t>(n) : Open);
        mpfr_srcptr LargerZ = mpfr_cmpabs(*Zr, *Zi) >= 0 ? *Zr : *Zi;
        mpfr_srcptr LargerDz = mpfr_cmpabs(*DzR, *DzI) >= 0 ? *DzR : *DzI;
        cWide Tw = Tm, Mw2 = Mw.Scaled(1);
        if (mpfr_cmpabs(LargerZ, LargerDz) < 0 || m == Last) {
            mpfr_swap(*DzR, *Zr);
            mpfr_swap(*DzI, *Zi);
            mpfr_set_ui(*Wr, 0, MPFR_RNDN);
            mpfr_set_ui(*Wi, 0, MPFR_RNDN);
            Bound = Up(Bound + Tm + (Mw + Size).Scaled(1 - Bits));
            Size = Mz;
            Tw = Mw2 = cWide();
            m = 0;
        }
        const cTable::cSkip Skip = Skipping ? Table->Longest(m, Size * RootTwo) : cTable::cSkip{};
        if (Skip.Steps > 0) {
            // dz <- A dz + B dc, each of the four products' sums rounded once.
            mpfr_fmms(*Ar, Skip.Ar, *DzR, Skip.Ai, *DzI, MPFR_RNDN);
            mpfr_fmma(*Ai, Skip.Ar, *DzI, Skip.Ai, *DzR, MPFR_RNDN);
            mpfr_fmms(*Nr, Skip.Br, *DcR, Skip.Bi, *DcI, MPFR_RNDN);
            mpfr_fmma(*Ni, Skip.Br, *DcI, Skip.Bi, *DcR, MPFR_RNDN);
            mpfr_add(*DzR, *Ar, *Nr, MPFR_RNDN);
            mpfr_add(*DzI, *Ai, *Ni, MPFR_RNDN);
            const cWide Delta(Skip.Delta);
            const cWide Kept = Skip.Moduli.A * Size + Skip.Moduli.B * Dc;
            Bound = Up(Skip.Moduli.A * (cWide(1.0) + Delta) * Bound +
                       Delta * (Skip.Moduli.A * Size + Skip.Moduli.BSum * Dc) + Orbit * Skip.Moduli.BSum +
                       Kept * (cWide(4.0 * Epsilon) + Fixed));
            m += Skip.Steps;
            n += Skip.Steps;
            ++Taken;
        } else {
            // dz <- (2 W + dz) dz + dc, each of the two products' sums rounded once.
            mpfr_mul_2ui(*Ar, *Wr, 1, MPFR_RNDN);
            mpfr_add(*Ar, *Ar, *DzR, MPFR_RNDN);
            mpfr_mul_2ui(*Ai, *Wi, 1, MPFR_RNDN);
            mpfr_add(*Ai, *Ai, *DzI, MPFR_RNDN);
            mpfr_fmms(*Nr, *Ar, *DzR, *Ai, *DzI, MPFR_RNDN);
            mpfr_fmma(*Ni, *Ar, *DzI, *Ai, *DzR, MPFR_RNDN);
            mpfr_add(*DzR, *Nr, *DcR, MPFR_RNDN);
            mpfr_add(*DzI, *Ni, *DcI, MPFR_RNDN);
            // |2 W + dz| at most 2 |W| + |dz|.
            Bound = Up((Mz.Scaled(1) + Bound) * Bound + Tw.Scaled(1) * (Size + Bound) + Orbit +
                       (Mw2 + Size.Scaled(1)) * Size * Fixed.Scaled(1) + Dc * Fixed);
            ++m;
            ++n;
            ++Stepped;
        }
        if (n > Band.Limit) return Done(0);
        Poll.Steps(Skip.Steps > 0 ? 16 : 4);
    }
}

} // namespace modDeepWideCount
