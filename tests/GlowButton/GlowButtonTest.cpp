// The glow button against a stand-in kit: its size from the image strip, the frame it paints in
// each state and the strip it takes at each scale, the glyph by key, and the fades tick by tick.

#include "GlowButton/cwGlowButton.h"
#include "Support/FakeGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so timers, repaint counts and the glow level
// start afresh. Events are raised by hand on Core, and time passes only when a test calls a
// timer's handler.
class GlowButton : public ::testing::Test {
protected:
    // The form has to be the root of the child list before MakeButton adds the button, so that the
    // ButtonsHeld a test sets on it reaches the button.
    void SetUp() override { Parent->Children->Root = Form; }
    // Lets go of the button while the kit, form and parent are all still there.
    void TearDown() override { Button.reset(); }

    // A button under Key at (6, 8) over a strip of StripWidth x StripHeight, put into a window's
    // child list, which gives it its key and then raises AddedToHierarchy.
    void MakeButton(const std::string& Key, std::int32_t StripWidth = 24, std::int32_t StripHeight = 122) {
        // The strip must be stored before the button is added, because the button takes its size
        // from it when it joins the hierarchy.
        Kit.Graphics->Store->AddSurface(Key, std::make_shared<cFakeSurface>(StripWidth, StripHeight));
        Button = std::make_shared<cwGlowButton>();
        // The constructor has just made the button's core, so it is the last in the list.
        Core = Kit.Graphics->Cores.back();
        // Width and height are passed as 0, so any size found afterwards came from the strip.
        Parent->Widgets()->Add(Button, Key, 6, 8, 0, 0, true, 0);
    }

    cFakeDrawContext Paint() {
        cFakeDrawContext CC;
        Core->Events.Paint(CC, 6, 8, Core->UnitWidth(), Core->UnitHeight(), Variant());
        return CC;
    }
    // The opacity of the glow in a paint of the resting, not pressed button; none when no glow is drawn.
    std::optional<double> GlowAlpha() {
        const cFakeDrawContext CC = Paint();
        // Finds the glow by its row offset, 0.2 * 122 = 24.4, compared exactly. This works only
        // with a strip 122 rows high, the default of MakeButton; with any other height the glow
        // would be missed.
        for (const auto& P : CC.Paints)
            if (P.RowOffset == 0.2 * 122) return P.Alpha;
        return std::nullopt;
    }
    // Looks only at the newest timer and gives null when none was made or its holder dropped it.
    // The pointer returned keeps the timer alive, so a caller must release it before asking
    // whether the fade has stopped.
    std::shared_ptr<cFakeTickTimer> RunningTimer() const {
        const auto& Timers = Kit.Root->Timers;
        return Timers.empty() ? nullptr : Timers.back().lock();
    }
    // Ticks the running timer until it is dropped; returns the repaints of each tick, in order.
    std::vector<int> TickUntilStopped(int MaxTicks = 200) {
        std::vector<int> RefreshesPerTick;
        for (int Tick = 0; Tick < MaxTicks; ++Tick) {
            auto Timer = RunningTimer();
            if (!Timer) break;
            const int Before = Core->Refreshes;
            // The handler is copied and Timer released before the call, so a tick that ends the
            // fade can really destroy its timer while the copied handler is still running.
            auto Handler = Timer->Events.Timer.Handler();
            Timer.reset();
            Handler();
            // The tick that stops the fade is counted too, so a whole fade-in of 15 steps gives
            // sixteen entries, the last of them 0.
            RefreshesPerTick.push_back(Core->Refreshes - Before);
        }
        return RefreshesPerTick;
    }

    // Declared first, so it is constructed before the form and the widgets below and destroyed
    // after them.
    cFakeGraphicsScope Kit;
    std::shared_ptr<cFakeFormRoot> Form = std::make_shared<cFakeFormRoot>();
    // The button's parent in that window.
    std::shared_ptr<cFakeWidgetCore> Parent = std::make_shared<cFakeWidgetCore>();
    std::shared_ptr<cwGlowButton> Button;
    std::shared_ptr<cFakeWidgetCore> Core;
};

// The float 0.8f widened to double is about 0.800000012. Written as the double 0.8, it would miss
// by far more than EXPECT_DOUBLE_EQ tolerates.
const double Alpha = 0.8f;

TEST_F(GlowButton, TakesOneFrameOfItsStripAsItsSizeAndKeepsItsPlace) {
    MakeButton("Undo", 24, 122);
    EXPECT_FLOAT_EQ(Core->Left(), 6);
    EXPECT_FLOAT_EQ(Core->Top(), 8);
    EXPECT_FLOAT_EQ(Core->UnitWidth(), 24);
    EXPECT_FLOAT_EQ(Core->UnitHeight(), 24) << "122 / 5 truncates to 24";
    EXPECT_EQ(Core->ImageKey(), "Undo");
    EXPECT_EQ(Core->Alpha(), 0.8f);
    EXPECT_EQ(Button->BlendInSteps, 15);
    EXPECT_EQ(Button->BlendOutSteps, 45);
}

// One state of the button and the paint it must give. ExpectedRowOffset is counted in rows of a
// strip 122 high.
struct cFrameCase {
    const char* Name;
    bool Enabled;
    std::int32_t ButtonsHeld;
    bool MouseOver;
    double ExpectedRowOffset;
    bool ExpectGlyph;
};

class GlowButtonFrame : public GlowButton, public ::testing::WithParamInterface<cFrameCase> {};

TEST_P(GlowButtonFrame, PaintsTheFrameOfItsState) {
    const cFrameCase& Case = GetParam();
    MakeButton("Undo", 24, 122);
    Core->SetEnabled(Case.Enabled);
    Form->ButtonsHeld = Case.ButtonsHeld;
    // Sets the pointer state without raising MouseEnter, so no fade starts and the glow stays at
    // level 0.
    Core->SetMouseOver(Case.MouseOver);

    const cFakeDrawContext CC = Paint();
    ASSERT_EQ(CC.Paints.size(), 1u) << "no glow at level 0, one frame only";
    EXPECT_DOUBLE_EQ(CC.Paints[0].RowOffset, Case.ExpectedRowOffset);
    EXPECT_DOUBLE_EQ(CC.Paints[0].Alpha, Alpha);
    EXPECT_EQ(CC.Texts.size(), Case.ExpectGlyph ? 1u : 0u);
}

// The pressed frame needs both a held button and the pointer over the glow button; either alone
// leaves the resting frame. Being disabled wins over being pressed and also removes the glyph. The
// offsets come to 48.8 for pressed and 97.6 for disabled.
INSTANTIATE_TEST_SUITE_P(States, GlowButtonFrame,
                         ::testing::Values(cFrameCase{"Resting", true, 0, false, 0.0, true},
                                           cFrameCase{"PointerOverNoButtonHeld", true, 0, true, 0.0, true},
                                           cFrameCase{"ButtonHeldOutside", true, 1, false, 0.0, true},
                                           cFrameCase{"PressedLeft", true, 1, true, 0.4 * 122, true},
                                           cFrameCase{"PressedRight", true, 2, true, 0.4 * 122, true},
                                           cFrameCase{"Disabled", false, 0, false, 0.8 * 122, false},
                                           cFrameCase{"DisabledWhilePressed", false, 1, true, 0.8 * 122,
                                                      false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(GlowButton, FramesStartAtFractionalRowsOfA122RowStrip) {
    MakeButton("Undo", 24, 122);
    Core->Events.MouseEnter(nullptr);
    // Runs the fade to its end, so that the glow is drawn as a second paint over the frame.
    TickUntilStopped();
    Form->ButtonsHeld = 1;
    Core->SetMouseOver(true);
    const cFakeDrawContext CC = Paint();
    ASSERT_EQ(CC.Paints.size(), 2u);
    // The offset is taken from the full 122 rows: two truncated frames of 24 rows would give 48
    // instead of 48.8.
    EXPECT_DOUBLE_EQ(CC.Paints[0].RowOffset, 48.8);
    EXPECT_DOUBLE_EQ(CC.Paints[1].RowOffset, 24.4) << "the glow is frame 1 also over the pressed frame";
}

// The strip a paint takes on a display of Scale pixels to a unit, with or without a dense strip of
// 42 x 240 beside the plain 21 x 120 one.
struct cDensityCase {
    const char* Name;
    float Scale;
    bool DenseStored;
    bool ExpectDense;
};

class GlowButtonDensity : public GlowButton, public ::testing::WithParamInterface<cDensityCase> {};

TEST_P(GlowButtonDensity, PaintsFromTheStripOfTheDisplaysDensityAtOneSizeInUnits) {
    const cDensityCase& Case = GetParam();
    Kit.Graphics->Scale = Case.Scale;
    auto Dense = std::make_shared<cFakeSurface>(42, 240);
    // With no dense strip stored, a display of scale 2 has to fall back on the plain one.
    if (Case.DenseStored) Kit.Graphics->Store->AddSurface("Redo@2x", Dense);
    MakeButton("Redo", 21, 120);
    EXPECT_FLOAT_EQ(Core->UnitWidth(), 21);
    // The size in units is the same for both strips: 120 / 5 = 24, and 240 / 5 = 48 pixels at two
    // to a unit is 24 again.
    EXPECT_FLOAT_EQ(Core->UnitHeight(), 24);

    const std::shared_ptr<cPixelSurface> Expected =
        Case.ExpectDense ? Dense : Kit.Graphics->Store->Item("Redo");
    // Offsets are in the chosen strip's own pixels. Pressed, glow and disabled begin at 96, 48 and
    // 192 in the dense strip and at 48, 24 and 96 in the plain one.
    const double PixelsPerUnit = Case.ExpectDense ? 2 : 1, H = Case.ExpectDense ? 240 : 120;
    Core->Events.MouseEnter(nullptr);
    TickUntilStopped();
    Form->ButtonsHeld = 1;
    Core->SetMouseOver(true);
    const cFakeDrawContext Pressed = Paint();
    // Disabled only after the fade has run, because a disabled button starts none.
    Core->SetEnabled(false);
    const cFakeDrawContext Disabled = Paint();

    // Pressed, its glow, then the disabled frame: each a frame of the chosen strip, in its pixels.
    std::vector<cFakeDrawContext::cPaint> Paints = Pressed.Paints;
    Paints.insert(Paints.end(), Disabled.Paints.begin(), Disabled.Paints.end());
    // Two paints from the pressed button and one from the disabled one: the glow is still at full
    // level, but a disabled button does not draw it.
    ASSERT_EQ(Paints.size(), 3u);
    const double Offsets[] = {0.4 * H, 0.2 * H, 0.8 * H};
    for (std::size_t i = 0; i < Paints.size(); ++i) {
        // Compares pointers, so it must be the very surface that was stored, not one of equal
        // size.
        EXPECT_EQ(Paints[i].Strip, Expected) << "paint " << i;
        EXPECT_DOUBLE_EQ(Paints[i].PixelsPerUnit, PixelsPerUnit) << "paint " << i;
        EXPECT_DOUBLE_EQ(Paints[i].RowOffset, Offsets[i]) << "paint " << i;
    }
}

// Scale 1.5 still takes the plain strip, and scale 3 takes the dense one at two pixels to a unit,
// there being no denser strip.
INSTANTIATE_TEST_SUITE_P(Scales, GlowButtonDensity,
                         ::testing::Values(cDensityCase{"PlainAtScale1", 1, true, false},
                                           cDensityCase{"PlainBelowScale2", 1.5f, true, false},
                                           cDensityCase{"DenseAtScale2", 2, true, true},
                                           cDensityCase{"DenseAtScale3", 3, true, true},
                                           cDensityCase{"PlainAtScale2WithoutADenseStrip", 2, false, false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct cGlyphCase {
    const char* Key;
    const char* Glyph;
};

class GlowButtonGlyph : public GlowButton, public ::testing::WithParamInterface<cGlyphCase> {};

TEST_P(GlowButtonGlyph, DrawsTheArrowOfItsKey) {
    MakeButton(GetParam().Key);
    const cFakeDrawContext CC = Paint();
    EXPECT_EQ(CC.Font, "WingDings");
    EXPECT_DOUBLE_EQ(CC.FontSize, 11.0);
    ASSERT_EQ(CC.Texts.size(), 1u);
    EXPECT_EQ(CC.Texts[0], GetParam().Glyph) << "key " << GetParam().Key;
    EXPECT_DOUBLE_EQ(CC.TextX, 4.0);
    EXPECT_DOUBLE_EQ(CC.TextY, 5.0);
}

// Only the exact key "Redo" gets its own glyph. "redo" shows that case matters, and "Other" that
// every remaining key here shares the glyph of "Undo".
INSTANTIATE_TEST_SUITE_P(Keys, GlowButtonGlyph,
                         ::testing::Values(cGlyphCase{"Redo", "\xC3\xA8"}, cGlyphCase{"Undo", "\xC3\xA7"},
                                           cGlyphCase{"redo", "\xC3\xA7"}, cGlyphCase{"Other", "\xC3\xA7"}),
                         [](const auto& Info) { return std::string(Info.param.Key); });

// Each tick adds 1/15 to the level. Fifteen such additions round to 0.9999999999999999, just short
// of 1, so the fade needs a sixteenth tick to pass the end.
TEST_F(GlowButton, FadesInInFifteenRepaintsAndStopsOnTheSixteenthTick) {
    MakeButton("Redo");
    Core->Events.MouseEnter(nullptr);
    auto Timer = RunningTimer();
    ASSERT_TRUE(Timer);
    EXPECT_EQ(Timer->IntervalMs, 15);
    EXPECT_EQ(Timer->Tag(), Variant("MouseEnter"));
    // Without this the test itself would keep the timer alive, and the checks below could not see
    // it being dropped.
    Timer.reset();

    for (int Tick = 1; Tick <= 15; ++Tick) {
        auto Handler = RunningTimer()->Events.Timer.Handler();
        const int Before = Core->Refreshes;
        Handler();
        EXPECT_EQ(Core->Refreshes - Before, 1) << "tick " << Tick;
        ASSERT_TRUE(RunningTimer()) << "the timer stopped early, at tick " << Tick;
    }
    EXPECT_DOUBLE_EQ(*GlowAlpha(), Alpha * 0.9999999999999999);

    const int Before = Core->Refreshes;
    // The temporary pointer holds the timer until the statement ends, so the check two lines below
    // sees it gone.
    RunningTimer()->Events.Timer();
    EXPECT_EQ(Core->Refreshes, Before) << "the stopping tick does not repaint";
    EXPECT_FALSE(RunningTimer()) << "tick 16 stops the fade";
    // The level is left past 1 rather than cut back: 16/15 of 0.8 paints at about 0.853.
    EXPECT_DOUBLE_EQ(*GlowAlpha(), Alpha * 1.0666666666666667);
}

// The fade-in ended at 16/15, yet the way down counts from 1: 1 - 44/45 leaves 1/45, where a start
// at 16/15 would leave 4/45. The 44 subtractions gather rounding errors, hence the tolerance of
// 1e-12.
TEST_F(GlowButton, FadesOutFromFullInFortyFourRepaintsAndStopsOnTheFortyFifth) {
    MakeButton("Redo");
    Core->Events.MouseEnter(nullptr);
    TickUntilStopped();
    Core->Events.MouseLeave(nullptr);
    EXPECT_EQ(RunningTimer()->Tag(), Variant("MouseLeave"));

    std::vector<int> Repaints;
    for (int Tick = 1; Tick <= 44; ++Tick) {
        const int Before = Core->Refreshes;
        RunningTimer()->Events.Timer();
        Repaints.push_back(Core->Refreshes - Before);
        ASSERT_TRUE(RunningTimer()) << "the timer stopped early, at tick " << Tick;
    }
    EXPECT_EQ(Repaints, std::vector<int>(44, 1));
    EXPECT_NEAR(*GlowAlpha(), Alpha * (1.0 / 45), 1e-12) << "the last repaint shows about 0.0222";

    RunningTimer()->Events.Timer();
    EXPECT_FALSE(RunningTimer()) << "tick 45 stops the fade";
    EXPECT_EQ(GlowAlpha(), std::nullopt) << "below 0 no glow is painted";
}

TEST_F(GlowButton, ZeroStepsJumpPastTheEndAndStopWithoutRepainting) {
    MakeButton("Undo");
    Button->BlendInSteps = 0;
    Button->BlendOutSteps = 0;

    Core->Events.MouseEnter(nullptr);
    // The braces make a list of one element, 0: a single tick that stopped without a repaint. An
    // empty list would mean that no timer ran.
    EXPECT_EQ(TickUntilStopped(), std::vector<int>{0});
    // With zero steps the level moves by 1.1 in one tick, which takes it past either end from
    // anywhere between 0 and 1.
    EXPECT_DOUBLE_EQ(*GlowAlpha(), Alpha * 1.1);

    Core->Events.MouseLeave(nullptr);
    EXPECT_EQ(TickUntilStopped(), std::vector<int>{0});
    EXPECT_EQ(GlowAlpha(), std::nullopt);
}

TEST_F(GlowButton, ANewFadeReplacesTheRunningOneAndGoesOnFromTheLevelReached) {
    MakeButton("Undo");
    Core->Events.MouseEnter(nullptr);
    for (int Tick = 0; Tick < 5; ++Tick)
        RunningTimer()->Events.Timer();
    // Five ticks of 1/15 reach a level of about 0.333. The single fade-out tick below takes off
    // 1/45 and leaves about 0.311, which is why the result must lie strictly between 0 and the
    // level reached.
    const double Reached = *GlowAlpha();
    // A weak pointer, so that the test does not itself keep the old timer alive.
    std::weak_ptr<cFakeTickTimer> FadeIn = Kit.Root->Timers.back();

    Core->Events.MouseLeave(nullptr);
    EXPECT_TRUE(FadeIn.expired()) << "the fade-in timer must be dropped";
    ASSERT_EQ(Kit.Root->Timers.size(), 2u);
    RunningTimer()->Events.Timer();
    EXPECT_LT(*GlowAlpha(), Reached);
    EXPECT_GT(*GlowAlpha(), 0.0);
}

TEST_F(GlowButton, EnteringAndLeavingADisabledButtonStartsNoFade) {
    MakeButton("Undo");
    Core->SetEnabled(false);
    Core->Events.MouseEnter(nullptr);
    Core->Events.MouseLeave(nullptr);
    // Dropped timers stay in the list as expired entries, so an empty list proves that none was
    // ever made.
    EXPECT_TRUE(Kit.Root->Timers.empty());
    EXPECT_EQ(Core->Refreshes, 0);
}

// The repaint comes from within the event, without waiting for a timer tick, so the pressed frame
// can appear and go at once.
TEST_F(GlowButton, MousePressAndReleaseRepaintAtOnce) {
    MakeButton("Undo");
    Core->Events.MouseDown(1, 0, 3, 3);
    EXPECT_EQ(Core->Refreshes, 1);
    Core->Events.MouseUp(1, 0, 3, 3);
    EXPECT_EQ(Core->Refreshes, 2);
}

} // namespace
