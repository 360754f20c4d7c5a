// The deep band's vector code: the steps in doubles of modDeepBand.cpp's iteration, one pixel per
// lane, on the best instruction set that Highway was compiled for here. This file is compiled once
// for each instruction set (see HWY_TARGET_INCLUDE below).
//
// Each lane runs exactly the scalar steps of modDeepBand::Finish: the gather of the orbit point W, z =
// W + dz, the escape test, the rebasing test and dz <- ((2 W + dz) dz) + dc as separate IEEE
// operations in the same order (the build has no fused multiply-add; max and abs are exact), so every
// lane computes the very values of the scalar iteration and the pixels agree to the bit. What the
// lanes do not do is handed to that scalar code, with the pixel's state: the wide form at the start
// of a pixel of a very deep picture and whenever its difference falls below 2^-1000 again, and the
// skips of a bilinear approximation table (a band with a table takes the scalar code for all of its
// pixels). Several vectors are in flight so that one's gather, multiply and add chain hides behind
// the others'. A lane whose pixel is done writes it and takes the row's next pixel in place.

#include "modDeepBand.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "modDeepBandKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace modDeepBand::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using M = hn::Mask<D>;

// Vectors in flight.
constexpr std::size_t Vectors = 3;

// A pixel waiting for a lane: its state in doubles and its column.
struct cWaiting {
    cPixel Pixel;
    std::int32_t Col;
};

void RowPixels(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
               std::uint32_t* Out, cStopPoll& Poll) {
    const D d;
    const DI di;
    constexpr std::size_t Lanes = hn::MaxLanes(D());
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const double* Re = O.Re.data();
    const double* Im = O.Im.data();
    const std::int64_t Last = O.Points() - 1;
    const auto Write = [&](std::int32_t Col, std::int32_t Count) {
        Out[Col] = Palette != nullptr ? Palette[static_cast<std::uint32_t>(Count) & 255u]
                                      : static_cast<std::uint32_t>(Count);
    };

    // The pixels that start in the wide form run it in the scalar code until they reach doubles.
    std::vector<cWaiting> Waiting;
    Waiting.reserve(static_cast<std::size_t>(Width > 0 ? Width : 0));
    for (std::int32_t Col = 0; Col < Width; ++Col) {
        cPixel P = StartOf(Band, OffsetOf(Band, Col, Row));
        std::int32_t Count = 0;
        if (P.Wide && RunWide(Band, P, Count, Poll)) {
            Write(Col, Count);
            continue;
        }
        Waiting.push_back({P, Col});
    }
    std::size_t Next = 0;

    HWY_ALIGN double DzR[Vectors][Lanes], DzI[Vectors][Lanes], DcR[Vectors][Lanes], DcI[Vectors][Lanes];
    HWY_ALIGN std::int64_t Ms[Vectors][Lanes], Ns[Vectors][Lanes];
    std::int32_t Cols[Vectors][Lanes];
    std::size_t Busy = 0;
    // Gives lane i of vector v the next waiting pixel, or none (column -1, a state that stays put).
    const auto Take = [&](std::size_t v, std::size_t i) {
        if (Next < Waiting.size()) {
            const cWaiting& W = Waiting[Next++];
            DzR[v][i] = W.Pixel.DzRe;
            DzI[v][i] = W.Pixel.DzIm;
            DcR[v][i] = W.Pixel.Dc.ReD;
            DcI[v][i] = W.Pixel.Dc.ImD;
            Ms[v][i] = W.Pixel.m;
            Ns[v][i] = W.Pixel.n;
            Cols[v][i] = W.Col;
            ++Busy;
        } else {
            DzR[v][i] = DzI[v][i] = DcR[v][i] = DcI[v][i] = 0.0;
            Ms[v][i] = Ns[v][i] = 0;
            Cols[v][i] = -1;
        }
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        for (std::size_t i = 0; i < Lanes; ++i)
            Take(v, i);

    V vDzR[Vectors], vDzI[Vectors], vDcR[Vectors], vDcI[Vectors];
    VI vM[Vectors], vN[Vectors];
    M Live[Vectors];
    const auto Load = [&](std::size_t v) {
        vDzR[v] = hn::Load(d, DzR[v]);
        vDzI[v] = hn::Load(d, DzI[v]);
        vDcR[v] = hn::Load(d, DcR[v]);
        vDcI[v] = hn::Load(d, DcI[v]);
        vM[v] = hn::Load(di, Ms[v]);
        vN[v] = hn::Load(di, Ns[v]);
        HWY_ALIGN double Owned[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i)
            Owned[i] = Cols[v][i] >= 0 ? 1.0 : 0.0;
        Live[v] = hn::Eq(hn::Load(d, Owned), hn::Set(d, 1.0));
    };
    for (std::size_t v = 0; v < Vectors; ++v)
        Load(v);

    const V Four = hn::Set(d, 4.0), Zero = hn::Zero(d);
    const V BackBelow = hn::Set(d, Band.Wide ? WideBelow : 0.0);
    const VI LastM = hn::Set(di, Last), Limit = hn::Set(di, Band.Limit), One = hn::Set(di, 1);
    std::int64_t Passes = 0;
    while (Busy > 0) {
        M Escaped[Vectors], Over[Vectors], Back[Vectors];
        bool AnyDone = false;
#pragma GCC unroll 4
        for (std::size_t v = 0; v < Vectors; ++v) {
            V Wr = hn::GatherIndex(d, Re, vM[v]);
            V Wi = hn::GatherIndex(d, Im, vM[v]);
            const V Zr = hn::Add(Wr, vDzR[v]), Zi = hn::Add(Wi, vDzI[v]);
            Escaped[v] = hn::And(Live[v], hn::Not(hn::Lt(hn::Add(hn::Mul(Zr, Zr), hn::Mul(Zi, Zi)), Four)));
            const M Rebase =
                hn::Or(hn::Lt(hn::Max(hn::Abs(Zr), hn::Abs(Zi)), hn::Max(hn::Abs(vDzR[v]), hn::Abs(vDzI[v]))),
                       hn::RebindMask(d, hn::Eq(vM[v], LastM)));
            const V DzR0 = hn::IfThenElse(Rebase, Zr, vDzR[v]), DzI0 = hn::IfThenElse(Rebase, Zi, vDzI[v]);
            Wr = hn::IfThenElse(Rebase, Zero, Wr);
            Wi = hn::IfThenElse(Rebase, Zero, Wi);
            const VI M0 = hn::IfThenZeroElse(hn::RebindMask(di, Rebase), vM[v]);
            const V Ar = hn::Add(hn::Add(Wr, Wr), DzR0), Ai = hn::Add(hn::Add(Wi, Wi), DzI0);
            const V NewR = hn::Add(hn::Sub(hn::Mul(Ar, DzR0), hn::Mul(Ai, DzI0)), vDcR[v]);
            const V NewI = hn::Add(hn::Add(hn::Mul(Ar, DzI0), hn::Mul(Ai, DzR0)), vDcI[v]);
            // An escaped lane keeps its state: its count is the steps before this test.
            const auto Stays = hn::RebindMask(di, Escaped[v]);
            vDzR[v] = hn::IfThenElse(Escaped[v], vDzR[v], NewR);
            vDzI[v] = hn::IfThenElse(Escaped[v], vDzI[v], NewI);
            vM[v] = hn::IfThenElse(Stays, vM[v], hn::Add(M0, One));
            vN[v] = hn::IfThenElse(Stays, vN[v], hn::Add(vN[v], One));
            Over[v] = hn::AndNot(Escaped[v], hn::And(Live[v], hn::RebindMask(d, hn::Gt(vN[v], Limit))));
            Back[v] =
                hn::AndNot(hn::Or(Escaped[v], Over[v]),
                           hn::And(Live[v], hn::Lt(hn::Max(hn::Abs(vDzR[v]), hn::Abs(vDzI[v])), BackBelow)));
            AnyDone = AnyDone || !hn::AllFalse(d, hn::Or(hn::Or(Escaped[v], Over[v]), Back[v]));
        }
        if ((++Passes & 1023) == 0) Poll.Steps(1024 * static_cast<std::int64_t>(Vectors * Lanes));
        if (HWY_LIKELY(!AnyDone)) continue;
        for (std::size_t v = 0; v < Vectors; ++v) {
            const M Done = hn::Or(hn::Or(Escaped[v], Over[v]), Back[v]);
            if (hn::AllFalse(d, Done)) continue;
            std::uint8_t EscapedBits[8] = {}, OverBits[8] = {}, BackBits[8] = {};
            hn::StoreMaskBits(d, Escaped[v], EscapedBits);
            hn::StoreMaskBits(d, Over[v], OverBits);
            hn::StoreMaskBits(d, Back[v], BackBits);
            hn::Store(vDzR[v], d, DzR[v]);
            hn::Store(vDzI[v], d, DzI[v]);
            hn::Store(vM[v], di, Ms[v]);
            hn::Store(vN[v], di, Ns[v]);
            hn::Store(vDcR[v], d, DcR[v]);
            hn::Store(vDcI[v], d, DcI[v]);
            for (std::size_t i = 0; i < Lanes; ++i) {
                const unsigned Bit = 1u << i;
                if (!((EscapedBits[0] | OverBits[0] | BackBits[0]) & Bit)) continue;
                std::int32_t Count = 0;
                if (EscapedBits[0] & Bit) {
                    Count = static_cast<std::int32_t>(Ns[v][i]);
                } else if (BackBits[0] & Bit) {
                    // The wide form again, from this lane's state, in the scalar code.
                    cPixel P;
                    P.Dc = OffsetOf(Band, Cols[v][i], Row);
                    P.WzRe = cFloat53Exp32(DzR[v][i]);
                    P.WzIm = cFloat53Exp32(DzI[v][i]);
                    P.m = Ms[v][i];
                    P.n = Ns[v][i];
                    P.Wide = true;
                    Count = Finish(Band, P, Poll);
                }
                Write(Cols[v][i], Count);
                --Busy;
                Take(v, i);
            }
            // The lanes just given a pixel have their values in the arrays, as the others do.
            Load(v);
        }
    }
}

} // namespace modDeepBand::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace modDeepBand {

HWY_EXPORT(RowPixels);

void CalcRow(const std::uint32_t* Palette, const cBand& Band, std::int64_t Row, std::int32_t Width,
             std::uint32_t* Out, cStopPoll& Poll) {
    // Skips of the table are the scalar code's alone.
    if (Band.Table != nullptr) return CalcRowScalar(Palette, Band, Row, Width, Out, Poll);
    HWY_DYNAMIC_DISPATCH(RowPixels)(Palette, Band, Row, Width, Out, Poll);
}

} // namespace modDeepBand
#endif
