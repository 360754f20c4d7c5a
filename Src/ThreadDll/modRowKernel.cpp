// The vectorised row kernel.
//
// The iteration. Each lane of a vector runs EscapeCount's iteration for one pixel of the row:
//   zr2 = zr*zr, zi2 = zi*zi; the lane is inside while zr2 + zi2 < 4;
//   zi = (zr + zr)*zi + y, zr = (zr2 - zi2) + x.
// Several independent vectors are in flight so that one vector's multiply, subtract and add chain
// hides behind the others'. Every few steps the lanes are checked; a lane whose pixel has finished
// writes its pixel and takes the next pixel of the row in place (its registers are blended with the
// new pixel's start), so one slow pixel never holds idle lanes back.
//
// Why it is exact. Every operation is a separate IEEE double Mul, Add or Sub, rounded on its own,
// on every target (the whole build has contraction into fused multiply-add switched off, and a test
// disassembles this code to prove it). zr + zr is the same double as 2*zr, also on overflow. Each
// lane therefore computes, step by step, the very iterates of EscapeCount.
//
// Why checking only every few steps keeps the count exact. A lane's "inside" mask is updated every
// step and is sticky: once a test fails the lane never becomes inside again, however its iterate
// wanders afterwards. The lane's counter N adds 1 only while the mask is set, so N is the number of
// consecutive tests passed from z0 = c, which is the index of the first failing test: EscapeCount's
// result when N < 1024. N >= 1024 means the tests of z0 to z1023 all passed, EscapeCount's 0. The
// extra steps a finished lane runs until the next check change neither.
//
// Why the shortcuts keep it exact. (1) Points that modInterior proves never to escape get count 0
// without iterating (the proof, which holds under double rounding, is beside that code).
// (2) Cycle check: a lane still inside whose iterate equals, bit for bit, an iterate saved earlier
// has a periodic orbit whose every state passed the test already, so it never escapes: count 0.
// Saves are made when a lane's count passes 32, 64, 128, ..., so any cycle of period below half the
// count is found. The check costs a few percent where nothing converges, so it runs only while the
// rows this thread computed last spent a fair share of their steps on points that did not escape.
#include "modRowKernel.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modRowKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "modInterior.h"

#ifndef ORVANE_ROW_KERNEL_SHARED
#define ORVANE_ROW_KERNEL_SHARED
namespace modRowKernel::Shared {

// Columns taken into one pass of the vector loop: their x and column index sit on the stack.
constexpr std::int32_t ChunkColumns = 2048;
// A lane's count when it has no pixel: far enough below 0 that counting never brings it there.
constexpr std::int64_t NoPixel = std::numeric_limits<std::int64_t>::min() / 2;
// The count given to a lane whose orbit repeats: it never escapes.
constexpr std::int64_t CycleFound = 1024;

// What one row cost, for choosing whether the next row checks for cycles.
struct cRowStats {
    std::int64_t Steps = 0;         // steps of the scalar iteration for the iterated pixels
    std::int64_t InteriorSteps = 0; // of these, the steps of pixels that never escaped
};

// The pixels of one chunk that need iterating, and where their results go.
struct cChunk {
    const std::uint32_t* Palette;
    std::uint32_t* Row;
    const double* Xs;         // x of each pixel to iterate
    const std::int32_t* Cols; // its column
    std::size_t Count;        // pixels to iterate
    std::size_t Next;         // the next one to hand to a lane
    std::size_t Busy;         // lanes holding a pixel
    cRowStats* Stats;
};

// For each lane whose bit is set in Finished: writes its pixel from its count (if it held one) and
// hands it the next pixel of the chunk, setting its start x and count in NewX and NewN (NoPixel when
// the chunk has none left). LaneCols holds each lane's column, -1 for none.
inline void Refill(unsigned Finished, std::size_t Lanes, const std::int64_t* Counts, std::int32_t* LaneCols,
                   double* NewX, std::int64_t* NewN, cChunk& Chunk) {
    for (std::size_t i = 0; i < Lanes; ++i) {
        if (!((Finished >> i) & 1u)) continue;
        if (LaneCols[i] >= 0) {
            const std::int64_t n = Counts[i];
            const bool Interior = n >= 1024;
            const std::uint32_t Count = Interior ? 0u : static_cast<std::uint32_t>(n);
            Chunk.Row[LaneCols[i]] = Chunk.Palette[Count & 255u];
            Chunk.Stats->Steps += Interior ? 1024 : Count;
            Chunk.Stats->InteriorSteps += Interior ? 1024 : 0;
            --Chunk.Busy;
        }
        if (Chunk.Next < Chunk.Count) {
            LaneCols[i] = Chunk.Cols[Chunk.Next];
            NewX[i] = Chunk.Xs[Chunk.Next];
            NewN[i] = 0;
            ++Chunk.Next;
            ++Chunk.Busy;
        } else {
            LaneCols[i] = -1;
            NewX[i] = 0.0;
            NewN[i] = NoPixel;
        }
    }
}

} // namespace modRowKernel::Shared
#endif

HWY_BEFORE_NAMESPACE();
namespace modRowKernel::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using namespace modRowKernel::Shared;

// Vectors in flight, enough to cover the latency of one step's dependent chain.
constexpr std::size_t Vectors = 4;
// Steps between two checks of the lanes.
constexpr int StepsPerCheck = 16;

template <bool kCycles>
HWY_NOINLINE void IterateChunk(cChunk& Chunk, double y) {
    const hn::ScalableTag<double> d;
    const hn::RebindToSigned<decltype(d)> di;
    const hn::RebindToUnsigned<decltype(d)> du;
    using V = hn::Vec<decltype(d)>;
    using VI = hn::Vec<decltype(di)>;
    using M = hn::Mask<decltype(d)>;
    constexpr std::size_t Lanes = hn::MaxLanes(d);

    const V Four = hn::Set(d, 4.0);
    const V Two = hn::Set(d, 2.0);
    const V Escaped = hn::Set(d, std::numeric_limits<double>::quiet_NaN());
    const VI LastStep = hn::Set(di, 1023);
    const VI ZeroCount = hn::Zero(di);
    const VI FirstSave = hn::Set(di, 32);
    const V Ci = hn::Set(d, y);

    V Zr[Vectors], Zi[Vectors], Cr[Vectors], Sr[Vectors], Si[Vectors];
    VI N[Vectors], NextSave[Vectors];
    std::int32_t LaneCols[Vectors][Lanes];
    HWY_ALIGN std::int64_t Counts[Lanes];
    HWY_ALIGN double NewX[Lanes];
    HWY_ALIGN std::int64_t NewN[Lanes];
    // Every lane starts escaped and without a pixel, so the first check hands out the first pixels.
#pragma GCC unroll 8
    for (std::size_t v = 0; v < Vectors; ++v) {
        Zr[v] = Escaped;
        Zi[v] = Cr[v] = Sr[v] = Si[v] = hn::Zero(d);
        N[v] = ZeroCount;
        NextSave[v] = FirstSave;
        for (std::size_t i = 0; i < Lanes; ++i) LaneCols[v][i] = -1;
    }

    for (;;) {
#pragma GCC unroll 8
        for (std::size_t v = 0; v < Vectors; ++v) {
            // A lane is done when it escaped (its zr was set to NaN) or passed the test 1024 times.
            M Finished = hn::Or(hn::IsNaN(Zr[v]), hn::RebindMask(d, hn::Gt(N[v], LastStep)));
            if constexpr (kCycles) {
                const M Repeats = hn::RebindMask(
                    d, hn::And(hn::Eq(hn::BitCast(du, Zr[v]), hn::BitCast(du, Sr[v])),
                               hn::Eq(hn::BitCast(du, Zi[v]), hn::BitCast(du, Si[v]))));
                // An escaped lane holds NaN, whose bits may repeat: only lanes still inside count.
                const M Cycle = hn::AndNot(hn::IsNaN(Zr[v]), Repeats);
                N[v] = hn::IfThenElse(hn::RebindMask(di, Cycle), hn::Set(di, CycleFound), N[v]);
                Finished = hn::Or(Finished, Cycle);
                const auto Save = hn::Not(hn::Gt(NextSave[v], N[v]));
                Sr[v] = hn::IfThenElse(hn::RebindMask(d, Save), Zr[v], Sr[v]);
                Si[v] = hn::IfThenElse(hn::RebindMask(d, Save), Zi[v], Si[v]);
                NextSave[v] = hn::IfThenElse(Save, hn::Add(NextSave[v], NextSave[v]), NextSave[v]);
            }
            // Lanes without a pixel hold a negative count and are never finished.
            Finished = hn::AndNot(hn::RebindMask(d, hn::Gt(ZeroCount, N[v])), Finished);
            if (HWY_UNLIKELY(!hn::AllFalse(d, Finished))) {
                std::uint8_t Bits[8] = {};
                hn::StoreMaskBits(d, Finished, Bits);
                hn::Store(N[v], di, Counts);
                Refill(Bits[0], Lanes, Counts, LaneCols[v], NewX, NewN, Chunk);
                const V X = hn::Load(d, NewX);
                Cr[v] = hn::IfThenElse(Finished, X, Cr[v]);
                Zr[v] = hn::IfThenElse(Finished, X, Zr[v]);
                Zi[v] = hn::IfThenElse(Finished, Ci, Zi[v]);
                N[v] = hn::IfThenElse(hn::RebindMask(di, Finished), hn::Load(di, NewN), N[v]);
                if constexpr (kCycles) {
                    Sr[v] = hn::IfThenElse(Finished, X, Sr[v]);
                    Si[v] = hn::IfThenElse(Finished, Ci, Si[v]);
                    NextSave[v] = hn::IfThenElse(hn::RebindMask(di, Finished), FirstSave, NextSave[v]);
                }
            }
        }
        if (Chunk.Busy == 0) return;

        for (int k = 0; k < StepsPerCheck; ++k) {
#pragma GCC unroll 8
            for (std::size_t v = 0; v < Vectors; ++v) {
                const V Zr2 = hn::Mul(Zr[v], Zr[v]);
                const V Zi2 = hn::Mul(Zi[v], Zi[v]);
                const M Inside = hn::Lt(hn::Add(Zr2, Zi2), Four);
                // The mask's lanes are all ones, -1 as an integer: subtracting counts the step.
                N[v] = hn::Sub(N[v], hn::BitCast(di, hn::VecFromMask(d, Inside)));
                Zi[v] = hn::Add(hn::Mul(hn::Mul(Zr[v], Two), Zi[v]), Ci);
                // An escaped lane's zr becomes NaN, so every later test fails: the mask is sticky.
                Zr[v] = hn::IfThenElse(Inside, hn::Add(hn::Sub(Zr2, Zi2), Cr[v]), Escaped);
            }
        }
    }
}

void RowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
               std::uint32_t* Row, bool Cycles, cRowStats* Stats) {
    HWY_ALIGN double Xs[ChunkColumns];
    std::int32_t Cols[ChunkColumns];
    // Only rows with |y| <= 0.65 cross the cardioid or the bulb.
    const bool RowMayBeInside = y * y <= 0.4225;
    for (std::int32_t Start = 0; Start < Width; Start += ChunkColumns) {
        const std::int32_t End = Width - Start < ChunkColumns ? Width : Start + ChunkColumns;
        std::size_t Count = 0;
        for (std::int32_t col = Start; col < End; ++col) {
            const double x = static_cast<double>(col) * xStep + MX;
            if (RowMayBeInside && modInterior::MayBeInside(x, y) && modInterior::ProvablyInside(x, y)) {
                Row[col] = Palette[0];
            } else {
                Xs[Count] = x;
                Cols[Count] = col;
                ++Count;
            }
        }
        cChunk Chunk{Palette, Row, Xs, Cols, Count, 0, 0, Stats};
        if (Cycles) {
            IterateChunk<true>(Chunk, y);
        } else {
            IterateChunk<false>(Chunk, y);
        }
    }
}

std::int64_t ThisTarget() { return HWY_TARGET; }

} // namespace modRowKernel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modRowKernel {

HWY_EXPORT(RowPixels);
HWY_EXPORT(ThisTarget);

namespace {
// Whether the rows this thread computed last make the cycle check worth its cost: it pays when a
// fair share of the steps go to points that never escape.
thread_local bool CheckCycles = false;
} // namespace

void CalcRowPixelsWith(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                       std::uint32_t* Row, eCycleCheck CycleCheck) {
    const bool Cycles = CycleCheck == eCycleCheck::Always || (CycleCheck == eCycleCheck::Adaptive && CheckCycles);
    Shared::cRowStats Stats;
    HWY_DYNAMIC_DISPATCH(RowPixels)(Palette, MX, xStep, y, Width, Row, Cycles, &Stats);
    if (CycleCheck == eCycleCheck::Adaptive) CheckCycles = Stats.InteriorSteps * 8 >= Stats.Steps && Stats.InteriorSteps > 0;
}

void CalcRowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                   std::uint32_t* Row) {
    CalcRowPixelsWith(Palette, MX, xStep, y, Width, Row, eCycleCheck::Adaptive);
}

std::int64_t CompiledTargets() { return HWY_TARGETS; }

std::int64_t DispatchedTarget() { return HWY_DYNAMIC_DISPATCH(ThisTarget)(); }

} // namespace modRowKernel
#endif
