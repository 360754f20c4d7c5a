// A deep pixel's start: its difference from the reference point as the band holds it (OffsetOf), and
// the bound's claim that this lies within the pixel's start bound of the exact difference of its
// point, the reference plus Dx0 + col * xStep + (Dy0 + row * yStep) i, against the binary library.

#include "Support/DirectCount.h"
#include "cFloat53Exp32.h"
#include "modDeepBand.h"
#include "modDeepOrbit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DirectCount::cBig;

cFloat53Exp32 Wide(DirectCount::cWide W) {
    return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent);
}

void Exact(mpfr_ptr Into, const cFloat53Exp32& V) {
    mpfr_set_d(Into, V.Mantissa(), MPFR_RNDN);
    if (!V.IsZero()) mpfr_mul_2si(Into, Into, V.Exponent(), MPFR_RNDN);
}

// Into <- Start + Index * Step exactly (Into has the bits for it).
void ExactAlong(mpfr_ptr Into, cFloat53Exp32 Start, std::int64_t Index, cFloat53Exp32 Step) {
    cBig S(64), Product(128);
    Exact(S.get(), Step);
    mpfr_mul_si(Product.get(), S.get(), static_cast<long>(Index), MPFR_RNDN);
    Exact(S.get(), Start);
    mpfr_add(Into, S.get(), Product.get(), MPFR_RNDN);
}

// Into <- the distance in the plane from the pixel's difference in doubles to its exact one, rounded up.
void MissOf(mpfr_ptr Into, const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc) {
    // Bits for the exact sums of a 53-bit Dx0, a 117-bit product and a double up to 2^1000 apart.
    cBig Re(1200), Im(1200);
    ExactAlong(Re.get(), Band.Dx0, Dc.Col, Band.xStep);
    ExactAlong(Im.get(), Band.Dy0, Dc.Row, Band.yStep);
    mpfr_sub_d(Re.get(), Re.get(), Dc.ReD, MPFR_RNDN);
    mpfr_sub_d(Im.get(), Im.get(), Dc.ImD, MPFR_RNDN);
    mpfr_hypot(Into, Re.get(), Im.get(), MPFR_RNDU);
}

struct cStartCase {
    const char* Place;
    bool Moved; // the reference at a pixel away from the middle, as where the middle's orbit ends early
};

class DeepStart : public testing::TestWithParam<cStartCase> {};

// At the places in doubles (below 1e-300 the pixels start in the wide form, which carries no bound),
// with the reference at the middle of a 1920 x 1080 picture and at a pixel away from it, every pixel
// within 24 of the reference's and a grid over the whole picture: the start bound holds the miss, and
// each step's term for dc holds the miss and the rounding of the step's sum with dc. Next to the
// reference Dx0 + col * xStep cancels: the product's rounding, up to half a unit of its last place, is
// many times dc's (the reference's own pixel holds dc = 0 with its exact point some 2^-45 of a step
// away), which a bound taken of |dc| alone misses.
TEST_P(DeepStart, TheStartBoundHoldsTheRoundingOfDc) {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
    const cStartCase Case = GetParam();
    const auto Places = DirectCount::Places();
    const auto Place = std::find_if(Places.begin(), Places.end(), [&](const DirectCount::cPlace& P) {
        return Case.Place == std::string(P.Name);
    });
    ASSERT_NE(Place, Places.end());
    constexpr std::int32_t Columns = 1920, Rows = 1080;
    DirectCount::cDeepPicture Picture(*Place, Columns, Rows);
    const std::int32_t RefCol = Case.Moved ? 795 : Columns / 2, RefRow = Case.Moved ? 165 : Rows / 2;
    if (Case.Moved) Picture.MoveReference(RefCol, RefRow);
    const cCallStop Never;
    const auto Orbit =
        modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits, 1023, Never);
    const cFloat53Exp32 Step = Wide(Picture.PixelStep());
    const modDeepBand::cBand Band(*Orbit, Wide(Picture.Dx0()), Wide(Picture.Dy0()), Step, Step);
    // The same picture with a step of 2^905 and of 2^-1041 (its differences below the normal doubles, as
    // at 4e-311), and with Dx0 = 1 and a step of 2^-950: OffsetOf takes their misses other ways than in
    // doubles, each the exact miss but where its size falls below the normal range, which it bounds.
    const auto Resized = [&](std::int32_t Exponent, bool Far) {
        const std::int32_t By = Exponent - Step.Exponent();
        return modDeepBand::cBand(*Orbit, Far ? cFloat53Exp32(1.0) : Band.Dx0.Scaled(By), Band.Dy0.Scaled(By),
                                  Step.Scaled(By), Step.Scaled(By));
    };
    const modDeepBand::cBand Others[] = {Resized(905, false), Resized(-1041, false), Resized(-950, true)};
    std::int64_t Loose = 0;
    const auto IsTheMiss = [&](const modDeepBand::cBand& Of, std::int32_t Col, std::int32_t Row) {
        const modDeepBand::cOffset Dc = modDeepBand::OffsetOf(Of, Col, Row);
        cBig Miss(64), Low(64), High(64);
        MissOf(Miss.get(), Of, Dc);
        mpfr_mul_2si(Low.get(), Miss.get(), 51, MPFR_RNDN);
        mpfr_mul_d(High.get(), Low.get(), 1.0 + 0x1p-46, MPFR_RNDU);
        return mpfr_cmp_d(Low.get(), Dc.RoundingSize) <= 0 &&
               (mpfr_cmp_d(High.get(), Dc.RoundingSize) >= 0 || Dc.RoundingSize < 0x1p-1022);
    };

    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (std::int32_t Row = RefRow - 24; Row <= RefRow + 24; ++Row)
        for (std::int32_t Col = RefCol - 24; Col <= RefCol + 24; ++Col)
            Pixels.emplace_back(Col, Row);
    for (std::int32_t Row = 0; Row < Rows; Row += 29)
        for (std::int32_t Col = 0; Col < Columns; Col += 37)
            Pixels.emplace_back(Col, Row);
    cBig Miss(64), Bound(64);
    std::int64_t BeyondDc = 0, Failing = 0;
    std::string First;
    for (const auto& [Col, Row] : Pixels) {
        const modDeepBand::cOffset Dc = modDeepBand::OffsetOf(Band, Col, Row);
        const modDeepBand::cPixel P = modDeepBand::StartOf(Band, Dc);
        ASSERT_FALSE(P.Wide);
        MissOf(Miss.get(), Band, Dc);
        const double DcPart = std::max(std::fabs(Dc.ReD), std::fabs(Dc.ImD));
        mpfr_set_d(Bound.get(), modDeepBand::StartBound(DcPart), MPFR_RNDN);
        BeyondDc += mpfr_cmp(Miss.get(), Bound.get()) > 0;
        mpfr_set_d(Bound.get(), P.Bound, MPFR_RNDN);
        const bool Start = mpfr_cmp(Miss.get(), Bound.get()) <= 0;
        // Each step adds dc again: its miss, and the sum's rounding of 2^-53 of each part of dc.
        const double Term = modDeepBand::DcTerm(modDeepBand::DcSizeOf(Dc));
        mpfr_set_d(Bound.get(), Term, MPFR_RNDN);
        mpfr_sub_d(Bound.get(), Bound.get(), 0x1p-52 * DcPart, MPFR_RNDD);
        const bool Steps = mpfr_cmp(Miss.get(), Bound.get()) <= 0;
        Loose += !IsTheMiss(Band, Col, Row);
        for (const modDeepBand::cBand& Other : Others)
            Loose += !IsTheMiss(Other, Col, Row);
        if (Start && Steps) continue;
        if (Failing++ > 0) continue;
        const double S = Step.ToDouble();
        std::ostringstream Text;
        Text << "pixel (" << Col << ", " << Row << ") of dc " << Dc.ReD / S << ", " << Dc.ImD / S
             << " steps misses by " << mpfr_get_d(Miss.get(), MPFR_RNDU) / S << " steps; its start bound "
             << P.Bound / S << " steps, its term a step " << Term / S;
        First = Text.str();
    }
    EXPECT_EQ(Failing, 0) << "of " << Pixels.size() << " pixels, the first " << First;
    EXPECT_EQ(Loose, 0) << "offsets whose RoundingSize is not 2^51 times their miss";
    // The picture has the pixels whose miss a bound of |dc| alone does not hold.
    std::cout << Case.Place << (Case.Moved ? ", reference moved" : "") << ": " << BeyondDc << " of "
              << Pixels.size() << " pixels miss by more than 2^-51 |dc|\n";
    EXPECT_GT(BeyondDc, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, DeepStart,
                         testing::Values(cStartCase{"SeahorseFirstDeep", false},
                                         cStartCase{"SeahorseFirstDeep", true},
                                         cStartCase{"Width5e55", false}, cStartCase{"Width5e55", true},
                                         cStartCase{"Width1_8e157", false}, cStartCase{"Width1_8e157", true}),
                         [](const auto& Info) {
                             return std::string(Info.param.Place) + (Info.param.Moved ? "Moved" : "Middle");
                         });

// The escape count of the real point C, z <- z^2 + c from z = c in the binary library.
std::int32_t RealCount(mpfr_srcptr C, std::int32_t Limit) {
    const mpfr_prec_t Bits = mpfr_get_prec(C) + 64;
    cBig Z(Bits), Norm(Bits);
    mpfr_set(Z.get(), C, MPFR_RNDN);
    for (std::int32_t n = 0;; ++n) {
        mpfr_sqr(Norm.get(), Z.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(Norm.get(), 4) >= 0) return n;
        if (n == Limit) return 0;
        mpfr_add(Z.get(), Norm.get(), C, MPFR_RNDN);
    }
}

// The pixel at the reference itself, whose count changes within its miss: a column of 1536 and a step
// of (1 + 2^-52) 2^-22 round their product half a unit of its last place up, to -Dx0, so the band holds
// dc = 0 while the pixel's exact point lies 2^-65 (2^-43 of a step) below the reference. The reference
// lies 2^-67 past the point where the count of 1/4 + 2^-20 + t drops by one, which there changes by
// one about every 2^-31 of t: the reference's own orbit escapes a step sooner than the pixel's, by a
// margin of |z|^2 - 4 of about 2^-35, that no rounding of its steps hides. The pixel's count is the
// direct count of its exact point, in the scalar code and in the vector code's lanes.
TEST(DeepReferencePixel, TakesTheCountOfItsExactPoint) {
    constexpr std::int32_t Column = 1536, Limit = 8191;
    const cFloat53Exp32 Step = cFloat53Exp32::FromParts(1.0 + 0x1p-52, -22);
    const cFloat53Exp32 Dx0 = -(cFloat53Exp32(static_cast<double>(Column)) * Step);
    // Where the count drops: the least t (to 2^-100) at which the count is that of 1/4 + 2^-20 less one.
    cBig Low(200), High(200), Mid(200);
    mpfr_set_d(Low.get(), 0.25 + 0x1p-20, MPFR_RNDN);
    const std::int32_t Deeper = RealCount(Low.get(), Limit);
    ASSERT_GT(Deeper, 1000);
    mpfr_add_d(High.get(), Low.get(), 0x1p-28, MPFR_RNDN);
    ASSERT_LT(RealCount(High.get(), Limit), Deeper);
    while (true) {
        mpfr_sub(Mid.get(), High.get(), Low.get(), MPFR_RNDN);
        if (mpfr_cmp_d(Mid.get(), 0x1p-100) <= 0) break;
        mpfr_add(Mid.get(), Low.get(), High.get(), MPFR_RNDN);
        mpfr_div_2ui(Mid.get(), Mid.get(), 1, MPFR_RNDN);
        mpfr_set(RealCount(Mid.get(), Limit) < Deeper ? High.get() : Low.get(), Mid.get(), MPFR_RNDN);
    }
    cBig C(128), Point(400);
    mpfr_add_d(C.get(), High.get(), 0x1p-67, MPFR_RNDN);
    const std::string Text = DirectCount::HexText(C.get());
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::Compute(Text, "0", 128, Limit, Never);
    const modDeepBand::cBand Band(*Orbit, Dx0, cFloat53Exp32(), Step, Step);
    const modDeepBand::cOffset Dc = modDeepBand::OffsetOf(Band, Column, 0);
    ASSERT_EQ(Dc.ReD, 0.0);
    ExactAlong(Point.get(), Dx0, Column, Step);
    mpfr_add(Point.get(), Point.get(), C.get(), MPFR_RNDN);
    const std::int32_t Direct = RealCount(Point.get(), Limit);
    ASSERT_NE(Direct, RealCount(C.get(), Limit)) << "the pixel's count does not change within its miss";
    modDeepBand::cStopPoll Poll(Never);
    EXPECT_EQ(modDeepBand::EscapeCount(Band, Dc, Poll), Direct);
    std::vector<std::uint32_t> Scalar(Column + 1), Lanes(Column + 1);
    modDeepBand::CalcRowScalar(nullptr, Band, 0, Column + 1, Scalar.data(), Poll);
    modDeepBand::CalcRow(nullptr, Band, 0, Column + 1, Lanes.data(), Poll);
    EXPECT_EQ(Scalar[Column], static_cast<std::uint32_t>(Direct));
    EXPECT_EQ(Lanes[Column], static_cast<std::uint32_t>(Direct));
}

} // namespace
