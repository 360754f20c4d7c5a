// The view's render cycle on the real kit with the real worker library: whole pictures assembled
// from the workers' bands, compared pixel by pixel with the numeric core's own escape counts.

#include "GlowButton/cwGlowButton.h"
#include "Support/DirectCount.h"
#include "Support/ExactPicture.h"
#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"
#include "modDeepOrbit.h"
#include "modDeepReference.h"
#include "modPalettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

cWidgetCore::cEvents& Events(const cwOrvaneView& View) {
    return View.Widget()->Events;
}

class OrvaneViewOnKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureKitLoaded(); }
    void SetUp() override { Host = std::make_shared<cViewHost>(); }

    std::shared_ptr<cViewHost> Host;
};

TEST_F(OrvaneViewOnKit, DefaultPictureIsExactAndMakesTheViewVisible) {
    Host->AddView(std::nullopt);
    EXPECT_EQ(Host->View->GetThreadCount(), KitRoot->CpuCoreCount());
    Host->Resize(800, 600);
    EXPECT_FALSE(Host->View->Widget()->Visible());
    ASSERT_TRUE(Host->WaitForPictures(1));
    EXPECT_TRUE(Host->View->Widget()->Visible());
    ExpectExactPicture(*Host->View);

    const auto& Done = Host->Done.at(0);
    EXPECT_EQ(Done.Sender.lock(), Host->View);
    EXPECT_EQ(Done.Rectangle, "(x=-2, y=-1.21, Width=3.2, Height=2.4)");
    EXPECT_EQ(KitGraphics->ImageStore()->Item(Done.Key), Host->View->GetImageSurface());
    EXPECT_GE(Done.Seconds, 0.0f);
    std::printf("default picture 800 x 600: %.1f ms with %d workers\n", Done.Seconds * 1000.0,
                Host->View->GetThreadCount());
}

struct cSizeCase {
    float Width, Height;
    std::int32_t Workers;
};

void PrintTo(const cSizeCase& Case, std::ostream* Out) {
    *Out << Case.Width << " x " << Case.Height << " with " << Case.Workers << " workers";
}

class OrvaneViewSizes : public OrvaneViewOnKit, public ::testing::WithParamInterface<cSizeCase> {};

TEST_P(OrvaneViewSizes, PictureIsExact) {
    const auto& Case = GetParam();
    Host->AddView(Case.Workers);
    Host->Resize(Case.Width, Case.Height);
    ASSERT_TRUE(Host->WaitForPictures(1));
    EXPECT_EQ(Host->View->GetActiveThreads(), 0);
    ExpectExactPicture(*Host->View);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrvaneViewSizes,
                         ::testing::Values(cSizeCase{800, 601, 4}, cSizeCase{800, 20, 4},
                                           cSizeCase{333, 77, 3}, cSizeCase{4100, 24, 2}));

TEST_F(OrvaneViewOnKit, NewPictureWhileComputingGetsNoBandOfTheOldOne) {
    // A picture inside the set is slow enough (every point iterates 1023 times) to be interrupted.
    for (const char* Key : {"Undo", "Redo"})
        KitGraphics->ImageStore()->AddSurface(Key, KitGraphics->NewSurface(24, 120, 0, Variant(), 0, 0));
    Host->AddView(4);
    auto Undo = std::make_shared<cwGlowButton>();
    Host->View->Widgets()->Add(Undo, "Undo", 6, 8, 0, 0, true, 0);
    Host->View->Widgets()->Add(std::make_shared<cwGlowButton>(), "Redo", 32, 8, 0, 0, true, 0);
    auto& Events = Host->View->Widget()->Events;
    Host->Resize(800, 600);
    ASSERT_TRUE(Host->WaitForPictures(1));

    Events.MouseDown(1, 0, 340, 230); // about -0.64 - 0.29i to -0.24 + 0.11i: all inside the set
    Events.MouseUp(1, 0, 465, 330);
    ASSERT_EQ(Host->View->GetActiveThreads(), 4);
    int Polls = 0;
    KitGraphics->FormSet()->RunMessageLoopUntil([&] { return ++Polls >= 3; }, 10);
    ASSERT_EQ(Host->Done.size(), 1u) << "the slow picture finished before it could be interrupted";

    Events.DblClick();
    EXPECT_EQ(Host->View->GetActiveThreads(), 4) << "restarted with every worker";
    Polls = 0;
    KitGraphics->FormSet()->RunMessageLoopUntil([&] { return ++Polls >= 3; }, 10);
    ASSERT_EQ(Host->Done.size(), 1u);

    // Back to the start rectangle while the slow one is still being computed.
    Events.BubblingEvent(Undo, "W_Click", {});
    ASSERT_TRUE(Host->WaitForPictures(2));
    EXPECT_EQ(Host->Done.back().Rectangle, "(x=-2, y=-1.21, Width=3.2, Height=2.4)");
    ExpectExactPicture(*Host->View);
    // Nothing of the interrupted pictures arrives later either.
    Polls = 0;
    KitGraphics->FormSet()->RunMessageLoopUntil([&] { return ++Polls >= 50; }, 0.5);
    EXPECT_EQ(Host->Done.size(), 2u);
    ExpectExactPicture(*Host->View);
}

// Near the seahorse valley, where many counts lie between 1023 and 4095: the picture at each limit
// is exact, and the limit changes it.
TEST_F(OrvaneViewOnKit, PictureAtEachStepLimitIsExact) {
    Host->AddView(3);
    Host->Resize(320, 240);
    ASSERT_TRUE(Host->WaitForPictures(1));
    auto& Events = Host->View->Widget()->Events;
    Events.MouseDown(1, 0, 124, 129); // about -0.76 + 0.08i to -0.72 + 0.12i
    Events.MouseUp(1, 0, 128, 133);
    ASSERT_TRUE(Host->WaitForPictures(2));
    ExpectExactPicture(*Host->View);

    const auto& Coords = Host->View->GetCoords();
    const cBandView Plane{Coords.x, Coords.y, Host->View->GetxStep(), Host->View->GetyStep()};
    int Changed = 0;
    for (std::int32_t Row = 0; Row < 240; Row += 3)
        for (std::int32_t Column = 0; Column < 320; Column += 3)
            Changed += ReferencePixel(ReferencePalette(), Plane, Row, Column, 4095) !=
                       ReferencePixel(ReferencePalette(), Plane, Row, Column, 1023);
    ASSERT_GT(Changed, 0) << "the view shows the same picture at both limits";

    Host->View->SetStepLimit(4095);
    ASSERT_TRUE(Host->WaitForPictures(3));
    EXPECT_EQ(Host->Done.back().Rectangle, Coords.ToString());
    ExpectExactPicture(*Host->View);
    Host->View->SetStepLimit(1023);
    ASSERT_TRUE(Host->WaitForPictures(4));
    ExpectExactPicture(*Host->View);
}

// A deep picture whose middle pixel escapes long before its deepest ones (below 1e-310 by a point of
// the boundary): the workers' first pass names a deeper pixel, the view asks for that one's orbit, and
// the picture is computed against it. The view's kept orbit is the one of the pixel that the first
// pass names here too (a view that kept the middle's orbit, or took another pixel, would show other
// steps), and the sampled pixels have the colours of their direct counts, but for a few whose direct
// count changes when their point moves by 2^-45 of a step: the view's points and the direct count's
// may lie that far apart, as each rounds its reference point and differences on its own.
TEST_F(OrvaneViewOnKit, DeepPictureTakesTheDeepestPixelOfTheFirstPassAsItsReference) {
    const DirectCount::cPlace Place = DirectCount::Places().at(3);
    ASSERT_STREQ(Place.Name, "Width4e311");
    constexpr std::int32_t Columns = 320, Rows = 180;
    DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    Host->AddView(std::nullopt);
    Host->Resize(Columns, Rows);
    ASSERT_TRUE(Host->WaitForPictures(1));
    Host->View->SetStepLimit(Place.Limit);
    ASSERT_TRUE(Host->WaitForPictures(2));
    ASSERT_TRUE(Host->View->GoToText(Picture.RectangleText()));
    ASSERT_TRUE(Host->WaitForPictures(3));
    ASSERT_TRUE(Host->View->IsDeepPicture());

    // The choice as the workers make it, from the middle's orbit.
    const cCallStop Never;
    const auto Middle = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                              Place.Limit, Never);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const modDeepReference::cChoice Better =
        modDeepReference::Choose(*Middle,
                                 {Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep()),
                                  Wide(Picture.PixelStep()), Columns, Rows},
                                 Never);
    ASSERT_GE(Better.Column, 0) << "the place no longer tests the choice";
    Picture.MoveReference(Better.Column, Better.Row);
    const auto Chosen = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                              Place.Limit, Never);
    ASSERT_GT(Chosen->Steps(), Middle->Steps());
    EXPECT_EQ(Host->View->GetReferenceSteps(), Chosen->Steps())
        << "the middle's orbit has " << Middle->Steps();

    std::vector<std::pair<std::int32_t, std::int32_t>> Sample;
    for (std::int32_t i = 0; i < 400; ++i)
        Sample.emplace_back((i * 7919) % Columns, (i * 104729) % Rows);
    const std::vector<std::int32_t> Direct = Picture.Counts(Sample);
    modOrvane::cPalette Palette;
    modPalettes::BuildPalette(Host->View->GetPalette(), Palette);
    const auto Colour = [&](std::int32_t Count) {
        return Palette[static_cast<std::uint32_t>(Count) & 255u] & 0xFFFFFFu;
    };
    const auto& Surface = Host->View->GetImageSurface();
    cPixelView Pixels;
    ASSERT_TRUE(Surface->MapPixels(Pixels));
    std::int64_t Agree = 0, Deeper = 0;
    for (std::size_t i = 0; i < Sample.size(); ++i) {
        const auto [Col, Row] = Sample[i];
        const std::uint32_t Got = reinterpret_cast<const std::uint32_t*>(Pixels.Row(Row))[Col] & 0xFFFFFFu;
        Deeper += Direct[i] > Middle->Steps();
        if (Got == Colour(Direct[i])) {
            ++Agree;
            continue;
        }
        const std::int32_t Right = Picture.Count(Col, Row, 0x1p-45), Left = Picture.Count(Col, Row, -0x1p-45);
        EXPECT_TRUE(Right != Direct[i] || Left != Direct[i])
            << "pixel (" << Col << ", " << Row << ") is not the colour of its direct count " << Direct[i]
            << ", which is also the count a little to either side";
    }
    Surface->UnmapPixels(Pixels);
    std::printf(
        "%lld of %zu sampled pixels have their direct count's colour, %lld outlive the middle's orbit\n",
        static_cast<long long>(Agree), Sample.size(), static_cast<long long>(Deeper));
    EXPECT_GE(Agree * 100, static_cast<std::int64_t>(Sample.size()) * 99);
    EXPECT_GT(Deeper, 0);
}

// Palettes, shifts and cycling colour the picture again from the counts kept: no band is computed
// again, and every pixel is the colour of its exact count, at counts above 255 too. A palette chosen
// while a picture is being computed colours its bands as they come.
TEST_F(OrvaneViewOnKit, ColoursChangeFromTheKeptCountsWithoutComputing) {
    Host->AddView(3);
    Host->Resize(320, 240);
    ASSERT_TRUE(Host->WaitForPictures(1));
    auto& View = *Host->View;
    View.SetStepLimit(4095);
    ASSERT_TRUE(Host->WaitForPictures(2));
    Events(View).MouseDown(1, 0, 124, 129); // about -0.76 + 0.08i to -0.72 + 0.12i
    Events(View).MouseUp(1, 0, 128, 133);
    ASSERT_TRUE(Host->WaitForPictures(3));
    const auto Settle = [] {
        int Polls = 0;
        KitGraphics->FormSet()->RunMessageLoopUntil([&] { return ++Polls >= 20; }, 0.2);
    };
    struct cColours {
        std::int32_t Palette, Offset;
    };
    for (const cColours C :
         {cColours{3, 0}, cColours{3, 200}, cColours{6, 8}, cColours{0, 248}, cColours{0, 0}}) {
        SCOPED_TRACE("palette " + std::to_string(C.Palette) + ", offset " + std::to_string(C.Offset));
        View.SetPalette(C.Palette);
        View.SetColourOffset(C.Offset);
        EXPECT_EQ(View.GetActiveThreads(), 0) << "a change of colours started a picture";
        Settle();
        EXPECT_EQ(Host->Done.size(), 3u);
        ExpectExactPicture(View);
        EXPECT_EQ(View.GetFinishedPalette(), C.Palette);
        EXPECT_EQ(View.GetFinishedColourOffset(), C.Offset);
        // The picture kept for saving is the one shown.
        const auto Saved = View.OpaqueFinishedPicture();
        cPixelView Shown, Kept;
        ASSERT_TRUE(View.GetImageSurface()->MapPixels(Shown));
        ASSERT_TRUE(Saved->MapPixels(Kept));
        int Differ = 0;
        for (std::int32_t Row = 0; Row < Shown.Height; ++Row)
            for (std::int32_t Column = 0; Column < Shown.Width; ++Column)
                Differ += (reinterpret_cast<const std::uint32_t*>(Shown.Row(Row))[Column] | 0xFF000000u) !=
                          reinterpret_cast<const std::uint32_t*>(Kept.Row(Row))[Column];
        View.GetImageSurface()->UnmapPixels(Shown);
        Saved->UnmapPixels(Kept);
        EXPECT_EQ(Differ, 0) << "pixels of the saved picture that differ from the shown one";
    }

    View.SetCycling(true);
    ASSERT_TRUE(View.IsCycling());
    int Polls = 0;
    KitGraphics->FormSet()->RunMessageLoopUntil([&] { return View.GetColourOffset() >= 3 || ++Polls > 5000; },
                                                5);
    View.SetCycling(false);
    const std::int32_t Stopped = View.GetColourOffset();
    EXPECT_GE(Stopped, 3) << "cycling did not move the colours";
    Settle();
    EXPECT_EQ(View.GetColourOffset(), Stopped) << "the colours moved on after cycling stopped";
    EXPECT_EQ(Host->Done.size(), 3u);
    ExpectExactPicture(View);

    // Chosen while the picture is being computed: the bands that come take the new colours.
    View.Recompute();
    View.SetPalette(5);
    View.SetColourOffset(100);
    ASSERT_TRUE(Host->WaitForPictures(4));
    ExpectExactPicture(View);
    EXPECT_EQ(View.GetFinishedPalette(), 5);
    EXPECT_EQ(View.GetFinishedColourOffset(), 100);
}

// Smooth colouring computes the picture again, the reference's smooth colours pixel for pixel; a
// palette or a shift then colours it again from the smooth values kept, without computing; and off
// again, the picture is the default one to the bit.
TEST_F(OrvaneViewOnKit, SmoothColouringIsTheReferencesAndColoursAgainFromItsValues) {
    Host->AddView(3);
    Host->Resize(240, 180);
    ASSERT_TRUE(Host->WaitForPictures(1));
    auto& View = *Host->View;
    View.SetSmooth(true);
    ASSERT_TRUE(Host->WaitForPictures(2));
    EXPECT_TRUE(View.GetFinishedSmooth());
    ExpectExactPicture(View);
    View.SetPalette(4);
    View.SetColourOffset(37);
    EXPECT_EQ(View.GetActiveThreads(), 0) << "a change of colours started a picture";
    ExpectExactPicture(View);
    View.SetPalette(0);
    View.SetColourOffset(0);
    View.SetSmooth(false);
    ASSERT_TRUE(Host->WaitForPictures(3));
    EXPECT_FALSE(View.GetFinishedSmooth());
    ExpectExactPicture(View);
}

TEST_F(OrvaneViewOnKit, DestructionStopsEveryWorkerThread) {
    const int Before = ThreadsOfThisProcess();
    Host->AddView(5);
    EXPECT_GE(ThreadsOfThisProcess(), Before + 5);
    Host->Resize(800, 600);
    int Polls = 0;
    KitGraphics->FormSet()->RunMessageLoopUntil([&] { return ++Polls >= 3; }, 10);
    // Destroyed while computing: the view and the host's list are its only holders.
    std::weak_ptr<cwOrvaneView> Weak = Host->View;
    Host->View.reset();
    Host.reset();
    EXPECT_TRUE(Weak.expired());
    EXPECT_EQ(ThreadsOfThisProcess(), Before);
}

} // namespace
