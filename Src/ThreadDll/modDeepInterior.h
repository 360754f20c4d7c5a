#pragma once
// A proof that a deep pixel never escapes, for pictures whose reference orbit keeps one period p of a
// nucleus (modDeepNucleus). If the p-th iterate of a disc D under z -> z^2 + c lands inside D, then
// that iterate is a contraction of D (Schwarz-Pick) with an attracting fixed point: c has an attracting
// cycle, which draws the orbit of the critical point 0 (Fatou), so the orbit of 0 stays bounded and
// the count is 0 at every step limit. The disc need not hold the pixel's own iterate: any disc works,
// so the rounding of the pixel's computed orbit does not enter; the disc is taken about a state the
// pixel came back to after a period.
//
// The disc is carried along the orbit's points in disc arithmetic for every c of a disc about the
// pixel's point: each step bounds the image of D(Z_m + d, r) by D(Z_(m+1) + d', r') with
// d' = (2 W + d) d + dc and r' = 2 (|W + d| + e_W) r + r^2 + Rc + the rounding of d', 2 e_W |d| and the
// error of the orbit's own point (its binary numbers' rounding), where W is the kept point, within e_W
// = 2^-52 (|Re W| + |Im W|) of the orbit's exact one; every bound is rounded up. The shortcut is sound
// wherever it answers; where it cannot prove a pixel inside, the pixel runs on to the limit as before.

#include "cFloat53Exp32.h"
#include "modDeepOrbit.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace modDeepInterior {

// sqrt(V) for V >= 0, to within a unit of its last place.
cFloat53Exp32 SquareRoot(cFloat53Exp32 V);

// The points c = C + dc, |dc - (Re + Im i)| <= R, all proven to have an attracting cycle.
struct cDisc {
    cFloat53Exp32 Re, Im, R;
};

// The discs of c proven inside in one band, the latest kept; a pixel whose point lies in one of them,
// with its own rounding, counts 0 at once.
class cProven {
public:
    // Whether every point within Own of C + Dc lies in a disc proven inside.
    bool Holds(cFloat53Exp32 DcRe, cFloat53Exp32 DcIm, cFloat53Exp32 Own) const;
    void Add(const cDisc& Disc);
    // How many discs were added.
    std::int64_t Added() const { return Total; }

private:
    static constexpr std::size_t Kept = 64;
    std::array<cDisc, Kept> Discs{};
    std::size_t Count = 0, Next = 0;
    std::int64_t Total = 0;
};

// A pixel's watch: its states just after the reference's last point, period by period, the latest
// Cycles of them, for cycles of 1 to Cycles periods.
struct cWatch {
    static constexpr std::int32_t Cycles = 4;
    std::array<double, Cycles> Re{}, Im{}; // the states, a ring
    std::array<double, Cycles> Moved{};    // for each k, how far the state moved over the k periods before
    std::size_t Next = 0;                  // the ring's next place
    std::int32_t Kept = 0;                 // states kept in a row, one period apart
    std::int64_t n = -1;                   // the count of the latest state
    std::int64_t NextTry = 0;              // the count from which a proof is tried again
};

// The largest radius about the pixel's point C + Dc (of CRadii, or Own alone: the pixel's own rounding)
// for which the disc of radius Rho about Z is proven to return inside itself after Periods of the
// orbit's period; a negative value where none is proven. Orbit keeps one period.
cFloat53Exp32 ProveInside(const modDeepOrbit::cOrbit& Orbit, cFloat53Exp32 DcRe, cFloat53Exp32 DcIm,
                          cFloat53Exp32 Own, const std::array<cFloat53Exp32, 2>& CRadii, double ZRe,
                          double ZIm, const std::array<cFloat53Exp32, 3>& Rhos, std::int32_t Periods = 1);

// At the pixel's state z = ZRe + ZIm i, at count n, just after the reference's last point: true where
// a proof shows the pixel inside (it is then added to Proven, with the largest disc of c proven);
// otherwise it notes the state and tries a proof where the states settle and the proof costs less
// than the steps left: Operations are the skips and steps the pixel took to reach n, Limit the step
// limit. PixelStep is the picture's step, for the discs of c tried.
bool Watch(const modDeepOrbit::cOrbit& Orbit, cWatch& W, double ZRe, double ZIm, std::int64_t n,
           std::int64_t Operations, std::int64_t Limit, cFloat53Exp32 DcRe, cFloat53Exp32 DcIm,
           cFloat53Exp32 Own, cFloat53Exp32 PixelStep, cProven& Proven);

} // namespace modDeepInterior
