// The view's render cycle on the real kit with the real worker library: whole pictures assembled
// from the workers' bands, compared pixel by pixel with the numeric core's own escape counts.

#include "GlowButton/cwGlowButton.h"
#include "Support/ExactPicture.h"
#include "Support/KitFixture.h"
#include "Support/cViewHost.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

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
