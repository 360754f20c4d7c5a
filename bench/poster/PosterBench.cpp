// Posters, headless, through the real kit and worker library on every core:
//   tiles          the start view at 7680 x 4320 in one poster, against the same area computed as 36
//                  pictures of 1280 x 720 (6 x 6 pieces of the rectangle) by the same render, so the
//                  ratio is what strips and tiles cost; the goal is at most 1.5;
//   saving         the time to write the 7680 x 4320 poster as PNG, apart from computing it;
//   memory         the resident size before and the peak after a 16384 x 16384 poster, computed and
//                  written, against the 1 GiB of its pixels; the goal is at most 2 GB.
// Every figure is the best of a few runs (memory: one run). Run: build/release/bench_poster.

#include "App/modPosters.h"
#include "Render/cPosterRender.h"
#include "Support/KitFixture.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

double Since(cClock::time_point Begin) {
    return std::chrono::duration<double>(cClock::now() - Begin).count();
}

// A kilobyte figure of /proc/self/status: "VmRSS" now, "VmHWM" the peak.
long StatusKilobytes(const std::string& Key) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Key + ":", 0) == 0) return std::stol(Line.substr(Key.size() + 1));
    throw std::runtime_error("no " + Key + " in /proc/self/status");
}

// Computes S into a new surface and returns it with the seconds it took.
std::shared_ptr<cPixelSurface> Render(const cPosterRender::cSettings& S,
                                      const std::vector<std::shared_ptr<cDispatch>>& Workers,
                                      double& Seconds) {
    auto Surface = KitGraphics->NewSurface(S.Columns, S.Rows, 0, Variant(), 0, 0);
    cPixelView View;
    if (!Surface->MapPixels(View)) throw std::runtime_error("no pixel memory");
    const auto Begin = cClock::now();
    {
        cPosterRender Poster(S, Workers, View);
        if (!Poster.Wait()) throw std::runtime_error("the poster stopped");
    }
    Seconds = Since(Begin);
    Surface->UnmapPixels(View);
    return Surface;
}

cPosterRender::cSettings StartView(std::int32_t Columns, std::int32_t Rows) {
    cPosterRender::cSettings S;
    S.Columns = Columns;
    S.Rows = Rows;
    return S;
}

} // namespace

int main() {
    EnsureKitLoaded();
    const auto Workers = modPosters::NewWorkers(BasePath(), KitRoot->CpuCoreCount());
    std::printf("bench_poster: %zu workers\n", Workers.size());

    double Best = 1e30, BestPieces = 1e30, Seconds = 0;
    std::shared_ptr<cPixelSurface> Big;
    for (int Run = 0; Run < 3; ++Run) {
        Big = Render(StartView(7680, 4320), Workers, Seconds);
        Best = std::min(Best, Seconds);
        // The same rectangle as 6 x 6 window-sized pictures.
        double Pieces = 0;
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i) {
                cPosterRender::cSettings S = StartView(1280, 720);
                S.Width = 3.2 / 6;
                S.Height = 2.4 / 6;
                S.x = -2.0 + i * S.Width;
                S.y = -1.21 + j * S.Height;
                Render(S, Workers, Seconds);
                Pieces += Seconds;
            }
        BestPieces = std::min(BestPieces, Pieces);
    }
    std::printf("tiles: 7680 x 4320 in %.3f s, 36 x 1280 x 720 in %.3f s: ratio %.2f (goal <= 1.5)\n", Best,
                BestPieces, Best / BestPieces);

    const std::string Folder = std::filesystem::temp_directory_path().string();
    const std::string Path = Folder + "/bench-poster-" + std::to_string(getpid()) + ".png";
    const auto Begin = cClock::now();
    KitGraphics->ImageStore()->SaveImageFile(Big, Path, {});
    std::printf("saving: 7680 x 4320 as PNG in %.3f s\n", Since(Begin));
    std::filesystem::remove(Path);
    Big = nullptr;

    const long Before = StatusKilobytes("VmRSS");
    double Computed = 0;
    auto Huge = Render(StartView(16384, 16384), Workers, Computed);
    const auto SaveBegin = cClock::now();
    KitGraphics->ImageStore()->SaveImageFile(Huge, Path, {});
    const double Saved = Since(SaveBegin);
    std::filesystem::remove(Path);
    const long Peak = StatusKilobytes("VmHWM");
    std::printf(
        "memory: 16384 x 16384 computed in %.2f s, written in %.2f s; resident %.0f MB before, peak %.0f "
        "MB (pixels 1074 MB; goal <= 2000 MB)\n",
        Computed, Saved, Before * 1024.0 / 1e6, Peak * 1024.0 / 1e6);
    Huge = nullptr;
    return Peak * 1024.0 <= 2e9 ? 0 : 1;
}
