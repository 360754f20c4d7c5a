// The ways to move the view besides the drag and the buttons, on stand-ins of the kit: the wheel,
// the keys, Shift with a drag, a rectangle from text, and every move far past the doubles. Each case
// starts at the start rectangle in an 800 x 600 view with its first picture finished.

#include "Support/FakeGraphics.h"
#include "Support/cPlainWidget.h"
#include "View/cMpfrFloat.h"
#include "View/cOrvaneCoords.h"
#include "View/cUndoRedo.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/cwSelectRect.h"
#include "View/modNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <tuple>

namespace {

using modNavigation::cPlaneRect;
using namespace KeyCodes;

class cNavigation {
public:
    cNavigation() {
        View = std::make_shared<cwOrvaneView>(1);
        Core = std::dynamic_pointer_cast<cFakeWidgetCore>(View->Widget());
        View->Widgets()->Add(std::make_shared<cPlainWidget>(), "Undo", 6, 8, 0, 0, true, 0);
        View->Widgets()->Add(std::make_shared<cPlainWidget>(), "Redo", 32, 8, 0, 0, true, 0);
        std::dynamic_pointer_cast<cFakeWidgetCore>(View->GetSelRect()->Widget())->Children->Root = Form;
        Core->Move(0, 0, 800, 600);
    }
    cFakeWorkerHandle& Worker() { return *Kit.Root->Threads->Workers.at(0); }
    cPlaneRect Rect() const {
        const auto& C = View->GetCoords();
        return {C.x, C.y, C.Width, C.Height};
    }
    void Wheel(std::int32_t Delta, float x, float y) { Core->Events.MouseWheel(Delta, 0, x, y); }
    void Key(std::int32_t KeyCode, std::int32_t Shift = 0) { View->KeyDown(KeyCode, Shift); }
    void Drag(float x0, float y0, float x1, float y1, std::int32_t Shift = 0) {
        Core->Events.MouseDown(1, Shift, x0, y0);
        Core->Events.MouseMove(1, Shift, x1, y1);
        Core->Events.MouseUp(1, Shift, x1, y1);
    }

    cFakeGraphicsScope Kit;
    std::shared_ptr<cFakeFormRoot> Form = std::make_shared<cFakeFormRoot>();
    std::shared_ptr<cwOrvaneView> View;
    std::shared_ptr<cFakeWidgetCore> Core;
};

// The rectangle of the smallest steps a double has at x = 1: one step per pixel of 800 x 600.
const double Ulp1 = std::nextafter(1.0, 2.0) - 1.0;
const cPlaneRect AtTheLimit{1, 1, 800 * Ulp1, 600 * Ulp1};

struct cNavigationCase {
    const char* Name;
    std::function<void(cNavigation&)> Act;
    // The rectangle afterwards; none when the view must not change.
    std::optional<cPlaneRect> Expected;
    // History entries added (from one).
    int NewEntries;
    // The notice's text must start with this; null for no notice.
    const char* Notice = nullptr;
};

void PrintTo(const cNavigationCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class OrvaneViewNavigation : public ::testing::TestWithParam<cNavigationCase> {};

TEST_P(OrvaneViewNavigation, ChangesTheViewThroughTheZoomsPath) {
    const cNavigationCase& Case = GetParam();
    cNavigation N;
    const cPlaneRect Before = N.Rect();
    const int EntriesBefore = N.View->GetHistory().Count();
    const std::size_t CallsBefore = N.Worker().Calls.size();
    Case.Act(N);

    const cPlaneRect After = N.Rect();
    const cPlaneRect Want = Case.Expected.value_or(Before);
    EXPECT_NEAR(After.x, Want.x, 1e-12 * std::abs(Want.Width));
    EXPECT_NEAR(After.y, Want.y, 1e-12 * std::abs(Want.Height));
    EXPECT_NEAR(After.Width, Want.Width, 1e-12 * std::abs(Want.Width));
    EXPECT_NEAR(After.Height, Want.Height, 1e-12 * std::abs(Want.Height));
    EXPECT_EQ(N.View->GetHistory().Count() - EntriesBefore, Case.NewEntries);
    if (Case.NewEntries > 0) {
        // The newest entry is a copy of the rectangle, and its picture has started on the worker.
        EXPECT_EQ(N.View->GetHistory().Position(), 1);
        ASSERT_GT(N.Worker().Calls.size(), CallsBefore);
        if (modNavigation::Resolvable(After, 800, 600)) {
            EXPECT_EQ(N.Worker().Calls.back().Values.at(3), Variant(After.x));
            EXPECT_EQ(N.Worker().Calls.back().Values.at(5), Variant(After.Width / 800));
        } else {
            EXPECT_EQ(N.Worker().Calls.back().MethodName, "CalcPictureOrbit") << "past the doubles";
        }
    } else if (!Case.Expected) {
        EXPECT_EQ(N.Worker().Calls.size(), CallsBefore) << "nothing is computed";
    }
    if (Case.Notice) {
        ASSERT_TRUE(N.View->GetNotice()) << "no notice";
        EXPECT_EQ(N.View->GetNotice()->Text().rfind(Case.Notice, 0), 0u) << N.View->GetNotice()->Text();
        EXPECT_TRUE(N.View->GetNotice()->Widget()->Visible());
    } else {
        EXPECT_FALSE(N.View->GetNotice()) << N.View->GetNotice()->Text();
    }
}

const cPlaneRect Start = modNavigation::StartRect();
// Zoomed in by 2 about the centre, and out.
const cPlaneRect In{-1.2, -0.61, 1.6, 1.2}, Out{-3.6, -2.41, 6.4, 4.8};
constexpr const char* NotARectangle = "not a rectangle: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, OrvaneViewNavigation,
    ::testing::Values(
        // The point under the pointer stays: (200, 150) is (-1.2, -0.61) before and after.
        cNavigationCase{"WheelUpZoomsInAboutThePointer", [](cNavigation& N) { N.Wheel(1, 200, 150); },
                        cPlaneRect{-1.6, -0.91, 1.6, 1.2}, 1},
        cNavigationCase{"WheelDownZoomsOutAboutThePointer", [](cNavigation& N) { N.Wheel(-1, 0, 0); },
                        cPlaneRect{-2, -1.21, 6.4, 4.8}, 1},
        cNavigationCase{"EachNotchIsAnEntry", [](cNavigation& N) { N.Wheel(2, 400, 300); },
                        cPlaneRect{-0.8, -0.31, 0.8, 0.6}, 2},
        cNavigationCase{"PlusZoomsInAboutTheCentre", [](cNavigation& N) { N.Key(Equals, ShiftMask); }, In, 1},
        cNavigationCase{"EqualsZoomsIn", [](cNavigation& N) { N.Key(Equals); }, In, 1},
        cNavigationCase{"KeypadPlusZoomsIn", [](cNavigation& N) { N.Key(KeypadAdd); }, In, 1},
        cNavigationCase{"MinusZoomsOut", [](cNavigation& N) { N.Key(Minus); }, Out, 1},
        cNavigationCase{"KeypadMinusZoomsOut", [](cNavigation& N) { N.Key(KeypadSubtract); }, Out, 1},
        cNavigationCase{"RightPansAQuarter", [](cNavigation& N) { N.Key(Right); },
                        cPlaneRect{-1.2, -1.21, 3.2, 2.4}, 1},
        cNavigationCase{"UpPansAQuarter", [](cNavigation& N) { N.Key(Up); }, cPlaneRect{-2, -1.81, 3.2, 2.4},
                        1},
        cNavigationCase{"HomeGoesBackAsANewEntry",
                        [](cNavigation& N) {
                            N.Key(Equals);
                            N.Key(Home);
                        },
                        Start, 2},
        cNavigationCase{"CtrlZUndoesAndCtrlYRedoes",
                        [](cNavigation& N) {
                            N.Key(Minus);
                            N.Key(Letter('Z'), CtrlMask);
                            EXPECT_EQ(N.Rect(), Start);
                            N.Key(Letter('Y'), CtrlMask);
                        },
                        Out, 1},
        cNavigationCase{"BackspaceUndoesAndCtrlShiftZRedoes",
                        [](cNavigation& N) {
                            N.Key(Minus);
                            N.Key(Back);
                            EXPECT_EQ(N.Rect(), Start);
                            N.Key(Letter('Z'), CtrlMask | ShiftMask);
                        },
                        Out, 1},
        // With nowhere to step a key computes nothing: at a raised limit that would take seconds.
        cNavigationCase{"CtrlZAtTheOldestDoesNothing", [](cNavigation& N) { N.Key(Letter('Z'), CtrlMask); },
                        std::nullopt, 0},
        cNavigationCase{"BackspaceAtTheOldestDoesNothing", [](cNavigation& N) { N.Key(Back); }, std::nullopt,
                        0},
        cNavigationCase{"CtrlYAtTheNewestDoesNothing",
                        [](cNavigation& N) {
                            N.Key(Minus);
                            const std::size_t Calls = N.Worker().Calls.size();
                            N.Key(Letter('Y'), CtrlMask);
                            N.Key(Letter('Z'), CtrlMask | ShiftMask);
                            EXPECT_EQ(N.Worker().Calls.size(), Calls) << "nothing is computed";
                        },
                        Out, 1},
        cNavigationCase{"HomeOnTheStartAddsNoStep", [](cNavigation& N) { N.Key(Home); }, std::nullopt, 0},
        cNavigationCase{"HomeAfterUndoToTheStartKeepsTheStepsAhead",
                        [](cNavigation& N) {
                            N.Key(Minus);
                            N.Key(Back);
                            N.Key(Home);
                            EXPECT_TRUE(N.View->GetHistory().RedoEnabled());
                            N.Key(Letter('Y'), CtrlMask);
                        },
                        Out, 1},
        cNavigationCase{"F5ComputesTheSameAgain", [](cNavigation& N) { N.Key(F(5)); }, Start, 0},
        cNavigationCase{"EscapeDuringADragZoomsNothing",
                        [](cNavigation& N) {
                            N.Core->Events.MouseDown(1, 0, 100, 100);
                            N.Core->Events.MouseMove(1, 0, 300, 250);
                            N.Key(Escape);
                            EXPECT_FALSE(N.View->GetSelRect()->Widget()->Visible());
                            N.Core->Events.MouseUp(1, 0, 300, 250);
                        },
                        std::nullopt, 0},
        cNavigationCase{"TheNextDragAfterEscapeZoomsAgain",
                        [](cNavigation& N) {
                            N.Core->Events.MouseDown(1, 0, 10, 10);
                            N.Key(Escape);
                            N.Core->Events.MouseUp(1, 0, 300, 250);
                            N.Drag(200, 150, 600, 450);
                        },
                        cPlaneRect{-1.2, -0.61, 1.6, 1.2}, 1},
        // A view changed during a drag: the release zooms into what the selection covers now.
        cNavigationCase{"AWheelNotchDuringADragZoomsIntoTheSelectionOverTheNewView",
                        [](cNavigation& N) {
                            N.Core->Events.MouseDown(1, 0, 100, 100);
                            N.Wheel(-1, 400, 300);
                            N.Core->Events.MouseMove(1, 0, 300, 250);
                            N.Core->Events.MouseUp(1, 0, 300, 250);
                        },
                        cPlaneRect{-2.8, -1.61, 1.6, 1.2}, 2},
        cNavigationCase{"AKeyDuringADragZoomsIntoTheSelectionOverTheNewView",
                        [](cNavigation& N) {
                            N.Core->Events.MouseDown(1, 0, 200, 150);
                            N.Core->Events.MouseMove(1, 0, 300, 250);
                            N.Key(Right);
                            N.Core->Events.MouseUp(1, 0, 600, 450);
                        },
                        cPlaneRect{-0.4, -0.61, 1.6, 1.2}, 2},
        // Shift keeps the view's proportions: 200 units across the press make 150 down.
        cNavigationCase{"ShiftDragKeepsTheProportions",
                        [](cNavigation& N) {
                            N.Drag(100, 100, 300, 110, ShiftMask);
                            EXPECT_EQ(N.View->GetSelRect()->Widget()->UnitHeight(), 149.0f);
                        },
                        cPlaneRect{-1.6, -0.81, 0.8, 0.6}, 1},
        cNavigationCase{"ADragWithoutShiftStillStretches", [](cNavigation& N) { N.Drag(100, 100, 300, 110); },
                        cPlaneRect{-1.6, -0.81, 0.8, 0.04}, 1},
        cNavigationCase{"TextGoesThere", [](cNavigation& N) { N.View->GoToText(" 0.25 -0.5\t0.1 0.075\n"); },
                        cPlaneRect{0.25, -0.5, 0.1, 0.075}, 1},
        cNavigationCase{
            "TheCaptionsFormGoesThere",
            [](cNavigation& N) { N.View->GoToText("(x=-0.75, y=0.1, Width=1.5E-05, Height=1E-05)"); },
            cPlaneRect{-0.75, 0.1, 1.5e-5, 1e-5}, 1},
        cNavigationCase{"TheWholeCaptionGoesThere",
                        [](cNavigation& N) {
                            N.View->GoToText("WorkerThreads: 8, Time needed: 42 msec, OrvaneSet: (x=-0.75, "
                                             "y=0.1, Width=1.5E-05, Height=1E-05)");
                        },
                        cPlaneRect{-0.75, 0.1, 1.5e-5, 1e-5}, 1},
        cNavigationCase{"TheCopiedTextReadsBackToTheSameDoubles",
                        [](cNavigation& N) {
                            N.View->GoToText("-0.7436438870371587 0.1318259042053 3.1e-13 2.3e-13");
                            const cPlaneRect Here = N.Rect();
                            N.View->GoToText(N.View->LocationText());
                            EXPECT_EQ(N.Rect(), Here);
                        },
                        cPlaneRect{-0.7436438870371587, 0.1318259042053, 3.1e-13, 2.3e-13}, 2},
        cNavigationCase{"EmptyText", [](cNavigation& N) { N.View->GoToText("  "); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"ThreeNumbers", [](cNavigation& N) { N.View->GoToText("1 2 3"); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"FiveNumbers", [](cNavigation& N) { N.View->GoToText("1 2 3 4 5"); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"AWord", [](cNavigation& N) { N.View->GoToText("1 2 three 4"); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"ACommaNumber", [](cNavigation& N) { N.View->GoToText("1,5 2 3 4"); }, std::nullopt,
                        0, NotARectangle},
        cNavigationCase{"ZeroWidth", [](cNavigation& N) { N.View->GoToText("1 2 0 4"); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"NegativeHeight", [](cNavigation& N) { N.View->GoToText("1 2 3 -4"); }, std::nullopt,
                        0, NotARectangle},
        cNavigationCase{"NotFinite", [](cNavigation& N) { N.View->GoToText("nan 2 inf 4"); }, std::nullopt, 0,
                        NotARectangle},
        cNavigationCase{"TooLarge", [](cNavigation& N) { N.View->GoToText("1 2 1e999 4"); }, std::nullopt, 0,
                        "not a rectangle: '1e999' is beyond the range of doubles"},
        cNavigationCase{"PastTheExponentRangeInTheCaption",
                        [](cNavigation& N) { N.View->GoToText("(x=1, y=2, Width=1E-99999999, Height=1)"); },
                        std::nullopt, 0, "not a rectangle: the limit of the exponent range is reached"},
        cNavigationCase{"PastTheExponentsOfMpfr", [](cNavigation& N) { N.View->GoToText("1 2 1e-9999999999999 1"); },
                        std::nullopt, 0, "not a rectangle: '1e-9999999999999' is beyond the exponent range"},
        cNavigationCase{"AHugeText",
                        [](cNavigation& N) {
                            N.View->GoToText(std::string(1 << 20, '7') + " 1 2 3 " +
                                             std::string(1 << 20, 'x'));
                            EXPECT_LT(N.View->GetNotice()->Text().size(), 120u)
                                << "the notice quotes it short";
                        },
                        std::nullopt, 0, NotARectangle},
        cNavigationCase{"ACaptionCut", [](cNavigation& N) { N.View->GoToText("(x=1, y=2, Width=3)"); },
                        std::nullopt, 0, NotARectangle},
        cNavigationCase{"ACaptionWithInf",
                        [](cNavigation& N) { N.View->GoToText("(x=1, y=2, Width=Inf, Height=1)"); },
                        std::nullopt, 0, NotARectangle},
        // At one step of a double per pixel the doubles end, and every zoom in goes on past them.
        cNavigationCase{"AtTheLimitTheWheelGoesDeeper",
                        [](cNavigation& N) {
                            ASSERT_TRUE(N.View->GoTo(AtTheLimit));
                            N.Wheel(1, 400, 300);
                        },
                        cPlaneRect{1 + 200 * Ulp1, 1 + 150 * Ulp1, 400 * Ulp1, 300 * Ulp1}, 2},
        cNavigationCase{"AtTheLimitPlusGoesDeeper",
                        [](cNavigation& N) {
                            ASSERT_TRUE(N.View->GoTo(AtTheLimit));
                            N.Key(KeypadAdd);
                        },
                        cPlaneRect{1 + 200 * Ulp1, 1 + 150 * Ulp1, 400 * Ulp1, 300 * Ulp1}, 2},
        cNavigationCase{"AtTheLimitADragGoesDeeper",
                        [](cNavigation& N) {
                            ASSERT_TRUE(N.View->GoTo(AtTheLimit));
                            N.Drag(100, 100, 500, 400);
                        },
                        cPlaneRect{1 + 100 * Ulp1, 1 + 100 * Ulp1, 400 * Ulp1, 300 * Ulp1}, 2},
        cNavigationCase{"AtTheLimitZoomingOutGoes",
                        [](cNavigation& N) {
                            ASSERT_TRUE(N.View->GoTo(AtTheLimit));
                            N.Key(Minus);
                        },
                        cPlaneRect{1 - 400 * Ulp1, 1 - 300 * Ulp1, 1600 * Ulp1, 1200 * Ulp1}, 2},
        cNavigationCase{"AWidthOfZeroIsRefused",
                        [](cNavigation& N) {
                            N.View->GoTo({1, 1, 0, 1});
                        },
                        std::nullopt, 0, "the width and the height must be above 0"},
        cNavigationCase{"AWidthPastTheRangeOfDoublesIsRefused",
                        [](cNavigation& N) {
                            N.View->GoTo(modNavigation::ZoomAboutCentre(cExactRect({1, 1, 1e308, 1}), 2, {800, 600}));
                        },
                        // The doubles' range ends there, not their precision nor the exponent range.
                        std::nullopt, 0, cExactRect::DoubleRangeText},
        cNavigationCase{"HalfTheLastStepGoes",
                        [](cNavigation& N) {
                            N.View->GoTo({1, 1, 400 * Ulp1, 1});
                        },
                        cPlaneRect{1, 1, 400 * Ulp1, 1}, 1}),
    [](const ::testing::TestParamInfo<cNavigationCase>& Info) { return std::string(Info.param.Name); });

// --- At any depth. ---

// Digits that no short number has, the same every run.
std::string Digits(std::size_t Count, unsigned Seed) {
    std::string Text;
    for (std::size_t I = 0; I < Count; ++I) {
        Seed = Seed * 1103515245u + 12345u;
        Text += static_cast<char>('0' + (Seed >> 16) % 10);
    }
    return Text;
}

// A place near the seahorse valley at width 10^-Depth, its coordinates with a few more digits than
// the depth needs and the height three quarters of the width.
std::string PlaceText(int Depth) {
    const auto Count = static_cast<std::size_t>(Depth) + 40;
    return "-0.743643887037158704752191506114774" + Digits(Count, 1) +
           " 0.131825904205311970493132056385139" + Digits(Count, 2) + " 1e-" + std::to_string(Depth) +
           " 7.5e-" + std::to_string(Depth + 1);
}

// The expected rectangle of a move, worked out here at four times the rectangle's precision from
// its own formula: the top-left corner moves by fractions of the extents.
struct cExpectedMove {
    double Across, Down; // the corner moves by these fractions of the old extents
    double WidthFactor, HeightFactor;
};

struct cDeepMove {
    const char* Name;
    std::function<void(cNavigation&)> Act;
    cExpectedMove Expected;
    int NewEntries;
};

void PrintTo(const cDeepMove& Move, std::ostream* Out) {
    *Out << Move.Name;
}

class OrvaneViewAtDepth : public ::testing::TestWithParam<std::tuple<int, cDeepMove>> {};

// Each move at each depth gives the rectangle its own formula gives, to far below a pixel, at the
// precision the depth needs; the doubles beside it are its nearest ones.
TEST_P(OrvaneViewAtDepth, EveryMoveKeepsTheRectangleExactAndTheDoublesNearest) {
    const auto& [Depth, Move] = GetParam();
    cNavigation N;
    ASSERT_TRUE(N.View->GoToText(PlaceText(Depth))) << N.View->GetNotice()->Text();
    const cExactRect Before = N.View->GetCoords().Exact();
    const int Entries = N.View->GetHistory().Count();
    Move.Act(N);

    const cOrvaneCoords& Coords = N.View->GetCoords();
    const cExactRect After = Coords.Exact();
    EXPECT_EQ(N.View->GetHistory().Count() - Entries, Move.NewEntries);
    const mpfr_prec_t Bits = 4 * Before.Precision();
    const auto Moved = [Bits](const cMpfrFloat& Corner, const cMpfrFloat& Extent, double Fraction) {
        return Corner.Rounded(Bits) + Extent.Rounded(Bits) * Fraction;
    };
    const cMpfrFloat WantX = Moved(Before.x, Before.Width, Move.Expected.Across);
    const cMpfrFloat WantY = Moved(Before.y, Before.Height, Move.Expected.Down);
    const cMpfrFloat WantWidth = Before.Width.Rounded(Bits) * Move.Expected.WidthFactor;
    const cMpfrFloat WantHeight = Before.Height.Rounded(Bits) * Move.Expected.HeightFactor;
    // A pixel of 800 across is 2^-9.6 of the width: 2^-70 of it is far below the hundredth.
    const cMpfrFloat Tolerance = WantWidth * std::ldexp(1.0, -70);
    const auto Near = [&](const cMpfrFloat& Got, const cMpfrFloat& Want) {
        return !(Tolerance < (Got.Rounded(Bits) - Want).Abs());
    };
    EXPECT_TRUE(Near(After.x, WantX)) << After.x.ToText(40) << " for " << WantX.ToText(40);
    EXPECT_TRUE(Near(After.y, WantY)) << After.y.ToText(40) << " for " << WantY.ToText(40);
    EXPECT_TRUE(Near(After.Width, WantWidth)) << After.Width.ToText(40) << " for " << WantWidth.ToText(40);
    EXPECT_TRUE(Near(After.Height, WantHeight))
        << After.Height.ToText(40) << " for " << WantHeight.ToText(40);
    // Enough bits to place each of 4096 pixels 64 bits below its step.
    EXPECT_GE(After.Precision(), 12 + 64 - After.Width.Exponent());
    EXPECT_EQ(Coords.x, After.x.ToDouble());
    EXPECT_EQ(Coords.y, After.y.ToDouble());
    EXPECT_EQ(Coords.Width, After.Width.ToDouble());
    EXPECT_EQ(Coords.Height, After.Height.ToDouble());
    // No notice of a limit: only "]" says something, its new step limit.
    if (N.View->GetNotice() && N.View->GetNotice()->Widget()->Visible()) {
        EXPECT_EQ(N.View->GetNotice()->Text(), "Step limit: 2047");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, OrvaneViewAtDepth,
    ::testing::Combine(
        ::testing::Values(12, 60, 400, 5000),
        ::testing::Values(
            cDeepMove{"WheelIn", [](cNavigation& N) { N.Wheel(1, 200, 150); }, {0.125, 0.125, 0.5, 0.5}, 1},
            cDeepMove{"WheelOut", [](cNavigation& N) { N.Wheel(-1, 800, 0); }, {-1, 0, 2, 2}, 1},
            cDeepMove{"Plus", [](cNavigation& N) { N.Key(KeypadAdd); }, {0.25, 0.25, 0.5, 0.5}, 1},
            cDeepMove{"Minus", [](cNavigation& N) { N.Key(Minus); }, {-0.5, -0.5, 2, 2}, 1},
            cDeepMove{"Right", [](cNavigation& N) { N.Key(Right); }, {0.25, 0, 1, 1}, 1},
            cDeepMove{"Up", [](cNavigation& N) { N.Key(Up); }, {0, -0.25, 1, 1}, 1},
            cDeepMove{"Drag", [](cNavigation& N) { N.Drag(100, 300, 300, 450); }, {0.125, 0.5, 0.25, 0.25}, 1},
            cDeepMove{"ShiftDrag", [](cNavigation& N) { N.Drag(400, 0, 600, 10, ShiftMask); }, {0.5, 0, 0.25, 0.25}, 1},
            cDeepMove{"UndoAndRedo",
                      [](cNavigation& N) {
                          const cExactRect Here = N.View->GetCoords().Exact();
                          N.Wheel(3, 0, 0);
                          const cExactRect Zoomed = N.View->GetCoords().Exact();
                          N.Key(Letter('Z'), CtrlMask);
                          N.Key(Letter('Z'), CtrlMask);
                          N.Key(Letter('Z'), CtrlMask);
                          EXPECT_TRUE(N.View->GetCoords().Exact() == Here) << "Undo brings the rectangle back";
                          for (int I = 0; I < 3; ++I)
                              N.Key(Letter('Y'), CtrlMask);
                          EXPECT_TRUE(N.View->GetCoords().Exact() == Zoomed) << "Redo brings the zoom back";
                      },
                      {0, 0, 0.125, 0.125}, 3},
            cDeepMove{"DoubleClickResizeAndStepLimitKeepIt",
                      [](cNavigation& N) {
                          N.Core->Events.DblClick();
                          N.Core->Move(0, 0, 640, 480);
                          N.Key(RightBracket);
                          N.Core->Move(0, 0, 800, 600);
                      },
                      {0, 0, 1, 1}, 0})),
    [](const ::testing::TestParamInfo<std::tuple<int, cDeepMove>>& Info) {
        return std::get<1>(Info.param).Name + std::string("At1em") + std::to_string(std::get<0>(Info.param));
    });

// Home from any depth is the start rectangle of doubles again; a zoom out from depth back to where
// the doubles resolve the view computes its picture with CalcOrvanePart on the nearest doubles.
TEST(OrvaneViewAtDepthTest, HomeAndZoomingOutReturnToTheDoubles) {
    cNavigation N;
    ASSERT_TRUE(N.View->GoToText(PlaceText(60)));
    N.Key(Home);
    EXPECT_TRUE(N.View->GetCoords().Exact() == cExactRect(modNavigation::StartRect()));
    EXPECT_EQ(N.View->LocationText(), modNavigation::FormatRect(modNavigation::StartRect()));

    ASSERT_TRUE(N.View->GoToText(PlaceText(15)));
    for (int I = 0; I < 8; ++I)
        N.Key(Minus);
    const cOrvaneCoords& C = N.View->GetCoords();
    ASSERT_TRUE(modNavigation::Resolvable({C.x, C.y, C.Width, C.Height}, 800, 600));
    EXPECT_FALSE(C.Exact().IsDoubles()) << "the rectangle stays exact";
    const auto& Call = N.Worker().Calls.back();
    EXPECT_EQ(Call.MethodName, "CalcOrvanePart");
    EXPECT_EQ(Call.Values.at(3), Variant(C.x));
    EXPECT_EQ(Call.Values.at(5), Variant(C.Width / 800));
}

// The place as text at every depth: Ctrl+C's text reads back to the same exact rectangle, with
// thousands of digits where the depth needs them, enough to place the top-left pixel to a hundredth
// of a pixel; what is not a number is refused as ever.
TEST(OrvaneViewAtDepthTest, TheTextOfAPlaceReadsBackToTheSameRectangle) {
    for (const int Depth : {12, 60, 400, 5000}) {
        SCOPED_TRACE("width 1e-" + std::to_string(Depth));
        cNavigation N;
        ASSERT_TRUE(N.View->GoToText(PlaceText(Depth)));
        N.Wheel(1, 123, 456);
        const cExactRect Here = N.View->GetCoords().Exact();
        const std::string Text = N.View->LocationText();
        EXPECT_GT(Text.size(), static_cast<std::size_t>(2 * Depth)) << Text.substr(0, 200);
        N.Key(Home);
        ASSERT_TRUE(N.View->GoToText(Text));
        EXPECT_TRUE(N.View->GetCoords().Exact() == Here) << Text.substr(0, 200);

        // Each number's digits alone place the corner to far below a hundredth of a pixel.
        const std::string X = Text.substr(0, Text.find(' '));
        const auto Decimal = cMpfrFloat::FromDecimal(X, 4 * Here.Precision());
        ASSERT_TRUE(Decimal);
        EXPECT_TRUE((*Decimal - Here.x.Rounded(4 * Here.Precision())).Abs() < Here.Width / 80000.0);

        EXPECT_FALSE(N.View->GoToText(Text.substr(0, Text.size() / 2) + "x" + Text.substr(Text.size() / 2)));
        EXPECT_EQ(N.View->GetNotice()->Text().rfind("not a rectangle: ", 0), 0u);
        EXPECT_TRUE(N.View->GetCoords().Exact() == Here);
    }
}

TEST(OrvaneViewNotice, ShowsOnTopOfTheButtonsAndFadesOutWithinTwoSeconds) {
    cNavigation N;
    N.View->Notify("saved somewhere", cNoticeKind::Information);
    const auto Notice = N.View->GetNotice();
    ASSERT_TRUE(Notice);
    EXPECT_EQ(N.View->Widgets()->Count(), 4) << "SelRect, Undo, Redo and the notice";
    EXPECT_TRUE(Notice->Widget()->Visible());
    // Centred at the top of the 800 units wide view.
    EXPECT_NEAR(Notice->Widget()->Left() + Notice->Widget()->UnitWidth() / 2, 400, 0.5);

    cFakeDrawContext CC;
    Notice->Widget()->Events.Paint(CC, 0, 0, Notice->Widget()->UnitWidth(), Notice->Widget()->UnitHeight(),
                                   Variant());
    // The box fits the measured text (7 units a character here) and stays centred.
    EXPECT_FLOAT_EQ(Notice->Widget()->UnitWidth(), 7.0f * 15 + 24);
    EXPECT_NEAR(Notice->Widget()->Left() + Notice->Widget()->UnitWidth() / 2, 400, 0.5);
    // A wider window keeps it centred.
    N.Core->Move(0, 0, 1200, 600);
    EXPECT_NEAR(Notice->Widget()->Left() + Notice->Widget()->UnitWidth() / 2, 600, 0.5);

    auto Timer = N.Kit.Root->Timers.back().lock();
    ASSERT_TRUE(Timer);
    int Ticks = 0;
    double Last = Notice->Strength();
    while (Notice->Widget()->Visible() && Ticks < 100) {
        Timer->Tick();
        ++Ticks;
        EXPECT_LE(Notice->Strength(), Last);
        Last = Notice->Strength();
    }
    EXPECT_FALSE(Notice->Widget()->Visible());
    EXPECT_EQ(Ticks * Timer->IntervalMs, 2000);
    // A notice shown again is whole again; the view's buttons still follow the history.
    N.View->Notify("again", cNoticeKind::Information);
    EXPECT_EQ(Notice->Strength(), 1.0);
    N.Key(Minus);
    EXPECT_TRUE(N.View->Widgets()->Item("Undo")->Widget()->Enabled());
}

// "]" raises the step limit and "[" lowers it, within 1023 to 1073741823: each computes the same
// rectangle again at the new limit and says so in the notice, and the history stays as it was.
TEST(OrvaneViewStepLimitKeys, BracketsRaiseAndLowerTheLimit) {
    cNavigation N;
    struct cPress {
        std::int32_t KeyCode, Shift, Limit;
    };
    for (const cPress& P :
         {cPress{RightBracket, 0, 2047}, cPress{RightBracket, ShiftMask, 4095}, cPress{LeftBracket, 0, 2047},
          cPress{LeftBracket, 0, 1023}, cPress{LeftBracket, 0, 1023}}) {
        SCOPED_TRACE("to " + std::to_string(P.Limit));
        const std::size_t Calls = N.Worker().Calls.size();
        N.Key(P.KeyCode, P.Shift);
        EXPECT_EQ(N.View->GetStepLimit(), P.Limit);
        ASSERT_TRUE(N.View->GetNotice());
        EXPECT_EQ(N.View->GetNotice()->Text(), "Step limit: " + std::to_string(P.Limit));
        ASSERT_EQ(N.Worker().Calls.size(), Calls + 1) << "the picture is computed again";
        EXPECT_EQ(N.Worker().Calls.back().MethodName,
                  P.Limit == 1023 ? "CalcOrvanePart" : "CalcOrvanePartAtLimit");
        EXPECT_EQ(N.Rect(), modNavigation::StartRect());
        EXPECT_EQ(N.View->GetHistory().Count(), 1);
    }
    N.View->SetStepLimit(1073741823);
    N.Key(RightBracket);
    EXPECT_EQ(N.View->GetStepLimit(), 1073741823);
    EXPECT_EQ(N.View->GetNotice()->Text(), "Step limit: 1073741823");
    // With Ctrl the brackets are no keys of the view.
    EXPECT_FALSE(N.View->KeyDown(LeftBracket, CtrlMask));
    EXPECT_EQ(N.View->GetStepLimit(), 1073741823);
}

} // namespace

namespace {

// "c" steps forward through the palettes and Shift+C back, round from the last to the first: each
// computes the same rectangle again in the new palette (sent as the band method that carries one)
// and names the palette in the notice; the history and the step limit stay as they were.
TEST(OrvaneViewPaletteKeys, CStepsThroughThePalettesAndNamesThem) {
    cNavigation N;
    const std::int32_t Count = modBandContract::PaletteCount;
    struct cPress {
        std::int32_t Shift, Palette;
    };
    for (const cPress& P : {cPress{0, 1}, cPress{0, 2}, cPress{ShiftMask, 1}, cPress{ShiftMask, 0},
                            cPress{ShiftMask, Count - 1}, cPress{0, 0}}) {
        SCOPED_TRACE(modBandContract::PaletteNames[P.Palette]);
        const std::size_t Calls = N.Worker().Calls.size();
        N.Key(Letter('C'), P.Shift);
        EXPECT_EQ(N.View->GetPalette(), P.Palette);
        ASSERT_TRUE(N.View->GetNotice());
        EXPECT_EQ(N.View->GetNotice()->Text(),
                  std::string("Palette: ") + modBandContract::PaletteNames[P.Palette]);
        ASSERT_EQ(N.Worker().Calls.size(), Calls + 1) << "the picture is computed again";
        EXPECT_EQ(N.Worker().Calls.back().MethodName, P.Palette == 0 ? "CalcOrvanePart" : "CalcOrvaneTile");
        EXPECT_EQ(N.Rect(), modNavigation::StartRect());
        EXPECT_EQ(N.View->GetHistory().Count(), 1);
        EXPECT_EQ(N.View->GetStepLimit(), 1023);
    }
    EXPECT_THROW(N.View->SetPalette(Count), std::invalid_argument);
    EXPECT_EQ(N.View->GetPalette(), 0);
}

} // namespace
