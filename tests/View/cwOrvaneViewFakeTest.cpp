// The view's render cycle and its mouse and button handling on stand-ins of the kit, where every
// band delivery is dealt by the test: which rows are asked for, which are copied, when the view
// repaints and how each picture is announced.

#include "GlowButton/cwGlowButton.h"
#include "Support/FakeGraphics.h"
#include "Support/cPlainWidget.h"
#include "View/cMpfrFloat.h"
#include "View/cOrvaneCoords.h"
#include "View/cUndoRedo.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/cwProgress.h"
#include "View/cwSelectRect.h"
#include "Workers/cOrvaneThreadPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

class OrvaneViewOnFakes : public ::testing::Test {
protected:
    struct cBand {
        int Worker;
        std::int32_t RowStartIdx;
        int Refreshes; // repaints this delivery asked for
    };

    void Make(int Workers) {
        View = std::make_shared<cwOrvaneView>(Workers);
        Core = std::dynamic_pointer_cast<cFakeWidgetCore>(View->Widget());
        // The main window adds the view hidden.
        Core->SetVisible(false);
        View->SetDealClock([this] { return DealNow; });
        Buffers.assign(static_cast<std::size_t>(Workers), std::vector<std::uint32_t>(8 * 4096));
    }
    cFakeWorkerHandle& Worker(int I) { return *Kit.Root->Threads->Workers.at(static_cast<std::size_t>(I)); }
    void Resize(float Width, float Height) { Core->Move(0, 0, Width, Height); }
    cFakeSurface& Surface() { return dynamic_cast<cFakeSurface&>(*View->GetImageSurface()); }

    // The pixel a band row carries: its image row and column, so a misplaced row shows.
    static std::uint32_t Expected(std::int32_t Row, std::int32_t Column) {
        return 0xFF000000u | static_cast<std::uint32_t>(Row) << 12 | static_cast<std::uint32_t>(Column);
    }

    // Computes worker I's oldest pending band into its buffer as the worker library lays it out and
    // delivers the band result. The request is CalcOrvanePart's at the default step limit and
    // CalcOrvanePartAtLimit's, with the view's limit as its eighth value, at any other.
    void DeliverNext(int I) {
        auto& Handle = Worker(I);
        const cFakeCall Call = Handle.TakeNext();
        if (Call.MethodName == "CalcOrvaneDeepPart") {
            ASSERT_EQ(Call.Values.size(), 13u);
            ASSERT_EQ(Call.Values[12], Variant(View->GetStepLimit()));
        } else if (View->GetStepLimit() == 1023) {
            ASSERT_EQ(Call.MethodName, "CalcOrvanePart");
            ASSERT_EQ(Call.Values.size(), 7u);
        } else {
            ASSERT_EQ(Call.MethodName, "CalcOrvanePartAtLimit");
            ASSERT_EQ(Call.Values.size(), 8u);
            ASSERT_EQ(Call.Values[7], Variant(View->GetStepLimit()));
        }
        const std::int32_t Start = Call.Values.at(0).ToInt32();
        const std::int32_t Count = std::clamp(Call.Values.at(1).ToInt32(), 1, 8);
        const std::int32_t Width = Call.Values.at(2).ToInt32();
        ASSERT_LE(Width, 4096) << "a band row holds 4096 pixels";
        auto& Buffer = Buffers[static_cast<std::size_t>(I)];
        for (std::int32_t K = 0; K < Count; ++K)
            for (std::int32_t Column = 0; Column < Width; ++Column)
                Buffer[static_cast<std::size_t>(K * 4096 + Column)] = Expected(Start + K, Column) ^ Tint;
        const int Before = Core->Refreshes;
        Handle.Finish(Call.MethodName,
                      Variant(Variant::Array{Variant::FromAddress(Buffer.data()), Variant(Start),
                                             Variant(Count), Variant(std::int32_t{16384})}));
        Delivered.push_back({I, Start, Core->Refreshes - Before});
    }
    // Delivers bands worker by worker, round robin, until none is pending; returns how many.
    int RunToEnd() {
        int Count = 0;
        for (bool Any = true; Any;) {
            Any = false;
            for (int I = 0; I < View->GetThreadCount(); ++I)
                if (Worker(I).Pending()) {
                    DeliverNext(I);
                    ++Count;
                    Any = true;
                }
        }
        return Count;
    }
    std::vector<cFakeBubble> Announced() const {
        std::vector<cFakeBubble> Done;
        for (const auto& Bubble : Core->Raised)
            if (Bubble.EventName == "OrvaneSetDone") Done.push_back(Bubble);
        return Done;
    }
    void ExpectPictureComplete() {
        auto& S = Surface();
        int Wrong = 0;
        for (std::int32_t Row = 0; Row < S.H; ++Row)
            for (std::int32_t Column = 0; Column < S.W; ++Column)
                if (S.At(Column, Row) != Expected(Row, Column) && Wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << Column << ", " << Row << ") is " << std::hex
                                  << S.At(Column, Row) << ", expected " << Expected(Row, Column);
        EXPECT_EQ(Wrong, 0);
    }
    std::size_t CallCount() {
        std::size_t Count = 0;
        for (const auto& W : Kit.Root->Threads->Workers)
            Count += W->Calls.size();
        return Count;
    }

    cFakeGraphicsScope Kit;
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cFakeWidgetCore> Core;
    std::vector<std::vector<std::uint32_t>> Buffers;
    std::vector<cBand> Delivered;
    // Flips bits of every pixel that bands carry, so that one picture's pixels differ from another's.
    std::uint32_t Tint = 0;
    // The view's clock for dealing deep bands: it stands still unless a test moves it, so that rows
    // come at once however long the machine takes between deliveries.
    cDeepBandSpread::cClock::time_point DealNow{std::chrono::seconds(1)};
};

TEST_F(OrvaneViewOnFakes, CreationPreparesEverythingAndComputesNothing) {
    Kit.Root->Cores = 3;
    View = std::make_shared<cwOrvaneView>();
    EXPECT_EQ(View->GetThreadCount(), 3);
    EXPECT_EQ(Kit.Root->Threads->Workers.size(), 3u);
    EXPECT_EQ(CallCount(), 0u);
    EXPECT_EQ(View->GetImageSurface(), nullptr);
    EXPECT_EQ(View->GetCoords().ToString(), "(x=-2, y=-1.21, Width=3.2, Height=2.4)");
    EXPECT_EQ(View->GetHistory().Count(), 1);
    EXPECT_EQ(View->GetHistory().Position(), 1);

    ASSERT_EQ(View->Widgets()->Count(), 1);
    EXPECT_EQ(View->Widgets()->Item("SelRect"), View->GetSelRect());
    const auto Selection = View->GetSelRect()->Widget();
    EXPECT_FALSE(Selection->Visible());
    EXPECT_EQ(Selection->UnitWidth(), 0);
    EXPECT_EQ(Selection->UnitHeight(), 0);
}

TEST_F(OrvaneViewOnFakes, WorkerCountBelowOneFails) {
    EXPECT_THROW(std::make_shared<cwOrvaneView>(0), std::invalid_argument);
}

TEST_F(OrvaneViewOnFakes, FailedWorkerStartStopsTheWorkersAlreadyStarted) {
    Kit.Root->Threads->FailAfter = 2;
    EXPECT_THROW(std::make_shared<cwOrvaneView>(4), std::runtime_error);
    ASSERT_EQ(Kit.Root->Threads->Workers.size(), 2u);
    for (const auto& W : Kit.Root->Threads->Workers)
        EXPECT_EQ(W->Shutdowns, 1);
}

TEST_F(OrvaneViewOnFakes, ResizeCancelsAndDealsTheFirstBandWorkerByWorker) {
    Make(4);
    Resize(800, 600);
    EXPECT_EQ(Surface().W, 800);
    EXPECT_EQ(Surface().H, 600);
    EXPECT_THAT(*Kit.Root->Threads->Log, ::testing::ElementsAre("cancel 0", "call 0", "cancel 1", "call 1",
                                                                "cancel 2", "call 2", "cancel 3", "call 3"));
    EXPECT_EQ(View->GetxStep(), 3.2 / 800);
    EXPECT_EQ(View->GetyStep(), 2.4 / 600);
    EXPECT_EQ(View->GetActiveThreads(), 4);
    for (int I = 0; I < 4; ++I)
        EXPECT_THAT(Worker(I).Calls.at(0).Values,
                    ::testing::ElementsAre(Variant(std::int32_t{8 * I}), Variant(std::int32_t{8}),
                                           Variant(std::int32_t{800}), Variant(-2.0), Variant(-1.21),
                                           Variant(3.2 / 800), Variant(2.4 / 600)))
            << "worker " << I;
}

struct cHeightCase {
    std::int32_t Height;
    int Workers;
    int Deliveries;   // per picture
    const char* Keys; // the key digits of three successive pictures
};

void PrintTo(const cHeightCase& Case, std::ostream* Out) {
    *Out << "height " << Case.Height << ", " << Case.Workers << " workers";
}

class OrvaneViewHeights : public OrvaneViewOnFakes, public ::testing::WithParamInterface<cHeightCase> {};

TEST_P(OrvaneViewHeights, EveryRowOnceAndOneAnnouncementPerPicture) {
    const auto& Case = GetParam();
    Make(Case.Workers);
    Resize(160, static_cast<float>(Case.Height));
    for (int Picture = 0; Picture < 3; ++Picture) {
        SCOPED_TRACE("picture " + std::to_string(Picture + 1));
        if (Picture > 0) Core->Events.DblClick();
        Delivered.clear();
        EXPECT_EQ(RunToEnd(), Case.Deliveries);
        EXPECT_EQ(View->GetActiveThreads(), 0);
        ExpectPictureComplete();

        const auto Done = Announced();
        ASSERT_EQ(Done.size(), static_cast<std::size_t>(Picture + 1));
        const std::string Key = std::string("BackGnd") + Case.Keys[Picture];
        ASSERT_EQ(Done.back().Values.size(), 3u);
        EXPECT_EQ(Done.back().Values[0], Variant(Key));
        EXPECT_EQ(Done.back().Values[1].Type(), Variant::cType::Single);
        EXPECT_GE(Done.back().Values[1].ToSingle(), 0.0f);
        EXPECT_EQ(Done.back().Values[2], Variant("(x=-2, y=-1.21, Width=3.2, Height=2.4)"));
        EXPECT_EQ(Done.back().Sender.lock(), View);
        EXPECT_EQ(Kit.Graphics->Store->Item(Key), View->GetImageSurface());
        EXPECT_TRUE(Core->Visible());
    }
    // Each worker's chain ends with the first band that starts at or below the last row.
    for (int I = 0; I < Case.Workers; ++I) {
        std::int32_t Last = -1;
        for (const auto& Band : Delivered)
            if (Band.Worker == I) Last = Band.RowStartIdx;
        EXPECT_GE(Last + 8 * Case.Workers, Case.Height) << "worker " << I;
        EXPECT_LT(Last - 8 * Case.Workers, Case.Height) << "worker " << I;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrvaneViewHeights,
                         ::testing::Values(cHeightCase{600, 4, 75, "101"}, cHeightCase{592, 4, 74, "000"},
                                           cHeightCase{601, 4, 76, "000"}, cHeightCase{20, 4, 4, "000"},
                                           cHeightCase{8, 1, 1, "101"}),
                         [](const ::testing::TestParamInfo<cHeightCase>& Info) {
                             return "H" + std::to_string(Info.param.Height) + "W" +
                                    std::to_string(Info.param.Workers);
                         });

// Every band of a picture at a raised limit, the first of each chain and those that follow, asks
// for that limit; back at 1023 the bands are CalcOrvanePart's again.
TEST_F(OrvaneViewOnFakes, EveryBandCarriesThePicturesStepLimit) {
    Make(3);
    Resize(160, 100);
    EXPECT_EQ(View->GetStepLimit(), 1023);
    RunToEnd();
    for (const std::int32_t Limit : {65535, 4095, 1023}) {
        SCOPED_TRACE("limit " + std::to_string(Limit));
        View->SetStepLimit(Limit);
        EXPECT_EQ(View->GetStepLimit(), Limit);
        EXPECT_EQ(View->GetActiveThreads(), 3);
        Delivered.clear();
        EXPECT_EQ(RunToEnd(), 13);
        ExpectPictureComplete();
    }
    EXPECT_EQ(Announced().size(), 4u);
}

// At a raised limit a band may take far longer than another, so the next band goes to whichever
// worker is free first, and each band's rows are shown as they come; the default keeps its chains.
TEST_F(OrvaneViewOnFakes, AtARaisedLimitTheFreeWorkerTakesTheNextBand) {
    Make(3);
    Resize(160, 100);
    RunToEnd();
    View->SetStepLimit(4095);
    Delivered.clear();
    while (Worker(0).Pending())
        DeliverNext(0);
    EXPECT_EQ(View->GetActiveThreads(), 2);
    EXPECT_EQ(Announced().size(), 1u) << "the picture waits for the bands of workers 1 and 2";
    DeliverNext(1);
    DeliverNext(2);
    EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending());
    EXPECT_EQ(View->GetActiveThreads(), 0);
    ExpectPictureComplete();
    EXPECT_EQ(Announced().size(), 2u);

    std::vector<std::int32_t> ByWorker0;
    for (const auto& Band : Delivered)
        if (Band.Worker == 0) ByWorker0.push_back(Band.RowStartIdx);
    EXPECT_THAT(ByWorker0, ::testing::ElementsAre(0, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96));
    // Each band that dealt another asked to show its rows.
    for (std::size_t I = 0; I + 1 < ByWorker0.size(); ++I)
        EXPECT_EQ(Delivered[I].Refreshes, 1) << "band at row " << Delivered[I].RowStartIdx;
}

TEST_F(OrvaneViewOnFakes, StepLimitOutsideTheAllowedOnesFailsAndChangesNothing) {
    Make(2);
    Resize(160, 100);
    View->SetStepLimit(4095);
    const auto Calls = CallCount();
    for (const std::int32_t Limit : {0, 511, 1022, 1024, 4096, 2147483647, -1})
        EXPECT_THROW(View->SetStepLimit(Limit), std::invalid_argument) << Limit;
    EXPECT_EQ(View->GetStepLimit(), 4095);
    EXPECT_EQ(CallCount(), Calls);
}

TEST_F(OrvaneViewOnFakes, MoreWorkersThanBandsStillRunsEveryChain) {
    Make(4);
    Resize(160, 20);
    EXPECT_EQ(Worker(3).Calls.at(0).Values.at(0), Variant(std::int32_t{24}));
    const std::uint32_t Untouched = 0;
    ASSERT_EQ(Surface().H, 20);
    DeliverNext(3); // copies nothing: row 24 lies below the surface
    EXPECT_EQ(Surface().At(0, 19), Untouched);
    EXPECT_EQ(View->GetActiveThreads(), 3);
    RunToEnd();
    EXPECT_EQ(View->GetActiveThreads(), 0);
    EXPECT_EQ(Announced().size(), 1u);
}

TEST_F(OrvaneViewOnFakes, RepaintsAfterEveryEighthBandOfWorkerZero) {
    Make(2);
    Resize(160, 600);
    RunToEnd();
    std::vector<std::int32_t> RepaintedAfter;
    for (const auto& Band : Delivered)
        if (Band.Refreshes > 0) RepaintedAfter.push_back(Band.Worker * 10000 + Band.RowStartIdx);
    // Worker 0's bands whose successors start at 128, 256, 384 and 512; the first picture ends by
    // becoming visible, without a repaint of its own.
    EXPECT_THAT(RepaintedAfter, ::testing::ElementsAre(112, 240, 368, 496));
    EXPECT_TRUE(Core->Visible());

    Delivered.clear();
    Core->RefreshedAreas.clear();
    Core->Events.DblClick();
    RunToEnd();
    RepaintedAfter.clear();
    for (const auto& Band : Delivered)
        if (Band.Refreshes > 0) RepaintedAfter.push_back(Band.Worker * 10000 + Band.RowStartIdx);
    // Later pictures end with a repaint: the delivery that ends the last chain.
    const auto& Last = Delivered.back();
    EXPECT_THAT(RepaintedAfter,
                ::testing::ElementsAre(112, 240, 368, 496, Last.Worker * 10000 + Last.RowStartIdx));
    // Each repaint asks for the rows copied since the one before, the view's whole width, so every
    // row is asked for once after it arrived and no other row is.
    using cArea = std::array<float, 4>;
    EXPECT_THAT(Core->RefreshedAreas, ::testing::ElementsAre(cArea{0, 0, 160, 120}, cArea{0, 120, 160, 128},
                                                             cArea{0, 248, 160, 128}, cArea{0, 376, 160, 128},
                                                             cArea{0, 504, 160, 96}));
}

// The caption follows the picture: a shown view has its last rows marked and painted before it
// announces the picture, and a hidden one (the first picture) asks for no paint.
TEST_F(OrvaneViewOnFakes, AFinishedPictureIsPaintedBeforeItIsAnnounced) {
    Make(2);
    const auto Form = std::make_shared<cFakeFormRoot>();
    Core->Children->Root = Form;
    struct cPaintNow {
        std::size_t Announced;
        std::vector<std::array<float, 4>> Marked;
    };
    std::vector<cPaintNow> Asked;
    Form->OnPaintNow = [&] { Asked.push_back({Announced().size(), Core->RefreshedAreas}); };
    Resize(160, 40);
    RunToEnd();
    EXPECT_TRUE(Asked.empty()) << "the hidden view's first picture";
    ASSERT_EQ(Announced().size(), 1u);
    Core->RefreshedAreas.clear();
    Core->Events.DblClick();
    RunToEnd();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Announced, 1u) << "the new picture was announced before its paint";
    using cArea = std::array<float, 4>;
    EXPECT_THAT(Asked[0].Marked, ::testing::ElementsAre(cArea{0, 0, 160, 40}));
    EXPECT_EQ(Core->RefreshedAreas, Asked[0].Marked) << "rows marked after the paint";
    EXPECT_EQ(Announced().size(), 2u);
}

// The picture kept for saving is the last finished one, whatever the surface shows since: the rows
// of the next picture's bands, and a new size's surface.
TEST_F(OrvaneViewOnFakes, TheFinishedPictureKeptForSavingOutlivesTheNextPicturesRowsAndANewSize) {
    Make(2);
    Resize(160, 40);
    RunToEnd();
    const auto ExpectKept = [&](std::int32_t Width, std::int32_t Height, std::uint32_t PictureTint) {
        const auto Kept = View->OpaqueFinishedPicture();
        ASSERT_NE(Kept, nullptr);
        auto& S = dynamic_cast<cFakeSurface&>(*Kept);
        ASSERT_EQ(S.W, Width);
        ASSERT_EQ(S.H, Height);
        int Wrong = 0;
        for (std::int32_t Row = 0; Row < S.H; ++Row)
            for (std::int32_t Column = 0; Column < S.W; ++Column)
                Wrong += S.At(Column, Row) != (Expected(Row, Column) ^ PictureTint);
        EXPECT_EQ(Wrong, 0) << "pixels of the kept picture that are not the finished one's";
    };
    // A band of the next picture overwrites rows of the surface that the finished picture had.
    Tint = 0x00123456;
    Core->Events.DblClick();
    DeliverNext(0);
    DeliverNext(1);
    ExpectKept(160, 40, 0);
    RunToEnd();
    ExpectKept(160, 40, Tint);
    // A new size in the middle of the next picture drops the surface that held the finished one.
    const std::uint32_t Finished = Tint;
    Tint = 0x00654321;
    Core->Events.DblClick();
    DeliverNext(0);
    Resize(80, 20);
    ExpectKept(160, 40, Finished);
    RunToEnd();
    ExpectKept(80, 20, Tint);
}

TEST_F(OrvaneViewOnFakes, DoubleClickWhileComputingRestartsFromRowZero) {
    Make(4);
    Resize(160, 600);
    for (int I = 0; I < 10; ++I)
        DeliverNext(I % 4);
    Core->Events.DblClick();
    EXPECT_EQ(View->GetActiveThreads(), 4);
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE("worker " + std::to_string(I));
        EXPECT_EQ(Worker(I).Cancels, 2);
        // Only the new first band is left to run.
        EXPECT_EQ(Worker(I).Calls.size() - Worker(I).Done, 1u);
        EXPECT_EQ(Worker(I).Calls.back().Values.at(0), Variant(std::int32_t{8 * I}));
    }
    RunToEnd();
    EXPECT_EQ(Announced().size(), 1u);
    ExpectPictureComplete();
}

TEST_F(OrvaneViewOnFakes, EmptyViewComputesNothingAndFailsNowhere) {
    Make(2);
    Resize(800, 600);
    RunToEnd();
    ASSERT_EQ(Announced().size(), 1u);

    for (auto [Width, Height] : {std::pair{800.0f, 0.0f}, {0.0f, 600.0f}, {0.0f, 0.0f}, {-5.0f, -3.0f}}) {
        SCOPED_TRACE("size " + std::to_string(Width) + " x " + std::to_string(Height));
        const auto Cancels = Worker(0).Cancels;
        const auto Calls = CallCount();
        ASSERT_NO_THROW(Resize(Width, Height));
        ASSERT_NO_THROW(Core->Events.DblClick());
        // The workers drop what they had, and get nothing new.
        EXPECT_EQ(Worker(0).Cancels, Cancels + 2);
        EXPECT_EQ(CallCount(), Calls);
        EXPECT_EQ(View->GetActiveThreads(), 0);
        cFakeDrawContext CC;
        ASSERT_NO_THROW(Core->Events.Paint(CC, 0, 0, 0, 0, Variant()));
        EXPECT_TRUE(CC.Calls.empty());
    }
    EXPECT_EQ(Announced().size(), 1u);

    Resize(800, 600);
    RunToEnd();
    EXPECT_EQ(Announced().size(), 2u);
    ExpectPictureComplete();
}

TEST_F(OrvaneViewOnFakes, WideViewComputesAtMost4096ColumnsAndDrawsThemStretched) {
    Make(2);
    Resize(5000, 40);
    EXPECT_EQ(Surface().W, 4096);
    EXPECT_EQ(Surface().H, 40);
    EXPECT_EQ(Worker(0).Calls.at(0).Values.at(2), Variant(std::int32_t{4096}));
    EXPECT_EQ(View->GetxStep(), 3.2 / 4096);
    RunToEnd();
    ExpectPictureComplete();

    cFakeDrawContext Wide;
    Core->Events.Paint(Wide, 0, 0, 5000, 40, Variant());
    EXPECT_THAT(Wide.Calls, ::testing::ElementsAre("DrawSurface(0, 0, 5000, 40, 1, 1, 0)"));
    EXPECT_EQ(Wide.LastSurface, View->GetImageSurface());

    Resize(800, 600);
    cFakeDrawContext Exact;
    Core->Events.Paint(Exact, 0, 0, 800, 600, Variant());
    // At its own pixels the view says that its pixels are opaque or clear, so that over itself (the
    // window's background) the kit may leave it out.
    EXPECT_THAT(Exact.Calls, ::testing::ElementsAre("DrawSurface(0, 0, 0, 0, 1, 1, 1)"));
}

TEST_F(OrvaneViewOnFakes, BandThatCannotBeCopiedIsDropped) {
    Make(1);
    Resize(160, 16);
    Surface().FailMapping = true;
    DeliverNext(0);
    EXPECT_EQ(View->GetBandToggle(), -1);
    EXPECT_EQ(Worker(0).Calls.size(), 1u); // no next band
    EXPECT_EQ(View->GetActiveThreads(), 1);
    EXPECT_TRUE(Announced().empty());
}

TEST_F(OrvaneViewOnFakes, DestructionShutsEveryWorkerDownOnceAndFreesThePool) {
    Make(3);
    Resize(160, 600);
    DeliverNext(1);
    std::weak_ptr<cOrvaneThreadPool> Pool = View->GetThreadPool();
    View.reset();
    EXPECT_TRUE(Pool.expired());
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Worker(I).Shutdowns, 1) << "worker " << I;
    EXPECT_FALSE(Core->Events.Resize);
}

// Zoom by dragging, driven through the view core's events.
class OrvaneViewMouse : public OrvaneViewOnFakes {
protected:
    void SetUp() override {
        Make(1);
        Resize(800, 600);
        RunToEnd();
        SelCore = std::dynamic_pointer_cast<cFakeWidgetCore>(View->GetSelRect()->Widget());
        SelCore->Children->Root = Form;
    }
    void Drag(std::int32_t Button, float x0, float y0, float x1, float y1) {
        Core->Events.MouseDown(Button, 0, x0, y0);
        Core->Events.MouseMove(Button, 0, x1, y1);
        Core->Events.MouseUp(Button, 0, x1, y1);
    }
    std::shared_ptr<cFakeFormRoot> Form = std::make_shared<cFakeFormRoot>();
    std::shared_ptr<cFakeWidgetCore> SelCore;
};

struct cDragCase {
    const char* Name;
    std::int32_t Button;
    float x0, y0, x1, y1;
    bool Zooms;
    double x, y, Width, Height; // the new rectangle when it zooms
};

void PrintTo(const cDragCase& Case, std::ostream* Out) {
    *Out << Case.Name << ": button " << Case.Button << ", (" << Case.x0 << ", " << Case.y0 << ") to ("
         << Case.x1 << ", " << Case.y1 << ")";
}

class OrvaneViewDrag : public OrvaneViewMouse, public ::testing::WithParamInterface<cDragCase> {};

TEST_P(OrvaneViewDrag, ZoomsOnlyOnAReleaseAtLeastThreeUnitsRightAndBelow) {
    const auto& Case = GetParam();
    const auto CallsBefore = CallCount();
    Core->Events.MouseDown(Case.Button, 0, Case.x0, Case.y0);
    EXPECT_TRUE(SelCore->Visible());
    EXPECT_EQ(SelCore->Left(), Case.x0 + 1);
    EXPECT_EQ(SelCore->Top(), Case.y0 + 1);
    EXPECT_EQ(SelCore->UnitWidth(), 1);
    EXPECT_EQ(SelCore->UnitHeight(), 1);
    Core->Events.MouseMove(Case.Button, 0, Case.x1, Case.y1);
    EXPECT_EQ(SelCore->UnitWidth(), Case.x1 - (Case.x0 + 1));
    EXPECT_EQ(SelCore->UnitHeight(), Case.y1 - (Case.y0 + 1));
    Core->Events.MouseUp(Case.Button, 0, Case.x1, Case.y1);
    EXPECT_FALSE(SelCore->Visible());

    const auto& Coords = View->GetCoords();
    if (!Case.Zooms) {
        EXPECT_EQ(Coords.ToString(), "(x=-2, y=-1.21, Width=3.2, Height=2.4)");
        EXPECT_EQ(View->GetHistory().Count(), 1);
        EXPECT_EQ(CallCount(), CallsBefore) << "nothing is computed";
        return;
    }
    EXPECT_NEAR(Coords.x, Case.x, 1e-12);
    EXPECT_NEAR(Coords.y, Case.y, 1e-12);
    EXPECT_NEAR(Coords.Width, Case.Width, 1e-12);
    EXPECT_NEAR(Coords.Height, Case.Height, 1e-12);
    EXPECT_EQ(View->GetHistory().Count(), 2);
    EXPECT_EQ(View->GetHistory().Position(), 1);
    // The new picture has started at row 0 with the new rectangle.
    ASSERT_EQ(CallCount(), CallsBefore + 1);
    EXPECT_EQ(Worker(0).Calls.back().Values.at(3), Variant(Coords.x));
    EXPECT_EQ(Worker(0).Calls.back().Values.at(5), Variant(Coords.Width / 800));
    EXPECT_EQ(View->GetActiveThreads(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvaneViewDrag,
    ::testing::Values(cDragCase{"ClickWithoutMoving", 1, 100, 100, 100, 100, false, 0, 0, 0, 0},
                      cDragCase{"ExactlyThree", 1, 100, 100, 103, 103, true, -1.6, -0.81, 0.012, 0.012},
                      cDragCase{"TwoAndAHalfRight", 1, 100, 100, 102.5f, 103, false, 0, 0, 0, 0},
                      cDragCase{"TwoAndAHalfBelow", 1, 100, 100, 103, 102.5f, false, 0, 0, 0, 0},
                      cDragCase{"UpAndLeft", 1, 400, 300, 100, 100, false, 0, 0, 0, 0},
                      cDragCase{"UpAndRight", 1, 400, 300, 700, 100, false, 0, 0, 0, 0},
                      cDragCase{"DownAndLeft", 1, 400, 300, 100, 500, false, 0, 0, 0, 0},
                      cDragCase{"RightButton", 2, 100, 100, 103, 103, true, -1.6, -0.81, 0.012, 0.012},
                      cDragCase{"MiddleButton", 4, 100, 100, 103, 103, true, -1.6, -0.81, 0.012, 0.012},
                      cDragCase{"LargeDrag", 1, 200, 150, 600, 450, true, -1.2, -0.61, 1.6, 1.2}),
    [](const ::testing::TestParamInfo<cDragCase>& Info) { return std::string(Info.param.Name); });

TEST_F(OrvaneViewMouse, MovesWithoutAButtonResizeTheHiddenSelectionAndRepaint) {
    Core->Events.MouseMove(0, 0, 50, 60);
    Core->Events.MouseMove(0, 0, 70, 20);
    EXPECT_FALSE(SelCore->Visible());
    EXPECT_EQ(SelCore->Left(), 0);
    EXPECT_EQ(SelCore->UnitWidth(), 70);
    EXPECT_EQ(SelCore->UnitHeight(), 20);
    EXPECT_EQ(Form->Root->Refreshes, 2);
}

TEST_F(OrvaneViewMouse, WideSelectionInASquareViewSqueezesTheContent) {
    Resize(600, 600);
    RunToEnd();
    Drag(1, 0, 0, 450, 600); // a square of the plane: 2.4 x 2.4
    ASSERT_NEAR(View->GetCoords().Width, View->GetCoords().Height, 1e-12);
    Drag(1, 100, 100, 300, 200);
    EXPECT_NEAR(View->GetxStep() / View->GetyStep(), 2.0, 1e-12);
}

TEST_F(OrvaneViewMouse, MouseMappingCoversTheWholeWideView) {
    Resize(5000, 40);
    RunToEnd();
    Drag(1, 0, 0, 5000, 40);
    EXPECT_NEAR(View->GetCoords().x, -2, 1e-12);
    EXPECT_NEAR(View->GetCoords().Width, 3.2, 1e-12);
    EXPECT_NEAR(View->GetCoords().Height, 2.4, 1e-12);
}

TEST_F(OrvaneViewMouse, ZoomUpdatesTheHistoryButtons) {
    auto Undo = std::make_shared<cPlainWidget>();
    auto Redo = std::make_shared<cPlainWidget>();
    View->Widgets()->Add(Undo, "Undo", 6, 8, 0, 0, true, 0);
    View->Widgets()->Add(Redo, "Redo", 32, 8, 0, 0, true, 0);
    Core->Events.DblClick();
    EXPECT_FALSE(Undo->Core->Enabled());
    EXPECT_FALSE(Redo->Core->Enabled());
    Drag(1, 100, 100, 200, 200);
    EXPECT_TRUE(Undo->Core->Enabled());
    EXPECT_FALSE(Redo->Core->Enabled());
}

TEST_F(OrvaneViewMouse, ClickFromAnotherSenderChangesNothing) {
    auto Other = std::make_shared<cPlainWidget>();
    const auto Calls = CallCount();
    const auto Cancels = Worker(0).Cancels;
    for (const std::shared_ptr<cDispatch>& Sender :
         {std::shared_ptr<cDispatch>(Other), std::shared_ptr<cDispatch>(View)})
        Core->Events.BubblingEvent(Sender, "W_Click", {});
    EXPECT_EQ(CallCount(), Calls);
    EXPECT_EQ(Worker(0).Cancels, Cancels);
    EXPECT_EQ(View->GetCoords().ToString(), "(x=-2, y=-1.21, Width=3.2, Height=2.4)");
}

// The history buttons' clicks. The stand-in list cannot show a glow button (it has no images), so
// the senders are glow buttons given their keys by hand and plain widgets hold the buttons' places.
class OrvaneViewHistory : public OrvaneViewMouse {
protected:
    void SetUp() override {
        OrvaneViewMouse::SetUp();
        View->Widgets()->Add(UndoPlace, "Undo", 6, 8, 0, 0, true, 0);
        View->Widgets()->Add(RedoPlace, "Redo", 32, 8, 0, 0, true, 0);
    }
    std::shared_ptr<cwGlowButton> Button(const char* Key) {
        auto Glow = std::make_shared<cwGlowButton>();
        std::dynamic_pointer_cast<cFakeWidgetCore>(Glow->Widget())->SetKey(Key);
        return Glow;
    }
    void Click(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName = "W_Click") {
        Core->Events.BubblingEvent(Sender, EventName, {});
    }
    void ExpectButtons(bool Undo, bool Redo) {
        EXPECT_EQ(UndoPlace->Core->Enabled(), Undo);
        EXPECT_EQ(RedoPlace->Core->Enabled(), Redo);
    }
    static constexpr const char* Start = "(x=-2, y=-1.21, Width=3.2, Height=2.4)";
    std::shared_ptr<cPlainWidget> UndoPlace = std::make_shared<cPlainWidget>();
    std::shared_ptr<cPlainWidget> RedoPlace = std::make_shared<cPlainWidget>();
};

TEST_F(OrvaneViewHistory, UndoAndRedoWalkTheHistoryOnCopies) {
    Drag(1, 200, 150, 600, 450);
    const std::string Zoomed = View->GetCoords().ToString();
    ASSERT_NE(Zoomed, Start);
    ExpectButtons(true, false);

    Click(Button("Undo"));
    EXPECT_EQ(View->GetCoords().ToString(), Start);
    EXPECT_EQ(Worker(0).Calls.back().Values.at(3), Variant(-2.0));
    ExpectButtons(false, true);

    Click(Button("Redo"));
    EXPECT_EQ(View->GetCoords().ToString(), Zoomed);
    EXPECT_EQ(View->GetHistory().Count(), 2);
    ExpectButtons(true, false);
}

TEST_F(OrvaneViewHistory, StepPastEitherEndComputesTheSamePictureAgain) {
    for (const char* Key : {"Redo", "Undo", "Other"}) {
        SCOPED_TRACE(Key);
        const auto Calls = Worker(0).Calls.size();
        const auto Cancels = Worker(0).Cancels;
        Click(Button(Key));
        EXPECT_EQ(View->GetCoords().ToString(), Start);
        EXPECT_EQ(Worker(0).Cancels, Cancels + 1);
        ASSERT_EQ(Worker(0).Calls.size(), Calls + 1);
        EXPECT_EQ(Worker(0).Calls.back().Values.at(0), Variant(std::int32_t{0}));
        EXPECT_EQ(Worker(0).Calls.back().Values.at(3), Variant(-2.0));
        ExpectButtons(false, false);
    }
}

// The step limit is no part of the history: setting it adds no entry, and Undo and Redo keep it.
TEST_F(OrvaneViewHistory, UndoAndRedoKeepTheStepLimit) {
    Drag(1, 200, 150, 600, 450);
    const auto Position = View->GetHistory().Position();
    View->SetStepLimit(4095);
    EXPECT_EQ(View->GetHistory().Count(), 2);
    EXPECT_EQ(View->GetHistory().Position(), Position);
    for (const char* Key : {"Undo", "Redo"}) {
        SCOPED_TRACE(Key);
        Click(Button(Key));
        EXPECT_EQ(View->GetStepLimit(), 4095);
        EXPECT_EQ(Worker(0).Calls.back().MethodName, "CalcOrvanePartAtLimit");
        EXPECT_EQ(Worker(0).Calls.back().Values.at(7), Variant(std::int32_t{4095}));
    }
    EXPECT_EQ(View->GetHistory().Count(), 2);
}

TEST_F(OrvaneViewHistory, OtherEventNamesFromAGlowButtonChangeNothing) {
    Drag(1, 200, 150, 600, 450);
    const std::string Zoomed = View->GetCoords().ToString();
    const auto Calls = CallCount();
    for (const char* Name : {"W_click", "w_Click", "W_Click ", "W_DblClick", "OrvaneSetDone", ""})
        Click(Button("Undo"), Name);
    EXPECT_EQ(CallCount(), Calls);
    EXPECT_EQ(View->GetCoords().ToString(), Zoomed);
    EXPECT_EQ(View->GetHistory().Position(), 1);
}

// --- The deep picture. ---

// What a worker's CalcReferenceOrbit gives: an object that the bands read.
class cFakeOrbit : public cDispatch {
public:
    std::string_view ClassName() const override { return "cDeepOrbit"; }
    // Whether the orbit escaped, and at how many steps.
    Variant GetProperty(std::string_view Name) override {
        if (Name == "Escaped") return Variant(Escaped);
        if (Name == "Steps") return Variant(Steps);
        if (Name == "Truncated") return Variant(Truncated);
        if (Name == "Period") return Variant(Period);
        if (Name == "CentreX") return Variant(CentreX);
        if (Name == "CentreY") return Variant(CentreY);
        if (Name == "BetterColumn") return Variant(BetterColumn);
        if (Name == "BetterRow") return Variant(BetterRow);
        UnknownMember("property", Name);
    }
    bool Escaped = false, Truncated = false;
    std::int32_t Steps = 0, Period = 0;
    // The orbit's point (a nucleus's, where it keeps a period).
    std::string CentreX, CentreY;
    // The pixel that a picture's orbit names as a better reference, or -1.
    std::int32_t BetterColumn = -1, BetterRow = -1;
};

class OrvaneViewDeep : public OrvaneViewOnFakes {
protected:
    // Three workers, a picture of 160 x 100 at one step of a double per pixel, finished.
    void SetUp() override {
        Make(3);
        Resize(160, 100);
        RunToEnd();
        ASSERT_TRUE(View->GoTo(AtTheLimit));
        RunToEnd();
        ASSERT_EQ(Worker(0).Calls.back().MethodName, "CalcOrvanePart");
    }
    // Finishes worker 0's pending reference orbit with a new orbit object, then the skip table that
    // the view asks for next with the orbit that carries it, which it returns.
    std::shared_ptr<cFakeOrbit> FinishOrbit(std::int32_t EscapedAt = 0) {
        const cFakeCall Call = Worker(0).TakeNext();
        EXPECT_TRUE(Call.MethodName == "CalcPictureOrbit" || Call.MethodName == "CalcReferenceOrbit")
            << Call.MethodName;
        auto Orbit = std::make_shared<cFakeOrbit>();
        Orbit->Escaped = EscapedAt > 0;
        Orbit->Steps = EscapedAt > 0 ? EscapedAt : Call.Values.at(3).ToInt32() + 1;
        Worker(0).Finish(Call.MethodName, Variant(Orbit));
        return FinishTable(Orbit);
    }
    // Finishes worker 0's pending skip table of Of (any orbit when null).
    std::shared_ptr<cFakeOrbit> FinishTable(const std::shared_ptr<cFakeOrbit>& Of = nullptr) {
        const cFakeCall Table = Worker(0).TakeNext();
        EXPECT_EQ(Table.MethodName, "CalcSkipTable");
        if (Table.MethodName != "CalcSkipTable") return nullptr;
        if (Of) {
            EXPECT_EQ(Table.Values.at(0).ToObject(), Of) << "the table of the orbit just made";
        }
        EXPECT_GT(Table.Values.at(1).ToDouble(), 0.0) << "a bound above 0";
        EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending()) << "the bands wait for the table";
        auto WithTable = std::make_shared<cFakeOrbit>();
        Worker(0).Finish(Table.MethodName, Variant(WithTable));
        return WithTable;
    }
    // The value of a wide number of a deep band request, exactly.
    static cMpfrFloat Wide(const cFakeCall& Call, int Mantissa) {
        cMpfrFloat V(Call.Values.at(static_cast<std::size_t>(Mantissa)).ToDouble(), 53);
        mpfr_mul_2si(V.Get(), V.Get(), Call.Values.at(static_cast<std::size_t>(Mantissa) + 1).ToInt32(),
                     MPFR_RNDN);
        return V;
    }
    static cMpfrFloat FromText(const Variant& Text, mpfr_prec_t Bits) {
        cMpfrFloat V(Bits);
        EXPECT_EQ(mpfr_set_str(V.Get(), Text.ToText().c_str(), 0, MPFR_RNDN), 0) << Text.ToText();
        return V;
    }

    const double Ulp1 = std::nextafter(1.0, 2.0) - 1.0;
    const modNavigation::cPlaneRect AtTheLimit{1, 1, 160 * Ulp1, 100 * Ulp1};
};

// A zoom past the doubles asks one worker for the reference orbit at the middle pixel, in the bits
// the depth needs; then every worker takes a deep band, the first ones of growing sizes so that the
// workers hand in their rows at different moments, the free one the next, each shown as it comes,
// until the picture is announced with its exact rectangle.
TEST_F(OrvaneViewDeep, AZoomPastTheDoublesComputesTheOrbitThenDeepBands) {
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    ASSERT_TRUE(View->IsDeepPicture());
    const cExactRect R = View->GetCoords().Exact();
    ASSERT_TRUE(Worker(0).Pending());
    const cFakeCall OrbitCall = Worker(0).Calls.at(Worker(0).Done);
    ASSERT_EQ(OrbitCall.MethodName, "CalcPictureOrbit");
    ASSERT_EQ(OrbitCall.Values.size(), 14u);
    EXPECT_EQ(OrbitCall.Values[12], Variant(std::int32_t{160})) << "the picture's columns";
    EXPECT_EQ(OrbitCall.Values[13], Variant(std::int32_t{100}))
        << "and rows, for the choice of the reference";
    EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending()) << "the bands wait for the orbit";
    const std::int32_t Bits = OrbitCall.Values[2].ToInt32();
    EXPECT_GE(Bits, 64 + 8 - R.Width.Exponent()) << "64 bits below the step of 160 pixels";
    EXPECT_EQ(OrbitCall.Values[3], Variant(std::int32_t{1023}));
    // The reference is pixel (80, 50): the centre of the rectangle, exactly.
    const cMpfrFloat CentreX = FromText(OrbitCall.Values[0], Bits),
                     CentreY = FromText(OrbitCall.Values[1], Bits);
    EXPECT_TRUE(CentreX == R.x + R.Width / 2.0) << CentreX.ToText(40);
    EXPECT_TRUE(CentreY == R.y + R.Height / 2.0) << CentreY.ToText(40);

    const auto Orbit = FinishOrbit();
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE("worker " + std::to_string(I));
        ASSERT_TRUE(Worker(I).Pending());
        const cFakeCall& Band = Worker(I).Calls.at(Worker(I).Done);
        ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
        ASSERT_EQ(Band.Values.size(), 13u);
        // Rows 0, 1 and 2: each worker's first band is one row, which tells the time of a row.
        EXPECT_EQ(Band.Values[0], Variant(std::int32_t{I}));
        EXPECT_EQ(Band.Values[1], Variant(std::int32_t{1}));
        EXPECT_EQ(Band.Values[2], Variant(std::int32_t{160}));
        EXPECT_EQ(Band.Values[3].ToObject(), Orbit) << "every worker reads the one orbit";
        // Pixel (0, 0) lies 80 and 50 steps before the reference; the steps are the extents' 160th
        // and 100th, each wide number the nearest of a double's digits.
        EXPECT_TRUE(Wide(Band, 8) == (R.Width / 160.0).Rounded(53));
        EXPECT_TRUE(Wide(Band, 10) == (R.Height / 100.0).Rounded(53));
        EXPECT_TRUE(Wide(Band, 4) == (R.Width / -2.0).Rounded(53));
        EXPECT_TRUE(Wide(Band, 6) == (R.Height / -2.0).Rounded(53));
    }
    const auto Announcements = Announced().size();
    Delivered.clear();
    // Rows that come at once take whole bands at once.
    EXPECT_EQ(RunToEnd(), 28) << "100 rows are 3 first bands of one row and 25 bands of up to 4 rows";
    ExpectPictureComplete();
    for (const cBand& B : Delivered)
        EXPECT_EQ(B.Refreshes, 1) << "the band at row " << B.RowStartIdx << " shows as it comes";
    ASSERT_EQ(Announced().size(), Announcements + 1);
    EXPECT_EQ(Announced().back().Values.at(2).ToText(), View->GetCoords().ToString());
    EXPECT_TRUE(View->GetFinishedRect() && *View->GetFinishedRect() == R);
}

// Where a row takes so long that whole bands would leave the screen without new rows for longer
// than half the longest gap, the later bands are shorter and each worker's second one waits for its
// share of a band's time, dealt by the timer once due.
TEST_F(OrvaneViewDeep, SlowRowsTakeShorterBandsSpreadOverTheirTime) {
    using namespace std::chrono_literals;
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    FinishOrbit();
    Delivered.clear();
    DealNow += 10ms;
    for (int I = 0; I < 3; ++I)
        DeliverNext(I);
    // 10 ms a row: bands of 2 rows, 20 ms each, the workers a third of it apart.
    ASSERT_TRUE(Worker(0).Pending());
    EXPECT_EQ(Worker(0).Calls.back().Values[0], Variant(std::int32_t{3}));
    EXPECT_EQ(Worker(0).Calls.back().Values[1], Variant(std::int32_t{2}));
    EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending()) << "their bands are put off";
    ASSERT_FALSE(Kit.Root->Timers.empty());
    const auto Timer = Kit.Root->Timers.back().lock();
    ASSERT_TRUE(Timer);
    struct cStep {
        std::chrono::milliseconds After;
        bool One, Two;
    };
    for (const cStep& S : {cStep{6ms, false, false}, cStep{1ms, true, false}, cStep{6ms, true, false},
                           cStep{1ms, true, true}}) {
        DealNow += S.After;
        Timer->Tick();
        EXPECT_EQ(Worker(1).Pending(), S.One) << "at " << (DealNow.time_since_epoch() / 1ms) << " ms";
        EXPECT_EQ(Worker(2).Pending(), S.Two) << "at " << (DealNow.time_since_epoch() / 1ms) << " ms";
    }
    EXPECT_FALSE(Timer->Events.Timer) << "the timer goes with the last band put off";
    for (int I = 1; I < 3; ++I) {
        EXPECT_EQ(Worker(I).Calls.back().Values[0], Variant(std::int32_t{3 + 2 * I}));
        EXPECT_EQ(Worker(I).Calls.back().Values[1], Variant(std::int32_t{2}));
    }
    EXPECT_EQ(RunToEnd(), 49) << "the 97 rows after the first three are 49 bands of up to 2 rows";
    ExpectPictureComplete();
}

// Where the middle pixel's orbit escapes before the picture's deepest pixels, the worker names a
// deeper pixel: the view asks for that pixel's orbit, and the bands lie about it.
TEST_F(OrvaneViewDeep, AnOrbitThatEscapesEarlyMovesTheReferenceToThePixelItNames) {
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    const cExactRect R = View->GetCoords().Exact();
    const cFakeCall First = Worker(0).TakeNext();
    ASSERT_EQ(First.MethodName, "CalcPictureOrbit");
    auto Short = std::make_shared<cFakeOrbit>();
    Short->Escaped = true;
    Short->Steps = 300;
    Short->BetterColumn = 40;
    Short->BetterRow = 75;
    Worker(0).Finish(First.MethodName, Variant(Short));
    ASSERT_TRUE(Worker(0).Pending());
    const cFakeCall Again = Worker(0).Calls.at(Worker(0).Done);
    ASSERT_EQ(Again.MethodName, "CalcReferenceOrbit") << "the orbit of the pixel named";
    EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending()) << "the bands wait for the new orbit";
    const std::int32_t Bits = Again.Values.at(2).ToInt32();
    const cMpfrFloat X = FromText(Again.Values[0], Bits), Y = FromText(Again.Values[1], Bits);
    // Pixel (40, 75): a quarter across and three quarters down, to far below a pixel.
    const cMpfrFloat Tolerance = (R.Width / 160.0) / 1e12;
    EXPECT_TRUE((X - (R.x + R.Width / 4.0)).Abs() < Tolerance) << X.ToText(40);
    EXPECT_TRUE((Y - (R.y + R.Height * 0.75)).Abs() < Tolerance) << Y.ToText(40);
    const auto Orbit = FinishOrbit();
    ASSERT_TRUE(Worker(1).Pending());
    const cFakeCall& Band = Worker(1).Calls.at(Worker(1).Done);
    ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
    EXPECT_EQ(Band.Values[3].ToObject(), Orbit);
    EXPECT_TRUE(Wide(Band, 4) == (R.x - X).Rounded(53)) << "pixel (0, 0) from the new reference";
    EXPECT_TRUE(Wide(Band, 6) == (R.y - Y).Rounded(53));
    RunToEnd();
    ExpectPictureComplete();
}

// Any input during a deep picture, its orbit included, cancels it: the workers drop what they had,
// and what they are asked for next belongs to the new picture. The same place and limit again reuse
// the orbit; the doubles, once they resolve the view again, compute as ever.
TEST_F(OrvaneViewDeep, InputCancelsTheDeepPictureAndTheSamePlaceReusesItsOrbit) {
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    std::vector<int> Cancels;
    for (int I = 0; I < 3; ++I)
        Cancels.push_back(Worker(I).Cancels);
    View->KeyDown(KeyCodes::Right, 0);
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(Worker(I).Cancels, Cancels[static_cast<std::size_t>(I)] + 1);
    const cFakeCall Moved = Worker(0).Calls.at(Worker(0).Done);
    ASSERT_EQ(Moved.MethodName, "CalcPictureOrbit") << "a new orbit for the new place";
    EXPECT_EQ(Worker(0).Calls.size() - Worker(0).Done, 1u) << "only the new picture's call is pending";
    FinishOrbit();
    DeliverNext(1);
    // A band in flight when the input comes never arrives: the next bands are the new picture's.
    View->KeyDown(KeyCodes::F(5), 0);
    for (int I = 0; I < 3; ++I) {
        ASSERT_EQ(Worker(I).Calls.size() - Worker(I).Done, 1u);
        EXPECT_EQ(Worker(I).Calls.back().MethodName, "CalcOrvaneDeepPart") << "F5 keeps the orbit";
        EXPECT_EQ(Worker(I).Calls.back().Values[0], Variant(std::int32_t{I}));
    }
    RunToEnd();
    ExpectPictureComplete();

    View->KeyDown(KeyCodes::Minus, 0);
    EXPECT_FALSE(View->IsDeepPicture());
    EXPECT_EQ(Worker(0).Calls.back().MethodName, "CalcOrvanePart");
}

// A picture that the orbit kept serves reuses it: a wheel notch in or out about the reference, a pan
// that keeps the reference in the picture, Undo back to such a place, a resize, all deal their bands
// at once; a place whose rectangle leaves the reference out computes a new one.
TEST_F(OrvaneViewDeep, PicturesThatTheKeptOrbitServesReuseIt) {
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    const cFakeCall OrbitCall = Worker(0).Calls.at(Worker(0).Done);
    ASSERT_EQ(OrbitCall.MethodName, "CalcPictureOrbit");
    const cMpfrFloat CentreX = FromText(OrbitCall.Values[0], OrbitCall.Values[2].ToInt32()),
                     CentreY = FromText(OrbitCall.Values[1], OrbitCall.Values[2].ToInt32());
    const auto Orbit = FinishOrbit();
    RunToEnd();
    const auto ExpectKept = [&](const char* Move, const std::shared_ptr<cFakeOrbit>& Serving) {
        SCOPED_TRACE(Move);
        ASSERT_TRUE(View->IsDeepPicture());
        const cExactRect R = View->GetCoords().Exact();
        for (int I = 0; I < 3; ++I) {
            ASSERT_TRUE(Worker(I).Pending());
            const cFakeCall& Band = Worker(I).Calls.at(Worker(I).Done);
            ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
            EXPECT_EQ(Band.Values[3].ToObject(), Serving);
            // Pixel (0, 0) less the kept reference point.
            EXPECT_TRUE(Wide(Band, 4) == (R.x - CentreX).Rounded(53));
            EXPECT_TRUE(Wide(Band, 6) == (R.y - CentreY).Rounded(53));
        }
        RunToEnd();
        ExpectPictureComplete();
    };
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    ExpectKept("a notch in", Orbit);
    View->KeyDown(KeyCodes::Minus, 0);
    ExpectKept("a notch out", Orbit);
    View->KeyDown(KeyCodes::Right, 0);
    ExpectKept("a pan by a quarter", Orbit);
    Resize(200, 120);
    ExpectKept("a resize", Orbit);
    View->StepHistory("Undo");
    ExpectKept("Undo", Orbit);
    // Out by two more notches the picture's differences grow beyond the table's bound: a new table of
    // the same orbit, no new orbit.
    View->KeyDown(KeyCodes::Minus, 0);
    View->KeyDown(KeyCodes::Minus, 0);
    ASSERT_TRUE(View->IsDeepPicture());
    const auto Wider = FinishTable();
    ExpectKept("two notches out", Wider);

    // Three pans by a quarter leave the reference outside the picture.
    View->KeyDown(KeyCodes::Right, 0);
    ExpectKept("a pan", Wider);
    View->KeyDown(KeyCodes::Right, 0);
    ExpectKept("another pan", Wider);
    View->KeyDown(KeyCodes::Right, 0);
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcPictureOrbit")
        << "the reference left the picture";
    FinishOrbit();
    RunToEnd();
    View->KeyDown(KeyCodes::RightBracket, 0);
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcLongerOrbit")
        << "a raised step limit computes the orbit on";
}

// An orbit that stopped at its step limit serves a raised limit once it is computed on from its last
// point: the view asks for the longer orbit with the kept one, then its table, then the bands. Lowered
// back to the limit it was computed for while it is computed on again, it serves with a new table;
// lowered below that, the longer orbit no longer gives a fresh orbit's picture: a new one.
TEST_F(OrvaneViewDeep, ARaisedLimitComputesTheKeptOrbitOnFromWhereItStopped) {
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    auto Orbit = std::make_shared<cFakeOrbit>();
    Orbit->Steps = 1024;
    const cFakeCall First = Worker(0).TakeNext();
    ASSERT_EQ(First.MethodName, "CalcPictureOrbit");
    Worker(0).Finish(First.MethodName, Variant(Orbit));
    FinishTable(Orbit);
    RunToEnd();
    View->KeyDown(KeyCodes::RightBracket, 0);
    const cFakeCall Longer = Worker(0).TakeNext();
    ASSERT_EQ(Longer.MethodName, "CalcLongerOrbit");
    EXPECT_EQ(Longer.Values.at(0).ToObject(), Orbit) << "the kept orbit, computed on";
    EXPECT_EQ(Longer.Values.at(1), Variant(std::int32_t{2047}));
    EXPECT_FALSE(Worker(1).Pending() || Worker(2).Pending()) << "the bands wait for the longer orbit";
    auto Long = std::make_shared<cFakeOrbit>();
    Long->Steps = 2048;
    Worker(0).Finish(Longer.MethodName, Variant(Long));
    const auto Table = FinishTable(Long);
    for (int I = 0; I < 3; ++I) {
        ASSERT_TRUE(Worker(I).Pending());
        const cFakeCall& Band = Worker(I).Calls.at(Worker(I).Done);
        ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
        EXPECT_EQ(Band.Values[3].ToObject(), Table);
        EXPECT_EQ(Band.Values[12].ToInt32(), 2047);
    }
    RunToEnd();
    ExpectPictureComplete();
    View->KeyDown(KeyCodes::RightBracket, 0);
    ASSERT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcLongerOrbit");
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).Values.at(0).ToObject(), Long);
    View->KeyDown(KeyCodes::LeftBracket, 0);
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcSkipTable")
        << "back at 2047 the longer orbit serves again, with a new table";
    FinishTable(Long);
    RunToEnd();
    View->KeyDown(KeyCodes::LeftBracket, 0);
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcPictureOrbit");
}

// An orbit stopped by the step budget, and one that keeps a period, serve every limit from their last
// step on, as one that escaped. The nucleus's orbit is the orbit of its own point, which the bands'
// differences are then taken from, and which a notch in keeps while it stays in the picture.
TEST_F(OrvaneViewDeep, TruncatedAndPeriodicOrbitsServeRaisedLimits) {
    for (const bool Periodic : {false, true}) {
        SCOPED_TRACE(Periodic ? "periodic" : "truncated");
        View->KeyDown(KeyCodes::KeypadAdd, 0);
        const cExactRect R = View->GetCoords().Exact();
        auto Orbit = std::make_shared<cFakeOrbit>();
        Orbit->Steps = Periodic ? 527 : 900;
        Orbit->Truncated = !Periodic;
        Orbit->Period = Periodic ? 527 : 0;
        const cMpfrFloat Nx = R.x + R.Width * 0.375, Ny = R.y + R.Height * 0.625;
        Orbit->CentreX = Nx.ToHexText();
        Orbit->CentreY = Ny.ToHexText();
        const cFakeCall First = Worker(0).TakeNext();
        ASSERT_EQ(First.MethodName, "CalcPictureOrbit");
        Worker(0).Finish(First.MethodName, Variant(Orbit));
        const auto Table = FinishTable(Orbit);
        const auto ExpectBands = [&](const char* Move) {
            SCOPED_TRACE(Move);
            const cExactRect Now = View->GetCoords().Exact();
            const cMpfrFloat CentreX = Periodic ? Nx : FromText(First.Values[0], First.Values[2].ToInt32());
            for (int I = 0; I < 3; ++I) {
                ASSERT_TRUE(Worker(I).Pending());
                const cFakeCall& Band = Worker(I).Calls.at(Worker(I).Done);
                ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
                EXPECT_EQ(Band.Values[3].ToObject(), Table);
                EXPECT_TRUE(Wide(Band, 4) == (Now.x - CentreX).Rounded(53));
                if (Periodic) {
                    EXPECT_TRUE(Wide(Band, 6) == (Now.y - Ny).Rounded(53));
                }
            }
            RunToEnd();
            ExpectPictureComplete();
        };
        ExpectBands("the first picture");
        View->KeyDown(KeyCodes::RightBracket, 0);
        ExpectBands("a raised limit");
        View->KeyDown(KeyCodes::LeftBracket, 0);
        ExpectBands("the limit again");
        View->KeyDown(KeyCodes::Minus, 0);
        RunToEnd();
    }
}
// An orbit that escaped holds the same points at every step limit from its last step on: a raised
// limit deals its bands at once with it, and so does a lowered one down to that step; below it, a
// new orbit.
TEST_F(OrvaneViewDeep, AnOrbitThatEscapedServesEveryLimitFromItsLastStep) {
    View->KeyDown(KeyCodes::RightBracket, 0);
    RunToEnd();
    View->KeyDown(KeyCodes::KeypadAdd, 0);
    ASSERT_EQ(Worker(0).Calls.at(Worker(0).Done).Values.at(3).ToInt32(), 2047);
    const auto Orbit = FinishOrbit(1500);
    RunToEnd();
    for (const std::int32_t Limit : {4095, 2047}) {
        SCOPED_TRACE(Limit);
        View->KeyDown(Limit == 4095 ? KeyCodes::RightBracket : KeyCodes::LeftBracket, 0);
        for (int I = 0; I < 3; ++I) {
            ASSERT_TRUE(Worker(I).Pending());
            const cFakeCall& Band = Worker(I).Calls.at(Worker(I).Done);
            ASSERT_EQ(Band.MethodName, "CalcOrvaneDeepPart");
            EXPECT_EQ(Band.Values[3].ToObject(), Orbit);
            EXPECT_EQ(Band.Values[12].ToInt32(), Limit);
        }
        RunToEnd();
        ExpectPictureComplete();
    }
    View->KeyDown(KeyCodes::LeftBracket, 0);
    EXPECT_EQ(Worker(0).Calls.at(Worker(0).Done).MethodName, "CalcPictureOrbit")
        << "1023 is below the orbit's last step";
}

// The deep path on request: "D" asks for it wherever the view is, with a notice, as a setting that
// Undo and Redo keep; "D" again gives the double picture back.
TEST_F(OrvaneViewDeep, TheDeepPathOnRequest) {
    View->GoHome();
    RunToEnd();
    EXPECT_FALSE(View->IsDeepPicture());
    EXPECT_TRUE(View->KeyDown(KeyCodes::Letter('D'), 0));
    EXPECT_TRUE(View->GetDeepPath());
    ASSERT_TRUE(View->GetNotice());
    EXPECT_EQ(View->GetNotice()->Text(), cwOrvaneView::DeepPathOnText);
    EXPECT_EQ(Worker(0).Calls.back().MethodName, "CalcPictureOrbit");
    const auto Entries = View->GetHistory().Count();
    FinishOrbit();
    RunToEnd();
    EXPECT_TRUE(View->GetFinishedDeepPath());
    View->StepHistory("Undo");
    EXPECT_EQ(Worker(0).Calls.back().MethodName, "CalcPictureOrbit");
    EXPECT_EQ(View->GetHistory().Count(), Entries);

    View->KeyDown(KeyCodes::Letter('D'), 0);
    EXPECT_FALSE(View->GetDeepPath());
    EXPECT_EQ(View->GetNotice()->Text(), cwOrvaneView::DeepPathOffText);
    EXPECT_EQ(Worker(0).Calls.back().MethodName, "CalcOrvanePart");
}

} // namespace

namespace {

// A picture that takes longer than half a second shows how far it is, from the tick at half a
// second on, on every tick whose text is new, and the box goes when the picture is complete; a new
// picture starts its half second again. The rows are counted whichever way bands are dealt.
class ProgressOnFakes : public OrvaneViewOnFakes, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(ProgressOnFakes, ALongPictureShowsHowFarItIsUntilItIsComplete) {
    {
        const std::int32_t Limit = GetParam();
        Make(2);
        auto Progress = std::make_shared<cwProgress>();
        View->ShowProgressIn(Progress);
        if (Limit != 1023) View->SetStepLimit(Limit);
        Resize(100, 64);
        ASSERT_TRUE(Progress->Running());
        const auto Timer = Kit.Root->Timers.back().lock();
        ASSERT_TRUE(Timer);
        EXPECT_EQ(Timer->IntervalMs, cwProgress::TickMs);
        Timer->Tick();
        Timer->Tick();
        EXPECT_FALSE(Progress->Widget()->Visible()) << "shown before half a second";
        Timer->Tick();
        EXPECT_TRUE(Progress->Widget()->Visible());
        EXPECT_EQ(Progress->Text().rfind("computing: 0 % of the rows, ", 0), 0u) << Progress->Text();
        // Bottom centre of the view.
        EXPECT_NEAR(Progress->Widget()->Left() + Progress->Widget()->UnitWidth() / 2, 50, 0.5);
        EXPECT_LE(Progress->Widget()->Top() + Progress->Widget()->UnitHeight(), 64);

        // Two of eight bands: a quarter of the rows.
        DeliverNext(0);
        DeliverNext(1);
        EXPECT_EQ(View->GetRowsDone(), 16);
        EXPECT_EQ(Progress->Text().rfind("computing: 25 % of the rows, ", 0), 0u) << Progress->Text();
        const int Before = dynamic_cast<cFakeWidgetCore&>(*Progress->Widget()).Refreshes;
        Timer->Tick();
        EXPECT_GT(dynamic_cast<cFakeWidgetCore&>(*Progress->Widget()).Refreshes, Before)
            << "a new text is painted";
        cFakeDrawContext CC;
        Progress->Widget()->Events.Paint(CC, 0, 0, Progress->Widget()->UnitWidth(),
                                         Progress->Widget()->UnitHeight(), Variant());
        ASSERT_EQ(CC.Texts.size(), 1u);
        EXPECT_EQ(CC.Texts[0].rfind("computing: 25 % of the rows, ", 0), 0u) << CC.Texts[0];

        RunToEnd();
        ASSERT_EQ(Announced().size(), 1u);
        EXPECT_FALSE(Progress->Widget()->Visible()) << "the box stays after the picture";
        EXPECT_FALSE(Progress->Running());
        EXPECT_FALSE(Timer->Events.Timer) << "the tick goes with the picture";

        // The next picture is quiet for half a second again.
        View->Recompute();
        EXPECT_TRUE(Progress->Running());
        EXPECT_FALSE(Progress->Widget()->Visible());
        Kit.Root->Timers.back().lock()->Tick();
        EXPECT_FALSE(Progress->Widget()->Visible());
    }
}

// Chains of bands at the default limit, bands to the free worker at a raised one.
INSTANTIATE_TEST_SUITE_P(StepLimits, ProgressOnFakes, ::testing::Values(1023, 4095));

} // namespace
