// The deep band's single steps on one core: rows of a 1920 x 1080 picture at a place of the direct
// count's (without the skip table, so that every step is a single one), computed by the vector code
// (modDeepBand::CalcRow) and by the scalar code, each timed alone. The band puts its direct recounts
// off (cBand::Waiting), so the times are those of the steps and their bounds; the pixels put off are
// printed, since a looser bound puts off more. The vector code's pixels are checked against the
// scalar code's (the program fails where one differs).
//
// The reference is chosen as the program chooses it (modDeepReference). Printed per place: the
// pixels and steps of the rows, the pixels put off for a recount, and per code the best time over the
// repetitions, in ns a pixel-step and us a pixel.
// Run: build/release/bench_deepstep [place name ...] [--rows N] [--repeat R] [--targets] (SeahorseFirstDeep
// unless named; N rows spread over the picture, 24 unless given; R repetitions, 3 unless given;
// --targets: the vector code besides on every other instruction set compiled that the processor runs).
// Pin it to a core (taskset -c N) for steadier figures.

#include "Support/DirectCount.h"
#include "cFloat53Exp32.h"
#include "modDeepBand.h"
#include "modDeepOrbit.h"
#include "modDeepReference.h"
#include "modRowKernelTesting.h"

#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

constexpr std::int32_t Width = 1920, Height = 1080;

double Seconds(cClock::time_point Since) {
    return std::chrono::duration<double>(cClock::now() - Since).count();
}

cFloat53Exp32 Wide(DirectCount::cWide W) {
    return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent);
}

int RunPlace(const DirectCount::cPlace& Place, std::int32_t Rows, std::int32_t Repeat,
             const std::vector<std::int64_t>& Targets) {
    DirectCount::cDeepPicture Picture(Place, Width, Height);
    const cCallStop Never;
    const auto Centre = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                              Place.Limit, Never);
    const modDeepReference::cChoice Better =
        modDeepReference::Choose(*Centre,
                                 {Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep()),
                                  Wide(Picture.PixelStep()), Width, Height},
                                 Never);
    auto Orbit = Centre;
    if (Better.Column >= 0) {
        Picture.MoveReference(Better.Column, Better.Row);
        Orbit = modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits,
                                      Place.Limit, Never);
    }
    const cFloat53Exp32 Step = Wide(Picture.PixelStep());
    modDeepBand::cBand Band(*Orbit, Wide(Picture.Dx0()), Wide(Picture.Dy0()), Step, Step);
    std::vector<modDeepBand::cWaiting> Waiting;
    Band.Waiting = &Waiting;

    std::vector<std::int64_t> RowsRun;
    for (std::int32_t k = 0; k < Rows; ++k)
        RowsRun.push_back((2 * k + 1) * static_cast<std::int64_t>(Height) / (2 * Rows));
    const std::size_t Pixels = RowsRun.size() * Width;
    std::vector<std::uint32_t> Vector(Pixels), Scalar(Pixels);

    // The scalar code pixel by pixel, as CalcRowScalar runs it, for its steps besides.
    std::int64_t Steps = 0;
    double ScalarBest = 1e300, VectorBest = 1e300;
    std::size_t PutOff = 0;
    for (std::int32_t r = 0; r < Repeat; ++r) {
        Waiting.clear();
        modDeepBand::cStopPoll Poll(Never);
        std::int64_t Stepped = 0;
        auto Start = cClock::now();
        for (std::size_t k = 0; k < RowsRun.size(); ++k)
            for (std::int32_t Col = 0; Col < Width; ++Col) {
                modDeepBand::cPixel P =
                    modDeepBand::StartOf(Band, modDeepBand::OffsetOf(Band, Col, RowsRun[k]));
                Scalar[k * Width + Col] = static_cast<std::uint32_t>(modDeepBand::Finish(Band, P, Poll));
                Stepped += P.Stepped;
            }
        ScalarBest = std::min(ScalarBest, Seconds(Start));
        Steps = Stepped;
        PutOff = Waiting.size();

        Waiting.clear();
        Start = cClock::now();
        for (std::size_t k = 0; k < RowsRun.size(); ++k)
            modDeepBand::CalcRow(nullptr, Band, RowsRun[k], Width, Vector.data() + k * Width, Poll);
        VectorBest = std::min(VectorBest, Seconds(Start));
        if (Waiting.size() != PutOff || Vector != Scalar) {
            std::fprintf(stderr, "%s: the vector code's pixels differ from the scalar code's\n", Place.Name);
            return 1;
        }
    }
    // The vector code on each other instruction set, checked against the scalar code as well.
    std::vector<std::pair<std::string, double>> OnTargets;
    for (const std::int64_t Target : Targets) {
        hwy::SetSupportedTargetsForTest(Target);
        double Best = 1e300;
        for (std::int32_t r = 0; r < Repeat; ++r) {
            Waiting.clear();
            modDeepBand::cStopPoll Poll(Never);
            const auto Start = cClock::now();
            for (std::size_t k = 0; k < RowsRun.size(); ++k)
                modDeepBand::CalcRow(nullptr, Band, RowsRun[k], Width, Vector.data() + k * Width, Poll);
            Best = std::min(Best, Seconds(Start));
            if (Waiting.size() != PutOff || Vector != Scalar) {
                hwy::SetSupportedTargetsForTest(0);
                std::fprintf(stderr, "%s: the vector code's pixels on %s differ from the scalar code's\n",
                             Place.Name, hwy::TargetName(Target));
                return 1;
            }
        }
        OnTargets.emplace_back(hwy::TargetName(Target), Best);
    }
    hwy::SetSupportedTargetsForTest(0);
    const auto Figures = [&](const char* Code, double Best) {
        std::printf("  %-6s %8.3f s  %6.3f ns a pixel-step  %8.3f us a pixel\n", Code, Best,
                    Best * 1e9 / static_cast<double>(Steps), Best * 1e6 / static_cast<double>(Pixels));
    };
    std::printf("%s: %zu pixels of %zu rows, %lld steps (%.1f a pixel), %zu put off for a recount (%.3f %%), "
                "best of %d, dispatched: %s\n",
                Place.Name, Pixels, RowsRun.size(), static_cast<long long>(Steps),
                static_cast<double>(Steps) / static_cast<double>(Pixels), PutOff,
                100.0 * static_cast<double>(PutOff) / static_cast<double>(Pixels), Repeat,
                hwy::TargetName(hwy::SupportedAndGeneratedTargets()[0]));
    Figures("vector", VectorBest);
    for (const auto& [Name, Best] : OnTargets)
        Figures(Name.c_str(), Best);
    Figures("scalar", ScalarBest);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> Wanted;
    std::int32_t Rows = 24, Repeat = 3;
    bool AllTargets = false;
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        if (Arg == "--rows" && i + 1 < argc)
            Rows = std::max(1, std::atoi(argv[++i]));
        else if (Arg == "--repeat" && i + 1 < argc)
            Repeat = std::max(1, std::atoi(argv[++i]));
        else if (Arg == "--targets")
            AllTargets = true;
        else
            Wanted.push_back(Arg);
    }
    if (Wanted.empty()) Wanted.push_back("SeahorseFirstDeep");
    // The dispatched instruction set is the first, "vector"; these come after it.
    std::vector<std::int64_t> Targets;
    if (AllTargets)
        for (const std::int64_t Target : hwy::SupportedAndGeneratedTargets())
            if ((Target & modRowKernel::CompiledTargets()) &&
                Target != hwy::SupportedAndGeneratedTargets()[0])
                Targets.push_back(Target);
    try {
        for (const std::string& Name : Wanted) {
            bool Found = false;
            for (const DirectCount::cPlace& Place : DirectCount::Places())
                if (Name == Place.Name) {
                    Found = true;
                    if (RunPlace(Place, Rows, Repeat, Targets) != 0) return 1;
                }
            if (!Found) {
                std::fprintf(stderr, "bench_deepstep: no place named %s\n", Name.c_str());
                return 2;
            }
        }
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "bench_deepstep: %s\n", Error.what());
        return 1;
    }
    return 0;
}
