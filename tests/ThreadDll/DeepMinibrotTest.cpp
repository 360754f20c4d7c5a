// Deep pictures of a minibrot's surroundings against the direct count: the minibrot of period 527 by
// the point i (tests/Support/Nucleus.h), about 1e-382 across, whose reference orbit passes within
// 1e-204 of 0 every 527 steps.

#include "Support/DirectCount.h"
#include "Support/Nucleus.h"
#include "cBlaTable.h"
#include "cFloat53Exp32.h"
#include "modDeepBand.h"
#include "modDeepInterior.h"
#include "modDeepNucleus.h"
#include "modDeepOrbit.h"
#include "modDeepWideCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::int32_t DefaultLimit = 1023;

cFloat53Exp32 WideNumber(DirectCount::cWide W) {
    return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent);
}

// The picture as the worker's first pass takes it.
modDeepReference::cPicture ShapeOf(const DirectCount::cDeepPicture& Picture) {
    const cFloat53Exp32 Step = WideNumber(Picture.PixelStep());
    return {WideNumber(Picture.Dx0()), WideNumber(Picture.Dy0()), Step, Step, Picture.Columns, Picture.Rows};
}

// Whether two orbits keep the same points in the wide form, to the bit.
bool SameWidePoints(const modDeepOrbit::cOrbit& A, const modDeepOrbit::cOrbit& B) {
    if (A.Wide.size() != B.Wide.size()) return false;
    for (std::size_t k = 0; k < A.Wide.size(); ++k)
        if (A.Wide[k].ReMantissa != B.Wide[k].ReMantissa || A.Wide[k].ImMantissa != B.Wide[k].ImMantissa ||
            A.Wide[k].ReExponent != B.Wide[k].ReExponent || A.Wide[k].ImExponent != B.Wide[k].ImExponent)
            return false;
    return true;
}

struct cCounts {
    std::vector<std::int32_t> Deep, Direct;
};

// Every pixel of a Columns x Rows picture of Width about the nucleus, on the deep path (with the skip
// table or without) and by the direct count.
// The orbit keeps at most MaxPoints points.
cCounts CountsOf(const char* Width, std::int32_t Limit, std::int32_t Columns, std::int32_t Rows, bool Skips,
                 std::int64_t MaxPoints = modDeepOrbit::StepBudget()) {
    static const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
    const DirectCount::cPlace Place{"Minibrot527", Centre.first, Centre.second, Width, Limit};
    const DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                             Limit, Never, MaxPoints);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cFloat53Exp32 Dx0 = Wide(Picture.Dx0()), Dy0 = Wide(Picture.Dy0()),
                        Step = Wide(Picture.PixelStep());
    const cBlaTable Table =
        modDeepBand::TableOf(*Orbit, modDeepBand::DcBoundOf(Dx0, Dy0, Step, Step, Columns, Rows));
    const modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step, Skips ? &Table : nullptr);
    cCounts Counts;
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    modDeepBand::cStopPoll Poll(Never);
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        for (std::int32_t Col = 0; Col < Columns; ++Col) {
            Pixels.emplace_back(Col, Row);
            Counts.Deep.push_back(
                modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, Col, Row), Poll));
        }
    Counts.Direct = Picture.Counts(Pixels);
    return Counts;
}

// Near the reference's points by 0 a pixel's difference squares from 2^-607 to 2^-1214 in one step:
// in doubles that step loses dz^2 and dc, and every pixel then followed the reference and never
// escaped. Taken in the wide form, the surroundings escape as the direct count says.
TEST(DeepMinibrot, SurroundingsEscapeAsTheDirectCountSays) {
    for (const bool Skips : {false, true}) {
        const cCounts Counts = CountsOf("1e-380", 16383, 16, 9, Skips);
        std::int64_t Equal = 0, Escaped = 0;
        for (std::size_t i = 0; i < Counts.Deep.size(); ++i) {
            Equal += Counts.Deep[i] == Counts.Direct[i];
            Escaped += Counts.Direct[i] != 0;
            EXPECT_LE(std::abs(Counts.Deep[i] - Counts.Direct[i]), 1)
                << "pixel " << i << ", skips " << Skips << ": " << Counts.Deep[i] << ", the direct count is "
                << Counts.Direct[i];
        }
        EXPECT_GE(Equal * 100, static_cast<std::int64_t>(Counts.Deep.size()) * 99) << "skips " << Skips;
        EXPECT_GT(Escaped, static_cast<std::int64_t>(Counts.Deep.size()) / 2);
    }
}

// An orbit cut short by its budget after one period (Z_526, which the nucleus takes to 0, its last
// point) counts every pixel as the whole orbit does: a pixel reaching its end goes on from 0, which
// is where the nucleus's orbit goes on from too. The counts agree with the direct count far beyond
// the orbit's 527 steps.
TEST(DeepMinibrot, AnOrbitCutAfterOnePeriodCountsAsTheWholeOne) {
    for (const bool Skips : {false, true}) {
        const cCounts Whole = CountsOf("1e-380", 16383, 16, 9, Skips);
        const cCounts Cut = CountsOf("1e-380", 16383, 16, 9, Skips, 528);
        std::int64_t Equal = 0, Beyond = 0;
        for (std::size_t i = 0; i < Cut.Deep.size(); ++i) {
            Equal += Cut.Deep[i] == Cut.Direct[i];
            Beyond += Cut.Direct[i] > 527 || Cut.Direct[i] == 0;
            EXPECT_LE(std::abs(Cut.Deep[i] - Cut.Direct[i]), 1) << "pixel " << i << ", skips " << Skips;
            if (!Skips) {
                EXPECT_EQ(Cut.Deep[i], Whole.Deep[i]) << "pixel " << i;
            }
        }
        EXPECT_GE(Equal * 100, static_cast<std::int64_t>(Cut.Deep.size()) * 99) << "skips " << Skips;
        EXPECT_EQ(Beyond, static_cast<std::int64_t>(Cut.Deep.size())) << "every pixel outlives the orbit";
    }
}

// An orbit computed on from where it stopped is the orbit computed at the higher limit at once, point
// for point and in its state: whether it escapes between the limits, goes on to the new limit or is
// stopped by a budget.
TEST(DeepOrbit, ExtendingAnOrbitGivesTheOrbitOfTheHigherLimit) {
    const std::pair<std::string, std::string> Nucleus527 = Nucleus::ByI527();
    struct cCase {
        const char* Name;
        std::string X, Y;
        std::int32_t From, To;
        std::int64_t MaxPoints;
        bool Escapes, Truncated;
    };
    const cCase Cases[] = {
        {"escapes near step 3140", "0.250001", "0", 1023, 4095, 1 << 20, true, false},
        {"a point of the set", Nucleus527.first, Nucleus527.second, 1023, 4095, 1 << 20, false, false},
        {"stopped by the budget", Nucleus527.first, Nucleus527.second, 1023, 8191, 3000, false, true},
    };
    const cCallStop Never;
    for (const cCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto Short = modDeepOrbit::Compute(Case.X, Case.Y, 1400, Case.From, Never, Case.MaxPoints);
        ASSERT_TRUE(Short->Extends(Case.To));
        EXPECT_FALSE(Short->Serves(Case.To));
        EXPECT_TRUE(Short->Serves(Case.From) && Short->Serves(DefaultLimit));
        const auto Longer = modDeepOrbit::Extend(*Short, Case.To, Never, Case.MaxPoints);
        const auto Fresh = modDeepOrbit::Compute(Case.X, Case.Y, 1400, Case.To, Never, Case.MaxPoints);
        EXPECT_EQ(Longer->Escaped, Case.Escapes);
        EXPECT_EQ(Longer->Truncated, Case.Truncated);
        EXPECT_EQ(Fresh->Escaped, Case.Escapes);
        EXPECT_EQ(Fresh->Truncated, Case.Truncated);
        EXPECT_EQ(Longer->StepLimit, Case.To);
        ASSERT_EQ(Longer->Points(), Fresh->Points());
        if (Case.Truncated) {
            EXPECT_EQ(Longer->Points(), Case.MaxPoints);
        }
        EXPECT_TRUE(Longer->Re == Fresh->Re && Longer->Im == Fresh->Im);
        EXPECT_TRUE(SameWidePoints(*Longer, *Fresh));
        EXPECT_EQ(Longer->LastRe, Fresh->LastRe);
        EXPECT_EQ(Longer->LastIm, Fresh->LastIm);
        EXPECT_TRUE(Longer->Serves((1 << 30) - 1) == (Case.Escapes || Case.Truncated));
        if (Case.Escapes || Case.Truncated) {
            EXPECT_THROW(modDeepOrbit::Extend(*Longer, 16383, Never, Case.MaxPoints), std::invalid_argument);
        }
    }
    EXPECT_GE(modDeepOrbit::StepBudget(), std::int64_t{1} << 20);
}

// A picture of the minibrot whose middle lies off the nucleus, in the set: the worker's orbit for it is
// the nucleus's, of one period, found in the picture; its point is the nucleus to far below a pixel,
// and the picture's counts with it agree with the direct count, the interior's and the surroundings'.
TEST(DeepMinibrot, APictureOfTheMinibrotTakesItsNucleusAsTheReference) {
    const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
    const DirectCount::cPlace Place{"OffTheNucleus", DirectCount::Offset(Centre.first, 1.0, -397),
                                    DirectCount::Offset(Centre.second, -0.5, -397), "1e-395", 16383};
    const std::int32_t Columns = 16, Rows = 9;
    const DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const auto Wide = WideNumber;
    const cFloat53Exp32 Step = Wide(Picture.PixelStep());
    const cCallStop Never;
    const auto Orbit =
        modDeepNucleus::PictureOrbit(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits + 32,
                                     Place.Limit, ShapeOf(Picture), Never);
    ASSERT_EQ(Orbit->Period, 527);
    EXPECT_EQ(Orbit->Points(), 528);
    EXPECT_FALSE(Orbit->Escaped || Orbit->Truncated);
    // The nucleus to 2^-40 of a pixel.
    DirectCount::cBig Nx(Picture.OracleBits), Ny(Picture.OracleBits), Ex(Picture.OracleBits);
    DirectCount::Set(Nx.get(), Centre.first);
    DirectCount::Set(Ny.get(), Centre.second);
    for (auto [Found, Exact] :
         {std::pair(&Orbit->CentreRe, Nx.get()), std::pair(&Orbit->CentreIm, Ny.get())}) {
        ASSERT_EQ(mpfr_set_str(Ex.get(), Found->c_str(), 0, MPFR_RNDN), 0);
        mpfr_sub(Ex.get(), Ex.get(), Exact, MPFR_RNDN);
        EXPECT_LT(std::fabs(DirectCount::WideOf(Ex.get()).Mantissa) *
                      std::ldexp(1.0, DirectCount::WideOf(Ex.get()).Exponent - Step.Exponent() + 40),
                  1.0);
    }

    // The counts of the picture against the nucleus's orbit, every pixel, with its table and without.
    const auto From = [&](DirectCount::cWide Start, const std::string& Middle, const std::string& Nucleus) {
        DirectCount::cBig D(Picture.OracleBits), N(Picture.OracleBits);
        mpfr_set_str(D.get(), Middle.c_str(), 0, MPFR_RNDN);
        mpfr_set_str(N.get(), Nucleus.c_str(), 0, MPFR_RNDN);
        mpfr_sub(D.get(), D.get(), N.get(), MPFR_RNDN);
        mpfr_set_d(N.get(), Start.Mantissa, MPFR_RNDN);
        mpfr_mul_2si(N.get(), N.get(), Start.Exponent, MPFR_RNDN);
        mpfr_add(D.get(), D.get(), N.get(), MPFR_RNDN);
        return Wide(DirectCount::WideOf(D.get()));
    };
    const cFloat53Exp32 Dx0 = From(Picture.Dx0(), Picture.ReferenceX(), Orbit->CentreRe),
                        Dy0 = From(Picture.Dy0(), Picture.ReferenceY(), Orbit->CentreIm);
    const cBlaTable Table =
        modDeepBand::TableOf(*Orbit, modDeepBand::DcBoundOf(Dx0, Dy0, Step, Step, Columns, Rows));
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        for (std::int32_t Col = 0; Col < Columns; ++Col)
            Pixels.emplace_back(Col, Row);
    const std::vector<std::int32_t> Direct = Picture.Counts(Pixels);
    std::int64_t Inside = 0;
    for (const std::int32_t Count : Direct)
        Inside += Count == 0;
    EXPECT_GT(Inside, 0);
    EXPECT_LT(Inside, static_cast<std::int64_t>(Direct.size()));
    // With the table and without, with the proof of the inside and without, at 2^20 - 1 steps, where
    // the proof pays: it ends inside pixels, each with a disc of points about it, and never an outside
    // one. The direct count of 16383 steps holds at 2^20 - 1 for every pixel that escapes; a pixel it
    // finds inside that the band counts beyond 16383 is counted directly at 2^20 - 1.
    DirectCount::cPlace Deeper = Place;
    Deeper.Limit = (1 << 20) - 1;
    const DirectCount::cDeepPicture Longer(Deeper, Columns, Rows);
    for (const bool Skips : {false, true})
        for (const bool Shortcut : {false, true}) {
            SCOPED_TRACE(std::string(Skips ? "skips" : "steps") + (Shortcut ? ", shortcut" : ""));
            modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step, Skips ? &Table : nullptr);
            Band.Limit = Deeper.Limit;
            modDeepInterior::cProven Proven;
            if (Shortcut) Band.Proven = &Proven;
            modDeepBand::cStopPoll Poll(Never);
            std::int64_t Equal = 0;
            for (std::size_t i = 0; i < Pixels.size(); ++i) {
                const std::int32_t Count = modDeepBand::EscapeCount(
                    Band, modDeepBand::OffsetOf(Band, Pixels[i].first, Pixels[i].second), Poll);
                const std::int32_t Truth = Direct[i] == 0 && Count > Place.Limit
                                               ? Longer.Count(Pixels[i].first, Pixels[i].second)
                                               : Direct[i];
                Equal += Count == Truth;
                EXPECT_LE(std::abs(Count - Truth), 1) << "pixel " << i;
            }
            EXPECT_GE(Equal * 100, static_cast<std::int64_t>(Pixels.size()) * 99);
            if (Shortcut) {
                EXPECT_GT(Proven.Added(), 0) << "discs proven inside";
                EXPECT_LE(Proven.Added(), Inside);
            }
        }
}

// A picture centred on the nucleus keeps its middle's own orbit, cut after one period: Newton's first
// step leaves the middle in place, so neither Newton's steps nor the nucleus's orbit are computed again
// in binary numbers (over periods of a million steps, seconds each). The orbit is point for point the
// one ComputeNucleus makes for the middle, and serves every limit.
TEST(DeepMinibrot, APictureCentredOnTheNucleusKeepsItsMiddlesFirstPeriod) {
    const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
    const DirectCount::cPlace Place{"AtTheNucleus", Centre.first, Centre.second, "1e-395", 16383};
    const std::int32_t Columns = 16, Rows = 9;
    const DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const cCallStop Never;
    const std::int32_t Bits = Picture.ViewBits + 32;
    const auto Orbit = modDeepNucleus::PictureOrbit(Picture.ReferenceX(), Picture.ReferenceY(), Bits,
                                                    Place.Limit, ShapeOf(Picture), Never);
    ASSERT_EQ(Orbit->Period, 527);
    ASSERT_EQ(Orbit->Points(), 528);
    EXPECT_FALSE(Orbit->Escaped || Orbit->Truncated);
    EXPECT_TRUE(Orbit->Serves((1 << 30) - 1));
    EXPECT_EQ(Orbit->PrecisionBits, Bits);
    EXPECT_EQ(Orbit->CentreRe, Picture.ReferenceX());
    EXPECT_EQ(Orbit->CentreIm, Picture.ReferenceY());
    const auto Nucleus = modDeepOrbit::ComputeNucleus(Picture.ReferenceX(), Picture.ReferenceY(), Bits,
                                                      Place.Limit, 527, Never);
    ASSERT_TRUE(Nucleus);
    EXPECT_TRUE(Orbit->Re == Nucleus->Re && Orbit->Im == Nucleus->Im);
    EXPECT_TRUE(Orbit->ReLow == Nucleus->ReLow && Orbit->ImLow == Nucleus->ImLow);
    EXPECT_TRUE(SameWidePoints(*Orbit, *Nucleus));
}

// The proof of the inside is sound on its own: for the minibrot's pixels, at the states their orbits
// come back to after each period, discs from far below to far above the states' moves, over one period
// and over two, prove every pixel the direct count finds outside nothing, and prove pixels inside.
TEST(DeepMinibrot, TheProofOfTheInsideNeverHoldsOutside) {
    const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
    const DirectCount::cPlace Place{"AtTheNucleus", Centre.first, Centre.second, "4e-395", 65535};
    const std::int32_t Columns = 24, Rows = 12;
    const DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cFloat53Exp32 Step = Wide(Picture.PixelStep()), Dx0 = Wide(Picture.Dx0()),
                        Dy0 = Wide(Picture.Dy0());
    const cCallStop Never;
    const auto Orbit = modDeepOrbit::ComputeNucleus(Picture.ReferenceX(), Picture.ReferenceY(),
                                                    Picture.ViewBits, Place.Limit, 527, Never);
    ASSERT_TRUE(Orbit);
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        for (std::int32_t Col = 0; Col < Columns; ++Col)
            Pixels.emplace_back(Col, Row);
    const std::vector<std::int32_t> Direct = Picture.Counts(Pixels);
    const modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step);
    std::int64_t ProvedInside = 0, Outside = 0, Tried = 0;
    for (std::size_t i = 0; i < Pixels.size(); ++i) {
        const modDeepBand::cOffset Dc = modDeepBand::OffsetOf(Band, Pixels[i].first, Pixels[i].second);
        Outside += Direct[i] != 0;
        // The pixel's states after each period: z_(k p) from z_0 = 0, the band's own steps in the wide
        // form (the differences lie far below doubles), without any rebase inside a period.
        using cWide = cFloat53Exp32;
        cWide Zr, Zi;
        bool Proved = false;
        for (std::int32_t Periods = 1; Periods <= 6 && !Proved; ++Periods) {
            cWide Dr = Zr, Di = Zi;
            bool Escaped = false;
            for (std::size_t m = 0; m < 527 && !Escaped; ++m) {
                const cWide Wr = Orbit->Wide[m].Re(), Wi = Orbit->Wide[m].Im();
                const cWide Ar = Wr.Scaled(1) + Dr, Ai = Wi.Scaled(1) + Di;
                const cWide Nr = (Ar * Dr - Ai * Di) + Dc.Re, Ni = (Ar * Di + Ai * Dr) + Dc.Im;
                Dr = Nr;
                Di = Ni;
                const double Xr = (Orbit->Wide[m + 1].Re() + Dr).ToDouble(),
                             Xi = (Orbit->Wide[m + 1].Im() + Di).ToDouble();
                Escaped = Xr * Xr + Xi * Xi >= 4.0;
            }
            if (Escaped) break;
            const cWide Size = cWide::AbsMax(Zr, Zi);
            Zr = Orbit->Wide[527].Re() + Dr;
            Zi = Orbit->Wide[527].Im() + Di;
            if (Periods < 2) continue;
            // Over one period, and over two (the cycles of the minibrot's bulb of period 1054).
            for (const int Scale : {-40, -20, -8, -3, 0})
                for (const std::int32_t Cycle : {1, 2}) {
                    const cWide Rho = cWide::AbsMax(Size, cWide::AbsMax(Zr, Zi)).Scaled(Scale);
                    const cWide Radius = modDeepInterior::ProveInside(
                        *Orbit, Dc.Re, Dc.Im, Step.Scaled(-40), {Step.Scaled(2), Step.Scaled(-10)},
                        Zr.ToDouble(), Zi.ToDouble(), {Rho, Rho.Scaled(-2), Rho.Scaled(-4)}, Cycle);
                    ++Tried;
                    if (Radius.Mantissa() >= 0.0) {
                        Proved = true;
                        EXPECT_EQ(Direct[i], 0)
                            << "pixel " << i << " proven inside, the direct count is " << Direct[i];
                    }
                }
        }
        ProvedInside += Proved;
    }
    EXPECT_GT(Outside, 0);
    EXPECT_GT(Tried, Outside);
    EXPECT_GT(ProvedInside, 0);
}

// The wide count, which a pixel in the wide form takes where the bound of doubles leaves an escape test
// open: every pixel of a small picture of a minibrot below 1e-400, whose pixels pass by the nucleus's
// return to 0 once a period and are in the wide form there, either inside or escaping after up to
// some ten thousand steps, has the direct count's count, none left open; and a picture above the wide
// form, or one without a skip table, is none that it serves.
TEST(DeepMinibrot, TheWideCountGivesTheDirectCount) {
    const std::pair<std::string, std::string> Centre = Nucleus::ByI540();
    const DirectCount::cPlace Place{"Minibrot540", Centre.first, Centre.second, "1e-405", 16383};
    const std::int32_t Columns = 8, Rows = 5;
    DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const cCallStop Never;
    const auto Orbit = modDeepNucleus::PictureOrbit(Picture.ReferenceX(), Picture.ReferenceY(),
                                                    Picture.ViewBits, Place.Limit, ShapeOf(Picture), Never);
    ASSERT_EQ(Orbit->Period, 540);
    Picture.SetReference(Orbit->CentreRe, Orbit->CentreIm);
    const cFloat53Exp32 Dx0 = WideNumber(Picture.Dx0()), Dy0 = WideNumber(Picture.Dy0()),
                        Step = WideNumber(Picture.PixelStep());
    const cBlaTable Table =
        modDeepBand::TableOf(*Orbit, modDeepBand::DcBoundOf(Dx0, Dy0, Step, Step, Columns, Rows));
    const modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step, &Table);
    ASSERT_TRUE(modDeepWideCount::Serves(Band));
    EXPECT_FALSE(modDeepWideCount::Serves(modDeepBand::cBand(*Orbit, Dx0, Dy0, Step, Step)));
    const cFloat53Exp32 Coarse = cFloat53Exp32::FromParts(1.0, -800);
    EXPECT_FALSE(modDeepWideCount::Serves(modDeepBand::cBand(*Orbit, Dx0, Dy0, Coarse, Coarse, &Table)));
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        for (std::int32_t Col = 0; Col < Columns; ++Col)
            Pixels.emplace_back(Col, Row);
    const std::vector<std::int32_t> Direct = Picture.Counts(Pixels);
    modDeepBand::cStopPoll Poll(Never);
    std::int64_t Escaped = 0, Inside = 0;
    for (std::size_t i = 0; i < Pixels.size(); ++i) {
        const std::int32_t Count = modDeepWideCount::Count(Band, Pixels[i].first, Pixels[i].second, Poll);
        EXPECT_EQ(Count, Direct[i]) << "pixel (" << Pixels[i].first << ", " << Pixels[i].second << ")";
        Escaped += Direct[i] > 0;
        Inside += Direct[i] == 0;
    }
    // Both kinds of pixel are there.
    EXPECT_GT(Escaped, 0);
    EXPECT_GT(Inside, 0);
}

} // namespace
