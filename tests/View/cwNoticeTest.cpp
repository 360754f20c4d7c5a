// The notice over the picture, on stand-ins of the kit (every character 7 units wide): its lines wrap
// to the window, its box keeps clear of the history buttons, and an error stays longer than an
// information.

#include "View/cwNotice.h"
#include "Support/FakeGraphics.h"
#include "Support/cPlainWidget.h"
#include "View/cwOrvaneView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

double Measure(std::string_view Text) {
    return 7.0 * static_cast<double>(Text.size());
}

struct cWrapCase {
    const char* Name;
    std::string Text;
    double MaxWidth;
    std::vector<std::string> Lines;
};

void PrintTo(const cWrapCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class NoticeWrap : public ::testing::TestWithParam<cWrapCase> {};

TEST_P(NoticeWrap, BreaksIntoLinesThatFit) {
    const cWrapCase& Case = GetParam();
    const std::vector<std::string> Lines = cwNotice::WrapLines(Case.Text, Case.MaxWidth, Measure);
    EXPECT_EQ(Lines, Case.Lines);
    for (const std::string& Line : Lines)
        EXPECT_LE(Measure(Line), Case.MaxWidth) << Line;
}

// 70 units hold ten characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeWrap,
    ::testing::Values(
        cWrapCase{"FitsOnOneLine", "Step limit", 70, {"Step limit"}},
        cWrapCase{"BreaksAtBlanks", "four numbers are needed", 70, {"four", "numbers", "are needed"}},
        cWrapCase{"BlanksAtTheBreakGo", "ab   cd  ef gh ij", 35, {"ab", "cd", "ef gh", "ij"}},
        cWrapCase{"ALongWordIsBroken",
                  "saved /home/someone/Pictures/x.png",
                  70,
                  {"saved", "/home/some", "one/Pictur", "es/x.png"}},
        // Each 'é' is two bytes: a line of nine bytes would end inside the fifth.
        cWrapCase{"NeverInsideACharacter",
                  "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                  63,
                  {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
        cWrapCase{"ControlCharactersAreBlanks", std::string("a\nb\tc\0d", 7), 70, {"a b c d"}},
        // The ellipsis is three bytes, 21 units here: the last line gives up two letters for it.
        cWrapCase{"AtMostSixLinesEndingInAnEllipsis",
                  "aaa bbb ccc ddd eee fff ggg",
                  28,
                  {"aaa", "bbb", "ccc", "ddd", "eee", "f\xE2\x80\xA6"}},
        cWrapCase{"NothingToShow", "   ", 70, {}}),
    [](const ::testing::TestParamInfo<cWrapCase>& Info) { return std::string(Info.param.Name); });

// A view of Width x 600 units with the history buttons where the window puts them: 21 x 24 units at
// (6, 8) and (32, 8), so the buttons end at 53 across and 32 down.
class cNoticeRig {
public:
    explicit cNoticeRig(float Width) {
        View = std::make_shared<cwOrvaneView>(1);
        for (const auto& [Key, Left] : {std::pair{"Undo", 6.0f}, std::pair{"Redo", 32.0f}})
            View->Widgets()->Add(std::make_shared<cPlainWidget>(), Key, Left, 8, 21, 24, true, 0);
        View->Widget()->Move(0, 0, Width, 600);
    }
    // Paints the notice as the loop would, until its size no longer changes, and returns the lines drawn.
    std::vector<std::string> Paint() {
        const auto Core = View->GetNotice()->Widget();
        for (int Pass = 0;; ++Pass) {
            const float Width = Core->UnitWidth(), Height = Core->UnitHeight();
            cFakeDrawContext CC;
            Core->Events.Paint(CC, 0, 0, Width, Height, Variant());
            if ((Core->UnitWidth() == Width && Core->UnitHeight() == Height) || Pass == 3) return CC.Texts;
        }
    }

    cFakeGraphicsScope Kit;
    std::shared_ptr<cwOrvaneView> View;
};

std::string Joined(const std::vector<std::string>& Lines) {
    std::string Text;
    for (const std::string& Line : Lines)
        Text += (Text.empty() ? "" : " ") + Line;
    return Text;
}

// Whatever the window's width, the whole text shows, inside the window and off the buttons.
TEST(NoticePlace, WrapsInsideTheWindowAndOffTheButtons) {
    const std::string Text = "not a rectangle: four numbers are needed (x y width height), not 3";
    for (const float Width : {1200.0f, 400.0f, 200.0f, 160.0f}) {
        SCOPED_TRACE("a window " + std::to_string(Width) + " units wide");
        cNoticeRig Rig(Width);
        Rig.View->Notify(Text, cNoticeKind::Error);
        const std::vector<std::string> Lines = Rig.Paint();
        EXPECT_EQ(Joined(Lines), Text);
        EXPECT_EQ(Lines.size() == 1, Width >= 1200.0f) << "one line only where it fits";
        const auto Box = Rig.View->GetNotice()->Widget();
        EXPECT_GE(Box->Left(), 0.0f);
        EXPECT_LE(Box->Left() + Box->UnitWidth(), Width);
        EXPECT_EQ(Box->UnitHeight(), 8.0f + 18.0f * static_cast<float>(Lines.size()));
        const bool RightOfTheButtons = Box->Left() >= 53, BelowTheButtons = Box->Top() >= 32;
        EXPECT_TRUE(RightOfTheButtons || BelowTheButtons)
            << "the box at (" << Box->Left() << ", " << Box->Top() << ") covers a button";
    }
}

TEST(NoticePlace, StaysCentredAndOffTheButtonsWhenTheWindowNarrows) {
    cNoticeRig Rig(800);
    Rig.View->Notify("saved /home/someone/Pictures/orvane-20261225-174500.png", cNoticeKind::Information);
    Rig.Paint();
    const auto Box = Rig.View->GetNotice()->Widget();
    EXPECT_NEAR(Box->Left() + Box->UnitWidth() / 2, 400, 0.5);
    Rig.View->Widget()->Move(0, 0, 300, 600);
    const std::vector<std::string> Lines = Rig.Paint();
    EXPECT_GT(Lines.size(), 1u);
    EXPECT_GE(Box->Left(), 53.0f);
    EXPECT_LE(Box->Left() + Box->UnitWidth(), 300.0f);
}

// An information holds for a second and fades over the next; an error holds for four seconds.
TEST(NoticeTime, AnErrorStaysLongerThanAnInformation) {
    struct cCase {
        cNoticeKind Kind;
        int HeldMs, GoneMs;
    };
    for (const cCase& Case :
         {cCase{cNoticeKind::Information, 1000, 2000}, cCase{cNoticeKind::Error, 4000, 5000}}) {
        cNoticeRig Rig(800);
        Rig.View->Notify("the limit of double precision is reached", Case.Kind);
        const auto Timer = Rig.Kit.Root->Timers.back().lock();
        ASSERT_TRUE(Timer);
        int Ms = 0, HeldMs = 0;
        while (Rig.View->GetNotice()->Widget()->Visible() && Ms < 10000) {
            Timer->Tick();
            Ms += Timer->IntervalMs;
            if (Rig.View->GetNotice()->Strength() == 1.0) HeldMs = Ms;
        }
        EXPECT_EQ(HeldMs, Case.HeldMs);
        EXPECT_EQ(Ms, Case.GoneMs);
    }
}

} // namespace
