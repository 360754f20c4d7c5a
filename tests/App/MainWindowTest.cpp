// The main window on the real kit: what it builds, what a finished picture does to it, which
// bubbling events it ignores, and how it sizes the view.

#include "App/cCommandLine.h"
#include "App/cfMain.h"
#include "App/modMain.h"
#include "App/modPictureFiles.h"
#include "GlowButton/cwGlowButton.h"
#include "Support/KitFixture.h"
#include "View/cUndoRedo.h"
#include "View/cwHelpOverlay.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/modKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Checks the main window against the real kit by raising window and widget events and reading back
// what the window, its view, notice and help list then show. A finished picture is mostly
// simulated: an event naming an image, a time and a rectangle bubbles up from a widget, and the
// test reads the caption and the background. One test instead resizes the window and runs the
// message loop until a real picture arrives. The window is shared by the tests of a suite, so
// caption, size and history carry over from one test to the next. Further tests write picture
// files and read their settings back, and compare the usage text with the key tables.
struct cElapsedCase {
    float Seconds;
    const char* Text;
};

class ElapsedTime : public ::testing::TestWithParam<cElapsedCase> {};

TEST_P(ElapsedTime, IsTheRoundedMillisecondsWithHalvesAwayFromZero) {
    EXPECT_EQ(cfMain::ElapsedTimeText(GetParam().Seconds), GetParam().Text) << "P2 = " << GetParam().Seconds;
}

// The halves tell rounding rules apart: 0.0025 s is 2.5 msec, which rounding to even would turn
// into 2, and -0.0005 s is -0.5 msec, which adding a half and cutting down would turn into 0. The
// float nearest to 0.0025 lies a little below it, so a product kept in double would be just under
// 2.5 and give 2; the expected 3 needs the product rounded to float first.
INSTANTIATE_TEST_SUITE_P(Caption, ElapsedTime,
                         ::testing::Values(cElapsedCase{0.1234f, "123 msec"}, cElapsedCase{0.0005f, "1 msec"},
                                           cElapsedCase{0.0015f, "2 msec"}, cElapsedCase{0.0025f, "3 msec"},
                                           cElapsedCase{0.0f, "0 msec"}, cElapsedCase{0.75f, "750 msec"},
                                           cElapsedCase{-0.25f, "-250 msec"},
                                           cElapsedCase{-0.0005f, "-1 msec"}));

// The real root with another processor count.
class cCoreCountRoot : public cConstructor {
public:
    // Shares ownership of the real root, so that one lives on while this object stands in its
    // place. Inside the parentheses of the initializers the names mean the parameters, not the
    // fields.
    cCoreCountRoot(std::shared_ptr<cConstructor> Real, std::int32_t Cores)
        : Real(std::move(Real)), Cores(Cores) {}
    std::string_view ClassName() const override { return "cCoreCountRoot"; }
    // This and the other forwarding methods hand out the real root's own objects, so code that
    // runs during the exchange keeps working with the same kit as before it.
    std::shared_ptr<cThreadHost> ThreadHost() override { return Real->ThreadHost(); }
    std::shared_ptr<cGraphics> Graphics() override { return Real->Graphics(); }
    std::shared_ptr<cDisplayList> DisplayList() override { return Real->DisplayList(); }
    std::shared_ptr<cKeyedList> NewKeyedList(bool OneBased, std::int32_t Mode, bool UniqueKeys,
                                             const Variant& Reserved) override {
        return Real->NewKeyedList(OneBased, Mode, UniqueKeys, Reserved);
    }
    std::shared_ptr<cTickTimer> NewTimer(std::int32_t IntervalMs, bool Enabled, const Variant& Tag) override {
        return Real->NewTimer(IntervalMs, Enabled, Tag);
    }
    std::shared_ptr<cTextBuilder> NewTextBuilder() override { return Real->NewTextBuilder(); }
    void CopyMemory(void* Destination, const void* Source, std::size_t Count) override {
        Real->CopyMemory(Destination, Source, Count);
    }
    // The one answer that does not come from the real root.
    std::int32_t CpuCoreCount() override { return Cores; }

private:
    std::shared_ptr<cConstructor> Real;
    std::int32_t Cores;
};

const char* const FirstCaption = "MainWindow (BackGround is automatically stretched on Resize)";

class MainWindowTest : public ::testing::Test {
protected:
    // Runs once per suite, not per test, and again for MainWindowIgnores, which inherits it. The
    // images have to be in the store before a test names them: the buttons' strips are looked up
    // there as "Undo" and "Redo", and simulated pictures name "BackGnd0" or "BackGnd1".
    static void SetUpTestSuite() {
        EnsureKitLoaded();
        AddButtonImages(BasePath());
        for (const char* Key : {"BackGnd0", "BackGnd1"})
            KitGraphics->ImageStore()->AddSurface(Key, KitGraphics->NewSurface(4, 4, 0, Variant(), 0, 0));
    }
    // Releasing the main window must take the view, and with it its workers, while the kit is alive.
    static void TearDownTestSuite() {
        // A weak pointer, because a shared one held here would itself keep the view alive and the
        // check below could not succeed. It must be taken before the release, while the window can
        // still be asked for its view.
        const std::weak_ptr<cwOrvaneView> LastView = Window().OrvaneView;
        ReleaseMainWindow();
        EXPECT_TRUE(LastView.expired()) << "the view outlived the main window";
    }

    // Goes through MainWindow() at each call instead of keeping a reference, since the window is
    // released at the end of a suite and the next suite gets a new one.
    static cfMain& Window() { return MainWindow(); }
    static std::shared_ptr<cwOrvaneView> View() { return Window().OrvaneView; }
    static std::shared_ptr<cWidget> Button(const char* Key) { return View()->Widgets()->Item(Key); }

    // Raises a finished picture's event from Sender's core, through the kit's bubbling delivery.
    static void RaiseFinished(const std::shared_ptr<cWidget>& Sender, const std::string& EventName,
                              const char* ImageKey, float Seconds, const char* Rectangle) {
        // The order is fixed: image key, seconds, rectangle text. Sender and event name are left
        // to the caller so that a test can vary them one at a time. The tests check the window
        // right after this call without running the message loop, so they rely on delivery being
        // finished when it returns.
        const std::vector<Variant> Values{Variant(ImageKey), Variant(Seconds), Variant(Rectangle)};
        Sender->Widget()->RaiseBubblingEvent(Sender, EventName, Values);
    }
};

TEST_F(MainWindowTest, IsCreatedOnceOnFirstUseWithTheViewAndTheTwoButtons) {
    // Compares addresses: two calls must give the same object, not two equal ones.
    EXPECT_EQ(&MainWindow(), &MainWindow());
    ASSERT_TRUE(Window().Form);
    ASSERT_TRUE(View());
    EXPECT_EQ(Window().Form->Widgets()->Item("OrvaneView"), View());
    // The count is exact, so a further child of the view makes this fail, and the notice test
    // below relies on the same number.
    EXPECT_EQ(View()->Widgets()->Count(), 3) << "SelRect, Undo, Redo";

    struct cPlace {
        const char* Key;
        float Left;
    };
    for (const cPlace& Place : {cPlace{"Undo", 6}, cPlace{"Redo", 32}}) {
        const auto Core = Button(Place.Key)->Widget();
        const auto Strip = KitGraphics->ImageStore()->Item(Place.Key);
        EXPECT_NE(std::dynamic_pointer_cast<cwGlowButton>(Button(Place.Key)), nullptr) << Place.Key;
        EXPECT_FLOAT_EQ(Core->Left(), Place.Left) << Place.Key;
        EXPECT_FLOAT_EQ(Core->Top(), 8) << Place.Key;
        EXPECT_FLOAT_EQ(Core->UnitWidth(), Strip->Width()) << Place.Key << ": one frame of the image strip";
        // The strip holds five frames one below the other, so a button is as wide as the strip and
        // a fifth as high.
        EXPECT_FLOAT_EQ(Core->UnitHeight(), Strip->Height() / 5) << Place.Key;
        // This is the button's own flag, which is set although the view that holds it is still
        // hidden, as the next test asserts.
        EXPECT_TRUE(Core->Visible()) << Place.Key;
    }
}

// The view and its children stay hidden until the first picture, so the window's notice lies over
// the view: a text given before the first picture (Ctrl+S with nothing to save) shows at once.
TEST_F(MainWindowTest, ANoticeBeforeTheFirstPictureShows) {
    // Holds only as long as no real picture has arrived in the shared window. The test therefore
    // has to stay ahead of the one that resizes the window and waits for a picture, after which
    // the view is visible.
    ASSERT_FALSE(View()->Widget()->Visible()) << "the first picture is not there yet";
    View()->Notify("nothing saved: no picture is finished yet", cNoticeKind::Error);
    const auto Notice = std::dynamic_pointer_cast<cwNotice>(Window().Form->Widgets()->Item("Notice"));
    ASSERT_TRUE(Notice);
    // The view hands out the very notice that the window holds under "Notice", which is why its
    // own child count stays at 3.
    EXPECT_EQ(View()->GetNotice(), Notice);
    EXPECT_TRUE(Notice->Widget()->Visible());
    EXPECT_EQ(Notice->Text(), "nothing saved: no picture is finished yet");
    EXPECT_EQ(View()->Widgets()->Count(), 3) << "the view holds no notice of its own";
}

TEST_F(MainWindowTest, AFinishedPictureBecomesTheBackgroundAndItsFiguresTheCaption) {
    // The image differs from the one the other simulated pictures start with, and 0.1234 s must
    // appear as 123 msec, the same rounding as in the caption cases above.
    RaiseFinished(View(), "OrvaneSetDone", "BackGnd1", 0.1234f, "(x=1, y=2, Width=3, Height=4)");
    EXPECT_EQ(Window().Form->Root()->ImageKey(), "BackGnd1");
    EXPECT_EQ(Window().Form->FormImageKey(), "BackGnd1");
    EXPECT_EQ(Window().Form->Caption(),
              "WorkerThreads: " + std::to_string(KitRoot->CpuCoreCount()) +
                  ", Time needed: 123 msec, OrvaneSet: (x=1, y=2, Width=3, Height=4)");
}

TEST_F(MainWindowTest, CountsTheCoresAnewAtEveryPicture) {
    // KitRoot is global, so the real root is kept here and put back right after the event, before
    // the caption is checked. The exchange needs to last only for the event, because the caption
    // is composed while it is being delivered.
    const std::shared_ptr<cConstructor> Real = KitRoot;
    KitRoot = std::make_shared<cCoreCountRoot>(Real, 8);
    RaiseFinished(View(), "OrvaneSetDone", "BackGnd0", 0.5f, "(rect)");
    KitRoot = Real;
    EXPECT_EQ(Window().Form->Caption(), "WorkerThreads: 8, Time needed: 500 msec, OrvaneSet: (rect)");
}

struct cIgnoredCase {
    const char* Name;
    const char* Sender; // "View" or a button's key
    const char* EventName;
};

// Inherits the window fixture with its suite set-up and tear-down, and takes the parameter through
// WithParamInterface because the fixture is already a test class.
class MainWindowIgnores : public MainWindowTest, public ::testing::WithParamInterface<cIgnoredCase> {};

TEST_P(MainWindowIgnores, EventsOfOtherSendersOrNames) {
    // Brings the window to a known state with a valid event. The second event differs from it in
    // image, time and rectangle, so if it were obeyed, the caption and both image keys would
    // change.
    RaiseFinished(View(), "OrvaneSetDone", "BackGnd0", 0.25f, "(before)");
    const std::string Caption = Window().Form->Caption();

    const cIgnoredCase& Case = GetParam();
    const std::shared_ptr<cWidget> Sender =
        std::string(Case.Sender) == "View" ? std::shared_ptr<cWidget>(View()) : Button(Case.Sender);
    RaiseFinished(Sender, Case.EventName, "BackGnd1", 0.75f, "(after)");

    EXPECT_EQ(Window().Form->Caption(), Caption);
    EXPECT_EQ(Window().Form->Root()->ImageKey(), "BackGnd0");
    EXPECT_EQ(Window().Form->FormImageKey(), "BackGnd0");
}

// Each case has one thing wrong. The button sends the correct name, so only the sender can rule it
// out; the view sends the name in other letter case, so the comparison has to be case-sensitive.
INSTANTIATE_TEST_SUITE_P(Bubbling, MainWindowIgnores,
                         ::testing::Values(cIgnoredCase{"FromAButton", "Undo", "OrvaneSetDone"},
                                           cIgnoredCase{"LowerCase", "View", "orvanesetdone"},
                                           cIgnoredCase{"UpperCase", "View", "ORVANESETDONE"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(MainWindowTest, KeepsTheViewOverTheClientAreaAndShowsItsFirstPicture) {
    // Raises the form's resize event directly, so the figures the view must take over are exactly
    // these.
    Window().Form->Events.ResizeWithDimensions(1000, 700);
    const auto Core = View()->Widget();
    EXPECT_FLOAT_EQ(Core->Left(), 0);
    EXPECT_FLOAT_EQ(Core->Top(), 0);
    EXPECT_FLOAT_EQ(Core->UnitWidth(), 1000);
    EXPECT_FLOAT_EQ(Core->UnitHeight(), 700);

    // The resize starts a picture; its end reaches the window through the view.
    const bool Finished = KitGraphics->FormSet()->RunMessageLoopUntil(
        [] {
            // Waits for the rectangle of the start view. The simulated events of the tests above
            // carry other rectangles, so a caption left over from them cannot end the wait early.
            return Window().Form->Caption().find("(x=-2, y=-1.21, Width=3.2, Height=2.4)") !=
                   std::string::npos;
        },
        60.0);
    ASSERT_TRUE(Finished) << "caption: " << Window().Form->Caption();
    // The time a real picture takes varies, so only the beginning of the caption is compared:
    // rfind with position 0 finds the text at the very start or not at all.
    EXPECT_EQ(Window().Form->Caption().rfind(
                  "WorkerThreads: " + std::to_string(KitRoot->CpuCoreCount()) + ", Time needed: ", 0),
              0u)
        << Window().Form->Caption();
    EXPECT_TRUE(Core->Visible());
    // Only the prefix is compared, since the test does not depend on which of the background
    // images the picture was drawn into.
    EXPECT_EQ(Window().Form->Root()->ImageKey().rfind("BackGnd", 0), 0u);
}

// A saved picture opens at its rectangle at any depth: the doubles of a view they resolve as those
// doubles, a deeper one as the same exact rectangle; a rectangle that is none is refused, naming the
// file.
TEST_F(MainWindowTest, APictureFileOpensAtItsRectangleAtAnyDepth) {
    // The pixels do not matter here; the one surface is saved again and again with different
    // texts.
    const auto Picture = KitGraphics->NewSurface(800, 600, 0, Variant(), 0, 0);
    const cExactRect Start(modNavigation::StartRect());
    // Neighbouring doubles just above 1 are about 2.2e-16 apart, so a width of 1e-17 at x = 1 has
    // no room for separate pixel positions in double.
    const cExactRect PastTheDoubles(modNavigation::cPlaneRect{1, 1, 1e-17, 1e-17});
    // Written as text because 1e-400 is below the smallest positive double, about 4.9e-324, and
    // would become 0 as a literal.
    const cExactRect Deep =
        *modNavigation::ParseRect("-1.2951890821477774570170641771856819267065664608848884692174"
                                  " 0.440936982678320138880903678356262613213214627431 1e-400 "
                                  "7.5e-401",
                                  {800, 600})
             .Rect;
    int Index = 0;
    for (const cExactRect* R : {&Start, &PastTheDoubles, &Deep}) {
        SCOPED_TRACE(modNavigation::FormatRect(*R, {800, 600}));
        const auto Path =
            std::filesystem::temp_directory_path() /
            ("orvane-mainwindow-" + std::to_string(getpid()) + "-" + std::to_string(Index++) + ".png");
        std::filesystem::remove(Path);
        // The deep path's setting travels with it.
        const bool DeepPath = Index % 2 == 0;
        // Index was already raised while the path was built, so it is 1, 2 and 3 here and the deep
        // path is on for the second rectangle only. Both settings are thus written and read back.
        KitGraphics->ImageStore()->SaveImageFile(
            Picture, Path.string(), modPictureFiles::PictureTexts(*R, {800, 600}, 1023, DeepPath));
        // Exact equality without a tolerance: a digit lost on the way through the file fails the
        // test.
        EXPECT_TRUE(modPictureFiles::ReadPicture(Path.string()).View == *R);
        EXPECT_EQ(modPictureFiles::ReadPicture(Path.string()).DeepPath, DeepPath);
        std::filesystem::remove(Path);
    }
    // Seventeen significant digits are enough to bring any double back unchanged, which is why 3.2
    // appears as 3.2000000000000002. The rectangle must also be the first of the texts.
    EXPECT_EQ(modPictureFiles::PictureTexts(Start, {800, 600}, 1023).front().Value,
              "-2 -1.21 3.2000000000000002 2.3999999999999999")
        << "a view of doubles keeps its text";

    const auto Path = std::filesystem::temp_directory_path() /
                      ("orvane-mainwindow-" + std::to_string(getpid()) + "-bad.png");
    // The numbers are x, y, width and height, so the width is 0 here.
    const std::vector<cImageText> Bad{{modPictureFiles::ViewKey, "1 1 0 1"}};
    KitGraphics->ImageStore()->SaveImageFile(Picture, Path.string(), Bad);
    // Demands both the reason and the path in the message. An exception of a type not derived from
    // std::runtime_error is not caught here and fails the test.
    const auto ExpectRefused = [&Path](const std::function<void()>& Open, const char* Why) {
        try {
            Open();
            ADD_FAILURE() << "opened although " << Why;
        } catch (const std::runtime_error& Failure) {
            EXPECT_NE(std::string(Failure.what()).find(Why), std::string::npos) << Failure.what();
            EXPECT_NE(std::string(Failure.what()).find(Path.string()), std::string::npos) << Failure.what();
        }
    };
    ExpectRefused([&] { modPictureFiles::ReadPicture(Path.string()); }, "above 0");
    std::filesystem::remove(Path);
    // The rectangle is valid this time, so the refusal can only come from the deep path's value.
    const std::vector<cImageText> BadDeepPath{{modPictureFiles::ViewKey, "1 1 1 1"},
                                              {modPictureFiles::DeepKey, "maybe"}};
    KitGraphics->ImageStore()->SaveImageFile(Picture, Path.string(), BadDeepPath);
    ExpectRefused([&] { modPictureFiles::ReadPicture(Path.string()); }, "neither on nor off");
    std::filesystem::remove(Path);
}

// F1 and "?" show the list of keys and hide it, Escape hides it; while it shows, the other keys act
// as ever, and the list lies over the whole window.
TEST_F(MainWindowTest, F1AndQuestionMarkShowTheKeysAndEscapeHidesThem) {
    using namespace KeyCodes;
    Window().Form->Events.ResizeWithDimensions(640, 480);
    const auto Help = std::dynamic_pointer_cast<cwHelpOverlay>(Window().Form->Widgets()->Item("Help"));
    ASSERT_TRUE(Help);
    // The window's own pointer and its widget list must lead to the same object.
    EXPECT_EQ(Window().Help, Help);
    EXPECT_FALSE(Help->Shown());
    const auto Key = [](std::int32_t Code, std::int32_t Shift) {
        Window().Form->Events.KeyDown(Code, Shift);
    };

    Key(F(1), 0);
    EXPECT_TRUE(Help->Shown());
    EXPECT_EQ(Help->Widget()->UnitWidth(), 640.0f);
    EXPECT_EQ(Help->Widget()->UnitHeight(), 480.0f);
    // Taken just before the key, since the shared window's history may already hold entries from
    // earlier tests.
    const int Entries = View()->GetHistory().Count();
    Key(Minus, 0);
    EXPECT_EQ(View()->GetHistory().Count(), Entries + 1) << "a key of the view zooms under the list";
    EXPECT_TRUE(Help->Shown());
    Key(Slash, ShiftMask);
    EXPECT_FALSE(Help->Shown()) << "? hides it";
    Key(Slash, ShiftMask);
    EXPECT_TRUE(Help->Shown()) << "? shows it";
    Key(Escape, 0);
    EXPECT_FALSE(Help->Shown()) << "Escape hides it";
    // The list is hidden at this point, so this checks that the key without Shift does not bring
    // it up.
    Key(Slash, 0);
    EXPECT_FALSE(Help->Shown()) << "/ is no ?";
    // The list is still hidden during this resize and must take the new size all the same, or it
    // would come up too small the next time.
    Window().Form->Events.ResizeWithDimensions(800, 600);
    EXPECT_EQ(Help->Widget()->UnitWidth(), 800.0f) << "it keeps covering the window";
}

// --help lists the same lines as the window's list, from the same table.
TEST(Usage, ListsEveryKeyAndGesture) {
    const std::string Usage = cCommandLine::Usage();
    for (const cwHelpOverlay::cLine& Line : cwHelpOverlay::Lines()) {
        // The two blanks before and the one after keep a short key name from being found inside a
        // longer one.
        const std::size_t At = Usage.find("  " + Line.Keys + " ");
        ASSERT_NE(At, std::string::npos) << Line.Keys;
        // At points to the two leading blanks, so At + 2 + the length of the keys is the place
        // just behind them. From there the padding is skipped and as many characters as the
        // description has are compared.
        EXPECT_EQ(Usage.substr(Usage.find_first_not_of(' ', At + 2 + Line.Keys.size()), Line.Does.size()),
                  Line.Does)
            << Line.Keys;
    }
    // The loop would pass even if entries were absent from both lists; the count ties the list to
    // the two tables.
    EXPECT_EQ(cwHelpOverlay::Lines().size(), std::size(modKeys::Table) + std::size(modKeys::Gestures));
}

// Each form of the synopsis names the command an installed copy puts on the search path.
TEST(Usage, NamesTheInstalledCommand) {
    std::istringstream Lines(cCommandLine::Usage());
    // "Usage: " has seven characters, so position 7 is where a form begins. A continuation is
    // indented further and has a blank there, and the first line with neither start ends the loop.
    std::vector<std::string> Forms;
    // The synopsis: its first line and the lines indented as far, not their continuations.
    for (std::string Line;
         std::getline(Lines, Line) && (Line.rfind("Usage: ", 0) == 0 || Line.rfind("       ", 0) == 0);)
        if (Line.size() > 7 && Line[7] != ' ') Forms.push_back(Line.substr(7));
    ASSERT_EQ(Forms.size(), 3u) << cCommandLine::Usage();
    // The blank after the name makes it a whole word, so a longer command name with the same
    // beginning would fail.
    for (const std::string& Form : Forms)
        EXPECT_EQ(Form.rfind("orvane ", 0), 0u) << Form;
}

// The palette travels in a saved picture as its name, only when it is not the default, and comes back;
// a name that is no palette's is refused, naming the file.
TEST_F(MainWindowTest, APictureKeepsItsPaletteByName) {
    const auto Picture = KitGraphics->NewSurface(8, 6, 0, Variant(), 0, 0);
    const cExactRect Start(modNavigation::StartRect());
    for (const cImageText& Text : modPictureFiles::PictureTexts(Start, {8, 6}, 1023)) {
        EXPECT_NE(Text.Key, modPictureFiles::PaletteKey) << "the default palette adds nothing";
        EXPECT_NE(Text.Key, modPictureFiles::ShiftKey) << "unshifted colours add nothing";
        EXPECT_NE(Text.Key, modPictureFiles::ColouringKey) << "colours by the count add nothing";
    }
    struct cCase {
        std::vector<cImageText> Texts;
        std::int32_t Palette; // -1: refused
        std::int32_t Shift = 0;
        bool Smooth = false;
    };
    int Index = 0;
    // The last three arguments are palette, shift and smooth colouring. Where shift and colouring
    // are left out, no text is written for them, and reading must give 0 and false. The last case
    // is put together by hand, because PictureTexts takes a palette's number and cannot produce an
    // unknown name.
    for (const cCase& C :
         {cCase{modPictureFiles::PictureTexts(Start, {8, 6}, 1023, false, 4), 4},
          cCase{modPictureFiles::PictureTexts(Start, {8, 6}, 1023, false, 0), 0},
          cCase{modPictureFiles::PictureTexts(Start, {8, 6}, 1023, false, 2, 255), 2, 255},
          cCase{modPictureFiles::PictureTexts(Start, {8, 6}, 1023, false, 0, 9, true), 0, 9, true},
          cCase{{{modPictureFiles::PaletteKey, "Mauve"}}, -1}}) {
        const auto Path =
            std::filesystem::temp_directory_path() /
            ("orvane-palette-" + std::to_string(getpid()) + "-" + std::to_string(Index++) + ".png");
        std::filesystem::remove(Path);
        KitGraphics->ImageStore()->SaveImageFile(Picture, Path.string(), C.Texts);
        if (C.Palette >= 0) {
            EXPECT_EQ(modPictureFiles::PaletteOfPicture(Path.string()), C.Palette);
            EXPECT_EQ(modPictureFiles::ShiftOfPicture(Path.string()), C.Shift);
            EXPECT_EQ(modPictureFiles::SmoothOfPicture(Path.string()), C.Smooth);
        } else {
            try {
                modPictureFiles::PaletteOfPicture(Path.string());
                ADD_FAILURE() << "an unknown palette was read";
            } catch (const std::runtime_error& Failure) {
                EXPECT_NE(std::string(Failure.what()).find(Path.string()), std::string::npos)
                    << Failure.what();
                EXPECT_NE(std::string(Failure.what()).find("'Mauve'"), std::string::npos) << Failure.what();
            }
        }
        std::filesystem::remove(Path);
    }
    // A shift that is not a whole number from 0 to 255, or a colouring that is not "smooth", is refused.
    struct cBad {
        const char* Key;
        const char* Value;
    };
    // 256 is one past the upper end and -3 is below the lower one. "1e2" would be 100, within the
    // range, but is refused for its notation, and "Smooth" for its capital letter.
    for (const cBad Bad : {cBad{modPictureFiles::ShiftKey, "256"}, cBad{modPictureFiles::ShiftKey, "-3"},
                           cBad{modPictureFiles::ShiftKey, "1e2"}, cBad{modPictureFiles::ShiftKey, ""},
                           cBad{modPictureFiles::ColouringKey, "Smooth"}}) {
        const auto Path =
            std::filesystem::temp_directory_path() /
            ("orvane-shift-" + std::to_string(getpid()) + "-" + std::to_string(Index++) + ".png");
        std::filesystem::remove(Path);
        const std::vector<cImageText> Texts{{Bad.Key, Bad.Value}};
        KitGraphics->ImageStore()->SaveImageFile(Picture, Path.string(), Texts);
        // Each file has one bad text, so a throw from either reader is enough. For the colouring
        // case the shift is absent, and the second call is the one that meets the bad value.
        EXPECT_THROW(
            {
                modPictureFiles::ShiftOfPicture(Path.string());
                modPictureFiles::SmoothOfPicture(Path.string());
            },
            std::runtime_error)
            << Bad.Key << " '" << Bad.Value << "'";
        std::filesystem::remove(Path);
    }
}

} // namespace
