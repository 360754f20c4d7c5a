#pragma once
// A picture of any size up to 32767 x 32767 pixels, computed without a window on every core. Each
// thread takes the next strip of the poster's rows, has its own worker object compute the strip's
// points tile by tile (a tile is one band of the worker: up to 8 rows of up to 4096 points, at the
// points' columns of the whole row, so tiles join without a seam), and writes the strip's finished
// pixels into the poster. Beyond the poster itself the memory is one band and one strip of sums per
// thread, whatever the poster's size.
//
// With Samples N each pixel (i, j) is the mean, in linear light, of the N x N points that it covers in
// the picture of the same rectangle N times as wide and as high: the pixels (iN + a, jN + b) of that
// picture, a and b from 0 to N - 1, added row by row and left to right, the sum divided by N * N. At
// N = 1 the poster is the window's picture of the same rectangle at the same size, pixel for pixel,
// made opaque as a saved picture is (the set black).
//
// A place past doubles (Settings.Deep given) is computed as the window computes it there: the first
// thread asks its worker once for the reference orbit of the picture N times as wide and as high
// (CalcPictureOrbit, which may name a better pixel for it; then that pixel's orbit) and for its skip
// table, and every thread then computes its tiles from that one orbit, shared read-only, with the
// deep band method. A tile past column 0 starts at the difference of its first column, the sum
// Dx0 + Column * xStep rounded to 53 bits. The deep band colours in the default palette by the
// counts; the poster takes another palette or a shift from the tile's counts.
//
// What crosses threads: the threads only read Settings and the decode table, each writes only its
// own strips' rows of the poster, and they share the next strip, the finished rows, the cancel flag
// and the first failure, all atomic or under the lock; a deep poster's orbit and values are written
// under the lock before the other threads, woken by OrbitMade, read them.

#include "Kit.h"

#include "cCallStop.h"
#include "modBandContract.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class cPosterRender {
public:
    // A number Mantissa * 2^Exponent, as the deep methods take it.
    using cWide = DeepBand::cWide;
    // What the deep methods take of a picture: the reference point (as binary text) and the bits of
    // its orbit, the difference of point (0, 0) from it, the steps, and the largest |Re dc| + |Im dc|.
    struct cDeepPlace {
        std::string OrbitX, OrbitY;
        std::int32_t OrbitBits = 0;
        cWide Dx0, Dy0, xStep, yStep, Bound;
    };

    struct cSettings {
        // The plane rectangle: its top-left point (y grows downwards) and its extent.
        double x = -2.0, y = -1.21, Width = 3.2, Height = 2.4;
        // The poster's pixels.
        std::int32_t Columns = 0, Rows = 0;
        // Points per pixel along each side.
        std::int32_t Samples = 1;
        std::int32_t StepLimit = 1023;
        // The palette, a number of the band contract's PaletteNames, and the shift of its colours (0 to
        // 255, as modBandContract::ColourOf shifts them).
        std::int32_t Palette = 0;
        std::int32_t Shift = 0;
        // Coloured smoothly (the band contract's SmoothColourOf) in place of by the counts.
        bool Smooth = false;
        // Given for a place past doubles: the deep values of the picture of Columns * Samples x
        // Rows * Samples points with its reference at point (Column, Row) of it, or at its middle
        // when Column is below 0. x, y, Width and Height then only name the place.
        std::function<cDeepPlace(std::int32_t Column, std::int32_t Row)> Deep;
        // The same with the reference at the point (X, Y), the binary texts of the nucleus whose orbit
        // the worker made for the picture; without it, such a poster takes its middle's orbit.
        std::function<cDeepPlace(const std::string& X, const std::string& Y)> DeepAt;
    };

    // The largest side of a poster (the kit's surfaces reach no further) and the most samples per side.
    static constexpr std::int32_t MaxSide = 32767;
    static constexpr std::int32_t MaxSamples = 16;
    // Why Settings cannot be rendered (a side or the samples outside their range), or empty.
    static std::string Refusal(const cSettings& Settings);

    // Starts one thread for each of Workers, which only that thread calls until Wait returns. Poster is
    // the mapped memory of a surface of Settings' size, written row by row until Wait returns. Fails
    // with Refusal's reason, or when there is no worker or Poster has another size.
    cPosterRender(const cSettings& Settings, std::vector<std::shared_ptr<cDispatch>> Workers,
                  const cPixelView& Poster);
    cPosterRender(const cPosterRender&) = delete;
    cPosterRender& operator=(const cPosterRender&) = delete;
    // Cancels what is still running and waits for the threads.
    ~cPosterRender();

    // The poster's rows that are finished, 0 to Rows; from any thread.
    std::int32_t RowsDone() const { return FinishedRows.load(); }
    // Whether every thread has ended (finished, cancelled or failed); from any thread.
    bool Done() const { return EndedThreads.load() == static_cast<std::int32_t>(Threads.size()); }
    // Asks every thread to stop: a running tile, reference orbit or skip table ends within
    // milliseconds, as the workers poll the render's stop; from any thread.
    void Cancel() {
        Cancelled.store(true);
        Cancellations.fetch_add(1);
    }
    // Waits for every thread. True when the poster is complete, false when it was cancelled; rethrows
    // the first failure of a worker (the others stop at that).
    bool Wait();

private:
    // One thread's loop: strips until none is left, the render is cancelled or a tile fails.
    void Work(cDispatch& Worker);
    // The first thread: the reference orbit and its skip table, for every thread. False when
    // cancelled or failed before it was made.
    bool MakeOrbit(cDispatch& Worker);
    // Waits until the orbit is made or nothing will make it; whether it was made.
    bool AwaitOrbit();
    // The tile's band values and its result.
    Variant CalcTile(cDispatch& Worker, std::int32_t Row, std::int32_t Count, std::int32_t Column,
                     std::int32_t Width);
    // Computes strip Strip and writes its rows into the poster; false when cancelled on the way.
    bool RenderStrip(cDispatch& Worker, std::int32_t Strip, std::vector<double>& Sums);

    const cSettings Settings;
    const std::vector<std::shared_ptr<cDispatch>> Workers;
    const cPixelView Poster;
    // The sub-picture's steps, as the view derives them for a picture of its size.
    const double xStep, yStep;
    // Poster rows per strip, sub-picture columns per tile.
    const std::int32_t StripRows, TileColumns;
    const std::int32_t Strips;

    std::atomic<std::int32_t> NextStrip{0};
    std::atomic<std::int32_t> FinishedRows{0};
    std::atomic<std::int32_t> EndedThreads{0};
    std::atomic<bool> Cancelled{false};
    // What the workers' running calls poll, requested by Cancel; set on every worker before its thread
    // starts and taken back once the threads have ended.
    std::atomic<std::uint64_t> Cancellations{0};
    const cCallStop Stop{Cancellations, 0};
    std::mutex FailureLock;
    std::exception_ptr FirstFailure;
    // A deep poster's values and orbit, written by the first thread before OrbitDone, then only read.
    cDeepPlace Place;
    Variant Orbit;
    bool OrbitDone = false;
    std::condition_variable OrbitMade;
    // Last, so the threads end before anything they use goes.
    std::vector<std::jthread> Threads;
};
