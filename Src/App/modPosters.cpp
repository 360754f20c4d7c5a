/*
 * Renders a poster from the command line without a window and holds the pieces other callers can
 * use for posters: workers, settings and a progress bar. RenderPoster first makes the checks that
 * need no kit, then starts the kit, maps a new surface and lets a cPosterRender fill it with one
 * worker per processor core. It polls the rows done until the work ends, unmaps the pixels and
 * saves the surface with its text chunks. SettingsAt decides whether the plain rectangle is enough
 * or the render also gets functions for deep places.
 */
#include "App/modPosters.h"

#include "App/cCommandLine.h"
#include "App/modMain.h"
#include "App/modPictureFiles.h"
#include "KitLoader.h"
#include "View/modDeepPlace.h"
#include "View/modStepLimit.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace modPosters {

// Loads the kit's library once and asks it for Count separate worker objects. A failure part way
// throws, and the workers made so far are released with the vector. A Count of 0 gives an empty
// list.
std::vector<std::shared_ptr<cDispatch>> NewWorkers(const std::string& Base, std::int32_t Count) {
    const auto GetInstanceEx = KitLoader::OpenIgnis(Base + "Vellox5Bin/Ignis.so");
    const std::string Library = Base + "OrvaneThread.so";
    std::vector<std::shared_ptr<cDispatch>> Workers;
    for (std::int32_t I = 0; I < Count; ++I) {
        std::shared_ptr<cDispatch> Worker;
        std::string Error;
        // A refusal and a success that hands back no object are treated alike; the library's own
        // reason is quoted when it gave one.
        if (!GetInstanceEx(Library.c_str(), "cOrvaneThread", -1, &Worker, &Error) || !Worker)
            throw std::runtime_error("the poster's worker library " + Library + " made no worker: " +
                                     (Error.empty() ? std::string("no reason given") : Error));
        Workers.push_back(std::move(Worker));
    }
    return Workers;
}

// Deep and DeepAt stay as cSettings makes them; SettingsAt fills them in when they are needed.
cPosterRender::cSettings SettingsOf(const modNavigation::cPlaneRect& R, std::int32_t Columns,
                                    std::int32_t Rows, std::int32_t Samples, std::int32_t StepLimit,
                                    std::int32_t Palette, std::int32_t Shift, bool Smooth) {
    cPosterRender::cSettings S;
    S.x = R.x;
    S.y = R.y;
    S.Width = R.Width;
    S.Height = R.Height;
    S.Columns = Columns;
    S.Rows = Rows;
    S.Samples = Samples;
    S.StepLimit = StepLimit;
    S.Palette = Palette;
    S.Shift = Shift;
    S.Smooth = Smooth;
    return S;
}

cPosterRender::cSettings SettingsAt(const cExactRect& Place, std::int32_t Columns, std::int32_t Rows,
                                    std::int32_t Samples, std::int32_t StepLimit, std::int32_t Palette,
                                    std::int32_t Shift, bool Smooth, bool Deep) {
    cPosterRender::cSettings S =
        SettingsOf(Place.Nearest(), Columns, Rows, Samples, StepLimit, Palette, Shift, Smooth);
    // Each pixel is Samples x Samples points, so 4000 columns at 4 samples make 16000 sub-columns.
    // The product is taken in 64 bits: 100000 x 30000 is 3000000000, which a 32-bit integer cannot
    // hold.
    const std::int64_t SubColumns = std::int64_t{Columns} * Samples, SubRows = std::int64_t{Rows} * Samples;
    const bool Fits = SubColumns <= INT32_MAX && SubRows <= INT32_MAX;
    // Without deep places when the grid exceeds 32 bits, or when Deep was not asked for and the
    // grid is resolvable. The order matters: the casts to int are reached after Fits has shown
    // that they lose nothing.
    if (!Fits || (!Deep && modNavigation::Resolvable(
                               Place, {static_cast<int>(SubColumns), static_cast<int>(SubRows)})))
        return S;
    const auto Wide = [](cOrvaneThreadWrapper::cWide V) {
        return cPosterRender::cWide{V.Mantissa, V.Exponent};
    };
    const auto DeepOf = [Wide](const modDeepPlace::cPlace& P) {
        return cPosterRender::cDeepPlace{P.OrbitX,    P.OrbitY,      P.OrbitBits,   Wide(P.Dx0),
                                         Wide(P.Dy0), Wide(P.xStep), Wide(P.yStep), Wide(P.Bound)};
    };
    // Everything is captured by value, since the function is kept in S and called after this one
    // has returned. The casts inside are exact because Fits held.
    S.Deep = [Place, SubColumns, SubRows, DeepOf](std::int32_t Column, std::int32_t Row) {
        return DeepOf(modDeepPlace::PlaceOf(Place, static_cast<std::int32_t>(SubColumns),
                                            static_cast<std::int32_t>(SubRows), Column, Row));
    };
    // The same conversion for a place given by the texts X and Y in place of a column and row.
    S.DeepAt = [Place, SubColumns, SubRows, DeepOf](const std::string& X, const std::string& Y) {
        return DeepOf(modDeepPlace::PlaceAt(Place, static_cast<std::int32_t>(SubColumns),
                                            static_cast<std::int32_t>(SubRows), X, Y));
    };
    return S;
}

// Both divisions round down, so 299 of 300 still shows 99 %. For 1 of 3 at width 10 the result is
// "[###.......]  33 %". A Total of 0 shows a full bar. Done must stay between 0 and Total, or a
// count of characters would go negative.
std::string ProgressBar(std::int64_t Done, std::int64_t Total, std::int32_t Width) {
    const std::int64_t Percent = Total > 0 ? Done * 100 / Total : 100;
    const std::int64_t Marks = Total > 0 ? Done * Width / Total : Width;
    std::string Bar = "[" + std::string(static_cast<std::size_t>(Marks), '#') +
                      std::string(static_cast<std::size_t>(Width - Marks), '.') + "] ";
    const std::string Number = std::to_string(Percent);
    // Padding to three places keeps the text the same length from 0 to 100. The min stops the
    // unsigned subtraction from wrapping for a longer number.
    return Bar + std::string(3 - std::min<std::size_t>(3, Number.size()), ' ') + Number + " %";
}

namespace {

// Why the poster cannot be written to Path, found before any point is computed; empty when it can.
std::string UnwritablePoster(const fs::path& Path) {
    std::error_code Error;
    // The link itself is looked at, so a link without a target also counts as an existing file.
    if (fs::exists(fs::symlink_status(Path, Error)))
        return Path.string() + " exists already, and a poster never replaces a file";
    // A bare name such as poster.png has no parent path and belongs to the current folder.
    const fs::path Folder = Path.has_parent_path() ? Path.parent_path() : fs::path(".");
    if (!fs::is_directory(Folder, Error))
        return "the folder " + Folder.string() + " of the poster does not exist";
    return {};
}

// The poster's pixels, mapped while it is computed.
class cMappedPoster {
public:
    // Members are initialised in the order they are declared, so View must stay above Mapped:
    // MapPixels fills View while Mapped is being initialised.
    explicit cMappedPoster(cPixelSurface& Surface) : Surface(Surface), Mapped(Surface.MapPixels(View)) {}
    ~cMappedPoster() {
        if (Mapped) Surface.UnmapPixels(View);
    }
    // A copy would unmap the same pixels a second time.
    cMappedPoster(const cMappedPoster&) = delete;
    cMappedPoster& operator=(const cMappedPoster&) = delete;

    cPixelSurface& Surface;
    cPixelView View;
    const bool Mapped;
};

// Lets go of the kit's globals before the program's static destruction, which would come after the
// kit's own statics are gone; what holds kit objects is released before this.
class cKitRelease {
public:
    cKitRelease() = default;
    cKitRelease(const cKitRelease&) = delete;
    cKitRelease& operator=(const cKitRelease&) = delete;
    ~cKitRelease() {
        KitGraphics.reset();
        KitThreads.reset();
        KitRoot.reset();
    }
};

// Returns the status so that a caller can report and leave in one statement.
int Fail(const std::string& Why) {
    std::fprintf(stderr, "Orvane: %s\n", Why.c_str());
    return 1;
}

} // namespace

// Line.Render must be set, as main checks before calling. An unusable path is reported as a bad
// argument, other failures give status 1, and a saved poster gives 0.
int RenderPoster(const cCommandLine& Line) {
    const fs::path Path = Line.PosterFile;
    if (const std::string Why = UnwritablePoster(Path); !Why.empty())
        return cCommandLine::ReportBadArgument(Why);
    const cExactRect Place = Line.View.value_or(cExactRect(modNavigation::StartRect()));
    const std::int32_t StepLimit = Line.StepLimit.value_or(modStepLimit::Default);
    const cPosterRender::cSettings Settings = SettingsAt(Place, Line.Render->Columns, Line.Render->Rows,
                                                         Line.Samples, StepLimit, Line.Palette.value_or(0));
    // Asked before the kit is started, so refused settings cost no loading.
    if (const std::string Why = cPosterRender::Refusal(Settings); !Why.empty())
        return Fail("no poster written: " + Why);
    // Declared outside the try block so that it outlives the surface, the render and the workers
    // made inside, on the failure paths too.
    const cKitRelease Release;
    try {
        const std::string Base = BasePath();
        StartKit(Base);
        const auto Poster = KitGraphics->NewSurface(Settings.Columns, Settings.Rows, 0, Variant(), 0, 0);
        // The progress line is redrawn in place, which suits a terminal; a redirected standard
        // error gets no progress at all.
        const bool Terminal = isatty(STDERR_FILENO) == 1;
        const auto Start = std::chrono::steady_clock::now();
        {
            // This block ends before the save so that the pixels are unmapped by then. Pixels is
            // declared before Render and therefore destroyed after it, so the render never
            // outlives the memory it writes to.
            cMappedPoster Pixels(*Poster);
            if (!Pixels.Mapped) return Fail("the poster's surface has no pixel memory");
            cPosterRender Render(Settings, NewWorkers(Base, KitRoot->CpuCoreCount()), Pixels.View);
            const auto Show = [&] {
                // The carriage return goes back to the start of the line. The bar and the padded
                // percentage keep their length, so each drawing covers the one before.
                std::fprintf(stderr, "\rOrvane: rendering %dx%d %s", Settings.Columns, Settings.Rows,
                             ProgressBar(Render.RowsDone(), Settings.Rows).c_str());
                std::fflush(stderr);
            };
            while (!Render.Done()) {
                if (Terminal) Show();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // Done also ends the loop for a render that stopped early; the answer of Wait tells a
            // complete poster from a cancelled one, which is not saved.
            const bool Complete = Render.Wait();
            if (Terminal) {
                Show();
                std::fputc('\n', stderr);
            }
            if (!Complete) return Fail("the poster was cancelled");
        }
        // The chunks carry the poster's size in pixels, not in samples. Shift and Smooth are left
        // at 0 and false, so neither gets a chunk.
        const auto Texts = modPictureFiles::PictureTexts(Place, {Settings.Columns, Settings.Rows}, StepLimit,
                                                         false, Settings.Palette);
        KitGraphics->ImageStore()->SaveImageFile(Poster, Path.string(), Texts);
        // The time covers making the workers, rendering and saving, but not starting the kit.
        const double Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        std::printf("saved %s (%d x %d, %d x %d samples, %.1f s)\n", Path.c_str(), Settings.Columns,
                    Settings.Rows, Settings.Samples, Settings.Samples, Seconds);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& Failure) {
        // Reached by exceptions from starting the kit, making the workers, rendering or saving; by
        // now the objects of the try block are gone, and the kit's globals follow on return.
        return Fail(std::string("no poster written: ") + Failure.what());
    }
}

} // namespace modPosters
