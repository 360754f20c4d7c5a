// Ctrl+Shift+S in the main window on the real kit and worker library: the poster of the finished
// picture at four times its pixels with 4 x 4 samples, written into the pictures folder with the
// picture's place, and Escape stopping one under way.

#include "App/cPosterSave.h"
#include "App/cfMain.h"
#include "App/modMain.h"
#include "App/modPictureFiles.h"
#include "App/modPosters.h"
#include "Support/KitFixture.h"
#include "Support/SurfacePixels.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class PosterSave : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Saved pictures go to the home folder when no user-dirs file names a pictures folder.
        std::string Template = (fs::temp_directory_path() / "orvane-postersave-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Home = Template;
        setenv("HOME", Home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (Home / "config").c_str(), 1);
        EnsureKitLoaded();
        AddButtonImages(BasePath());
        // A small window, so that its poster is small too.
        MainWindow().Form->Events.ResizeWithDimensions(60, 45);
        ASSERT_TRUE(KitGraphics->FormSet()->RunMessageLoopUntil(
            [] { return MainWindow().OrvaneView->GetFinishedRect().has_value(); }, 60.0));
    }
    static void TearDownTestSuite() {
        ReleaseMainWindow();
        std::error_code Ignored;
        fs::remove_all(Home, Ignored);
    }

    static void Press(std::int32_t KeyCode, std::int32_t Shift) {
        MainWindow().Form->Events.KeyDown(KeyCode, Shift);
    }
    static std::string NoticeText() {
        const auto& Notice = MainWindow().OrvaneView->GetNotice();
        return Notice ? Notice->Text() : std::string();
    }
    static bool WaitForNotice(const std::string& Start) {
        return KitGraphics->FormSet()->RunMessageLoopUntil([&] { return NoticeText().rfind(Start, 0) == 0; },
                                                           60.0);
    }
    static std::vector<fs::path> Saved() {
        std::vector<fs::path> Files;
        for (const auto& Entry : fs::directory_iterator(Home))
            if (Entry.path().extension() == ".png") Files.push_back(Entry.path());
        return Files;
    }

    // The poster of Settings computed here, whose pixels the render's own tests check.
    static std::vector<std::uint32_t> PosterOf(const cPosterRender::cSettings& Settings) {
        const auto Expected = KitGraphics->NewSurface(Settings.Columns, Settings.Rows, 0, Variant(), 0, 0);
        {
            cPixelView Pixels;
            EXPECT_TRUE(Expected->MapPixels(Pixels));
            cPosterRender Render(Settings, modPosters::NewWorkers(BasePath(), 4), Pixels);
            EXPECT_TRUE(Render.Wait());
            Expected->UnmapPixels(Pixels);
        }
        return PixelsOf(*Expected);
    }
    // The pixels of the picture file File, which is Columns x Rows.
    static std::vector<std::uint32_t> FileOf(const fs::path& File, std::int32_t Columns, std::int32_t Rows) {
        const auto Written =
            KitGraphics->ImageStore()->AddImageFile("PosterSaveTest" + File.stem().string(), File.string());
        EXPECT_EQ(Written->Width(), Columns);
        EXPECT_EQ(Written->Height(), Rows);
        return PixelsOf(*Written);
    }

    static inline fs::path Home;
};

TEST_F(PosterSave, SavesTheFinishedPlaceAtFourTimesItsPixelsWithSixteenSamples) {
    const cwOrvaneView& View = *MainWindow().OrvaneView;
    const cExactRect Place = *View.GetFinishedRect();
    const std::int32_t Columns = View.GetImageSurface()->Width() * 4,
                       Rows = View.GetImageSurface()->Height() * 4;
    Press(KeyCodes::Letter('S'), KeyCodes::CtrlMask | KeyCodes::ShiftMask);
    ASSERT_TRUE(WaitForNotice("saved the poster ")) << NoticeText();
    const std::vector<fs::path> Files = Saved();
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_EQ(KitGraphics->ImageStore()->ImageFileTexts(Files[0].string()),
              modPictureFiles::PictureTexts(Place, {Columns, Rows}, View.GetFinishedStepLimit()));

    const std::vector<std::uint32_t> Expected =
        PosterOf(modPosters::SettingsOf(Place.Nearest(), Columns, Rows, 4, View.GetFinishedStepLimit()));
    EXPECT_TRUE(FileOf(Files[0], Columns, Rows) == Expected) << "the saved poster is not the poster";
    fs::remove(Files[0]);
}

// Escape stops the poster before its first progress: nothing is written and the notice says so.
TEST_F(PosterSave, EscapeStopsAPosterUnderWayAndNothingIsWritten) {
    Press(KeyCodes::Letter('S'), KeyCodes::CtrlMask | KeyCodes::ShiftMask);
    Press(KeyCodes::Escape, 0);
    ASSERT_TRUE(WaitForNotice("the poster is stopped")) << NoticeText();
    EXPECT_TRUE(Saved().empty());
}

// Past doubles Ctrl+Shift+S computes on the deep path as the window did: the file keeps the exact
// rectangle, and its pixels are the poster of that rectangle rendered here.
TEST_F(PosterSave, SavesAPlacePastDoublesOnTheDeepPath) {
    cwOrvaneView& View = *MainWindow().OrvaneView;
    const auto Deep =
        modNavigation::ParseRect("-1.2951890821477774570170641771856819267065664608848884692174535 "
                                 "0.44093698267832013888090367835626261211321462743139620368266100 "
                                 "5.1e-55 3.825e-55",
                                 {60, 45});
    ASSERT_TRUE(Deep.Rect) << Deep.Error;
    View.SetStepLimit(16383);
    View.GoTo(*Deep.Rect);
    ASSERT_TRUE(KitGraphics->FormSet()->RunMessageLoopUntil(
        [&] { return View.GetFinishedRect() == Deep.Rect && View.GetFinishedStepLimit() == 16383; }, 60.0))
        << "the deep picture is not finished";
    const cExactRect Place = *View.GetFinishedRect();
    const std::int32_t Columns = View.GetImageSurface()->Width() * 4,
                       Rows = View.GetImageSurface()->Height() * 4;
    ASSERT_FALSE(modNavigation::Resolvable(Place, {Columns * 4, Rows * 4}));
    Press(KeyCodes::Letter('S'), KeyCodes::CtrlMask | KeyCodes::ShiftMask);
    ASSERT_TRUE(WaitForNotice("saved the poster ")) << NoticeText();
    const std::vector<fs::path> Files = Saved();
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_EQ(KitGraphics->ImageStore()->ImageFileTexts(Files[0].string()),
              modPictureFiles::PictureTexts(Place, {Columns, Rows}, 16383));

    const auto Settings = modPosters::SettingsAt(Place, Columns, Rows, 4, 16383);
    ASSERT_TRUE(Settings.Deep);
    const std::vector<std::uint32_t> Expected = PosterOf(Settings);
    EXPECT_TRUE(FileOf(Files[0], Columns, Rows) == Expected) << "the saved poster is not the poster";
    EXPECT_GT(std::set<std::uint32_t>(Expected.begin(), Expected.end()).size(), 10u)
        << "the place shows structure";
    fs::remove(Files[0]);
}

} // namespace
