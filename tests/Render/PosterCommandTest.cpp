// The program's --render without a display: the file it writes (pixels and text chunks), a file it
// will not replace, and the bad arguments it names with the usage and status 2.

#include "App/modPictureFiles.h"
#include "App/modPosters.h"
#include "Render/cPosterRender.h"
#include "Support/KitFixture.h"
#include "cProgramRun.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A folder of its own for the test's files, removed with what it holds.
class cScratchFolder {
public:
    cScratchFolder() {
        std::string Template = (fs::temp_directory_path() / "orvane-poster-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr) throw std::runtime_error("no scratch folder");
        Path = Template;
    }
    ~cScratchFolder() {
        std::error_code Ignored;
        fs::remove_all(Path, Ignored);
    }
    fs::path Path;
};

// The program with Arguments, without any display; its status and standard error.
struct cOutcome {
    std::optional<int> Status;
    std::string Stderr;
};
cOutcome RunProgram(const std::vector<std::string>& Arguments) {
    cProgramRun Program(BasePath() + "Orvane", Arguments, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                        {"LC_ALL=C"}, true);
    cOutcome Outcome;
    Outcome.Status = Program.Wait(120s);
    Outcome.Stderr = Program.StderrText();
    return Outcome;
}

std::vector<std::uint32_t> PixelsOf(cPixelSurface& Surface) {
    cPixelView View;
    EXPECT_TRUE(Surface.MapPixels(View));
    std::vector<std::uint32_t> Pixels;
    for (std::int32_t Row = 0; Row < View.Height; ++Row) {
        const auto* Line = reinterpret_cast<const std::uint32_t*>(View.Row(Row));
        Pixels.insert(Pixels.end(), Line, Line + View.Width);
    }
    Surface.UnmapPixels(View);
    return Pixels;
}

TEST(PosterCommand, WritesThePosterWithItsPlaceAndNeverReplacesAFile) {
    EnsureKitLoaded();
    const cScratchFolder Folder;
    const std::string Out = (Folder.Path / "rim.png").string();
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
    EXPECT_EQ(KitGraphics->ImageStore()->ImageFileTexts(Out),
              modPictureFiles::PictureTexts(cExactRect(R), {90, 60}, 2047, false, 3));

    // The same poster rendered here, whose pixels the render's own tests check against the reference.
    const auto Expected = KitGraphics->NewSurface(90, 60, 0, Variant(), 0, 0);
    {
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

    const cOutcome Again = RunProgram(Split);
    EXPECT_EQ(Again.Status, std::optional<int>(2)) << Again.Stderr;
    EXPECT_NE(Again.Stderr.find(Out + " exists already"), std::string::npos) << Again.Stderr;
}

TEST(PosterCommand, ABadArgumentIsNamedWithTheUsageAndStatusTwo) {
    const cScratchFolder Folder;
    const std::string Out = (Folder.Path / "p.png").string();
    struct cCase {
        std::vector<std::string> Arguments;
        const char* Named;
    };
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
             cCase{{"--render", "32000x10", "--samples", "16", "--view", "0.25", "0", "1e-12", "1e-12", Out},
                   "the limit of double precision"},
         }) {
        const cOutcome Outcome = RunProgram(C.Arguments);
        EXPECT_EQ(Outcome.Status, std::optional<int>(2)) << Outcome.Stderr;
        const std::string First = Outcome.Stderr.substr(0, Outcome.Stderr.find('\n'));
        EXPECT_EQ(First.rfind("Orvane: ", 0), 0u) << Outcome.Stderr;
        EXPECT_NE(First.find(C.Named), std::string::npos)
            << "should name " << C.Named << ": " << Outcome.Stderr;
        EXPECT_NE(Outcome.Stderr.find("Usage: orvane"), std::string::npos) << Outcome.Stderr;
    }
    EXPECT_FALSE(fs::exists(Out)) << "a refused poster wrote its file";
}

} // namespace
