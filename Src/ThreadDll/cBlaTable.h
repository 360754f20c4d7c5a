#pragma once
// The bilinear approximation of one reference orbit: a table of stretches of the reference over
// which a pixel's difference from it follows a linear map, so that a deep band can skip the steps of
// a stretch at once instead of running them one by one.
//
// A pixel near the reference has z_n = W_m + dz, where W_m is point m of the reference, and its
// difference steps as dz <- 2 W_m dz + dz^2 + dc. While dz^2 is negligible beside 2 W_m dz, that step
// is the linear map dz <- A dz + B dc with A = 2 W_m, B = 1; two neighbouring stretches x then y
// compose to one, A = A_y A_x, B = A_y B_x + B_y. Each stretch carries a radius R: the map holds
// while |dz_m| < R (modulus of the difference at the stretch's first point).
// - One step from point m: R = min(Epsilon |2 W_m|, 2 - |W_m|). Below the first bound the neglected
//   dz^2 is at most Epsilon times the kept term 2 W_m dz; below the second the step's own escape test
//   |W_m + dz|^2 < 4 passes, so a skip never jumps over an escape. Points with |W_m| below 2^-1000 get
//   R = 0: their doubles have too few digits to be multiplied by, and near 0 the map is not linear
//   anyway.
// - Stretch x then y: R = min(R_x, (R_y - |B_x| |c|) / |A_x|), clamped at 0, where |c| bounds |dc|
//   over the picture (DcMax): |dz| < R keeps |dz| < R_x for x and |A_x dz + B_x dc| < R_y for y.
//   A stretch whose R is 0 is never valid, and every stretch that contains it has R = 0 too.
//
// Levels: level j holds the stretches of 2^j steps that start at the points m = 1 + k 2^j (a pixel
// steps from point 1 on; point 0 is the zero a rebased pixel starts from, and the last point is
// never stepped from). Levels below FirstLevel are not kept: a skip of fewer steps costs about as
// much as stepping them. Level FirstLevel is composed step by step (which gives radii at least as
// large as composing pairs), each level above from pairs of the level below.
//
// Numbers: A and B are a complex double mantissa with one exponent each and R a float mantissa with
// an exponent, rounded down; so the table serves pictures of any depth (1e-1000 and far below),
// where |A| and |B| are far beyond the doubles' range, with a double's precision.
//
// Memory: sizeof(cStretch) = 64 bytes per stretch; the levels from FirstLevel up hold fewer than
// 2^(1 - FirstLevel) stretches per reference step, so at most BytesPerStepBound(FirstLevel) bytes
// per step (32 at FirstLevel 2).

#include "cCallStop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

class cBlaTable {
public:
    // One stretch of 2^Level steps: dz_(m+l) = A dz_m + B dc while |dz_m| < R, with
    // A = (Ar + Ai i) 2^Ae, B = (Br + Bi i) 2^Be and R = Rm 2^Re (Rm = 0: never valid).
    // Am and Bm are the moduli of A and B as a band's bound of a skip's rounding takes them,
    // Scaled(sqrt(Ar^2 + Ai^2), Ae) and Scaled(sqrt(Br^2 + Bi^2), Be): kept here, a skip costs no square
    // root and no scaling (at 1.8e-157 a pixel of a band took about 15 % less time on one core), and a
    // stretch fills one cache line.
    struct alignas(64) cStretch {
        double Ar, Ai, Br, Bi;
        float Rm;
        std::int32_t Ae, Be, Re;
        double Am, Bm;
    };
    static_assert(sizeof(cStretch) == 64);

    // Epsilon was chosen against the direct count, on whole small pictures of the deep band's test
    // places: at the first picture past the doubles' end, whose |dc| (about 1e-13) lies near the
    // radii, 2^-30 left 62 of 2304 pixels more than one step off, 2^-36 32 and 2^-40 16, where 2^-44,
    // 2^-48 and 2^-53 gave exactly the counts of taking every step (2 off, both ill-conditioned). At
    // the places from 5e-55 down every Epsilon tried gave those counts: their differences lie far
    // inside the radii. 2^-44 keeps a factor of 16 below the last loss seen; a 192 x 108 picture at
    // 1.8e-157 took 0.20 s at 2^-40, 0.22 s at 2^-44 and 0.30 s at 2^-48 (5.1 s without skips).
    // FirstLevel 2: at 1.8e-157 (240 x 135 pixels, one thread) a pixel took 118 skips and 537 single
    // steps at FirstLevel 3, 167 and 339 at 2, 220 and 234 at 1, 281 and 173 at 0, the single steps
    // mostly spent waiting for the next stretch's first point; 2 was the fastest (0.18 to 0.23 s
    // against 0.21 to 0.41 s at 3 and 0.21 to 0.30 s at 1, on a machine shared with other work), at 24
    // bytes per step.
    // Deeper pictures take a larger Epsilon (SettingsFor): below |dc| of 2^-160 (about 1e-48, the
    // places from 5e-55 down), 2^-40. Measured on whole 1920 x 1080 pictures (bounds of |dc| twice the
    // picture's, as the view builds its tables) against the same pictures at 2^-44: at 5.1e-55,
    // 1.8e-157 and the minibrot of period 527 at 1.5e-395 not one pixel changed, at 3e-1001 one and at
    // 4e-311 the pixels of the one row on the real axis, which both epsilons count alike wrong (the
    // tiny imaginary part that decides them does not survive beside the real one in doubles); at
    // 1.8e-157 2^-36 changed 4 pixels (one by two steps, each away from the direct count) and 2^-32
    // 13, so 2^-40 keeps a factor of 16 below the first loss there. At 1.8e-157 a pixel then takes 158
    // skips and 265 single steps instead of 167 and 339, the single steps being those where its
    // difference has outgrown Epsilon |2 W|: the bands take a quarter less time. Nearer the doubles'
    // end the pixels turn ill-conditioned (the first picture past them, above), so they keep 2^-44.
    struct cSettings {
        double Epsilon = 0x1p-44; // bound on the neglected term of one step, relative to the kept one
        int FirstLevel = 2;       // the shortest stretch kept has 2^FirstLevel steps
        int Threads = 0;          // threads that build the table; 0: one per core
    };
    static constexpr std::int32_t DeepDcExponent = -160;
    static constexpr double DeepEpsilon = 0x1p-40;
    // The settings for pictures whose |dc| stays below 2^DcExponent: DeepEpsilon below
    // 2^DeepDcExponent, the defaults above.
    static cSettings SettingsFor(std::int32_t DcExponent) {
        cSettings S;
        if (DcExponent < DeepDcExponent) S.Epsilon = DeepEpsilon;
        return S;
    }

    // A magnitude m 2^e with 1 <= m < 2, or m = 0 for zero.
    struct cMagnitude {
        double Mantissa = 0.0;
        std::int32_t Exponent = ZeroExponent;
    };
    static constexpr std::int32_t ZeroExponent = INT32_MIN;

    // A skip: the stretch to apply and how many steps it covers; Stretch is null when none is valid.
    struct cSkip {
        const cStretch* Stretch = nullptr;
        std::int64_t Steps = 0;
    };

    // The table of the orbit whose points are Re[k] + Im[k] i in the band's layout (point 0 is 0, a
    // pixel steps from points 1 to Points - 2), for pictures whose pixels' |dc| stays below
    // DcMax = DcMaxMantissa 2^DcMaxExponent. Fails for spans of different sizes, a DcMax that is not
    // finite and positive, an Epsilon outside (0, 1/4] or a FirstLevel outside 0 to 30. Throws
    // cCallStop::cStopped soon after Stop is requested.
    cBlaTable(std::span<const double> Re, std::span<const double> Im, double DcMaxMantissa,
              std::int32_t DcMaxExponent, const cSettings& Settings, const cCallStop& Stop = cCallStop());

    // The longest stretch from point m that is valid for a difference whose modulus is at most
    // Magnitude; none when m is not a stretch's first point or no stretch from it is valid.
    // (Here, so that a band's loop calls nothing at a step.)
    cSkip Longest(std::int64_t m, cMagnitude Magnitude) const {
        cSkip Best;
        if (!MayStart(m)) return Best;
        const std::uint64_t Offset = static_cast<std::uint64_t>(m - 1);
        const int First = Config.FirstLevel;
        // Level j has a stretch from m when 2^j divides m - 1 (every level does for m = 1).
        const int Aligned = Offset == 0 ? 64 : std::countr_zero(Offset);
        const int Top = std::min(Levels() - 1, Aligned - First);
        const std::size_t* Start = LevelStart.data();
        for (int i = 0; i <= Top; ++i) {
            const std::uint64_t k = Offset >> (First + i);
            if (k >= Start[i + 1] - Start[i]) break;
            const cStretch& S = Stretches[Start[i] + k];
            // Radii shrink from level to level at the same point, so the first invalid one ends the search.
            const bool Valid = Magnitude.Exponent < S.Re ||
                               (Magnitude.Exponent == S.Re && Magnitude.Mantissa < static_cast<double>(S.Rm));
            if (!Valid || S.Rm == 0.0f) break;
            Best = {&S, std::int64_t{1} << (First + i)};
        }
        return Best;
    }
    // The same for a difference in doubles, bounded by |DzRe| + |DzIm|.
    cSkip Longest(std::int64_t m, double DzRe, double DzIm) const {
        return MayStart(m) ? Longest(m, MagnitudeOf(DzRe, DzIm)) : cSkip{};
    }
    // Whether a valid stretch may start at point m: it is the first point of a kept stretch, and the
    // table has a stretch that is ever valid. Cheap, so that a band asks it at every step.
    bool MayStart(std::int64_t m) const { return Valid && m >= 1 && ((m - 1) & FirstMask) == 0; }

    // Whether any stretch of the table is ever valid. A band without one runs every step on vectors:
    // a table that skips nothing only costs the scalar code's speed (at the first picture past the
    // doubles' end, whose |dc| lies near the radii, 4 times the time of taking every step).
    bool SkipsAny() const { return Valid; }

    // Whether the table was built for differences dc of this magnitude: Magnitude <= DcMax().
    bool Serves(cMagnitude Magnitude) const {
        return Magnitude.Exponent < Dc.Exponent ||
               (Magnitude.Exponent == Dc.Exponent && Magnitude.Mantissa <= Dc.Mantissa);
    }

    // Dz <- A Dz + B Dc in doubles, for a picture whose differences doubles hold.
    // (Here, as MagnitudeOf, so that a band's loop keeps its difference in registers across a skip.)
    static void Apply(const cStretch& S, double& DzRe, double& DzIm, double DcRe, double DcIm) {
        const double NewRe =
            Scaled(S.Ar * DzRe - S.Ai * DzIm, S.Ae) + Scaled(S.Br * DcRe - S.Bi * DcIm, S.Be);
        const double NewIm =
            Scaled(S.Ar * DzIm + S.Ai * DzRe, S.Ae) + Scaled(S.Br * DcIm + S.Bi * DcRe, S.Be);
        DzRe = NewRe;
        DzIm = NewIm;
    }

    // |Re| + |Im| as a magnitude (an upper bound of the modulus, rounded).
    static cMagnitude MagnitudeOf(double Re, double Im) {
        const double Sum = std::fabs(Re) + std::fabs(Im);
        const std::uint64_t Bits = std::bit_cast<std::uint64_t>(Sum);
        const std::int32_t Field = static_cast<std::int32_t>(Bits >> 52); // the sign bit is 0
        if (Field > 0 && Field < 0x7FF) // a normal double: its exponent and its significand in [1, 2)
            return {
                std::bit_cast<double>((Bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52)),
                Field - 1023};
        if (Sum == 0.0) return {};
        if (!std::isfinite(Sum)) return {1.0, std::numeric_limits<std::int32_t>::max()};
        int E = 0;
        const double M = std::frexp(Sum, &E) * 2.0;
        return {M, E - 1};
    }

    // The table's settings, and the |dc| it was built for.
    const cSettings& Settings() const { return Config; }
    cMagnitude DcMax() const { return Dc; }
    // Levels kept: FirstLevel to FirstLevel + Levels() - 1; the stretches of level j.
    int Levels() const { return static_cast<int>(LevelStart.size()) - 1; }
    std::span<const cStretch> Level(int j) const;
    // Memory the stretches take, and the bound per reference step.
    std::size_t Bytes() const { return Stretches.capacity() * sizeof(cStretch); }
    static constexpr double BytesPerStepBound(int FirstLevel) {
        return 2.0 * sizeof(cStretch) / static_cast<double>(std::int64_t{1} << FirstLevel);
    }

    // X * 2^E, exact as ldexp is; a multiplication by the power of two where that is a double.
    static double Scaled(double X, std::int32_t E) {
        if (E < -1022 || E > 1023) return std::ldexp(X, E);
        return X * std::bit_cast<double>(static_cast<std::uint64_t>(E + 1023) << 52);
    }

private:
    cSettings Config;
    cMagnitude Dc;
    std::int64_t FirstMask = 0; // 2^FirstLevel - 1
    bool Valid = false;         // whether any stretch has a radius above 0
    std::vector<cStretch> Stretches;
    std::vector<std::size_t>
        LevelStart; // level FirstLevel + i is Stretches[LevelStart[i], LevelStart[i + 1])
};
