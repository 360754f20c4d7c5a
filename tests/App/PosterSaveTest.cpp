// Ctrl+Shift+S in the main window on the real kit and worker library: the poster of the finished
// picture at four times its pixels with 4 x 4 samples, written into the pictures folder with the
// picture's place, and Escape stopping one under way.

#include "App/cPosterSave.h"
#include "App/cfMain.h"
#include "App/modMain.h"
#include "App/modPictureFiles.h"
#include "App/modPosters.h"
#include "Support/KitFixture.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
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

    // The poster of the same place computed here, whose pixels the render's own tests check.
    const auto Expected = KitGraphics->NewSurface(Columns, Rows, 0, Variant(), 0, 0);
    cPixelView Pixels;
    ASSERT_TRUE(Expected->MapPixels(Pixels));
    {
        cPosterRender Render(
            modPosters::SettingsOf(Place.Nearest(), Columns, Rows, 4, View.GetFinishedStepLimit()),
            modPosters::NewWorkers(BasePath(), 2), Pixels);
        ASSERT_TRUE(Render.Wait());
    }
    const auto Written = KitGraphics->ImageStore()->AddImageFile("PosterSaveTest", Files[0].string());
    ASSERT_EQ(Written->Width(), Columns);
    ASSERT_EQ(Written->Height(), Rows);
    cPixelView Read;
    ASSERT_TRUE(Written->MapPixels(Read));
    int Wrong = 0;
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        if (std::memcmp(Read.Row(Row), Pixels.Row(Row), static_cast<std::size_t>(Columns) * 4) != 0) ++Wrong;
    EXPECT_EQ(Wrong, 0) << "rows of the saved poster that differ";
    Written->UnmapPixels(Read);
    Expected->UnmapPixels(Pixels);
    fs::remove(Files[0]);
}

// Escape stops the poster before its first progress: nothing is written and the notice says so.
TEST_F(PosterSave, EscapeStopsAPosterUnderWayAndNothingIsWritten) {
    Press(KeyCodes::Letter('S'), KeyCodes::CtrlMask | KeyCodes::ShiftMask);
    Press(KeyCodes::Escape, 0);
    ASSERT_TRUE(WaitForNotice("the poster is stopped")) << NoticeText();
    EXPECT_TRUE(Saved().empty());
}

} // namespace
