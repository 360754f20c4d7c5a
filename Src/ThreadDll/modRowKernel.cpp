// The vectorised row kernel. Callers reach it through modRowKernel.h; the types that its code for
// every instruction set shares are in modRowKernelTypes.h, the trapping disks in
// modRowKernelTraps-inl.h and the hooks for tests and benchmarks in modRowKernelTesting.h. This file
// is compiled once for each instruction set (see HWY_TARGET_INCLUDE below).
//
// The iteration. Each lane of a vector runs EscapeCount's iteration for one pixel of the row:
//   zr2 = zr*zr, zi2 = zi*zi; the lane is inside while zr2 + zi2 < 4;
//   zi = (2*zr)*zi + y, zr = (zr2 - zi2) + x.
// Five independent vectors are in flight so that one vector's multiply, subtract and add chain
// hides behind the others'. Every 16 steps the lanes are checked, by the test of the 16th step; a
// lane whose pixel has finished writes its pixel and takes the next pixel of the row in place (the
// new pixel's values are blended into its registers), so one slow pixel never holds idle lanes back.
//
// Why it is exact. Every operation is a separate IEEE double Mul, Add or Sub, rounded on its own,
// on every target (the whole build has contraction into fused multiply-add switched off, and a test
// disassembles this code to prove it). 2*zr is exact, so computing it as zr + zr changes nothing,
// also on overflow. x = col*xStep + MX is computed in the same order as for the scalar iteration.
// Each lane therefore computes, step by step, the very iterates of EscapeCount.
//
// Why checking only every few steps keeps the count exact. The test runs every step and the lane's
// counter N adds 1 for each passed test. Once a test fails it fails at every later step: the vector
// loop takes only points with |c| <= 1.99 (the others, few and quick, take the scalar iteration),
// and a computed |z|^2 >= 4 means |z| >= 2 - 1e-15, so |z^2 + c| >= |z|^2 - 1.99 > 2.0099 even after
// rounding, and from there |z| only grows (|z|^2 - |z| - 1.99 > 0.04) until it overflows to inf or
// NaN, which fail the test too. So N is the number of consecutive tests passed from z0 = c, the
// index of the first failing test: EscapeCount's result when N <= L, the step limit. N > L means
// the tests of z0 to zL all passed, EscapeCount's 0. This holds for every L (the counts are 64-bit
// integers, far from overflow). The steps a finished lane runs until the next check change neither.
//
// Why the shortcuts keep it exact. All of them give count 0 only with a proof that the orbit never
// reaches |z|^2 >= 4, at any step; none approximates, so they are exact at every step limit.
// (1) Trapping disks. In the main cardioid and the period-2 bulb the orbit is drawn to an
// attracting fixed point or 2-cycle. TrapOf (modRowKernelTraps-inl.h) computes, per pixel, disks
// around it that the exact map sends into themselves (or into each other) with a Slack of 1e-9 to
// spare. One computed step is the exact step plus a rounding error below 3e-15 (all values stay
// below 8.2 in magnitude), and the centres and radii are off by some 1e-15: both vanish in the
// Slack, so the computed orbit, once in a disk, stays in the disks for ever. The disks lie within
// |z| <= 1.75, where |z|^2 <= 3.07 is far from 4. A pixel whose c lies in its disk gets colour 0
// without iterating; a lane whose iterate enters its disk at a check is finished with count 0. The
// disk test itself is computed with radii shrunk by the Slack, so its own rounding cannot admit a
// point outside the proven disk.
// (2) Cycle check: a lane still inside whose iterate equals, bit for bit, an iterate saved earlier
// has a periodic orbit whose every state passed the test already, so it never escapes: count 0.
// Saves are made when a lane's count passes 32, 64, 128, ..., so any cycle whose period is below
// half the count is found. It costs a few percent where nothing converges, so it runs only while
// the row this thread computed last spent at least an eighth of its steps on points that never
// escaped. Both checks run only for lanes whose test still passes.

#include "modRowKernel.h"

#include "modOrvane.h"
#include "modRowKernelTesting.h"
#include "modRowKernelTypes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// This file is compiled once for each instruction set that Highway targets, by including itself.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modRowKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "modRowKernelTraps-inl.h"

HWY_BEFORE_NAMESPACE();
namespace modRowKernel::HWY_NAMESPACE {
using namespace modRowKernel::Shared;

// Vectors in flight, enough to cover the latency of one step's dependent chain.
constexpr std::size_t Vectors = 5;
// Steps between two checks of the lanes.
constexpr int StepsPerCheck = 16;

bool StartsTrapped(double x, double y) {
    const D d;
    const V X = hn::Set(d, x), Y = hn::Set(d, y);
    const M Trapped = TrappedAt(TrapOf(d, X, Y, CandidatesOf(d, X, Y)), X, Y);
    return !hn::AllFalse(d, Trapped);
}

// Calls Each with each vector's index as a constant, so that the vectors' state stays in registers.
template <class F, std::size_t... I> HWY_INLINE void ForEachVector(F&& Each, std::index_sequence<I...>) {
    (Each(std::integral_constant<std::size_t, I>{}), ...);
}
template <class F> HWY_INLINE void ForEachVector(F&& Each) {
    ForEachVector(Each, std::make_index_sequence<Vectors>{});
}

// One step of the iteration in every lane; counts and returns the lanes whose test passed.
template <class VI> HWY_INLINE M Step(D d, V& Zr, V& Zi, V Cr, VI& N, V Ci) {
    const V Zr2 = hn::Mul(Zr, Zr);
    const V Zi2 = hn::Mul(Zi, Zi);
    const M Passed = hn::Lt(hn::Add(Zr2, Zi2), hn::Set(d, 4.0));
    // The mask's lanes are all ones, -1 as an integer: subtracting counts the step.
    N = hn::Sub(N, hn::BitCast(hn::RebindToSigned<D>(), hn::VecFromMask(d, Passed)));
    Zi = hn::Add(hn::Mul(hn::Add(Zr, Zr), Zi), Ci);
    Zr = hn::Add(hn::Sub(Zr2, Zi2), Cr);
    return Passed;
}

// The vectors in flight over one chunk: each lane's orbit and pixel, and the chunk's bookkeeping.
// Its steps are inlined into IterateChunk, so that all of it lives in registers and locals there;
// a vector's index v is always a constant.
template <bool kTraps, bool kCycles> class cFlight {
public:
    using DI = hn::RebindToSigned<D>;
    using DU = hn::RebindToUnsigned<D>;
    using VI = hn::Vec<DI>;
    static constexpr std::size_t Lanes = hn::MaxLanes(D());

    // Every lane starts with a failed test and without a pixel, so the first check hands out the
    // first pixels.
    HWY_INLINE cFlight(const cChunk& Pixels, double y)
        : LastStep(hn::Set(di, Pixels.Limit)), Proven(hn::Set(di, std::int64_t{Pixels.Limit} + 1)),
          Ci(hn::Set(d, y)), Chunk(Pixels), Palette(Pixels.Palette), Row(Pixels.Row), Total(Pixels.Count),
          Limit(Pixels.Limit) {
        for (std::size_t i = 0; i < Lanes; ++i)
            LaneMasks[i] = hn::Eq(hn::Iota(d, 0.0), hn::Set(d, static_cast<double>(i)));
#pragma GCC unroll 8
        for (std::size_t v = 0; v < Vectors; ++v) {
            Zr[v] = Zi[v] = Cr[v] = Sr[v] = Si[v] = hn::Zero(d);
            N[v] = ZeroCount;
            NextSave[v] = FirstSave;
            Passed[v] = hn::Lt(Four, Four);
            LaneTraps[v] = cTrap{Zi[v], Zi[v], Zi[v], Zi[v], hn::Set(d, -1.0), hn::Set(d, -1.0)};
            for (std::size_t i = 0; i < Lanes; ++i)
                LaneCols[v][i] = -1;
        }
    }

    // Whether any lane still has a pixel.
    HWY_INLINE bool Busy() const {
        return BusyLanes != 0;
    }

    // Step 1 at a check: the lanes of vector v whose pixel is done. A lane is done when its test
    // failed (it then fails for ever, see the header comment) or when it passed the test more than
    // Limit times, or when a trap or a cycle proves that it never escapes; those get the count
    // Limit + 1. The
    // test of the block's last step tells which lanes are still inside.
    HWY_INLINE M FinishLanes(std::size_t v) {
        // Lanes without a pixel hold a negative count and are never finished.
        const M Owned = hn::RebindMask(d, hn::Not(hn::Gt(ZeroCount, N[v])));
        const M Running = hn::And(Passed[v], Owned);
        M Finished = hn::Or(hn::Not(Passed[v]), hn::RebindMask(d, hn::Gt(N[v], LastStep)));
        if constexpr (kTraps) {
            const M Trapped = hn::And(Running, TrappedAt(LaneTraps[v], Zr[v], Zi[v]));
            N[v] = hn::IfThenElse(hn::RebindMask(di, Trapped), Proven, N[v]);
            Finished = hn::Or(Finished, Trapped);
        }
        if constexpr (kCycles) {
            const M Repeats =
                hn::RebindMask(d, hn::And(hn::Eq(hn::BitCast(du, Zr[v]), hn::BitCast(du, Sr[v])),
                                          hn::Eq(hn::BitCast(du, Zi[v]), hn::BitCast(du, Si[v]))));
            // An escaped orbit may end in inf or NaN, whose bits repeat: only running lanes count.
            const M Cycle = hn::And(Running, Repeats);
            N[v] = hn::IfThenElse(hn::RebindMask(di, Cycle), Proven, N[v]);
            Finished = hn::Or(Finished, Cycle);
            const auto Save = hn::Not(hn::Gt(NextSave[v], N[v]));
            Sr[v] = hn::IfThenElse(hn::RebindMask(d, Save), Zr[v], Sr[v]);
            Si[v] = hn::IfThenElse(hn::RebindMask(d, Save), Zi[v], Si[v]);
            NextSave[v] = hn::IfThenElse(Save, hn::Add(NextSave[v], NextSave[v]), NextSave[v]);
        }
        return hn::And(Owned, Finished);
    }

    // Step 2, for the lanes of vector v that FinishLanes found done: each writes its pixel and takes
    // the chunk's next pixel in place. The new values are blended into the registers lane by lane:
    // no round trip through memory.
    HWY_INLINE void Refill(std::size_t v, M Finished) {
        std::uint8_t Bits[8] = {};
        hn::StoreMaskBits(d, Finished, Bits);
        hn::Store(N[v], di, Counts);
        V X = Cr[v];
        M Assigned = hn::Lt(Four, Four);
        cTrap& T = LaneTraps[v];
        for (unsigned Left = Bits[0]; Left != 0; Left &= Left - 1) {
            const unsigned i = static_cast<unsigned>(std::countr_zero(Left));
            if (LaneCols[v][i] >= 0) {
                // A count above the limit: the point never escapes.
                const std::int64_t n = Counts[i];
                const bool Interior = n > Limit;
                const std::uint32_t Count = Interior ? 0u : static_cast<std::uint32_t>(n);
                Row[LaneCols[v][i]] = Palette != nullptr ? Palette[Count & 255u] : Count;
                Steps += Interior ? Limit + 1 : Count;
                InteriorSteps += Interior ? Limit + 1 : 0;
                --BusyLanes;
            }
            if (Next < Total) {
                const std::size_t j = Next++;
                LaneCols[v][i] = static_cast<std::int32_t>(Chunk.Cols[j]);
                const M Lane = LaneMasks[i];
                X = hn::IfThenElse(Lane, hn::Set(d, Chunk.Xs[j]), X);
                Assigned = hn::Or(Assigned, Lane);
                if constexpr (kTraps) {
                    T.Ar = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[0][j]), T.Ar);
                    T.Ai = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[1][j]), T.Ai);
                    T.Br = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[2][j]), T.Br);
                    T.Bi = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[3][j]), T.Bi);
                    T.RA2 = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[4][j]), T.RA2);
                    T.RB2 = hn::IfThenElse(Lane, hn::Set(d, Chunk.Traps[5][j]), T.RB2);
                }
                ++BusyLanes;
            } else {
                LaneCols[v][i] = -1;
            }
        }
        Cr[v] = X;
        Zr[v] = hn::IfThenElse(Finished, X, Zr[v]);
        Zi[v] = hn::IfThenElse(Finished, Ci, Zi[v]);
        N[v] = hn::IfThenElse(hn::RebindMask(di, Assigned), ZeroCount,
                              hn::IfThenElse(hn::RebindMask(di, Finished), Idle, N[v]));
        if constexpr (kCycles) {
            Sr[v] = hn::IfThenElse(Finished, X, Sr[v]);
            Si[v] = hn::IfThenElse(Finished, Ci, Si[v]);
            NextSave[v] = hn::IfThenElse(hn::RebindMask(di, Finished), FirstSave, NextSave[v]);
        }
    }

    // Step 3: the next block of StepsPerCheck steps in every vector, keeping the last step's test.
    HWY_INLINE void Iterate() {
        for (int k = 1; k < StepsPerCheck; ++k) {
#pragma GCC unroll 8
            for (std::size_t v = 0; v < Vectors; ++v)
                Step(d, Zr[v], Zi[v], Cr[v], N[v], Ci);
        }
        ForEachVector([&](auto v) HWY_ATTR { Passed[v] = Step(d, Zr[v], Zi[v], Cr[v], N[v], Ci); });
    }

    // Adds what the chunk's pixels cost to the row's figures.
    HWY_INLINE void Report(cRowStats& Stats) const {
        Stats.Steps += Steps;
        Stats.InteriorSteps += InteriorSteps;
    }

private:
    const D d;
    const DI di;
    const DU du;
    const V Four = hn::Set(d, 4.0);
    const VI LastStep;
    const VI ZeroCount = hn::Zero(di);
    const VI Proven;
    const VI FirstSave = hn::Set(di, 32);
    const VI Idle = hn::Set(di, NoPixel);
    const V Ci;

    const cChunk& Chunk;
    // The bookkeeping is copied out of the chunk, so that the pixel stores cannot make it reload.
    const std::uint32_t* const Palette;
    std::uint32_t* const Row;
    const std::size_t Total;
    const std::int64_t Limit;
    std::size_t Next = 0, BusyLanes = 0;
    std::int64_t Steps = 0, InteriorSteps = 0;

    V Zr[Vectors], Zi[Vectors], Cr[Vectors], Sr[Vectors], Si[Vectors];
    M Passed[Vectors]; // each lane's last test; a lane without a pixel counts as failed
    VI N[Vectors], NextSave[Vectors];
    cTrap LaneTraps[Vectors];
    std::int32_t LaneCols[Vectors][Lanes];
    HWY_ALIGN std::int64_t Counts[Lanes];
    M LaneMasks[Lanes];
};

// Iterates the chunk's pixels to their counts, check by check: finish the lanes that are done, give
// them the next pixels, iterate the next block of steps.
template <bool kTraps, bool kCycles> HWY_NOINLINE void IterateChunk(cChunk& Chunk, double y) {
    const D d;
    cFlight<kTraps, kCycles> Flight(Chunk, y);
    // Each pass iterates StepsPerCheck steps: asking the stop every 256 passes costs nothing and
    // answers within some 4096 steps of every lane.
    for (std::uint32_t Pass = 1;; ++Pass) {
        if (HWY_UNLIKELY((Pass & 255u) == 0 && Chunk.Stop != nullptr)) Chunk.Stop->ThrowIfRequested();
#pragma GCC unroll 8
        for (std::size_t v = 0; v < Vectors; ++v) {
            const M Finished = Flight.FinishLanes(v);
            if (HWY_UNLIKELY(!hn::AllFalse(d, Finished))) Flight.Refill(v, Finished);
        }
        if (!Flight.Busy()) break;
        Flight.Iterate();
    }
    Flight.Report(*Chunk.Stats);
}

// For each set of lanes (the bits of a mask), the lanes in order: the k-th set lane's index at k.
template <std::size_t Lanes> struct cPacking {
    HWY_ALIGN std::int64_t Index[std::size_t{1} << Lanes][Lanes];
};

template <std::size_t Lanes> const cPacking<Lanes>& PackingOf() {
    static const cPacking<Lanes> Table = [] {
        cPacking<Lanes> P{};
        for (std::size_t Bits = 0; Bits < (std::size_t{1} << Lanes); ++Bits)
            for (std::size_t i = 0, k = 0; i < Lanes; ++i)
                if ((Bits >> i) & 1u) P.Index[Bits][k++] = static_cast<std::int64_t>(i);
        return P;
    }();
    return Table;
}

// Sorts one chunk's columns: pixels proven never to escape get colour 0 at once, the others go to
// the chunk's list with their x and, where one exists, their trap. Returns whether any has a trap.
// Row[col] is the pixel of the row's column FirstCol + col.
HWY_INLINE bool SortChunk(cChunk& Chunk, double MX, double xStep, double y, double FirstCol,
                          std::int32_t Start, std::int32_t End) {
    const D d;
    const hn::RebindToSigned<D> di;
    constexpr std::size_t Lanes = hn::MaxLanes(d);
    const cPacking<Lanes>& Packing = PackingOf<Lanes>();
    const V Y = hn::Set(d, y);
    const V Step = hn::Set(d, xStep), Origin = hn::Set(d, MX), ColBase = hn::Set(d, FirstCol);
    const V None = hn::Set(d, -1.0);
    // Only rows with |y| <= 0.65 cross the cardioid or the bulb.
    const bool RowMayBeInside = y * y <= 0.4225;
    bool AnyTrap = false;
    for (std::int32_t col = Start; col < End; col += static_cast<std::int32_t>(Lanes)) {
        const std::size_t Valid =
            static_cast<std::size_t>(End - col) < Lanes ? static_cast<std::size_t>(End - col) : Lanes;
        const M InRow = hn::FirstN(d, Valid);
        const V Col = hn::Iota(d, static_cast<double>(col));
        // The same x as the scalar iteration's: the product rounded first, then the sum. The column
        // of the whole row is a whole number below 2^53, so adding FirstCol is exact.
        const V X = hn::Add(hn::Mul(hn::Add(Col, ColBase), Step), Origin);
        M Iterate = InRow;
        cTrap T{X, X, X, X, None, None};
        M HasTrap = hn::Lt(None, None);
        if (RowMayBeInside) {
            cCandidates Candidates = CandidatesOf(d, X, Y);
            Candidates.Cardioid = hn::And(InRow, Candidates.Cardioid);
            Candidates.Bulb = hn::And(InRow, Candidates.Bulb);
            if (!hn::AllFalse(d, hn::Or(Candidates.Cardioid, Candidates.Bulb))) {
                // Lanes without a proven trap have disks of radius^2 -1, which hold no point.
                T = TrapOf(d, X, Y, Candidates);
                const M Trapped = TrappedAt(T, X, Y);
                HasTrap = hn::AndNot(Trapped, hn::Ge(T.RA2, hn::Zero(d)));
                Iterate = hn::AndNot(Trapped, InRow);
                std::uint8_t Bits[8] = {};
                hn::StoreMaskBits(d, Trapped, Bits);
                for (std::size_t i = 0; i < Valid; ++i)
                    if ((Bits[0] >> i) & 1u)
                        Chunk.Row[col + static_cast<std::int32_t>(i)] =
                            Chunk.Palette != nullptr ? Chunk.Palette[0] : 0u;
            }
        }
        // Points with |c| near 2 or beyond (or not numbers) take the scalar iteration: the vector
        // loop relies on |c| <= 1.99 to know that a failed test fails for ever.
        const M NearCircle =
            hn::AndNot(hn::Le(hn::Add(hn::Mul(X, X), hn::Mul(Y, Y)), hn::Set(d, 3.96)), Iterate);
        Iterate = hn::AndNot(NearCircle, Iterate);
        if (HWY_UNLIKELY(!hn::AllFalse(d, NearCircle))) {
            HWY_ALIGN double Xs[Lanes];
            hn::Store(X, d, Xs);
            std::uint8_t Near[8] = {};
            hn::StoreMaskBits(d, NearCircle, Near);
            for (std::size_t i = 0; i < Valid; ++i)
                if ((Near[0] >> i) & 1u) {
                    const auto Count =
                        static_cast<std::uint32_t>(modOrvane::EscapeCount(Xs[i], y, Chunk.Limit));
                    Chunk.Row[col + static_cast<std::int32_t>(i)] =
                        Chunk.Palette != nullptr ? Chunk.Palette[Count & 255u] : Count;
                }
        }
        // The pixels to iterate are appended a vector at a time. Trap values are kept only from the
        // chunk's first trap on, the pixels before it given disks that hold no point.
        const std::size_t First = Chunk.Count;
        if (!AnyTrap && !hn::AllFalse(d, HasTrap)) {
            AnyTrap = true;
            for (std::size_t j = 0; j < First; ++j) {
                for (std::size_t k = 0; k < 4; ++k)
                    Chunk.Traps[k][j] = 0;
                Chunk.Traps[4][j] = Chunk.Traps[5][j] = -1;
            }
        }
        std::uint8_t Bits[8] = {};
        hn::StoreMaskBits(d, Iterate, Bits);
        // The lanes to append, moved to the front in order by one permutation from a table; the
        // library's own CompressStore measured several times slower for these vectors.
        const auto Order = hn::IndicesFromVec(d, hn::Load(di, Packing.Index[Bits[0]]));
        const auto Append = [&](V Values, double* To)
                                HWY_ATTR { hn::StoreU(hn::TableLookupLanes(Values, Order), d, To + First); };
        Append(X, Chunk.Xs);
        Append(Col, Chunk.Cols);
        if (AnyTrap) {
            Append(hn::IfThenElse(HasTrap, T.Ar, X), Chunk.Traps[0]);
            Append(hn::IfThenElse(HasTrap, T.Ai, X), Chunk.Traps[1]);
            Append(hn::IfThenElse(HasTrap, T.Br, X), Chunk.Traps[2]);
            Append(hn::IfThenElse(HasTrap, T.Bi, X), Chunk.Traps[3]);
            Append(hn::IfThenElse(HasTrap, T.RA2, None), Chunk.Traps[4]);
            Append(hn::IfThenElse(HasTrap, T.RB2, None), Chunk.Traps[5]);
        }
        Chunk.Count += static_cast<std::size_t>(std::popcount(static_cast<unsigned>(Bits[0])));
    }
    return AnyTrap;
}

void RowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int64_t FirstCol,
               std::int32_t Width, std::uint32_t* Row, std::int32_t Limit, bool Cycles, cRowStats* Stats,
               const cCallStop* Stop) {
    cChunk Chunk;
    Chunk.Stop = Stop;
    Chunk.Palette = Palette;
    Chunk.Row = Row;
    Chunk.Stats = Stats;
    Chunk.Limit = Limit;
    for (std::int32_t Start = 0; Start < Width; Start += static_cast<std::int32_t>(ChunkColumns)) {
        const std::int32_t End = Width - Start < static_cast<std::int32_t>(ChunkColumns)
                                     ? Width
                                     : Start + static_cast<std::int32_t>(ChunkColumns);
        Chunk.Count = 0;
        const bool Traps = SortChunk(Chunk, MX, xStep, y, static_cast<double>(FirstCol), Start, End);
        if (Traps) {
            if (Cycles)
                IterateChunk<true, true>(Chunk, y);
            else
                IterateChunk<true, false>(Chunk, y);
        } else {
            if (Cycles)
                IterateChunk<false, true>(Chunk, y);
            else
                IterateChunk<false, false>(Chunk, y);
        }
    }
}

std::int64_t ThisTarget() {
    return HWY_TARGET;
}

} // namespace modRowKernel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modRowKernel {

HWY_EXPORT(RowPixels);
HWY_EXPORT(ThisTarget);
HWY_EXPORT(StartsTrapped);

namespace {
// Whether the rows this thread computed last make the cycle check worth its cost: it pays when a
// fair share of the steps go to points that never escape.
thread_local bool CheckCycles = false;

// The kernel's one entry: columns FirstCol to FirstCol + Width - 1 into Row[0] to Row[Width - 1].
void RowPixelsFrom(const std::uint32_t* Palette, double MX, double xStep, double y, std::int64_t FirstCol,
                   std::int32_t Width, std::uint32_t* Row, std::int32_t Limit, eCycleCheck CycleCheck,
                   const cCallStop* Stop) {
    const bool Cycles =
        CycleCheck == eCycleCheck::Always || (CycleCheck == eCycleCheck::Adaptive && CheckCycles);
    Shared::cRowStats Stats;
    HWY_DYNAMIC_DISPATCH(RowPixels)(Palette, MX, xStep, y, FirstCol, Width, Row, Limit, Cycles, &Stats, Stop);
    if (CycleCheck == eCycleCheck::Adaptive)
        CheckCycles = Stats.InteriorSteps * 8 >= Stats.Steps && Stats.InteriorSteps > 0;
}
} // namespace

void CalcRowPixelsWith(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                       std::uint32_t* Row, std::int32_t Limit, eCycleCheck CycleCheck,
                       const cCallStop* Stop) {
    RowPixelsFrom(Palette, MX, xStep, y, 0, Width, Row, Limit, CycleCheck, Stop);
}

void CalcRowPixels(const std::uint32_t* Palette, double MX, double xStep, double y, std::int32_t Width,
                   std::uint32_t* Row, std::int32_t Limit, const cCallStop* Stop) {
    RowPixelsFrom(Palette, MX, xStep, y, 0, Width, Row, Limit, eCycleCheck::Adaptive, Stop);
}

void CalcRowPixelsFrom(const std::uint32_t* Palette, double MX, double xStep, double y, std::int64_t FirstCol,
                       std::int32_t Width, std::uint32_t* Row, std::int32_t Limit, const cCallStop* Stop) {
    RowPixelsFrom(Palette, MX, xStep, y, FirstCol, Width, Row, Limit, eCycleCheck::Adaptive, Stop);
}

bool ProvablyInside(double x, double y) {
    return HWY_DYNAMIC_DISPATCH(StartsTrapped)(x, y);
}

std::int64_t CompiledTargets() {
    return HWY_TARGETS;
}

std::int64_t DispatchedTarget() {
    return HWY_DYNAMIC_DISPATCH(ThisTarget)();
}

} // namespace modRowKernel
#endif
