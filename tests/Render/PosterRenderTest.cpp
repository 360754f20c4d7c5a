// Posters through the real worker library: at one sample the window's exact picture, at N x N samples
// each pixel the mean in linear light of the exact colours of the N x N points it covers, also where
// a poster's points are wider than one worker band and come in tiles.

#include "App/modPosters.h"
#include "BandReference.h"
#include "Render/cPosterRender.h"
#include "Render/modLinearLight.h"
#include "Support/DirectCount.h"
#include "Support/KitFixture.h"
#include "Support/SmoothReference.h"
#include "View/cExactRect.h"
#include "modPalettes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

// sRGB's own formulas, written out here apart from the render's.
double Linear(std::uint32_t Channel) {
    const double v = static_cast<double>(Channel) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
std::uint32_t Stored(double L) {
    const double v = L <= 0.0031308 ? 12.92 * L : 1.055 * std::pow(L, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint32_t>(std::fmin(255.0, std::fmax(0.0, std::nearbyint(v * 255.0))));
}

struct cPosterCase {
    const char* Name;
    cBandView Rect; // MX, MY and the whole width and height in place of the steps
    std::int32_t Columns, Rows, Samples, StepLimit;
    std::int32_t Palette = 0;
    std::int32_t Shift = 0;
    bool Smooth = false;
};

std::ostream& operator<<(std::ostream& Out, const cPosterCase& C) {
    return Out << C.Name << " palette " << C.Palette << " shifted " << C.Shift
               << (C.Smooth ? " smooth " : " ") << C.Columns << "x" << C.Rows << " at " << C.Samples << " x "
               << C.Samples;
}

cPosterRender::cSettings SettingsOf(const cPosterCase& C) {
    cPosterRender::cSettings S;
    S.x = C.Rect.MX;
    S.y = C.Rect.MY;
    S.Width = C.Rect.xStep;
    S.Height = C.Rect.yStep;
    S.Columns = C.Columns;
    S.Rows = C.Rows;
    S.Samples = C.Samples;
    S.StepLimit = C.StepLimit;
    S.Palette = C.Palette;
    S.Shift = C.Shift;
    S.Smooth = C.Smooth;
    return S;
}

// A kit surface of a poster's size, mapped for the poster's life.
class cPosterTarget {
public:
    explicit cPosterTarget(const cPosterRender::cSettings& S)
        : Surface(KitGraphics->NewSurface(S.Columns, S.Rows, 0, Variant(), 0, 0)) {
        if (!Surface->MapPixels(View)) throw std::runtime_error("the poster's surface has no pixel memory");
    }
    ~cPosterTarget() { Surface->UnmapPixels(View); }
    cPosterTarget(const cPosterTarget&) = delete;
    cPosterTarget& operator=(const cPosterTarget&) = delete;

    const std::shared_ptr<cPixelSurface> Surface;
    cPixelView View;
};

// A poster that takes many seconds: far from done when a test stops or fails it.
cPosterRender::cSettings SlowPoster() {
    cPosterRender::cSettings S;
    S.Columns = 2000;
    S.Rows = 2000;
    S.Samples = 16;
    return S;
}

class Poster : public testing::TestWithParam<cPosterCase> {
protected:
    static void SetUpTestSuite() { EnsureKitLoaded(); }

    static std::vector<std::shared_ptr<cDispatch>> Workers(std::int32_t Count = 4) {
        return modPosters::NewWorkers(BasePath(), Count);
    }

    // The poster's pixels, row by row, rendered by Count workers; Complete tells whether it finished.
    static std::vector<std::uint32_t> Render(const cPosterRender::cSettings& S, bool& Complete,
                                             std::int32_t Count = 4) {
        const cPosterTarget Target(S);
        {
            cPosterRender Render(S, Workers(Count), Target.View);
            Complete = Render.Wait();
        }
        std::vector<std::uint32_t> Pixels;
        for (std::int32_t Row = 0; Row < Target.View.Height; ++Row) {
            const auto* Line = reinterpret_cast<const std::uint32_t*>(Target.View.Row(Row));
            Pixels.insert(Pixels.end(), Line, Line + Target.View.Width);
        }
        return Pixels;
    }
};

// The exact colours of the picture Samples times as wide and high, averaged per pixel in linear light
// (sums row by row, left to right); at one sample the window's picture, opaque.
TEST_P(Poster, EachPixelIsTheLinearMeanOfTheExactColoursOfItsPoints) {
    const cPosterCase& C = GetParam();
    const std::int32_t N = C.Samples;
    const cBandView Points{C.Rect.MX, C.Rect.MY, C.Rect.xStep / (static_cast<double>(C.Columns) * N),
                           C.Rect.yStep / (static_cast<double>(C.Rows) * N)};
    bool Complete = false;
    const std::vector<std::uint32_t> Pixels = Render(SettingsOf(C), Complete);
    modOrvane::cPalette Colours;
    modPalettes::BuildPalette(C.Palette, Colours);
    ASSERT_TRUE(Complete);
    // The colour of a point: its exact count's, in the palette shifted as asked.
    const auto Colour = [&](std::int64_t Row, std::int32_t Col) {
        if (C.Smooth)
            return ReferenceSmoothColour(
                Colours, ReferenceSmoothValue(Points.X(Col), Points.Y(Row), C.StepLimit), C.Shift);
        const auto Count =
            static_cast<std::uint32_t>(modOrvane::EscapeCount(Points.X(Col), Points.Y(Row), C.StepLimit));
        return modBandContract::ColourOf(Colours, Count, C.Shift);
    };
    int Wrong = 0;
    for (std::int32_t j = 0; j < C.Rows; ++j)
        for (std::int32_t i = 0; i < C.Columns; ++i) {
            std::uint32_t Expected;
            if (N == 1) {
                Expected = Colour(j, i) | 0xFF000000u;
            } else {
                double Sum[3] = {0, 0, 0};
                for (std::int32_t b = 0; b < N; ++b)
                    for (std::int32_t a = 0; a < N; ++a) {
                        const std::uint32_t P = Colour(std::int64_t{j} * N + b, i * N + a);
                        for (int k = 0; k < 3; ++k)
                            Sum[k] += Linear((P >> (16 - 8 * k)) & 255u);
                    }
                Expected = 0xFF000000u;
                for (int k = 0; k < 3; ++k)
                    Expected |= Stored(Sum[k] / (static_cast<double>(N) * N)) << (16 - 8 * k);
            }
            const std::uint32_t Actual = Pixels[static_cast<std::size_t>(j) * C.Columns + i];
            if (Actual != Expected && ++Wrong <= 5)
                ADD_FAILURE() << "pixel (" << i << ", " << j << "): expected 0x" << std::hex << Expected
                              << ", got 0x" << Actual;
        }
    EXPECT_EQ(Wrong, 0) << "pixels that differ";
}

// The start view, the rim of the cardioid at a raised limit, and posters whose points are wider than a
// band row (4096), so that a row comes in tiles and, at 3 x 3, a tile ends inside no pixel's points.
INSTANTIATE_TEST_SUITE_P(
    Cases, Poster,
    testing::Values(
        cPosterCase{"start", {-2.0, -1.21, 3.2, 2.4}, 160, 120, 1, 1023},
        cPosterCase{"rim", {RimView.MX, RimView.MY, 2e-3, 1.5e-3}, 96, 72, 1, 4095},
        cPosterCase{"wide", {-2.0, -1.21, 3.2, 2.4}, 4500, 5, 1, 1023},
        cPosterCase{"start", {-2.0, -1.21, 3.2, 2.4}, 80, 60, 2, 1023},
        cPosterCase{"rim", {RimView.MX, RimView.MY, 2e-3, 1.5e-3}, 48, 36, 3, 4095},
        cPosterCase{"wide", {-0.8, -0.2, 0.4, 0.3}, 1500, 3, 3, 1023},
        cPosterCase{"odd", {-0.8, -0.2, 0.4, 0.3}, 7, 5, 16, 1023},
        cPosterCase{"fire", {-0.8, -0.2, 0.4, 0.3}, 60, 45, 1, 1023, 1},
        cPosterCase{"grey", {-0.8, -0.2, 0.4, 0.3}, 40, 30, 2, 1023, 6},
        cPosterCase{"shifted", {RimView.MX, RimView.MY, 2e-3, 1.5e-3}, 96, 72, 1, 4095, 0, 40},
        cPosterCase{"ocean shifted", {-0.8, -0.2, 0.4, 0.3}, 40, 30, 2, 1023, 3, 201},
        cPosterCase{"smooth", {RimView.MX, RimView.MY, 2e-3, 1.5e-3}, 64, 48, 1, 4095, 0, 0, true},
        cPosterCase{"smooth sunset shifted", {-0.8, -0.2, 0.4, 0.3}, 40, 30, 2, 1023, 4, 90, true}));

// Every stored value comes back from linear light as itself; black and white meet at the grey the
// screen shows for their mix, not at the stored values' mean.
TEST(LinearLight, EncodesEveryStoredValueBackAndMixesInLight) {
    const auto& Decode = modLinearLight::DecodeTable();
    for (std::uint32_t s = 0; s < 256; ++s) {
        EXPECT_EQ(Decode[s], Linear(s)) << s;
        EXPECT_EQ(modLinearLight::Encode(Decode[s]), s) << s;
    }
    EXPECT_EQ(modLinearLight::EncodePixel((Decode[0] + Decode[255]) / 2, 0.0, 1.0), 0xFFBC00FFu);
}

// A worker that fails every tile, as a broken worker library would.
class cFailingWorker : public cDispatch {
public:
    std::string_view ClassName() const override { return "cFailingWorker"; }
    Variant CallMethod(std::string_view Name, std::span<const Variant>) override {
        throw std::runtime_error("the tile " + std::string(Name) + " failed on purpose");
    }
};

// The failure reaches the caller in the worker's words, and the others stop at it: the poster is far
// from done when the failing worker's first tile fails.
TEST_F(Poster, AFailingWorkerFailsTheRenderWithItsReason) {
    const cPosterRender::cSettings S = SlowPoster();
    const cPosterTarget Target(S);
    std::vector<std::shared_ptr<cDispatch>> Mixed = Workers(2);
    Mixed.push_back(std::make_shared<cFailingWorker>());
    cPosterRender Render(S, Mixed, Target.View);
    try {
        Render.Wait();
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "the tile CalcOrvaneTile failed on purpose");
    }
    EXPECT_LT(Render.RowsDone(), S.Rows);
}

// A cancelled poster stops after the tiles under way and says so; a poster outside the sizes is
// refused before any thread starts.
TEST_F(Poster, CancelsAndRefusesSizesOutOfRange) {
    const cPosterRender::cSettings S = SlowPoster();
    const cPosterTarget Target(S);
    {
        cPosterRender Render(S, Workers(2), Target.View);
        Render.Cancel();
        EXPECT_FALSE(Render.Wait());
        EXPECT_LT(Render.RowsDone(), S.Rows);
        EXPECT_TRUE(Render.Done());
    }
    struct cBad {
        std::int32_t Columns, Rows, Samples;
        const char* Named;
    };
    for (const cBad& B :
         {cBad{0, 10, 1, "width 0"}, cBad{32768, 10, 1, "width 32768"}, cBad{10, -1, 1, "height -1"},
          cBad{10, 10, 0, "samples 0"}, cBad{10, 10, 17, "samples 17"}}) {
        cPosterRender::cSettings Bad;
        Bad.Columns = B.Columns;
        Bad.Rows = B.Rows;
        Bad.Samples = B.Samples;
        EXPECT_NE(cPosterRender::Refusal(Bad).find(B.Named), std::string::npos)
            << cPosterRender::Refusal(Bad);
        EXPECT_THROW(cPosterRender(Bad, Workers(1), Target.View), std::invalid_argument) << B.Named;
    }
}

// The rectangle of the direct count's picture of Columns x Rows at Place: centred on it, square pixels
// of Width / Columns.
cExactRect RectOf(const DirectCount::cPlace& Place, std::int32_t Columns, std::int32_t Rows) {
    const mpfr_prec_t Bits = DirectCount::cDeepPicture::BitsFor(Place.Width, Columns) + 64;
    const cMpfrFloat Cx = *cMpfrFloat::FromDecimal(Place.CentreX, Bits);
    const cMpfrFloat Cy = *cMpfrFloat::FromDecimal(Place.CentreY, Bits);
    const cMpfrFloat Step = *cMpfrFloat::FromDecimal(Place.Width, Bits) / static_cast<double>(Columns);
    return cExactRect(Cx - Step * (Columns / 2.0), Cy - Step * (Rows / 2.0),
                      Step * static_cast<double>(Columns), Step * static_cast<double>(Rows));
}

// A poster past doubles, computed on the deep path: its colours are those of the direct count (the
// deep band's own bound: at least 99.9 % equal, the rest one step off), at the window's size and in a
// row wider than a band, whose tiles past column 4096 start at their own differences, and in another
// palette, which the poster colours from the tile's counts.
TEST_F(Poster, PastDoublesTheColoursAreThoseOfTheDirectCount) {
    const DirectCount::cPlace Place = DirectCount::Places()[1];
    ASSERT_EQ(std::string(Place.Width), "5.1e-55");
    struct cDeepCase {
        std::int32_t Columns, Rows, Palette, FirstColumn, LastColumn;
    };
    std::int64_t Pixels = 0, Equal = 0, OffByOne = 0;
    for (const cDeepCase& C :
         {cDeepCase{64, 36, 0, 0, 63}, cDeepCase{4200, 2, 0, 4064, 4127}, cDeepCase{64, 36, 3, 0, 63}}) {
        const cExactRect R = RectOf(Place, C.Columns, C.Rows);
        ASSERT_FALSE(modNavigation::Resolvable(R, {C.Columns, C.Rows}));
        const cPosterRender::cSettings S =
            modPosters::SettingsAt(R, C.Columns, C.Rows, 1, Place.Limit, C.Palette);
        ASSERT_TRUE(S.Deep) << "a poster past doubles is computed on the deep path";
        bool Complete = false;
        const std::vector<std::uint32_t> Poster = Render(S, Complete);
        ASSERT_TRUE(Complete);
        modOrvane::cPalette Colours;
        modPalettes::BuildPalette(C.Palette, Colours);
        const DirectCount::cDeepPicture Picture(Place, C.Columns, C.Rows);
        std::vector<std::pair<std::int32_t, std::int32_t>> Points;
        for (std::int32_t Row = 0; Row < C.Rows; ++Row)
            for (std::int32_t Col = C.FirstColumn; Col <= C.LastColumn; ++Col)
                Points.emplace_back(Col, Row);
        const std::vector<std::int32_t> Direct = Picture.Counts(Points);
        std::int64_t Distinct = 0;
        for (std::size_t i = 0; i < Points.size(); ++i) {
            const auto [Col, Row] = Points[i];
            const std::uint32_t Actual = Poster[static_cast<std::size_t>(Row) * C.Columns + Col];
            const auto Colour = [&](std::int64_t Count) {
                return modBandContract::ColourOf(Colours, static_cast<std::uint32_t>(Count), 0) | 0xFF000000u;
            };
            ++Pixels;
            if (Actual == Colour(Direct[i]))
                ++Equal;
            else if (Actual == Colour(Direct[i] + 1) || (Direct[i] > 1 && Actual == Colour(Direct[i] - 1)))
                ++OffByOne;
            else
                ADD_FAILURE() << C.Columns << "x" << C.Rows << " palette " << C.Palette << ", pixel (" << Col
                              << ", " << Row << "): 0x" << std::hex << Actual << ", the direct count "
                              << std::dec << Direct[i] << " is 0x" << std::hex << Colour(Direct[i]);
            Distinct += i > 0 && Direct[i] != Direct[i - 1];
        }
        // A picture of one colour would prove little: the place shows structure.
        EXPECT_GT(Distinct, static_cast<std::int64_t>(Points.size()) / 20);
    }
    EXPECT_GE(Equal * 1000, Pixels * 999) << OffByOne << " of " << Pixels << " one step off";
}

// A worker that tells which of its calls a stop ended; every call and the stop go to the real worker.
class cWatchedWorker : public cDispatch {
public:
    explicit cWatchedWorker(std::shared_ptr<cDispatch> Inner) : Inner(std::move(Inner)) {}
    std::string_view ClassName() const override { return Inner->ClassName(); }
    Variant GetProperty(std::string_view Name) override { return Inner->GetProperty(Name); }
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override {
        try {
            return Inner->CallMethod(Name, Args);
        } catch (const cCallStop::cStopped&) {
            Stopped.emplace_back(Name);
            throw;
        }
    }
    void SetCallStop(const cCallStop* Stop) override { Inner->SetCallStop(Stop); }

    // Written by the render's thread only, read once the render has ended.
    std::vector<std::string> Stopped;

private:
    std::shared_ptr<cDispatch> Inner;
};

// Cancel reaches the workers' calls under way: a deep poster whose reference orbit alone would run for
// half a minute and more (its point lies inside the set, at a limit of 2^26 - 1 steps) is stopped in
// that orbit, and ends as cancelled, with no failure and no row.
TEST_F(Poster, CancelStopsADeepPosterInItsReferenceOrbit) {
    constexpr mpfr_prec_t Bits = 400;
    const cMpfrFloat Width = *cMpfrFloat::FromDecimal("1e-100", Bits);
    const cExactRect R(*cMpfrFloat::FromDecimal("-0.1", Bits), *cMpfrFloat::FromDecimal("0.1", Bits), Width,
                       Width * 0.75);
    const cPosterRender::cSettings S = modPosters::SettingsAt(R, 64, 48, 1, (1 << 26) - 1);
    ASSERT_TRUE(S.Deep);
    const cPosterTarget Target(S);
    std::vector<std::shared_ptr<cDispatch>> Two = Workers(2);
    const auto First = std::make_shared<cWatchedWorker>(Two.front());
    Two.front() = First;
    cPosterRender Render(S, Two, Target.View);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_FALSE(Render.Done()) << "the reference orbit of 2^26 steps cannot be done yet";
    Render.Cancel();
    EXPECT_FALSE(Render.Wait());
    EXPECT_EQ(Render.RowsDone(), 0);
    EXPECT_EQ(First->Stopped, std::vector<std::string>{std::string(DeepBand::PictureOrbitMethod)});
}

// With N x N samples past doubles each pixel is the linear mean of the N x N points that the poster N
// times as wide and as high has at one sample: the points sit where the picture of doubles puts them.
TEST_F(Poster, PastDoublesSamplesAreThePointsOfTheLargerPicture) {
    const DirectCount::cPlace Place = DirectCount::Places()[1];
    const cExactRect R = RectOf(Place, 64, 36);
    bool Complete = false;
    const std::vector<std::uint32_t> Sampled =
        Render(modPosters::SettingsAt(R, 64, 36, 2, Place.Limit), Complete);
    ASSERT_TRUE(Complete);
    const std::vector<std::uint32_t> Large =
        Render(modPosters::SettingsAt(R, 128, 72, 1, Place.Limit), Complete);
    ASSERT_TRUE(Complete);
    int Wrong = 0;
    std::int64_t Distinct = 0;
    for (std::int32_t j = 0; j < 36; ++j)
        for (std::int32_t i = 0; i < 64; ++i) {
            double Sum[3] = {0, 0, 0};
            for (std::int32_t b = 0; b < 2; ++b)
                for (std::int32_t a = 0; a < 2; ++a) {
                    const std::uint32_t P = Large[static_cast<std::size_t>(2 * j + b) * 128 + 2 * i + a];
                    for (int k = 0; k < 3; ++k)
                        Sum[k] += Linear((P >> (16 - 8 * k)) & 255u);
                }
            std::uint32_t Expected = 0xFF000000u;
            for (int k = 0; k < 3; ++k)
                Expected |= Stored(Sum[k] / 4.0) << (16 - 8 * k);
            const std::uint32_t Actual = Sampled[static_cast<std::size_t>(j) * 64 + i];
            Distinct += i > 0 && Actual != Sampled[static_cast<std::size_t>(j) * 64 + i - 1];
            if (Actual != Expected && ++Wrong <= 5)
                ADD_FAILURE() << "pixel (" << i << ", " << j << "): expected 0x" << std::hex << Expected
                              << ", got 0x" << Actual;
        }
    EXPECT_EQ(Wrong, 0) << "pixels that differ";
    EXPECT_GT(Distinct, 64 * 36 / 20);
}

} // namespace
