#include "modDeepNucleus.h"

#include "cBig.h"
#include "modBigWide.h"
#include "modDeepBand.h"
#include "modDeepInterior.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace modDeepNucleus {

namespace {

using cWide = cFloat53Exp32;

cWide WideOf(mpfr_srcptr V) {
    long E = 0;
    const double M = mpfr_get_d_2exp(&E, V, MPFR_RNDN);
    return cWide::FromParts(M, E);
}

// Whether V lies between A and B (in either order).
bool Within(cWide V, cWide A, cWide B) {
    const bool AFirst = !(B - A).IsZero() && (B - A).Mantissa() > 0.0;
    const cWide Lo = AFirst ? A : B, Hi = AFirst ? B : A;
    const cWide FromLo = V - Lo, ToHi = Hi - V;
    return (FromLo.IsZero() || FromLo.Mantissa() > 0.0) && (ToHi.IsZero() || ToHi.Mantissa() > 0.0);
}

// Newton's first step from the orbit's own centre, z_p / (dz_p/dc), from the orbit's kept points: the
// derivative in the wide form as Newton takes it, over the very points (Point n is z_n, each part
// rounded once to 53 bits as Newton rounds them), so that it costs no step in binary numbers.
std::optional<std::pair<cWide, cWide>> FirstStep(const modDeepOrbit::cOrbit& Orbit, std::int32_t Period) {
    if (Orbit.Points() <= Period) return std::nullopt;
    const cWide One(1.0);
    cWide Dr, Di;
    for (std::int32_t n = 0; n < Period; ++n) {
        const modDeepOrbit::cWidePoint& Z = Orbit.Wide[static_cast<std::size_t>(n)];
        const cWide Wr = Z.Re(), Wi = Z.Im();
        const cWide NewDr = (Wr * Dr - Wi * Di).Scaled(1) + One;
        Di = (Wr * Di + Wi * Dr).Scaled(1);
        Dr = NewDr;
    }
    const cWide Norm = Dr * Dr + Di * Di;
    if (Norm.IsZero()) return std::nullopt;
    const cWide Inverse =
        cWide::FromParts(1.0 / Norm.Mantissa(), -static_cast<std::int64_t>(Norm.Exponent()));
    const modDeepOrbit::cWidePoint& End = Orbit.Wide[static_cast<std::size_t>(Period)];
    const cWide Wr = End.Re(), Wi = End.Im();
    return std::pair((Wr * Dr + Wi * Di) * Inverse, (Wi * Dr - Wr * Di) * Inverse);
}

// The first period of Orbit, whose centre Newton's method leaves in place: the orbit of the nucleus
// that ComputeNucleus would compute again, Point Period its last. A periodic orbit is never computed
// on, so its last state is that point as kept.
std::shared_ptr<const modDeepOrbit::cOrbit> FirstPeriod(const modDeepOrbit::cOrbit& Orbit,
                                                        std::int32_t Period) {
    auto Periodic = std::make_shared<modDeepOrbit::cOrbit>(Orbit);
    const auto Points = static_cast<std::size_t>(Period) + 1;
    for (std::vector<double>* Part : {&Periodic->Re, &Periodic->Im, &Periodic->ReLow, &Periodic->ImLow}) {
        Part->resize(Points);
        Part->shrink_to_fit();
    }
    Periodic->Wide.resize(Points);
    Periodic->Wide.shrink_to_fit();
    Periodic->Escaped = Periodic->Truncated = false;
    Periodic->Period = Period;
    cBig Last(Orbit.PrecisionBits);
    modBigWide::Set(*Last, Periodic->Wide.back().Re());
    Periodic->LastRe = modDeepOrbit::TextOf(*Last);
    modBigWide::Set(*Last, Periodic->Wide.back().Im());
    Periodic->LastIm = modDeepOrbit::TextOf(*Last);
    return Periodic;
}

} // namespace

void Advance(const modDeepOrbit::cOrbit& Orbit, cBall& Ball) {
    const std::int64_t Points = Orbit.Points();
    // Beyond a radius of 16 the ball holds the whole set and tells nothing.
    const cWide Outgrown = cWide::FromParts(1.0, 4);
    for (; !Ball.Done && Ball.k < Points; ++Ball.k) {
        const modDeepOrbit::cWidePoint& Z = Orbit.Wide[static_cast<std::size_t>(Ball.k)];
        const cWide Norm = Z.Re() * Z.Re() + Z.Im() * Z.Im();
        if (cWide::AbsLess(Norm, Ball.R * Ball.R)) {
            Ball.Period = static_cast<std::int32_t>(Ball.k);
            Ball.Done = true;
            return;
        }
        // Every z_(k+1) = z_k^2 + c lies within 2 |Z| R + R^2 + Radius of Z^2 + C.
        Ball.R = (modDeepInterior::SquareRoot(Norm).Scaled(1) * Ball.R + Ball.R * Ball.R) + Ball.Radius;
        if (cWide::AbsLess(Outgrown, Ball.R)) Ball.Done = true;
    }
}

std::optional<cPoint> Newton(std::string_view CentreX, std::string_view CentreY, std::int32_t Bits,
                             std::int32_t Period, cWide Settled, cWide Reach, const cCallStop& Stop) {
    cBig Cr(Bits), Ci(Bits), StartR(Bits), StartI(Bits), Zr(Bits), Zi(Bits), Zr2(Bits), Zi2(Bits), T(Bits);
    const std::string X(CentreX), Y(CentreY);
    if (mpfr_set_str(*Cr, X.c_str(), 0, MPFR_RNDN) != 0 || mpfr_set_str(*Ci, Y.c_str(), 0, MPFR_RNDN) != 0)
        throw std::invalid_argument("cOrvaneThread.CalcPictureOrbit: the centre is not a number");
    mpfr_set(*StartR, *Cr, MPFR_RNDN);
    mpfr_set(*StartI, *Ci, MPFR_RNDN);
    const cWide One(1.0);
    for (int Iteration = 0; Iteration < 64; ++Iteration) {
        // z_p and dz_p/dc from z_0 = 0, dz_0/dc = 0: D <- 2 z D + 1, z <- z^2 + c. The derivative in
        // the wide form: each step is then good to 53 bits, and the last steps gain as many each.
        mpfr_set_zero(*Zr, 1);
        mpfr_set_zero(*Zi, 1);
        cWide Dr, Di;
        for (std::int32_t n = 0; n < Period; ++n) {
            const cWide Wr = WideOf(*Zr), Wi = WideOf(*Zi);
            const cWide NewDr = (Wr * Dr - Wi * Di).Scaled(1) + One;
            Di = (Wr * Di + Wi * Dr).Scaled(1);
            Dr = NewDr;
            mpfr_sqr(*Zr2, *Zr, MPFR_RNDN);
            mpfr_sqr(*Zi2, *Zi, MPFR_RNDN);
            mpfr_add(*T, *Zr2, *Zi2, MPFR_RNDN);
            if (mpfr_cmp_ui(*T, 16) > 0) return std::nullopt; // escapes: no nucleus of this period near
            mpfr_mul(*Zi, *Zi, *Zr, MPFR_RNDN);
            mpfr_mul_2ui(*Zi, *Zi, 1, MPFR_RNDN);
            mpfr_add(*Zi, *Zi, *Ci, MPFR_RNDN);
            mpfr_sub(*Zr, *Zr2, *Zi2, MPFR_RNDN);
            mpfr_add(*Zr, *Zr, *Cr, MPFR_RNDN);
            if ((n & 1023) == 0) Stop.ThrowIfRequested();
        }
        // c <- c - z / D, z / D = z conj(D) / |D|^2.
        const cWide Norm = Dr * Dr + Di * Di;
        if (Norm.IsZero()) return std::nullopt;
        const cWide Inverse =
            cWide::FromParts(1.0 / Norm.Mantissa(), -static_cast<std::int64_t>(Norm.Exponent()));
        const cWide Wr = WideOf(*Zr), Wi = WideOf(*Zi);
        const cWide Sr = (Wr * Dr + Wi * Di) * Inverse, Si = (Wi * Dr - Wr * Di) * Inverse;
        modBigWide::Set(*T, Sr);
        mpfr_sub(*Cr, *Cr, *T, MPFR_RNDN);
        modBigWide::Set(*T, Si);
        mpfr_sub(*Ci, *Ci, *T, MPFR_RNDN);
        mpfr_sub(*T, *Cr, *StartR, MPFR_RNDN);
        const cWide MovedR = WideOf(*T);
        mpfr_sub(*T, *Ci, *StartI, MPFR_RNDN);
        const cWide MovedI = WideOf(*T);
        if (cWide::AbsLess(Reach, cWide::AbsMax(MovedR, MovedI))) return std::nullopt;
        if (cWide::AbsLess(cWide::AbsMax(Sr, Si), Settled))
            return cPoint{modDeepOrbit::TextOf(*Cr), modDeepOrbit::TextOf(*Ci)};
    }
    return std::nullopt;
}

std::shared_ptr<const modDeepOrbit::cOrbit> PictureOrbit(std::string_view CentreX, std::string_view CentreY,
                                                         std::int32_t Bits, std::int32_t StepLimit,
                                                         const modDeepReference::cPicture& Picture,
                                                         const cCallStop& Stop) {
    const std::int64_t Budget = modDeepOrbit::StepBudget();
    std::int64_t Stretch = std::int64_t{1} << 16;
    auto Orbit = modDeepOrbit::Compute(CentreX, CentreY, Bits, StepLimit, Stop, std::min(Stretch, Budget));
    const cWide Radius = modDeepBand::DcBoundOf(Picture.Dx0, Picture.Dy0, Picture.xStep, Picture.yStep,
                                                Picture.Columns, Picture.Rows);
    cBall Ball(Radius);
    Ball.Done = Picture.Columns <= 0 || Picture.Rows <= 0 || Radius.IsZero();
    for (;;) {
        if (Orbit->Escaped) return Orbit;
        if (!Ball.Done) {
            Advance(*Orbit, Ball);
            if (Ball.Period > 0 && Ball.Period <= StepLimit) {
                // Settled to far below a pixel; no farther than the picture reaches.
                const cWide Pixel = cWide::AbsMax(Picture.xStep, Picture.yStep);
                // A middle that is the nucleus already (a place given by its nucleus) keeps its own
                // orbit: Newton's first step, from the points at hand, leaves it in place. Over a
                // period of a million steps that saves Newton's steps and the nucleus's orbit, each
                // as long as the middle's in binary numbers.
                const auto Step = FirstStep(*Orbit, Ball.Period);
                if (Step && cWide::AbsLess(cWide::AbsMax(Step->first, Step->second), Pixel.Scaled(-48)))
                    return FirstPeriod(*Orbit, Ball.Period);
                const std::optional<cPoint> Nucleus =
                    Newton(CentreX, CentreY, Bits, Ball.Period, Pixel.Scaled(-48), Radius.Scaled(1), Stop);
                if (Nucleus) {
                    // Inside the picture: its difference from the middle between the corners'.
                    cBig Cx(Bits), Cy(Bits), N(Bits);
                    mpfr_set_str(*Cx, std::string(CentreX).c_str(), 0, MPFR_RNDN);
                    mpfr_set_str(*Cy, std::string(CentreY).c_str(), 0, MPFR_RNDN);
                    mpfr_set_str(*N, Nucleus->X.c_str(), 0, MPFR_RNDN);
                    mpfr_sub(*N, *N, *Cx, MPFR_RNDN);
                    const cWide Dx = WideOf(*N);
                    mpfr_set_str(*N, Nucleus->Y.c_str(), 0, MPFR_RNDN);
                    mpfr_sub(*N, *N, *Cy, MPFR_RNDN);
                    const cWide Dy = WideOf(*N);
                    const cWide Right =
                        Picture.Dx0 + cWide(static_cast<double>(Picture.Columns - 1)) * Picture.xStep;
                    const cWide Bottom =
                        Picture.Dy0 + cWide(static_cast<double>(Picture.Rows - 1)) * Picture.yStep;
                    if (Within(Dx, Picture.Dx0, Right) && Within(Dy, Picture.Dy0, Bottom))
                        if (auto Periodic = modDeepOrbit::ComputeNucleus(Nucleus->X, Nucleus->Y, Bits,
                                                                         StepLimit, Ball.Period, Stop))
                            return Periodic;
                }
            }
        }
        if (!Orbit->Truncated || Orbit->Points() >= Budget) return Orbit;
        // Twofold, so that a long period's orbit is computed at most twice as far as the period.
        Stretch *= 2;
        Orbit = modDeepOrbit::Extend(*Orbit, StepLimit, Stop, std::min(Stretch, Budget));
    }
}

} // namespace modDeepNucleus
