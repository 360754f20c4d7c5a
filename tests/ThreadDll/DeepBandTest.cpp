// The deep path checked against the direct count: the wide number's rounding against the binary
// library at 53 bits, the reference orbit's kept points and refusals, and the counts of whole small
// pictures at places from just past the doubles' end to below 1e-1000.

#include "Support/DirectCount.h"
#include "Support/Nucleus.h"
#include "cBlaTable.h"
#include "cFloat53Exp32.h"
#include "modDeepBand.h"
#include "modDeepFineCount.h"
#include "modDeepOrbit.h"
#include "modDeepRecount.h"
#include "modDeepReference.h"
#include "modRowKernelTesting.h"

#include <hwy/targets.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using DirectCount::cBig;

// The exact value of a wide number, in the binary library with an exponent range beyond any here.
void Exact(mpfr_ptr Into, const cFloat53Exp32& V) {
    mpfr_set_d(Into, V.Mantissa(), MPFR_RNDN);
    if (!V.IsZero()) mpfr_mul_2si(Into, Into, V.Exponent(), MPFR_RNDN);
}

// Whether V is exactly the 53-bit rounding of Value.
::testing::AssertionResult IsRoundingOf(const cFloat53Exp32& V, mpfr_srcptr Value) {
    cBig Rounded(53), Got(53);
    mpfr_set(Rounded.get(), Value, MPFR_RNDN);
    Exact(Got.get(), V);
    const bool Normal = V.IsZero() || (std::fabs(V.Mantissa()) >= 1.0 && std::fabs(V.Mantissa()) < 2.0);
    if (Normal && mpfr_equal_p(Rounded.get(), Got.get())) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << V.Mantissa() << " * 2^" << V.Exponent();
}

class WideNumber : public testing::Test {
protected:
    void SetUp() override {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
    }
};

// Sums and products of operands across the whole range of exponents, and at the edges where a sum
// cancels, where the smaller operand falls out of the larger's last place (60 and 61 apart), and ties.
TEST_F(WideNumber, EveryOperationIsTheExactResultRoundedOnce) {
    std::vector<std::pair<cFloat53Exp32, cFloat53Exp32>> Cases = {
        {cFloat53Exp32(1.0), cFloat53Exp32(-1.0)},
        {cFloat53Exp32(1.0), cFloat53Exp32::FromParts(1.0, -53)},  // a tie: stays 1
        {cFloat53Exp32(1.0), cFloat53Exp32::FromParts(3.0, -54)},  // above the tie: rounds up
        {cFloat53Exp32(1.0), cFloat53Exp32::FromParts(-1.0, -60)}, // 60 apart
        {cFloat53Exp32(1.0), cFloat53Exp32::FromParts(-1.0, -61)}, // 61 apart
        {cFloat53Exp32(1.0), cFloat53Exp32::FromParts(-1.0, -54)}, // just below a power of two
        {cFloat53Exp32::FromParts(1.5, -4000), cFloat53Exp32::FromParts(-1.5, -4000)},
        {cFloat53Exp32::FromParts(1.0 + 0x1p-52, -3000), cFloat53Exp32::FromParts(-1.0, -3000)},
        {cFloat53Exp32(0.0), cFloat53Exp32::FromParts(-1.25, -70000)},
        {cFloat53Exp32::FromParts(std::nextafter(2.0, 0.0), 5),
         cFloat53Exp32::FromParts(std::nextafter(2.0, 0.0), 5)},
    };
    std::mt19937_64 Random(22);
    std::uniform_real_distribution<double> Mantissa(-2.0, 2.0);
    std::uniform_int_distribution<std::int32_t> Exponent(-5000, 100), Near(-70, 70);
    for (int i = 0; i < 20000; ++i) {
        const std::int32_t E = Exponent(Random);
        Cases.push_back(
            {cFloat53Exp32::FromParts(Mantissa(Random), E),
             cFloat53Exp32::FromParts(Mantissa(Random), i % 2 ? E + Near(Random) : Exponent(Random))});
    }
    // Wide enough for the exact sum of operands 5170 exponents apart.
    cBig A(60), B(60), R(5400);
    for (const auto& [X, Y] : Cases) {
        Exact(A.get(), X);
        Exact(B.get(), Y);
        mpfr_add(R.get(), A.get(), B.get(), MPFR_RNDN);
        ASSERT_TRUE(IsRoundingOf(X + Y, R.get()))
            << X.Mantissa() << "*2^" << X.Exponent() << " + " << Y.Mantissa() << "*2^" << Y.Exponent();
        mpfr_sub(R.get(), A.get(), B.get(), MPFR_RNDN);
        ASSERT_TRUE(IsRoundingOf(X - Y, R.get()));
        mpfr_mul(R.get(), A.get(), B.get(), MPFR_RNDN);
        ASSERT_TRUE(IsRoundingOf(X * Y, R.get()));
    }
}

// Operands far apart: the sum is the larger one, as the exact sum rounds to it.
TEST_F(WideNumber, ASumOfOperandsFarApartIsTheLargerOne) {
    const cFloat53Exp32 Big = cFloat53Exp32::FromParts(-1.0, 10),
                        Small = cFloat53Exp32::FromParts(1.75, -5000);
    EXPECT_EQ(Big + Small, Big);
    EXPECT_EQ(Small + Big, Big);
    EXPECT_EQ(Big - Small, Big);
}

// Values come in as any mantissa and exponent and leave as the nearest double, subnormal or zero
// below the double range; what is not finite or out of range is refused.
TEST_F(WideNumber, ConvertsExactlyAndRefusesWhatItCannotHold) {
    const cFloat53Exp32 V = cFloat53Exp32::FromParts(12.0, -3);
    EXPECT_EQ(V.Mantissa(), 1.5);
    EXPECT_EQ(V.Exponent(), 0);
    EXPECT_EQ(V.ToDouble(), 1.5);
    EXPECT_EQ(cFloat53Exp32::FromParts(0x1.8p-1030, 0).Exponent(), -1030);
    EXPECT_EQ(cFloat53Exp32::FromParts(1.0, -1074).ToDouble(), 0x1p-1074);
    EXPECT_EQ(cFloat53Exp32::FromParts(1.5, -1075).ToDouble(), 0x1p-1074); // rounds up to the least subnormal
    EXPECT_EQ(cFloat53Exp32::FromParts(1.0, -1075).ToDouble(), 0.0);       // a tie rounds to even, 0
    EXPECT_EQ(cFloat53Exp32::FromParts(-1.0, -90000).ToDouble(), -0.0);
    EXPECT_TRUE(std::isinf(cFloat53Exp32::FromParts(1.0, 5000).ToDouble()));
    EXPECT_THROW(cFloat53Exp32::FromParts(std::nan(""), 0), std::invalid_argument);
    EXPECT_THROW(cFloat53Exp32::FromParts(1.0, std::int64_t{1} << 31), std::out_of_range);
}

// The orbit keeps 0, then Z_0 = C to the first point outside the circle, or to Z_L.
TEST(ReferenceOrbit, KeepsThePointsToTheEscapeOrTheLimit) {
    const cCallStop Never;
    const auto Escaping = modDeepOrbit::Compute("1", "0", 64, 1023, Never); // 1, then 2 is outside
    ASSERT_EQ(Escaping->Points(), 3);
    EXPECT_TRUE(Escaping->Escaped);
    EXPECT_EQ(Escaping->Re, (std::vector<double>{0.0, 1.0, 2.0}));
    const auto Cycle = modDeepOrbit::Compute("0x1p0", "0", 64, 1023, Never); // base 0 reads hexadecimal
    EXPECT_EQ(Cycle->Re, Escaping->Re);
    const auto Inside = modDeepOrbit::Compute("-1", "0", 64, 2047, Never); // 0, -1, 0, -1, ...
    EXPECT_FALSE(Inside->Escaped);
    ASSERT_EQ(Inside->Points(), 2049);
    EXPECT_EQ(Inside->Re[2047], -1.0); // Z_2046
    EXPECT_EQ(Inside->Re[2048], 0.0);  // Z_2047, the last
    EXPECT_EQ(Inside->StepLimit, 2047);
    // A point below the doubles' range keeps its digits in the wide form.
    const auto Tiny = modDeepOrbit::Compute("1e-2000", "-3e-2000", 7000, 1023, Never);
    EXPECT_EQ(Tiny->Re[1], 0.0);
    cBig Expected(7000);
    mpfr_set_str(Expected.get(), "-3e-2000", 10, MPFR_RNDN);
    EXPECT_TRUE(IsRoundingOf(Tiny->Wide[1].Im(), Expected.get()));
}

// Each point's double and remainder hold it to 2^-106 of itself: the double is the point's nearest and
// the remainder the nearest double of what it leaves, in the orbit that Compute makes and in the one
// that Extend carries on to a higher limit alike.
TEST(ReferenceOrbit, KeepsEachPointToTwiceTheBitsOfDoubles) {
    const cCallStop Never;
    constexpr std::int32_t Bits = 200, Limit = 2047;
    const char *X = "-0.7436438870371587", *Y = "0.1318259042053120";
    const auto Short = modDeepOrbit::Compute(X, Y, Bits, 1023, Never);
    const auto Orbit = modDeepOrbit::Extend(*Short, Limit, Never);
    const auto Whole = modDeepOrbit::Compute(X, Y, Bits, Limit, Never);
    ASSERT_EQ(Orbit->Points(), Limit + 2);
    EXPECT_EQ(Orbit->ReLow, Whole->ReLow);
    EXPECT_EQ(Orbit->ImLow, Whole->ImLow);
    ASSERT_EQ(Orbit->ReLow.size(), Orbit->Re.size());
    ASSERT_EQ(Orbit->ImLow.size(), Orbit->Im.size());
    // The centre at its bits, the orbit at the bits it was iterated in.
    const std::int32_t Iterated = Orbit->IterationBits;
    ASSERT_EQ(Iterated, Bits + modDeepOrbit::IterationExtraBits);
    cBig Cr(Bits), Ci(Bits), Zr(Iterated), Zi(Iterated), T(Iterated), Rest(Iterated);
    mpfr_set_str(Cr.get(), X, 10, MPFR_RNDN);
    mpfr_set_str(Ci.get(), Y, 10, MPFR_RNDN);
    mpfr_set_zero(Zr.get(), 1);
    mpfr_set_zero(Zi.get(), 1);
    std::int32_t NonZero = 0;
    for (std::int32_t k = 0; k < Orbit->Points(); ++k) {
        for (const auto& [Z, High, Low] : {std::tuple(Zr.get(), Orbit->Re[k], Orbit->ReLow[k]),
                                           std::tuple(Zi.get(), Orbit->Im[k], Orbit->ImLow[k])}) {
            ASSERT_EQ(High, mpfr_get_d(Z, MPFR_RNDN)) << "point " << k;
            mpfr_sub_d(Rest.get(), Z, High, MPFR_RNDN);
            ASSERT_EQ(Low, mpfr_get_d(Rest.get(), MPFR_RNDN)) << "point " << k;
            mpfr_sub_d(Rest.get(), Rest.get(), Low, MPFR_RNDN);
            mpfr_abs(Rest.get(), Rest.get(), MPFR_RNDN);
            mpfr_abs(T.get(), Z, MPFR_RNDN);
            mpfr_mul_2si(T.get(), T.get(), -106, MPFR_RNDN);
            ASSERT_LE(mpfr_cmp(Rest.get(), T.get()), 0) << "point " << k;
            NonZero += Low != 0.0;
        }
        // Z <- Z^2 + C as the orbit takes it (from Point 1 = C on).
        if (k == 0) {
            mpfr_set(Zr.get(), Cr.get(), MPFR_RNDN);
            mpfr_set(Zi.get(), Ci.get(), MPFR_RNDN);
            continue;
        }
        mpfr_sqr(T.get(), Zr.get(), MPFR_RNDN);
        mpfr_sqr(Rest.get(), Zi.get(), MPFR_RNDN);
        mpfr_mul(Zi.get(), Zi.get(), Zr.get(), MPFR_RNDN);
        mpfr_mul_2ui(Zi.get(), Zi.get(), 1, MPFR_RNDN);
        mpfr_add(Zi.get(), Zi.get(), Ci.get(), MPFR_RNDN);
        mpfr_sub(Zr.get(), T.get(), Rest.get(), MPFR_RNDN);
        mpfr_add(Zr.get(), Zr.get(), Cr.get(), MPFR_RNDN);
    }
    // The points are no doubles: nearly every one leaves a remainder.
    EXPECT_GT(NonZero, Orbit->Points());
}

TEST(ReferenceOrbit, RefusesBadValuesNamingThem) {
    const cCallStop Never;
    const auto Message = [&](const char* X, const char* Y, std::int32_t Bits, std::int32_t Limit) {
        try {
            modDeepOrbit::Compute(X, Y, Bits, Limit, Never);
        } catch (const std::invalid_argument& E) {
            return std::string(E.what());
        }
        return std::string("accepted");
    };
    EXPECT_NE(Message("-0.5x", "0", 64, 1023).find("'-0.5x' is not a number"), std::string::npos);
    EXPECT_NE(Message("0", "", 64, 1023).find("'' is not a number"), std::string::npos);
    EXPECT_NE(Message("0", "nan", 64, 1023).find("'nan' is not a number"), std::string::npos);
    EXPECT_NE(Message("0", "0", 52, 1023).find("precision of 52 bits"), std::string::npos);
    EXPECT_NE(Message("0", "0", 64, 1024).find("step limit 1024"), std::string::npos);
}

// A requested stop ends the orbit's computation with the stop's exception.
TEST(ReferenceOrbit, StopsWhenAsked) {
    std::atomic<std::uint64_t> Cancellations{1};
    const cCallStop Stop(Cancellations, 0);
    EXPECT_THROW(modDeepOrbit::Compute("-1", "0", 64, (1 << 30) - 1, Stop), cCallStop::cStopped);
}

struct cCompared {
    std::int64_t Pixels = 0, Equal = 0, OffByOne = 0, Worse = 0, IllConditioned = 0;
};

// The deep path's counts of every pixel of Picture, against the reference point it holds now; with
// Skips, through the orbit's bilinear approximation table for the picture.
std::vector<std::int32_t> DeepCounts(const DirectCount::cDeepPicture& Picture, std::int32_t& OrbitSteps,
                                     bool Skips = false) {
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                             Picture.Place.Limit, Never);
    OrbitSteps = Orbit->Steps();
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cFloat53Exp32 Dx0 = Wide(Picture.Dx0()), Dy0 = Wide(Picture.Dy0()),
                        Step = Wide(Picture.PixelStep());
    const cBlaTable Table = modDeepBand::TableOf(
        *Orbit, modDeepBand::DcBoundOf(Dx0, Dy0, Step, Step, Picture.Columns, Picture.Rows));
    const modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step, Skips ? &Table : nullptr);
    std::vector<std::int32_t> Counts;
    modDeepBand::cStopPoll Poll(Never);
    for (std::int32_t Row = 0; Row < Picture.Rows; ++Row)
        for (std::int32_t Col = 0; Col < Picture.Columns; ++Col)
            Counts.push_back(modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, Col, Row), Poll));
    return Counts;
}

class DeepPicture : public testing::TestWithParam<DirectCount::cPlace> {};

// Every pixel of a 64 x 36 picture against the direct count: at least 99.9 % give it and none is more
// than one step off (the shares are printed). Near the boundary a few pixels are found at every depth
// whose direct count changes when their point moves by 2^-45 of a pixel step, about the last place of
// a 53-bit difference from the reference: no iteration of 53-bit differences can count them, and the
// band's bound on its rounding error hands them, and the few others whose escape tests it cannot
// settle, to the direct recount (a failing pixel says whether it is such a one).
// The reference is the program's choice (modDeepReference): the centre, or where the centre's orbit
// ends before the picture's deepest pixels (at three of the places), the pixel of the highest count of
// a first pass, whose orbit then outlasts every pixel.
TEST_P(DeepPicture, CountsAgreeWithTheDirectCount) {
    DirectCount::cDeepPicture Picture(GetParam(), 64, 36);
    // The reference as the program chooses it: the centre, or the pixel its orbit names.
    const cCallStop Never;
    const auto Centre = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                              Picture.Place.Limit, Never);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const modDeepReference::cChoice Better =
        modDeepReference::Choose(*Centre,
                                 {Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep()),
                                  Wide(Picture.PixelStep()), Picture.Columns, Picture.Rows},
                                 Never);
    const bool Moved = Better.Column >= 0;
    if (Moved) Picture.MoveReference(Better.Column, Better.Row);
    std::int32_t OrbitSteps = 0;
    std::int64_t Recounts = modDeepRecount::Begun(), DirectRecounts = modDeepRecount::Direct();
    std::vector<std::int32_t> Deep = DeepCounts(Picture, OrbitSteps);
    // The reference's orbit lasts as long as every pixel: to the limit where a pixel is inside.
    for (const std::int32_t Count : Deep)
        ASSERT_TRUE(Count == 0 ? OrbitSteps > Picture.Place.Limit : Count <= OrbitSteps)
            << "a pixel of count " << Count << " outlasts the reference's orbit of " << OrbitSteps
            << " steps";
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (std::int32_t Row = 0; Row < Picture.Rows; ++Row)
        for (std::int32_t Col = 0; Col < Picture.Columns; ++Col)
            Pixels.emplace_back(Col, Row);
    const std::vector<std::int32_t> Direct = Picture.Counts(Pixels);
    // The same holds with the steps that the bilinear approximation skips.
    for (const bool Skips : {false, true}) {
        if (Skips) {
            Recounts = modDeepRecount::Begun();
            DirectRecounts = modDeepRecount::Direct();
            Deep = DeepCounts(Picture, OrbitSteps, true);
        }
        Recounts = modDeepRecount::Begun() - Recounts;
        DirectRecounts = modDeepRecount::Direct() - DirectRecounts;
        cCompared Result;
        std::int64_t Distinct = 0, Escaped = 0;
        for (std::size_t i = 0; i < Pixels.size(); ++i) {
            ++Result.Pixels;
            const std::int64_t Off = std::abs(std::int64_t{Deep[i]} - Direct[i]);
            (Off == 0 ? Result.Equal : Off == 1 ? Result.OffByOne : Result.Worse) += 1;
            if (Off > 1) {
                const auto [Col, Row] = Pixels[i];
                const bool IllConditioned = Picture.Count(Col, Row, 0x1p-45) != Direct[i] ||
                                            Picture.Count(Col, Row, -0x1p-45) != Direct[i];
                Result.IllConditioned += IllConditioned;
                ADD_FAILURE() << "pixel (" << Col << ", " << Row << "), skips " << (Skips ? "on" : "off")
                              << ": " << Deep[i] << ", the direct count is " << Direct[i]
                              << (IllConditioned ? ", which changes 2^-45 steps aside"
                                                 : ", also a little to either side");
            }
            Escaped += Direct[i] != 0;
            Distinct += i > 0 && Direct[i] != Direct[i - 1];
        }
        std::cout << GetParam().Name << (Skips ? " with skips: " : ": ") << Result.Equal << " of "
                  << Result.Pixels << " equal, " << Result.OffByOne << " one step off, " << Result.Worse
                  << " further (" << Result.IllConditioned
                  << " of them change their direct count 2^-45 steps aside); " << Recounts << " recounted, "
                  << DirectRecounts << " of them directly; " << Escaped << " escape; reference "
                  << (Moved ? "moved to the deepest pixel" : "at the centre") << ", its orbit " << OrbitSteps
                  << " steps at " << Picture.ViewBits << " bits\n";
        EXPECT_EQ(Result.Worse, 0);
        EXPECT_GE(Result.Equal * 1000, Result.Pixels * 999);
        // A picture of one colour would prove little: the places show structure.
        EXPECT_GT(Distinct, Result.Pixels / 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, DeepPicture, testing::ValuesIn(DirectCount::Places()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace

namespace {

// A row of a band for the agreement of the vector and the scalar code.
struct cRowCase {
    const char* Name;
    std::shared_ptr<const modDeepOrbit::cOrbit> Orbit;
    cFloat53Exp32 Dx0, Dy0, Step;
};

std::vector<cRowCase> RowCases() {
    const cCallStop Never;
    std::vector<cRowCase> Cases;
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    for (const DirectCount::cPlace& Place : DirectCount::Places()) {
        const std::string Name = Place.Name;
        if (Name != "SeahorseFirstDeep" && Name != "Width1_8e157" && Name != "Width4e311" &&
            Name != "Width3e1001")
            continue;
        DirectCount::cPlace Short = Place;
        Short.Limit = std::min(Place.Limit, 16383);
        const DirectCount::cDeepPicture Picture(Short, 48, 2);
        Cases.push_back({Place.Name,
                         modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                               Short.Limit, Never),
                         Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep())});
    }
    // By a minibrot near 1e-380 the differences square below 2^-1000 near the reference's points by 0:
    // a step in doubles that falls there is taken again in the wide form.
    {
        const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
        const DirectCount::cPlace Place{"Minibrot527", Centre.first, Centre.second, "1e-380", 16383};
        const DirectCount::cDeepPicture Picture(Place, 48, 2);
        Cases.push_back({"Minibrot527",
                         modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                               Place.Limit, Never),
                         Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep())});
    }
    // Against the orbit of 0, points by -1 fall below 2^-1000 every second step and climb back: the
    // vector code hands them to the wide form and back again all the way.
    Cases.push_back({"InAndOutOfTheWideForm", modDeepOrbit::Compute("0", "0", 64, 1023, Never),
                     cFloat53Exp32(-1.0), cFloat53Exp32(0.0), cFloat53Exp32::FromParts(1.0, -1100)});
    // The orbit of -0.75 + 0.1i escapes at step 32 with |z| = 2.7: of the pixels about it whose z is still
    // inside the circle there, those that have not rebased rebase at the orbit's last point and go on.
    Cases.push_back({"PastTheOrbitsEnd", modDeepOrbit::Compute("-0.75", "0.1", 64, 2047, Never),
                     cFloat53Exp32::FromParts(-1.0, -14), cFloat53Exp32::FromParts(-1.0, -16),
                     cFloat53Exp32::FromParts(1.0, -16)});
    return Cases;
}

// The instruction sets to check: each one compiled that this processor runs, and the dispatched one (0).
std::vector<std::int64_t> TargetsToCheck() {
    std::vector<std::int64_t> Targets{0};
    for (const std::int64_t Target : hwy::SupportedAndGeneratedTargets())
        if (Target & modRowKernel::CompiledTargets()) Targets.push_back(Target);
    return Targets;
}

// The vector code's wide numbers are cFloat53Exp32's to the bit on every instruction set: sums,
// differences and products (at the edges of the sum's alignment, 60 and 61 apart, ties, cancellation,
// zeros) and the nearest double (through the subnormals to 0, and to infinity), with random operands
// across the exponents besides.
TEST(DeepBandVector, WideNumbersInLanesAreTheScalarOnes) {
    const auto F = [](double M, std::int64_t E) { return cFloat53Exp32::FromParts(M, E); };
    std::vector<cFloat53Exp32> A = {F(1, 0),
                                    F(1, 0),
                                    F(1, 0),
                                    F(1, 0),
                                    F(1, 0),
                                    F(0, 0),
                                    F(0, 0),
                                    F(1.5, -7),
                                    F(-1, -60),
                                    F(1.75, -1074),
                                    F(1, -1075),
                                    F(1.5, -1075),
                                    F(1.25, -1040),
                                    F(-1.5, -1023),
                                    F(1.5, 1100),
                                    F(1.5, -2100),
                                    F(std::nextafter(2.0, 0.0), 3),
                                    F(1.25, -1022)};
    std::vector<cFloat53Exp32> B = {F(-1, 0),
                                    F(1, -53),
                                    F(3, -54),
                                    F(-1, -60),
                                    F(-1, -61),
                                    F(0, 0),
                                    F(-1.25, -900),
                                    F(0, 0),
                                    F(1, 0),
                                    F(-1.75, -1074),
                                    F(1, -1075),
                                    F(1.5, -1075),
                                    F(-1.25, -1041),
                                    F(1.5, -1023),
                                    F(1, 0),
                                    F(1, 0),
                                    F(std::nextafter(2.0, 0.0), 3),
                                    F(-1.25, -1022)};
    std::mt19937_64 Random(23);
    std::uniform_real_distribution<double> Mantissa(-2.0, 2.0);
    std::uniform_int_distribution<std::int32_t> Exponent(-3500, 50), Near(-64, 64);
    for (int i = 0; i < 4000; ++i) {
        const std::int32_t E = Exponent(Random);
        A.push_back(F(Mantissa(Random), E));
        B.push_back(F(Mantissa(Random), i % 2 ? E + Near(Random) : Exponent(Random)));
    }
    for (const std::int64_t Target : TargetsToCheck()) {
        if (Target != 0) hwy::SetSupportedTargetsForTest(Target);
        const std::string Name = Target == 0 ? "dispatched" : hwy::TargetName(Target);
        modDeepBand::cWideResults Got;
        modDeepBand::WideLaneOperations(A, B, Got);
        EXPECT_TRUE(Got.Normalised) << Name;
        ASSERT_EQ(Got.Sums.size(), A.size()) << Name;
        for (std::size_t i = 0; i < A.size(); ++i) {
            const auto Operands = [&] {
                return Name + ": " + std::to_string(A[i].Mantissa()) + "*2^" +
                       std::to_string(A[i].Exponent()) + " and " + std::to_string(B[i].Mantissa()) + "*2^" +
                       std::to_string(B[i].Exponent());
            };
            ASSERT_EQ(Got.Sums[i], A[i] + B[i]) << Operands();
            ASSERT_EQ(Got.Differences[i], A[i] - B[i]) << Operands();
            ASSERT_EQ(Got.Products[i], A[i] * B[i]) << Operands();
            const double Expected = A[i].ToDouble();
            ASSERT_TRUE(Got.Doubles[i] == Expected && std::signbit(Got.Doubles[i]) == std::signbit(Expected))
                << Operands() << ": " << Got.Doubles[i] << " for " << Expected;
            ASSERT_EQ(Got.Less[i], cFloat53Exp32::AbsLess(A[i], B[i])) << Operands();
        }
        if (Target != 0) hwy::SetSupportedTargetsForTest(0);
    }
}

// The wide form's steps in lanes leave every pixel in the very state of the scalar code's (its
// differences, orbit index and step), whether it escapes, reaches the limit or leaves for doubles: at
// the two places below 2^-1000.
TEST(DeepBandVector, TheWideFormInLanesEndsInTheScalarState) {
    const cCallStop Never;
    std::vector<cRowCase> Cases;
    for (const cRowCase& Case : RowCases())
        if (std::string(Case.Name).rfind("Width", 0) == 0 &&
            Case.Step.Exponent() < modDeepBand::WideStepExponent)
            Cases.push_back(Case);
    ASSERT_EQ(Cases.size(), 2u);
    for (const std::int64_t Target : TargetsToCheck()) {
        if (Target != 0) hwy::SetSupportedTargetsForTest(Target);
        const std::string Name = Target == 0 ? "dispatched" : hwy::TargetName(Target);
        for (const cRowCase& Case : Cases) {
            const modDeepBand::cBand Band(*Case.Orbit, Case.Dx0, Case.Dy0, Case.Step, Case.Step);
            std::vector<modDeepBand::cPixel> Lanes;
            for (std::int32_t Col = 0; Col < 48; ++Col)
                Lanes.push_back(modDeepBand::StartOf(Band, modDeepBand::OffsetOf(Band, Col, 1)));
            ASSERT_TRUE(std::all_of(Lanes.begin(), Lanes.end(), [](const auto& P) { return P.Wide; }));
            std::vector<modDeepBand::cPixel> Scalar = Lanes;
            std::vector<std::int32_t> LaneCounts;
            modDeepBand::RunWideInLanes(Band, Lanes, LaneCounts);
            for (std::size_t i = 0; i < Scalar.size(); ++i) {
                modDeepBand::cStopPoll Poll(Never);
                std::int32_t Count = -1;
                if (!modDeepBand::RunWide(Band, Scalar[i], Count, Poll)) Count = -1;
                const modDeepBand::cPixel &S = Scalar[i], &L = Lanes[i];
                EXPECT_TRUE(L.WzRe == S.WzRe && L.WzIm == S.WzIm && L.m == S.m && L.n == S.n &&
                            L.Wide == S.Wide && LaneCounts[i] == Count &&
                            (S.Wide || (L.DzRe == S.DzRe && L.DzIm == S.DzIm)))
                    << Case.Name << ", column " << i << ", " << Name << ": lanes at step " << L.n << ", m "
                    << L.m << ", count " << LaneCounts[i] << "; scalar at step " << S.n << ", m " << S.m
                    << ", count " << Count;
            }
        }
        if (Target != 0) hwy::SetSupportedTargetsForTest(0);
    }
}

// The vector code gives the scalar code's pixels to the bit, on every instruction set compiled, at
// every row width from 1 to 48 (every tail of the vectors in flight).
TEST(DeepBandVector, AgreesWithTheScalarCodeAtEveryWidth) {
    const std::vector<cRowCase> Cases = RowCases();
    std::vector<std::uint32_t> Palette(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        Palette[i] = i;
    const cCallStop Never;
    for (const std::int64_t Target : TargetsToCheck()) {
        if (Target != 0) hwy::SetSupportedTargetsForTest(Target);
        for (const cRowCase& Case : Cases) {
            const modDeepBand::cBand Band(*Case.Orbit, Case.Dx0, Case.Dy0, Case.Step, Case.Step);
            for (std::int32_t Width = 1; Width <= 48; ++Width) {
                std::vector<std::uint32_t> Scalar(Width, 0xA5A5A5A5u), Vector(Width + 1, 0xA5A5A5A5u);
                modDeepBand::cStopPoll Poll(Never);
                modDeepBand::CalcRowScalar(Palette.data(), Band, 1, Width, Scalar.data(), Poll);
                modDeepBand::CalcRow(Palette.data(), Band, 1, Width, Vector.data(), Poll);
                EXPECT_EQ(Vector.back(), 0xA5A5A5A5u) << "written past the row";
                Vector.pop_back();
                ASSERT_EQ(Vector, Scalar) << Case.Name << ", width " << Width << ", target "
                                          << (Target == 0 ? "dispatched" : hwy::TargetName(Target));
            }
        }
        if (Target != 0) hwy::SetSupportedTargetsForTest(0);
    }
}

// The finer count of the pixels that the bound of doubles leaves open, just past the doubles by the
// seahorse valley (the orbit at 120 bits, 1.8 % of the pixels open): it settles nearly all of them,
// each at the direct count of its exact point, with the same counts on every instruction set and for
// a pixel counted alone as in lanes with others.
TEST(DeepFineCount, SettlesMostOpenPixelsAtTheDirectCount) {
    const cCallStop Never;
    DirectCount::cDeepPicture Picture(DirectCount::Places()[0], 1920, 1080);
    ASSERT_EQ(std::string(Picture.Place.Name), "SeahorseFirstDeep");
    const auto Orbit = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                             Picture.Place.Limit, Never);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    modDeepBand::cBand Band(*Orbit, Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep()),
                            Wide(Picture.PixelStep()));
    ASSERT_TRUE(modDeepFineCount::Serves(Band));
    std::vector<modDeepBand::cWaiting> Waiting;
    Band.Waiting = &Waiting;
    std::vector<std::uint32_t> Row(1920);
    modDeepBand::cStopPoll Poll(Never);
    for (std::int32_t r = 500; r < 506; ++r)
        modDeepBand::CalcRowScalar(nullptr, Band, r, 1920, Row.data(), Poll);
    Band.Waiting = nullptr;
    ASSERT_GT(Waiting.size(), 100u);
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (const modDeepBand::cWaiting& W : Waiting)
        Pixels.emplace_back(static_cast<std::int32_t>(W.Col), static_cast<std::int32_t>(W.Row));
    const std::vector<std::int32_t> Direct = Picture.Counts(Pixels);
    const std::vector<std::int32_t> Fine = modDeepFineCount::Count(Band, Waiting, Poll);
    std::size_t Settled = 0;
    for (std::size_t i = 0; i < Waiting.size(); ++i) {
        if (Fine[i] == modDeepFineCount::Open) continue;
        ++Settled;
        EXPECT_EQ(Fine[i], Direct[i]) << "pixel (" << Waiting[i].Col << ", " << Waiting[i].Row << ")";
    }
    std::cout << Settled << " of " << Waiting.size()
              << " pixels open in doubles settled by the finer count\n";
    EXPECT_GE(Settled * 10, Waiting.size() * 9);
    for (const std::int64_t Target : TargetsToCheck()) {
        if (Target != 0) hwy::SetSupportedTargetsForTest(Target);
        EXPECT_EQ(modDeepFineCount::Count(Band, Waiting, Poll), Fine)
            << (Target == 0 ? "dispatched" : hwy::TargetName(Target));
        if (Target != 0) hwy::SetSupportedTargetsForTest(0);
    }
    for (std::size_t i = 0; i < Waiting.size(); i += 17)
        EXPECT_EQ(modDeepFineCount::Count(Band, {Waiting[i]}, Poll)[0], Fine[i]) << "alone, pixel " << i;
}

// A pixel whose escape test no bound can settle goes on to the direct count, and one that the finer
// count settles does not. Against the orbit of C = 1 (Z_0 = 1, Z_1 = 2), the pixel c = 1 - 3 * 2^-60
// has z_1 = 2 - 9 * 2^-60 + 9 * 2^-120, inside by far less than doubles tell apart (its double is 2,
// which the plain test would count out at 1), and escapes at 2; the pixel c = 1 + 2^-30 escapes at 1
// by a margin of 2^-26.
TEST(DeepFineCount, LeavesWhatItCannotSettleToTheDirectCount) {
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::Compute("1", "0", 64, 1023, Never);
    const cFloat53Exp32 Step = cFloat53Exp32::FromParts(1.0, -60);
    const modDeepBand::cBand Band(*Orbit, cFloat53Exp32::FromParts(-3.0, -60), cFloat53Exp32(), Step, Step);
    ASSERT_TRUE(modDeepFineCount::Serves(Band));
    modDeepBand::cStopPoll Poll(Never);
    const std::int64_t Far = (std::int64_t{1} << 30) + 3; // c = 1 + 2^-30
    EXPECT_EQ(modDeepFineCount::Count(Band, {{0, 0}, {Far, 0}}, Poll),
              (std::vector<std::int32_t>{modDeepFineCount::Open, 1}));
    std::int64_t Before = modDeepRecount::Direct();
    EXPECT_EQ(modDeepRecount::Count(Band, 0, 0, Poll), 2);
    EXPECT_EQ(modDeepRecount::Direct() - Before, 1);
    Before = modDeepRecount::Direct();
    EXPECT_EQ(modDeepRecount::Count(Band, Far, 0, Poll), 1);
    EXPECT_EQ(modDeepRecount::Direct() - Before, 0);
    // The band's own recount of the first takes the same way.
    Before = modDeepRecount::Direct();
    EXPECT_EQ(modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, 0, 0), Poll), 2);
    EXPECT_EQ(modDeepRecount::Direct() - Before, 1);
}

// A requested stop ends a finer count, as it ends a band.
TEST(DeepFineCount, StopsWhenAsked) {
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::Compute("-1", "0", 64, 65535, Never); // inside: every step
    const cFloat53Exp32 Step = cFloat53Exp32::FromParts(1.0, -60);
    const modDeepBand::cBand Band(*Orbit, cFloat53Exp32(), cFloat53Exp32(), Step, Step);
    std::atomic<std::uint64_t> Cancellations{1};
    const cCallStop Stop(Cancellations, 0);
    modDeepBand::cStopPoll Poll(Stop);
    EXPECT_THROW(modDeepFineCount::Count(Band, {{1, 1}}, Poll), cCallStop::cStopped);
}

} // namespace
