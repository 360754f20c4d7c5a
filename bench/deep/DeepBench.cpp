// Deep pictures of 1920 x 1080 pixels on all cores, headless, through the worker object's methods
// as the viewer calls them: one reference orbit (CalcReferenceOrbit) and bands of 8 rows
// (CalcOrvaneDeepPart), each worker thread with its own worker object taking the next free band.
// Where the centre's orbit ends before the picture's deepest pixels, a first pass over a 64 x 36
// grid picks the deepest of them as the reference, as the tests do; its time is counted.
//
// Every picture is checked on a sample of pixels against the direct count (tests/Support/
// DirectCount.h: z <- z^2 + c in 64 bits more than the picture needs): a pixel agrees when its colour
// is the palette's colour of the direct count. The direct count's cost for the whole picture is its
// time for the sample on the same cores, scaled to the picture's pixels.
//
// Printed per place: the reference orbit's steps, bits, time and bytes per step, the picture's
// time, the direct count's estimated time, their ratio, the sample's agreement, and the resident
// size (now and at its peak). Run: build/release/bench_deep [place name ...] [--sample N].

#include "Support/DirectCount.h"
#include "cDeepOrbit.h"
#include "cOrvaneThread.h"
#include "modDeepBand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

constexpr std::int32_t Width = 1920, Height = 1080, BandRows = 8;

double Seconds(cClock::time_point Since) {
    return std::chrono::duration<double>(cClock::now() - Since).count();
}

// VmRSS or VmHWM of this process in MiB.
double ResidentMiB(const char* Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Field, 0) == 0) return std::atof(Line.c_str() + std::strlen(Field) + 1) / 1024.0;
    return -1.0;
}

Variant WideValue(double V) {
    return Variant(V);
}

// The values of CalcOrvaneDeepPart for one band of Picture.
std::vector<Variant> BandValues(const DirectCount::cDeepPicture& Picture, const Variant& Orbit,
                                std::int32_t Row) {
    const DirectCount::cWide Dx0 = Picture.Dx0(), Dy0 = Picture.Dy0(), Step = Picture.PixelStep();
    return {Variant(Row),
            Variant(BandRows),
            Variant(Width),
            Orbit,
            WideValue(Dx0.Mantissa),
            Variant(Dx0.Exponent),
            WideValue(Dy0.Mantissa),
            Variant(Dy0.Exponent),
            WideValue(Step.Mantissa),
            Variant(Step.Exponent),
            WideValue(Step.Mantissa),
            Variant(Step.Exponent),
            Variant(Picture.Place.Limit)};
}

// Whether the centre's orbit ends before the deepest of a 64 x 36 grid of the picture's pixels; if so
// the reference moves to that pixel.
bool MoveReferenceIfShort(DirectCount::cDeepPicture& Picture, const modDeepOrbit::cOrbit& Orbit) {
    if (Orbit.Steps() > Picture.Place.Limit) return false;
    const DirectCount::cWide Dx0 = Picture.Dx0(), Dy0 = Picture.Dy0(), Step = Picture.PixelStep();
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const modDeepBand::cBand Band(Orbit, Wide(Dx0), Wide(Dy0), Wide(Step), Wide(Step));
    const cCallStop Never;
    std::vector<std::pair<std::int32_t, std::int32_t>> Grid;
    for (std::int32_t r = 0; r < 36; ++r)
        for (std::int32_t c = 0; c < 64; ++c)
            Grid.emplace_back(c * Width / 64 + Width / 128, r * Height / 36 + Height / 72);
    std::vector<std::int64_t> Depth(Grid.size());
    std::atomic<std::size_t> Next{0};
    std::vector<std::thread> Threads;
    for (unsigned t = 0; t < std::thread::hardware_concurrency(); ++t)
        Threads.emplace_back([&] {
            modDeepBand::cStopPoll Poll(Never);
            for (std::size_t i; (i = Next.fetch_add(1)) < Grid.size();) {
                const std::int32_t Count = modDeepBand::EscapeCount(
                    Band, modDeepBand::OffsetOf(Band, Grid[i].first, Grid[i].second), Poll);
                Depth[i] = Count == 0 ? std::int64_t{1} << 40 : Count;
            }
        });
    for (std::thread& T : Threads)
        T.join();
    const std::size_t Deepest =
        static_cast<std::size_t>(std::max_element(Depth.begin(), Depth.end()) - Depth.begin());
    if (Depth[Deepest] < Orbit.Steps()) return false;
    Picture.MoveReference(Grid[Deepest].first, Grid[Deepest].second);
    return true;
}

struct cRun {
    double OrbitSeconds = 0, PictureSeconds = 0, OracleSeconds = 0;
    std::int32_t OrbitSteps = 0, BytesPerStep = 0;
    std::int64_t Agree = 0, Sampled = 0;
    bool Moved = false;
};

cRun RunPlace(const DirectCount::cPlace& Place, std::size_t SampleSize) {
    cRun Run;
    const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
    DirectCount::cDeepPicture Picture(Place, Width, Height);
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);

    const auto Start = cClock::now();
    auto Reference = std::make_unique<cOrvaneThread>();
    const auto OrbitOf = [&] {
        const std::vector<Variant> Values = {Variant(Picture.ReferenceX()), Variant(Picture.ReferenceY()),
                                             Variant(Picture.ViewBits), Variant(Place.Limit)};
        return Reference->CallMethod("CalcReferenceOrbit", Values);
    };
    Variant Orbit = OrbitOf();
    Run.Moved = MoveReferenceIfShort(Picture, Orbit.As<cDeepOrbit>()->Points());
    if (Run.Moved) Orbit = OrbitOf();
    Run.OrbitSeconds = Seconds(Start);
    Run.OrbitSteps = Orbit.As<cDeepOrbit>()->GetProperty("Steps").ToInt32();
    Run.BytesPerStep = Orbit.As<cDeepOrbit>()->GetProperty("BytesPerStep").ToInt32();

    std::atomic<std::int32_t> NextRow{0};
    std::vector<std::thread> Threads;
    for (unsigned t = 0; t < Cores; ++t)
        Threads.emplace_back([&] {
            auto Worker = std::make_unique<cOrvaneThread>();
            for (std::int32_t Row; (Row = NextRow.fetch_add(BandRows)) < Height;) {
                const std::vector<Variant> Values = BandValues(Picture, Orbit, Row);
                const Variant Result = Worker->CallMethod("CalcOrvaneDeepPart", Values);
                const auto* Base = static_cast<const std::uint32_t*>(Result.Element(0).ToAddress());
                const std::int32_t Rows = std::min(Result.Element(2).ToInt32(), Height - Row);
                for (std::int32_t k = 0; k < Rows; ++k)
                    std::copy(Base + k * cOrvaneThread::RowPixels,
                              Base + k * cOrvaneThread::RowPixels + Width,
                              Pixels.begin() + static_cast<std::ptrdiff_t>(Row + k) * Width);
            }
        });
    for (std::thread& T : Threads)
        T.join();
    Run.PictureSeconds = Seconds(Start);

    std::mt19937 Random(22);
    std::vector<std::pair<std::int32_t, std::int32_t>> Sample;
    for (std::size_t i = 0; i < SampleSize; ++i)
        Sample.emplace_back(static_cast<std::int32_t>(Random() % Width),
                            static_cast<std::int32_t>(Random() % Height));
    const auto OracleStart = cClock::now();
    const std::vector<std::int32_t> Direct = Picture.Counts(Sample);
    Run.OracleSeconds =
        Seconds(OracleStart) * (static_cast<double>(Width) * Height / static_cast<double>(SampleSize));
    modOrvane::cPalette Palette;
    modOrvane::BuildPalette(Palette);
    for (std::size_t i = 0; i < Sample.size(); ++i) {
        ++Run.Sampled;
        Run.Agree += Pixels[static_cast<std::size_t>(Sample[i].second) * Width + Sample[i].first] ==
                     Palette[static_cast<std::uint32_t>(Direct[i]) & 255u];
    }
    return Run;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t SampleSize = 2000;
    std::vector<std::string> Wanted;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--sample" && i + 1 < argc)
            SampleSize = static_cast<std::size_t>(std::atol(argv[++i]));
        else
            Wanted.emplace_back(argv[i]);
    }
    std::printf("bench_deep: %d x %d, %u threads, direct count on %zu sampled pixels per picture\n", Width,
                Height, std::thread::hardware_concurrency(), SampleSize);
    std::printf("%-18s %8s %6s %9s %5s %10s %12s %8s %10s %10s\n", "place", "L", "bits", "orbit", "B/st",
                "picture s", "direct s", "speed-up", "agree", "RSS/peak");
    bool AllAgree = true;
    for (const DirectCount::cPlace& Place : DirectCount::Places()) {
        if (!Wanted.empty() && std::find(Wanted.begin(), Wanted.end(), Place.Name) == Wanted.end()) continue;
        const cRun Run = RunPlace(Place, SampleSize);
        const double Share = static_cast<double>(Run.Agree) / static_cast<double>(Run.Sampled);
        AllAgree = AllAgree && Share >= 0.995;
        char Orbit[32];
        std::snprintf(Orbit, sizeof Orbit, "%d%s", Run.OrbitSteps, Run.Moved ? "*" : "");
        std::printf("%-18s %8d %6d %9s %5d %10.2f %12.1f %7.0fx %9.2f%% %4.0f/%4.0f MiB\n", Place.Name,
                    Place.Limit, DirectCount::cDeepPicture(Place, Width, Height).ViewBits, Orbit,
                    Run.BytesPerStep, Run.PictureSeconds, Run.OracleSeconds,
                    Run.OracleSeconds / Run.PictureSeconds, 100.0 * Share, ResidentMiB("VmRSS:"),
                    ResidentMiB("VmHWM:"));
        std::fflush(stdout);
    }
    std::printf(
        "orbit: steps of the reference orbit (* the reference moved to the deepest pixel of a first "
        "pass); picture s: orbit, first pass and bands, wall time; direct s: the direct count's time for "
        "the sample scaled to the picture, on the same cores\n");
    return AllAgree ? 0 : 1;
}
