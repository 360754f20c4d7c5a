// The bilinear approximation table: its skips against stepping the difference one step at a time,
// its merge and clamping rules on a small orbit worked by hand, its lookup, its parallel build and
// its memory.

#include "cBlaTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using cLong = std::complex<long double>;

// An orbit in the band's layout: point 0 is 0, point k is Z_(k-1) of Z_0 = C, Z_(n+1) = Z_n^2 + C.
struct cTestOrbit {
    std::vector<double> Re, Im;
};

cTestOrbit OrbitOf(std::complex<double> C, std::size_t Points) {
    cTestOrbit O{{0.0}, {0.0}};
    std::complex<double> Z = C;
    while (O.Re.size() < Points) {
        O.Re.push_back(Z.real());
        O.Im.push_back(Z.imag());
        Z = Z * Z + C;
    }
    return O;
}

// A bounded orbit that passes near 0 at irregular times, so that its stretches have every kind of radius.
const std::complex<double> Boundary{-1.768, 0.0012};

cBlaTable TableOf(const cTestOrbit& O, double DcMantissa, std::int32_t DcExponent, double Epsilon,
                  int FirstLevel, int Threads = 1) {
    cBlaTable::cSettings S;
    S.Epsilon = Epsilon;
    S.FirstLevel = FirstLevel;
    S.Threads = Threads;
    return cBlaTable(O.Re, O.Im, DcMantissa, DcExponent, S);
}

cLong AOf(const cBlaTable::cStretch& S) {
    return {std::ldexp((long double)S.Ar, S.Ae), std::ldexp((long double)S.Ai, S.Ae)};
}
cLong BOf(const cBlaTable::cStretch& S) {
    return {std::ldexp((long double)S.Br, S.Be), std::ldexp((long double)S.Bi, S.Be)};
}
long double ROf(const cBlaTable::cStretch& S) {
    return std::ldexp((long double)S.Rm, S.Re);
}

// The radius of the single step from point W, as the table defines it.
long double SingleRadius(cLong W, long double Epsilon) {
    const long double Size = std::abs(W);
    return std::min(Epsilon * 2 * Size, 2 - Size);
}

struct cSkipCase {
    const char* Name;
    std::int32_t DcExponent; // |dc| up to 2^DcExponent
    double Epsilon;
    int FirstLevel;
    friend void PrintTo(const cSkipCase& Case, std::ostream* Out) { *Out << Case.Name; }
};

class cBlaSkipTest : public testing::TestWithParam<cSkipCase> {};

// For stretches of every level from points spread over the orbit, a difference at the edge of the
// radius (in several directions) and a dc at the edge of the table's bound: stepping the difference
// one step at a time (in long double, whose exponent reaches 2^-16000) keeps every intermediate
// difference inside its own step's radius, and ends where the skip's A dz + B dc says, within the
// error that these radii allow: each step neglects dz^2 <= Epsilon |2 W| |dz|, carried on by the
// later steps' factors, plus the rounding of A and B.
TEST_P(cBlaSkipTest, SkipMatchesSteppingWithinThePromisedError) {
    const cSkipCase Case = GetParam();
    const cTestOrbit O = OrbitOf(Boundary, 4099);
    const cBlaTable T = TableOf(O, 1.0, Case.DcExponent, Case.Epsilon, Case.FirstLevel);
    const long double DcMax = std::ldexp(1.0L, Case.DcExponent);
    std::mt19937_64 Random(7);
    std::uniform_real_distribution<double> Angle(0.0, 6.283185307179586);
    int Checked = 0, Long = 0;
    for (int j = Case.FirstLevel; j < Case.FirstLevel + T.Levels(); ++j) {
        const auto Level = T.Level(j);
        const std::size_t Length = std::size_t{1} << j;
        for (std::size_t k = 0; k < Level.size(); k += 1 + Level.size() / 8) {
            const cBlaTable::cStretch& S = Level[k];
            if (S.Rm == 0.0f) continue;
            const std::size_t m = 1 + k * Length;
            for (int Try = 0; Try < 4; ++Try) {
                const double a = Angle(Random), b = Angle(Random);
                // |Re| + |Im| just below R, the bound that Longest compares.
                const long double Scale = 0.999L * ROf(S) / (std::fabs(std::cos(a)) + std::fabs(std::sin(a)));
                const cLong Dz0{Scale * std::cos(a), Scale * std::sin(a)};
                const cLong Dc{0.999L * DcMax * std::cos(b), 0.999L * DcMax * std::sin(b)};
                cLong Dz = Dz0;
                long double Promise = 0, Carry = 0; // error bound so far; sum of |later factors| |dc|
                for (std::size_t t = 0; t < Length; ++t) {
                    const cLong W{O.Re[m + t], O.Im[m + t]};
                    // The stretch's linear model stays inside each step's radius; the difference itself
                    // strays from the model by at most the error bound so far.
                    ASSERT_LE(std::abs(Dz), SingleRadius(W, Case.Epsilon) * (1 + 1e-9L) + Promise)
                        << Case.Name << ": level " << j << " from point " << m << ", step " << t;
                    const long double Factor = std::abs(2.0L * W);
                    Promise = Factor * Promise + std::norm(Dz);
                    Carry = Factor * Carry + DcMax;
                    Dz = (2.0L * W + Dz) * Dz + Dc;
                }
                const cLong Skip = AOf(S) * Dz0 + BOf(S) * Dc;
                const long double Rounding =
                    8 * Length * 0x1p-53L * (std::abs(AOf(S)) * std::abs(Dz0) + Carry);
                EXPECT_LE(std::abs(Skip - Dz), Promise + Rounding)
                    << Case.Name << ": level " << j << " from point " << m << ": skip " << Skip
                    << ", stepped " << Dz;
                ++Checked;
                if (Length >= 64) ++Long;
            }
        }
    }
    // The orbit and the bound leave long stretches valid, so the test sees real skips.
    EXPECT_GE(Checked, 40) << Case.Name;
    EXPECT_GE(Long, 4) << Case.Name;
}

INSTANTIATE_TEST_SUITE_P(Depths, cBlaSkipTest,
                         testing::Values(cSkipCase{"shallow", -80, 0x1p-40, 0},
                                         cSkipCase{"coarse epsilon", -40, 0x1p-12, 2},
                                         cSkipCase{"below doubles", -3000, 0x1p-40, 3},
                                         cSkipCase{"far below doubles", -12000, 0x1p-24, 1}),
                         [](const auto& Info) {
                             std::string Name = Info.param.Name;
                             for (char& c : Name)
                                 if (c == ' ') c = '_';
                             return Name;
                         });

// Points 1 to 4 are stepped from (point 5 is the last); at Epsilon 1/8 the single radii are
// R1 = 1/8 (|W1| = 1/2), R2 = 1/16 (|W2| = 1/4), R3 = 1/4 (|W3| = 1), R4 = 3/8 (|W4| = 3/2), and
// the escape bound 2 - |W| wins for W5-like points beyond 8/5.
const cTestOrbit Hand{{0.0, 0.5, 0.0, 0.0, 1.5, 0.0}, {0.0, 0.0, 0.25, -1.0, 0.0, 0.0}};

TEST(cBlaTableTest, MergesFollowTheRulesOnAnOrbitWorkedByHand) {
    // |c| <= 1/64: the first pair keeps (R2 - |B1| |c|) / |A1| = (1/16 - 1/64) / 1 = 3/64 < R1.
    const cBlaTable T = TableOf(Hand, 1.0, -6, 0.125, 0);
    ASSERT_EQ(T.Levels(), 3);
    const auto One = T.Level(0), Two = T.Level(1), Four = T.Level(2);
    ASSERT_EQ(One.size(), 4u);
    ASSERT_EQ(Two.size(), 2u);
    ASSERT_EQ(Four.size(), 1u);
    EXPECT_EQ(AOf(One[0]), cLong(1.0L, 0.0L));
    EXPECT_EQ(BOf(One[0]), cLong(1.0L, 0.0L));
    EXPECT_EQ(ROf(One[0]), 0.125L);
    EXPECT_EQ(ROf(One[3]), 0.375L);

    // A = A2 A1 = (0.5 i)(1), B = A2 B1 + B2 = 0.5 i + 1.
    EXPECT_EQ(AOf(Two[0]), cLong(0.0L, 0.5L));
    EXPECT_EQ(BOf(Two[0]), cLong(1.0L, 0.5L));
    EXPECT_EQ(ROf(Two[0]), 3.0L / 64);
    // Steps 3 and 4: A = 3 (-2 i) = -6 i, B = 3 + 1; R = min(1/4, (3/8 - 1/64) / 2) = 23/128.
    EXPECT_EQ(AOf(Two[1]), cLong(0.0L, -6.0L));
    EXPECT_EQ(BOf(Two[1]), cLong(4.0L, 0.0L));
    EXPECT_EQ(ROf(Two[1]), 23.0L / 128);
    // All four: A = (-6 i)(0.5 i) = 3, B = -6 i (1 + 0.5 i) + 4 = 7 - 6 i,
    // R = min(3/64, (23/128 - |1 + 0.5 i| / 64) / (1/2)), |1 + 0.5 i| = sqrt(5)/2.
    EXPECT_EQ(AOf(Four[0]), cLong(3.0L, 0.0L));
    EXPECT_EQ(BOf(Four[0]), cLong(7.0L, -6.0L));
    EXPECT_EQ(ROf(Four[0]), 3.0L / 64);

    // A first level of 4 steps, composed one step after the other, gives the same stretch here.
    const cBlaTable Sequential = TableOf(Hand, 1.0, -6, 0.125, 2);
    ASSERT_EQ(Sequential.Levels(), 1);
    EXPECT_EQ(AOf(Sequential.Level(2)[0]), cLong(3.0L, 0.0L));
    EXPECT_EQ(BOf(Sequential.Level(2)[0]), cLong(7.0L, -6.0L));
    EXPECT_EQ(ROf(Sequential.Level(2)[0]), 3.0L / 64);
}

TEST(cBlaTableTest, RadiiClampAtZeroAndStayZeroInEveryLongerStretch) {
    // |c| <= 1/8: R2 - |B1| |c| = 1/16 - 1/8 < 0, so steps 1 and 2 together are never valid, nor are all
    // four; steps 3 and 4 keep min(1/4, (3/8 - 1/8) / 2) = 1/8.
    const cBlaTable T = TableOf(Hand, 1.0, -3, 0.125, 0);
    EXPECT_EQ(T.Level(1)[0].Rm, 0.0f);
    EXPECT_EQ(ROf(T.Level(1)[1]), 0.125L);
    EXPECT_EQ(T.Level(2)[0].Rm, 0.0f);
    // A lookup at point 1 stops at the single step; one at point 3 takes the pair.
    EXPECT_EQ(T.Longest(1, 0.001, 0.0).Steps, 1);
    EXPECT_EQ(T.Longest(3, 0.001, 0.0).Steps, 2);
    // With |c| up to 1 not even four steps are ever valid: a band then takes every step on vectors.
    EXPECT_TRUE(T.SkipsAny());
    const cBlaTable Useless = TableOf(Hand, 1.0, 0, 0.125, 2);
    EXPECT_EQ(Useless.Level(2)[0].Rm, 0.0f);
    EXPECT_FALSE(Useless.SkipsAny());
    EXPECT_FALSE(Useless.Longest(1, 0.0, 0.0).Stretch);

    // A point at 0 (or below 2^-1000) and one at the escape radius give single steps that are never valid.
    const cTestOrbit Edges{{0.0, 0x1p-1010, 2.0, 0.5, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0}};
    const cBlaTable E = TableOf(Edges, 1.0, -60, 0.125, 0);
    EXPECT_EQ(E.Level(0)[0].Rm, 0.0f);
    EXPECT_EQ(E.Level(0)[1].Rm, 0.0f);
    EXPECT_EQ(ROf(E.Level(0)[2]), 0.125L);
    EXPECT_EQ(E.Level(1)[0].Rm, 0.0f);
    EXPECT_FALSE(E.Longest(1, 0.0, 0.0).Stretch);
    EXPECT_EQ(E.Longest(3, 0.0, 0.0).Steps, 1);
}

TEST(cBlaTableTest, LongestIsTheLongestValidAlignedStretch) {
    const cTestOrbit O = OrbitOf(Boundary, 1 << 12);
    const cBlaTable T = TableOf(O, 1.0, -50, 0x1p-40, 2);
    std::mt19937_64 Random(11);
    std::uniform_int_distribution<std::int64_t> Point(0, static_cast<std::int64_t>(O.Re.size()));
    std::uniform_int_distribution<int> Exponent(-110, -40);
    int Found = 0;
    for (int Try = 0; Try < 4000; ++Try) {
        // Aligned points most of the time, any point now and then.
        std::int64_t m = Point(Random);
        if (Try % 4 != 0) m = 1 + ((m - 1) & ~std::int64_t{3});
        const double Dz = std::ldexp(1.0, Exponent(Random));
        const cBlaTable::cSkip Skip = T.Longest(m, Dz, -Dz);
        const cBlaTable::cMagnitude Size = cBlaTable::MagnitudeOf(Dz, -Dz);
        const long double Modulus = std::ldexp((long double)Size.Mantissa, Size.Exponent);
        // The next longer stretch from m, if there is one, is not valid for this difference.
        int j = 2;
        if (Skip.Stretch) {
            j = std::countr_zero(static_cast<std::uint64_t>(Skip.Steps));
            ASSERT_EQ(Skip.Stretch, &T.Level(j)[static_cast<std::size_t>((m - 1) >> j)]) << "point " << m;
            ASSERT_LT(Modulus, ROf(*Skip.Stretch)) << "point " << m;
            ++j;
            ++Found;
        }
        const bool Aligned = m >= 1 && ((m - 1) & ((std::int64_t{1} << j) - 1)) == 0;
        if (Aligned && j < 2 + T.Levels() && static_cast<std::size_t>((m - 1) >> j) < T.Level(j).size()) {
            const cBlaTable::cStretch& Next = T.Level(j)[static_cast<std::size_t>((m - 1) >> j)];
            EXPECT_FALSE(Modulus < ROf(Next))
                << "point " << m << ": a stretch of " << (1 << j) << " steps was valid but not taken";
        }
    }
    EXPECT_GT(Found, 1000);
    EXPECT_FALSE(T.Longest(2, 1e-30, 0.0).Stretch) << "point 2 starts no stretch of 4 steps";
    EXPECT_FALSE(T.Longest(0, 1e-30, 0.0).Stretch) << "point 0 starts no stretch";
}

TEST(cBlaTableTest, BuildsTheSameTableOnManyThreadsAsOnOneWithinItsMemoryBound) {
    const cTestOrbit O = OrbitOf(Boundary, (1 << 18) + 2);
    for (int First : {0, 3}) {
        const cBlaTable One = TableOf(O, 1.5, -70, 0x1p-40, First, 1);
        const cBlaTable Many = TableOf(O, 1.5, -70, 0x1p-40, First, 8);
        ASSERT_EQ(One.Levels(), Many.Levels());
        for (int j = First; j < First + One.Levels(); ++j) {
            const auto A = One.Level(j), B = Many.Level(j);
            ASSERT_EQ(A.size(), B.size());
            for (std::size_t k = 0; k < A.size(); ++k)
                ASSERT_EQ(std::memcmp(&A[k], &B[k], sizeof(A[k])), 0) << "level " << j << ", stretch " << k;
        }
        EXPECT_LE(static_cast<double>(Many.Bytes()),
                  cBlaTable::BytesPerStepBound(First) * static_cast<double>(O.Re.size() - 2))
            << "first level " << First;
    }
}

// The magnitude a lookup compares is |Re| + |Im| exactly, as m 2^e with 1 <= m < 2, for normal and
// subnormal doubles alike; and a skip in doubles scales exactly at exponents beyond a double's.
TEST(cBlaTableTest, MagnitudesAndSkipsInDoublesAreExact) {
    for (const auto& [Re, Im] :
         {std::pair{1.5, -0.25}, std::pair{-0x1p-1040, 0x1p-1050}, std::pair{0x1p-1074, 0.0},
          std::pair{0x1.fffffffffffffp1023, 0.0}, std::pair{0.0, -3e-300}}) {
        const cBlaTable::cMagnitude M = cBlaTable::MagnitudeOf(Re, Im);
        EXPECT_GE(M.Mantissa, 1.0) << Re << " " << Im;
        EXPECT_LT(M.Mantissa, 2.0) << Re << " " << Im;
        EXPECT_EQ(std::ldexp((long double)M.Mantissa, M.Exponent),
                  std::fabs((long double)Re) + std::fabs((long double)Im))
            << Re << " " << Im;
    }
    EXPECT_EQ(cBlaTable::MagnitudeOf(0.0, -0.0).Mantissa, 0.0);
    EXPECT_EQ(cBlaTable::MagnitudeOf(INFINITY, 0.0).Exponent, INT32_MAX);

    for (const std::int32_t Ae : {-1100, -1022, 0, 1023, 1100}) {
        const cBlaTable::cStretch S{1.5, -0.75, 1.25, 0.5, 1.0f, Ae, -Ae, 0, 0.0, 0.0};
        const double DzRe = std::ldexp(0.625, -Ae / 2 - 60), DzIm = std::ldexp(-0.5, -Ae / 2 - 60);
        const double DcRe = std::ldexp(0.375, Ae / 2 - 60), DcIm = std::ldexp(0.25, Ae / 2 - 60);
        double Re = DzRe, Im = DzIm;
        cBlaTable::Apply(S, Re, Im, DcRe, DcIm);
        EXPECT_EQ(Re, std::ldexp(1.5 * DzRe + 0.75 * DzIm, Ae) + std::ldexp(1.25 * DcRe - 0.5 * DcIm, -Ae))
            << Ae;
        EXPECT_EQ(Im, std::ldexp(1.5 * DzIm - 0.75 * DzRe, Ae) + std::ldexp(1.25 * DcIm + 0.5 * DcRe, -Ae))
            << Ae;
    }
}

// A requested stop ends the build, on one thread and on many, with the stop's exception.
TEST(cBlaTableTest, StopsWhenAsked) {
    const cTestOrbit O = OrbitOf(Boundary, (1 << 18) + 2);
    const std::atomic<std::uint64_t> Cancellations{1};
    const cCallStop Stop(Cancellations, 0);
    for (int Threads : {1, 8}) {
        cBlaTable::cSettings S;
        S.FirstLevel = 0;
        S.Threads = Threads;
        EXPECT_THROW(cBlaTable(O.Re, O.Im, 1.0, -70, S, Stop), cCallStop::cStopped) << Threads << " threads";
    }
}

TEST(cBlaTableTest, RefusesWhatItCannotServe) {
    const cTestOrbit O = OrbitOf(Boundary, 100);
    const std::vector<double> Short(99, 0.0);
    struct cCase {
        std::vector<double> Im;
        double DcMantissa, Epsilon;
        int FirstLevel;
        const char* Says;
    } const Cases[] = {
        {Short, 1.0, 0x1p-40, 2, "99 imaginary parts"},
        {O.Im, 0.0, 0x1p-40, 2, "not a positive number"},
        {O.Im, -1.0, 0x1p-40, 2, "not a positive number"},
        {O.Im, NAN, 0x1p-40, 2, "not a positive number"},
        {O.Im, 1.0, 0.0, 2, "epsilon"},
        {O.Im, 1.0, 0.5, 2, "epsilon"},
        {O.Im, 1.0, 0x1p-40, -1, "first level -1"},
        {O.Im, 1.0, 0x1p-40, 31, "first level 31"},
    };
    for (const cCase& Case : Cases) {
        cBlaTable::cSettings S;
        S.Epsilon = Case.Epsilon;
        S.FirstLevel = Case.FirstLevel;
        try {
            cBlaTable T(O.Re, Case.Im, Case.DcMantissa, -20, S);
            ADD_FAILURE() << "accepted, expected: " << Case.Says;
        } catch (const std::invalid_argument& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
        }
    }
}

} // namespace
