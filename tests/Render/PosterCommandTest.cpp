// The program's --render without a display: the file it writes (pixels and text chunks), a file it
// will not replace, and the bad arguments it names with the usage and status 2.

#include "App/cCommandLine.h"
#include "App/modPictureFiles.h"
#include "App/modPosters.h"
#include "Render/cPosterRender.h"
#include "Support/KitFixture.h"
#include "Support/SurfacePixels.h"
#include "cProgramRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A folder of its own for the test's files, removed with what it holds.
class cScratchFolder {
public:
    // mkdtemp overwrites the six X's in the string it is given, so Template has to be a writable
    // std::string, and Path is taken from it only after the call. A failure throws, because the
    // ASSERT macros cannot be used in a constructor.
    cScratchFolder() {
        std::string Template = (fs::temp_directory_path() / "orvane-poster-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr) throw std::runtime_error("no scratch folder");
        Path = Template;
    }
    ~cScratchFolder() {
        // With an error_code remove_all reports a failed removal there instead of throwing, and an
        // exception leaving a destructor would end the whole test program.
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
    fs::path Path;
};

// The program with Arguments, without any display; its status and standard error.
struct cOutcome {
    // Kept optional, so a run that gave no status fails the comparison with 0 or 2 instead of
    // passing for one of them.
    std::optional<int> Status;
    std::string Stderr;
};
cOutcome RunProgram(const std::vector<std::string>& Arguments) {
    // The program's path is joined as plain text, so BasePath() must end with a separator.
    // LC_ALL=C overrides the other locale settings, which keeps the machine's locale out of the
    // messages compared below.
    cProgramRun Program(BasePath() + "Orvane", Arguments, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                        {"LC_ALL=C"}, true);
    cOutcome Outcome;
    Outcome.Status = Program.Wait(120s);
    Outcome.Stderr = Program.StderrText();
    return Outcome;
}

TEST(PosterCommand, WritesThePosterWithItsPlaceAndNeverReplacesAFile) {
    EnsureKitLoaded();
    const cScratchFolder Folder;
    const std::string Out = (Folder.Path / "rim.png").string();
    // The same four numbers as the strings after --view. Change both together: the program reads
    // the strings, while the expected texts and pixels come from R.
    const modNavigation::cPlaneRect R{0.3736232474542219, 0.19273316839380574, 2e-3, 1.5e-3};
    const std::vector<std::string> Split = {"--render",
                                            "90x60",
                                            "--samples",
                                            "2",
                                            "--steps",
                                            "2047",
                                            "--palette",
                                            "Ocean",
                                            "--view",
                                            "0.3736232474542219",
                                            "0.19273316839380574",
                                            "2e-3",
                                            "1.5e-3",
                                            Out};

    const cOutcome First = RunProgram(Split);
    ASSERT_EQ(First.Status, std::optional<int>(0)) << First.Stderr;
    // The size is the poster's 90x60 pixels, not the 180x120 points that two samples a side make.
    // The 3 is the palette that --palette Ocean selects, and it goes into the settings below as
    // well.
    EXPECT_EQ(KitGraphics->ImageStore()->ImageFileTexts(Out),
              modPictureFiles::PictureTexts(cExactRect(R), {90, 60}, 2047, false, 3));

    // The same poster rendered here, whose pixels the render's own tests check against the reference.
    const auto Expected = KitGraphics->NewSurface(90, 60, 0, Variant(), 0, 0);
    {
        // Wait must return before the unmap, because the render's threads write through View until
        // then.
        cPixelView View;
        ASSERT_TRUE(Expected->MapPixels(View));
        cPosterRender Render(modPosters::SettingsOf(R, 90, 60, 2, 2047, 3),
                             modPosters::NewWorkers(BasePath(), 2), View);
        ASSERT_TRUE(Render.Wait());
        Expected->UnmapPixels(View);
    }
    const auto Written = KitGraphics->ImageStore()->AddImageFile("PosterCommandTest", Out);
    ASSERT_EQ(Written->Width(), 90);
    ASSERT_EQ(Written->Height(), 60);
    EXPECT_TRUE(PixelsOf(*Written) == PixelsOf(*Expected)) << "the file's pixels are not the poster's";

    // The first run's file is still there, so the identical command must now be refused.
    const cOutcome Again = RunProgram(Split);
    EXPECT_EQ(Again.Status, std::optional<int>(2)) << Again.Stderr;
    EXPECT_NE(Again.Stderr.find(Out + " exists already"), std::string::npos) << Again.Stderr;
}

TEST(PosterCommand, ABadArgumentIsNamedWithTheUsageAndStatusTwo) {
    // The kit is not loaded for this test, which only starts the program and looks at its output.
    const cScratchFolder Folder;
    const std::string Out = (Folder.Path / "p.png").string();
    struct cCase {
        std::vector<std::string> Arguments;
        const char* Named;
    };
    // Each case pairs its arguments with the text that the first line of standard error must
    // contain. The width 32768 and 17 samples are also values that cPosterRender::Refusal turns
    // down.
    for (const cCase& C : {
             cCase{{"--render", "0x5", Out}, "'0x5'"},
             cCase{{"--render", "100", Out}, "'100'"},
             cCase{{"--render", "32768x2", Out}, "'32768x2'"},
             cCase{{"--render", "10x10x3", Out}, "'10x10x3'"},
             cCase{{"--render", "10x10"}, "OUT.png"},
             cCase{{"--render", "10x10", (Folder.Path / "p.jpg").string()}, "p.jpg"},
             cCase{{"--render", "10x10", "--samples", "17", Out}, "'17'"},
             cCase{{"--render", "10x10", "--samples", "2", "--samples", "2", Out},
                   "--samples is given twice"},
             cCase{{"--samples", "2"}, "--samples is for a poster"},
             cCase{{"--render", "10x10", "--palette", "Mauve", Out}, "'Mauve'"},
             cCase{{"--render", "10x10", (Folder.Path / "none" / "p.png").string()}, "does not exist"},
         }) {
        const cOutcome Outcome = RunProgram(C.Arguments);
        EXPECT_EQ(Outcome.Status, std::optional<int>(2)) << Outcome.Stderr;
        // Only the first line is searched for the name, so a match in the usage text does not
        // count. Without a line break find returns npos, and substr then takes the whole text.
        const std::string First = Outcome.Stderr.substr(0, Outcome.Stderr.find('\n'));
        EXPECT_EQ(First.rfind("Orvane: ", 0), 0u) << Outcome.Stderr;
        EXPECT_NE(First.find(C.Named), std::string::npos)
            << "should name " << C.Named << ": " << Outcome.Stderr;
        EXPECT_NE(Outcome.Stderr.find("Usage: orvane"), std::string::npos) << Outcome.Stderr;
    }
    // One check after the loop is enough for the cases that name Out, since nothing here deletes
    // the file between runs.
    EXPECT_FALSE(fs::exists(Out)) << "a refused poster wrote its file";
}

// Past doubles the command line renders on the deep path, as the window computes such a place: the
// poster is the one rendered here from the same exact rectangle, and its file keeps that rectangle.
TEST(PosterCommand, RendersAPlacePastDoublesWithItsExactRectangle) {
    EnsureKitLoaded();
    const cScratchFolder Folder;
    const std::string Out = (Folder.Path / "deep.png").string();
    // Near 1.3 neighbouring doubles lie about 2e-16 apart, vastly more than the whole width of
    // 5.1e-55. A pixel is 5.1e-55 / 64, about 8e-57, wide, which the 62 decimals of the corner
    // resolve. The height is 36/64 of the width, so pixels are square.
    const std::vector<std::string> Arguments = {
        "--render",
        "64x36",
        "--steps",
        "16383",
        "--view",
        "-1.29518908214777745701706417718568192670656646088488846921745350",
        "0.44093698267832013888090367835626261211321462743139620368266100",
        "5.1e-55",
        "2.86875e-55",
        Out};
    // The program's own parser supplies the expected rectangle, as a cPlaneRect written in doubles
    // would lose most of these digits.
    const cCommandLine Line = cCommandLine::Parse(Arguments);
    ASSERT_TRUE(Line.View);
    const cOutcome Run = RunProgram(Arguments);
    ASSERT_EQ(Run.Status, std::optional<int>(0)) << Run.Stderr;
    EXPECT_EQ(KitGraphics->ImageStore()->ImageFileTexts(Out),
              modPictureFiles::PictureTexts(*Line.View, {64, 36}, 16383, false, 0));

    // Without --samples and --palette the poster has one sample a pixel and palette 0, the last
    // value in the texts above.
    const cPosterRender::cSettings Settings = modPosters::SettingsAt(*Line.View, 64, 36, 1, 16383);
    // Without this check both posters could take the path of doubles and still agree.
    ASSERT_TRUE(Settings.Deep);
    const auto Expected = KitGraphics->NewSurface(64, 36, 0, Variant(), 0, 0);
    {
        cPixelView View;
        ASSERT_TRUE(Expected->MapPixels(View));
        cPosterRender Render(Settings, modPosters::NewWorkers(BasePath(), 2), View);
        ASSERT_TRUE(Render.Wait());
        Expected->UnmapPixels(View);
    }
    const auto Written = KitGraphics->ImageStore()->AddImageFile("PosterCommandTestDeep", Out);
    const std::vector<std::uint32_t> Pixels = PixelsOf(*Written);
    EXPECT_TRUE(Pixels == PixelsOf(*Expected)) << "the file's pixels are not the poster's";
    // Two flat pictures would also be equal, so at least 11 different colours are required among
    // the 2304 pixels.
    EXPECT_GT(std::set<std::uint32_t>(Pixels.begin(), Pixels.end()).size(), 10u)
        << "the place shows structure";
}

} // namespace
