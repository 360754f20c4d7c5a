/*
 * Renders a picture into a caller's surface with one thread per worker object. The constructor
 * checks the settings and starts the threads, which draw strip numbers from a shared counter, have
 * their worker calculate the strip tile by tile, and copy or average the samples into the poster.
 * For a deep picture the first worker's thread first makes a reference orbit that the others wait
 * for and that is then shared unchanged. A failure in a thread is kept, stops the others at their
 * next check and is thrown again by Wait. The surface must stay mapped until the threads have been
 * joined.
 */
#include "Render/cPosterRender.h"

#include "Render/modLinearLight.h"
#include "modBandContract.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

using modBandContract::BandRows;
// The widest tile, in samples, asked of a worker in one call; TileColumns is cut from it.
constexpr std::int32_t BandRowPixels = modBandContract::RowPixels;

// A + k * B, rounded to 53 bits (each product and sum rounded once), as the deep methods take it.
cPosterRender::cWide SumOf(cPosterRender::cWide A, double k, cPosterRender::cWide B) {
    const double Product = k * B.Mantissa;
    // Column 0 takes this way out, so the leftmost tile starts at exactly the place's own offset.
    if (Product == 0.0) return A;
    // With nothing to add to, the product only needs its mantissa brought back to 0.5 up to 1: k =
    // 3 and B = 0.5 * 2^-100 give 1.5, which frexp splits into 0.75 and 1, so the result is 0.75 *
    // 2^-99.
    if (A.Mantissa == 0.0) {
        int Exponent = 0;
        const double Mantissa = std::frexp(Product, &Exponent);
        return {Mantissa, B.Exponent + Exponent};
    }
    // Both terms are scaled to the larger exponent before adding, so they meet as ordinary doubles
    // however small the real values are. 64 bits keep the difference of two 32-bit exponents from
    // overflowing.
    const std::int64_t Top = std::max<std::int64_t>(A.Exponent, B.Exponent);
    // A term more than a double's range below the other adds nothing.
    const auto Scaled = [Top](double Mantissa, std::int32_t Exponent) {
        const std::int64_t Shift = Exponent - Top;
        return Shift < -2000 ? 0.0 : std::ldexp(Mantissa, static_cast<int>(Shift));
    };
    int Exponent = 0;
    const double Mantissa =
        std::frexp(Scaled(A.Mantissa, A.Exponent) + Scaled(Product, B.Exponent), &Exponent);
    // Terms that cancel exactly give the plain zero, without the leftover exponent Top.
    if (Mantissa == 0.0) return {0.0, 0};
    // For A = 0.5 * 2^-100, k = 1 and B = 0.5 * 2^-101, Top is -100 and the sum is 0.5 + 0.25,
    // giving 0.75 * 2^-100.
    return {Mantissa, static_cast<std::int32_t>(Top + Exponent)};
}

} // namespace

// The reason these settings cannot be rendered, or an empty text when they can. The first check
// that fails gives the message; the constructor throws it as an exception.
std::string cPosterRender::Refusal(const cSettings& S) {
    const auto Side = [](const char* Name, std::int32_t Value) {
        return Value < 1 || Value > MaxSide ? std::string("the ") + Name + " " + std::to_string(Value) +
                                                  " is not 1 to " + std::to_string(MaxSide)
                                            : std::string();
    };
    if (auto Why = Side("width", S.Columns); !Why.empty()) return Why;
    if (auto Why = Side("height", S.Rows); !Why.empty()) return Why;
    if (S.Palette < 0 || S.Palette >= modBandContract::PaletteCount)
        return "the palette " + std::to_string(S.Palette) + " is not 0 to " +
               std::to_string(modBandContract::PaletteCount - 1);
    if (S.Shift < 0 || S.Shift > 255)
        return "the colour shift " + std::to_string(S.Shift) + " is not 0 to 255";
    if (S.Deep && S.Smooth) return "smooth colouring is not computed past doubles";
    if (S.Samples < 1 || S.Samples > MaxSamples)
        return "the samples " + std::to_string(S.Samples) + " are not 1 to " + std::to_string(MaxSamples);
    return {};
}

// The initialisers run before Refusal is asked, so max(1, ...) keeps a sample count of 0 from
// being an integer divisor. The steps are between samples, not poster pixels. StripRows is how
// many poster rows fit one band: with a band of 64 rows and 3 samples it is 21, taking 63 sample
// rows. TileColumns is rounded down to whole poster pixels, so 1000 would become 999. Strips
// rounds up, so a shorter last strip is counted too.
cPosterRender::cPosterRender(const cSettings& Settings, std::vector<std::shared_ptr<cDispatch>> Workers,
                             const cPixelView& Poster)
    : Settings(Settings), Workers(std::move(Workers)), Poster(Poster),
      xStep(Settings.Width / (static_cast<double>(Settings.Columns) * Settings.Samples)),
      yStep(Settings.Height / (static_cast<double>(Settings.Rows) * Settings.Samples)),
      StripRows(std::max(1, BandRows / std::max(1, Settings.Samples))),
      TileColumns(BandRowPixels / std::max(1, Settings.Samples) * std::max(1, Settings.Samples)),
      Strips(Settings.Rows <= 0 ? 0 : (Settings.Rows + StripRows - 1) / StripRows) {
    if (const std::string Why = Refusal(Settings); !Why.empty())
        throw std::invalid_argument("poster: " + Why);
    // The parameter of the same name has been moved from, so the body must use this->Workers.
    if (this->Workers.empty()) throw std::invalid_argument("poster: no worker to compute it");
    // The strips write through row pointers without checking bounds, so the surface must match the
    // settings exactly.
    if (Poster.Data == nullptr || Poster.Width != Settings.Columns || Poster.Height != Settings.Rows)
        throw std::invalid_argument("poster: its surface is not " + std::to_string(Settings.Columns) + " x " +
                                    std::to_string(Settings.Rows));
    // Each worker gets the stop before any thread runs, so Cancel can also reach the first call.
    for (const auto& Worker : this->Workers)
        Worker->SetCallStop(&Stop);
    Threads.reserve(this->Workers.size());
    // A thread starts using this object at once, so this stays the last step. The captured copy of
    // the pointer keeps the worker alive for its thread.
    for (const auto& Worker : this->Workers)
        Threads.emplace_back([this, Worker] { Work(*Worker); });
}

// The order matters: the threads must have ended before the workers lose their stop, and the
// workers must lose it before Stop goes with this object, since they may live longer.
cPosterRender::~cPosterRender() {
    Cancel();
    for (auto& Thread : Threads)
        if (Thread.joinable()) Thread.join();
    for (const auto& Worker : Workers)
        Worker->SetCallStop(nullptr);
}

// Blocks until the threads have ended, then throws the first failure or returns whether the render
// ran uncancelled. The joins come first, so FirstFailure can be read without its lock. A cancel
// that arrives after the last strip still gives false.
bool cPosterRender::Wait() {
    for (auto& Thread : Threads)
        if (Thread.joinable()) Thread.join();
    if (FirstFailure) std::rethrow_exception(FirstFailure);
    return !Cancelled.load();
}

// The body of one thread. Exceptions from the worker's calls are caught here, because one that
// left a thread would end the program.
void cPosterRender::Work(cDispatch& Worker) {
    std::vector<double> Sums;
    // Three sums for each poster pixel of a strip, reused from strip to strip. With one sample a
    // pixel is copied directly and the list stays empty.
    if (Settings.Samples > 1) Sums.resize(static_cast<std::size_t>(StripRows) * Settings.Columns * 3);
    try {
        // The first worker in the list makes the orbit and the others wait; a picture that is not
        // deep needs none.
        const bool Ready =
            !Settings.Deep || (&Worker == Workers.front().get() ? MakeOrbit(Worker) : AwaitOrbit());
        for (; Ready;) {
            if (Cancelled.load()) break;
            // Each number goes to one thread only, so no two threads write the same poster rows.
            // The counter runs past the end: 10 strips and 3 threads leave it at 13 in an
            // undisturbed render.
            const std::int32_t Strip = NextStrip.fetch_add(1);
            if (Strip >= Strips || !RenderStrip(Worker, Strip, Sums)) break;
        }
    } catch (const cCallStop::cStopped&) {
        // Cancel stopped the call under way: the render ends as cancelled, with no failure.
    } catch (...) {
        // Only the first failure is kept, as later ones may merely follow from it. Setting
        // Cancelled makes the other threads leave at their next check and ends the wait in
        // AwaitOrbit.
        const std::lock_guard Lock(FailureLock);
        if (!FirstFailure) FirstFailure = std::current_exception();
        Cancelled.store(true);
    }
    // Counted on success, cancel and failure alike, after this thread's last write to the poster.
    EndedThreads.fetch_add(1);
}

// Finds the orbit that the deep tiles are calculated against, starting from the picture's middle,
// and publishes it with its place and skip table. Returns false when cancelled, which ends the
// calling thread without rendering. The grid is counted in samples, so the better column and row
// that come back are samples too.
bool cPosterRender::MakeOrbit(cDispatch& Worker) {
    const std::int32_t Columns = Settings.Columns * Settings.Samples, Rows = Settings.Rows * Settings.Samples;
    cDeepPlace Made = Settings.Deep(-1, -1);
    const auto PictureValues =
        DeepBand::PictureOrbitValuesOf(Made.OrbitX, Made.OrbitY, Made.OrbitBits, Settings.StepLimit, Made.Dx0,
                                       Made.Dy0, Made.xStep, Made.yStep, Columns, Rows);
    Variant Points = Worker.CallMethod(DeepBand::PictureOrbitMethod, PictureValues);
    const auto Named = Points.ToObject();
    if (!Named) throw std::runtime_error("poster: the worker made no reference orbit");
    if (Named->GetProperty("Period").ToInt32() > 0) {
        // The nucleus of a minibrot in the picture: its orbit serves, about its own point.
        if (Settings.DeepAt) {
            // The offsets are taken anew about the returned centre, so that they match the points
            // already in hand.
            Made = Settings.DeepAt(Named->GetProperty("CentreX").ToText(),
                                   Named->GetProperty("CentreY").ToText());
        } else {
            // Without DeepAt the offsets still refer to the first point, so the orbit of that
            // point replaces the one about the nucleus.
            const Variant OrbitValues[] = {Variant(Made.OrbitX), Variant(Made.OrbitY),
                                           Variant(Made.OrbitBits), Variant(Settings.StepLimit)};
            Points = Worker.CallMethod(DeepBand::ReferenceOrbitMethod, OrbitValues);
        }
    } else if (const std::int32_t Column = Named->GetProperty("BetterColumn").ToInt32(); Column >= 0) {
        // The middle's orbit escapes before the picture's deepest points: the orbit of the deepest.
        Made = Settings.Deep(Column, Named->GetProperty("BetterRow").ToInt32());
        if (Cancelled.load()) return false;
        const Variant OrbitValues[] = {Variant(Made.OrbitX), Variant(Made.OrbitY), Variant(Made.OrbitBits),
                                       Variant(Settings.StepLimit)};
        Points = Worker.CallMethod(DeepBand::ReferenceOrbitMethod, OrbitValues);
    }
    if (Cancelled.load()) return false;
    // The table depends on the bound of the place finally chosen, so it is made only after Made
    // and Points are settled.
    const Variant TableValues[] = {Points, Variant(Made.Bound.Mantissa), Variant(Made.Bound.Exponent)};
    Variant Table = Worker.CallMethod(DeepBand::SkipTableMethod, TableValues);
    {
        // Place and Orbit are written once, before OrbitDone and under the same lock that
        // AwaitOrbit holds when it reads the flag. That is why CalcTile may read them later
        // without a lock.
        const std::lock_guard Lock(FailureLock);
        Place = std::move(Made);
        Orbit = std::move(Table);
        OrbitDone = true;
    }
    OrbitMade.notify_all();
    return true;
}

// Returns true once the orbit is published, even if a cancel came as well; the loop in Work
// notices the cancel.
bool cPosterRender::AwaitOrbit() {
    std::unique_lock Lock(FailureLock);
    // Cancel and a failure set the flag without the lock: the wait looks at it again every 20 ms.
    while (!OrbitDone && !Cancelled.load())
        OrbitMade.wait_for(Lock, std::chrono::milliseconds(20));
    return OrbitDone;
}

// Has the worker calculate one tile; Row, Count, Column and Width are all in samples of the whole
// picture.
Variant cPosterRender::CalcTile(cDispatch& Worker, std::int32_t Row, std::int32_t Count, std::int32_t Column,
                                std::int32_t Width) {
    if (Settings.Deep) {
        // Deep tiles carry no column, so the offset itself is moved to the tile's first column. It
        // is worked out from the picture's left edge each time, so rounding does not build up from
        // tile to tile.
        const cWide Dx0 = SumOf(Place.Dx0, static_cast<double>(Column), Place.xStep);
        const auto Values = DeepBand::DeepPartValuesOf(Row, Count, Width, Orbit, Dx0, Place.Dy0, Place.xStep,
                                                       Place.yStep, Settings.StepLimit);
        return Worker.CallMethod(DeepBand::DeepPartMethod, Values);
    }
    const modBandContract::cBandRequest Tile{Row,
                                             Count,
                                             Width,
                                             Settings.x,
                                             Settings.y,
                                             xStep,
                                             yStep,
                                             Settings.StepLimit,
                                             Column,
                                             Settings.Palette,
                                             Settings.Smooth ? modBandContract::SmoothColouring
                                                             : modBandContract::CountColouring};
    const auto& Method =
        Settings.Smooth ? modBandContract::CalcOrvaneSmoothTile : modBandContract::CalcOrvaneTile;
    return Worker.CallMethod(Method.Name, modBandContract::cBandValues(Method, Tile));
}

// Calculates one strip and writes its poster rows; false means cancelled, with the strip not
// counted as finished. With several samples the rows are written only at the end, so a cancelled
// strip leaves them untouched.
bool cPosterRender::RenderStrip(cDispatch& Worker, std::int32_t Strip, std::vector<double>& Sums) {
    const std::int32_t N = Settings.Samples;
    const std::int32_t FirstRow = Strip * StripRows;
    // The last strip may be shorter: 100 rows in strips of 21 make 5 strips, the last starting at
    // row 84 with 16 rows.
    const std::int32_t RowsHere = std::min(StripRows, Settings.Rows - FirstRow);
    const std::int32_t FirstSubRow = FirstRow * N, SubRows = RowsHere * N;
    const std::int32_t SubColumns = Settings.Columns * N;
    const auto& Decode = modLinearLight::DecodeTable();
    std::fill(Sums.begin(), Sums.end(), 0.0);
    std::vector<std::uint32_t> Shifted;

    // One pass is enough unless a pixel has more sample rows than a band holds; then the strip is
    // a single poster row whose sums gather over several bands.
    for (std::int32_t Band = 0; Band < SubRows; Band += BandRows) {
        const std::int32_t BandCount = std::min(BandRows, SubRows - Band);
        for (std::int32_t Column = 0; Column < SubColumns; Column += TileColumns) {
            if (Cancelled.load()) return false;
            const std::int32_t Width = std::min(TileColumns, SubColumns - Column);
            const modBandContract::cBandResult Result =
                modBandContract::ResultOf(CalcTile(Worker, FirstSubRow + Band, BandCount, Column, Width));
            const std::intptr_t pRow = Result.pRow;
            const std::int32_t Count = Result.RowCount;
            const std::int32_t Stride = Result.RowStride;
            // A pixel takes 4 bytes, so a smaller stride would make the rows overlap; a tile 500
            // wide needs at least 2000.
            if (pRow == 0 || Count != BandCount || Stride < 4 * Width)
                throw std::runtime_error("poster: the worker's tile at row " +
                                         std::to_string(FirstSubRow + Band) + ", column " +
                                         std::to_string(Column) + " is not the band asked for");
            // Shifted colours are the poster's to take, from the tile's counts, and so are a deep
            // tile's in another palette than the default.
            const bool Recolour = Settings.Shift != 0 || (Settings.Deep && Settings.Palette != 0);
            if (Recolour &&
                (Result.pCounts == 0 || Result.pPalettes == 0 || (Settings.Smooth && Result.pSmooth == 0)))
                throw std::runtime_error("poster: the worker keeps no counts to shift the colours of");
            for (std::int32_t k = 0; k < Count; ++k) {
                const auto* Source =
                    reinterpret_cast<const std::uint32_t*>(pRow + static_cast<std::intptr_t>(k) * Stride);
                if (Recolour) {
                    // The counts lie in rows of the same stride as the pixels, while the smooth
                    // values have a fixed stride of their own.
                    const auto* Counts = reinterpret_cast<const std::uint32_t*>(
                        Result.pCounts + static_cast<std::intptr_t>(k) * Stride);
                    const auto& Table = reinterpret_cast<const modBandContract::cPaletteTable*>(
                        Result.pPalettes)[Settings.Palette];
                    Shifted.resize(static_cast<std::size_t>(Width));
                    // Without smooth colouring this address may be meaningless; it is read only
                    // when Smooth is set.
                    const auto* Values = reinterpret_cast<const double*>(
                        Result.pSmooth + static_cast<std::intptr_t>(k) * modBandContract::SmoothStride);
                    for (std::int32_t c = 0; c < Width; ++c)
                        Shifted[static_cast<std::size_t>(c)] =
                            Settings.Smooth
                                ? modBandContract::SmoothColourOf(Table, Values[c], Settings.Shift)
                                : modBandContract::ColourOf(Table, Counts[c], Settings.Shift);
                    Source = Shifted.data();
                }
                // N sample rows fall on one poster row: with N = 3, sample row 7 of the strip
                // belongs to its row 2.
                const std::int32_t Row = (Band + k) / N; // of the strip
                if (N == 1) {
                    // The window's pixel, made opaque as the window shows it over black.
                    auto* Target = reinterpret_cast<std::uint32_t*>(Poster.Row(FirstRow + Row)) + Column;
                    for (std::int32_t c = 0; c < Width; ++c)
                        Target[c] = Source[c] | 0xFF000000u;
                    continue;
                }
                double* Line = Sums.data() + static_cast<std::size_t>(Row) * Settings.Columns * 3;
                for (std::int32_t c = 0; c < Width; ++c) {
                    const std::uint32_t Pixel = Source[c];
                    // Columns fold the same way: with N = 3, Column 999 and c = 4 give 1003 / 3,
                    // poster column 334.
                    double* Sum = Line + static_cast<std::size_t>((Column + c) / N) * 3;
                    // The bytes are decoded before they are added and encoded again only after the
                    // division, so the average is taken in linear light.
                    Sum[0] += Decode[(Pixel >> 16) & 255u];
                    Sum[1] += Decode[(Pixel >> 8) & 255u];
                    Sum[2] += Decode[Pixel & 255u];
                }
            }
        }
    }
    if (N > 1) {
        // Each poster pixel has gathered N columns by N rows of samples, 9 for N = 3.
        const double Points = static_cast<double>(N) * N;
        for (std::int32_t Row = 0; Row < RowsHere; ++Row) {
            const double* Line = Sums.data() + static_cast<std::size_t>(Row) * Settings.Columns * 3;
            auto* Target = reinterpret_cast<std::uint32_t*>(Poster.Row(FirstRow + Row));
            for (std::int32_t i = 0; i < Settings.Columns; ++i)
                Target[i] = modLinearLight::EncodePixel(Line[3 * i] / Points, Line[3 * i + 1] / Points,
                                                        Line[3 * i + 2] / Points);
        }
    }
    // Strips finish in any order, so this tells how many rows are done, not which.
    FinishedRows.fetch_add(RowsHere);
    return true;
}
