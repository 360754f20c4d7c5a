/*
 * Iterates z^2 + c in MPFR numbers and keeps each point of the orbit as doubles, their remainders
 * and a wide form. A new orbit is seeded with its first two points and an extended one with the
 * points of an earlier orbit; both then run through the same loop, Iterate, which appends points
 * until an escape, the step limit or the point limit. The loop leaves the centre and the last
 * point as exact texts, and an extension reads its state back from these, so no MPFR number
 * outlives a call.
 */
#include "modDeepOrbit.h"

#include "modBandContract.h"

#include "cBig.h"

#include <mpfr.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace modDeepOrbit {

namespace {

// The copy gives MPFR the terminated string it needs, which a view does not promise. Base 0 lets
// the prefix choose the base, so a decimal centre and the hexadecimal texts of TextOf both read.
// The last test refuses NaN and infinities, which MPFR would parse without complaint.
void Read(mpfr_ptr Into, std::string_view Text, const char* Name) {
    const std::string Copy(Text);
    if (Copy.empty() || mpfr_set_str(Into, Copy.c_str(), 0, MPFR_RNDN) != 0 || !mpfr_number_p(Into))
        throw std::invalid_argument(std::string("cOrvaneThread.CalcReferenceOrbit: ") + Name + " '" + Copy +
                                    "' is not a number");
}

// Mantissa and exponent are taken apart so that a point too small for a double, as near a nucleus,
// keeps its 53 bits instead of becoming 0.
cWidePoint WideOf(mpfr_ptr Re, mpfr_ptr Im) {
    const auto Part = [](mpfr_ptr V, double& Mantissa, std::int32_t& Exponent) {
        long E = 0;
        const double D = mpfr_get_d_2exp(&E, V, MPFR_RNDN); // 0.5 <= |D| < 1, or 0
        const cFloat53Exp32 W = cFloat53Exp32::FromParts(D, E);
        Mantissa = W.Mantissa();
        Exponent = W.Exponent();
    };
    cWidePoint P{};
    Part(Re, P.ReMantissa, P.ReExponent);
    Part(Im, P.ImMantissa, P.ImExponent);
    return P;
}

// Keeps the point Re + Im i as its nearest doubles, their remainders and its wide form. V minus its
// nearest double needs at most V's bits less 53, so Rest (of V's bits) holds it exactly.
void Keep(cOrbit& Orbit, mpfr_ptr Re, mpfr_ptr Im, mpfr_ptr Rest) {
    // For V = 1 + 2^-60, High gets 1 and Low gets 2^-60, which a single double would lose.
    const auto Split = [Rest](mpfr_ptr V, std::vector<double>& High, std::vector<double>& Low) {
        const double D = mpfr_get_d(V, MPFR_RNDN);
        mpfr_sub_d(Rest, V, D, MPFR_RNDN);
        High.push_back(D);
        Low.push_back(mpfr_get_d(Rest, MPFR_RNDN));
    };
    Split(Re, Orbit.Re, Orbit.ReLow);
    Split(Im, Orbit.Im, Orbit.ImLow);
    Orbit.Wide.push_back(WideOf(Re, Im));
}

} // namespace

// An eighth of the physical memory, counted in points. Where sysconf fails, Memory is 0 and the
// lower bound of 2^20 points holds. The upper bound has 2 added because an orbit run to step limit
// N holds N + 2 points: Point 0 and Z_0 to Z_N.
std::int64_t StepBudget() {
    const long Pages = sysconf(_SC_PHYS_PAGES), PageBytes = sysconf(_SC_PAGE_SIZE);
    const double Memory = Pages > 0 && PageBytes > 0 ? static_cast<double>(Pages) * PageBytes : 0.0;
    const double Points = Memory / 8.0 / (cOrbit::BytesPerPoint + 32);
    return static_cast<std::int64_t>(
        std::clamp(Points, double{1 << 20}, static_cast<double>(modBandContract::MaxStepLimit) + 2.0));
}

// With no precision given, %Ra writes every bit, so reading the text at the same precision
// restores the same value. Extend relies on this to go on exactly where an orbit stopped.
std::string TextOf(mpfr_srcptr V) {
    char* Text = nullptr;
    if (mpfr_asprintf(&Text, "%Ra", V) < 0)
        throw std::runtime_error("cOrvaneThread.CalcReferenceOrbit: a point cannot be written as text");
    std::string Copy(Text);
    mpfr_free_str(Text);
    return Copy;
}

namespace {

void CheckLimits(std::int32_t PrecisionBits, std::int32_t StepLimit) {
    if (PrecisionBits < DeepBand::MinPrecisionBits || PrecisionBits > DeepBand::MaxPrecisionBits)
        throw std::invalid_argument("cOrvaneThread.CalcReferenceOrbit: the precision of " +
                                    std::to_string(PrecisionBits) + " bits is not from 53 to " +
                                    std::to_string(DeepBand::MaxPrecisionBits));
    if (!modBandContract::IsStepLimit(StepLimit))
        throw std::invalid_argument("cOrvaneThread.CalcReferenceOrbit: " +
                                    modBandContract::StepLimitRefusal(StepLimit));
}

// Goes on with Orbit, whose last kept point is Z_n = Zr + Zi i, to Z_StepLimit, the escape or
// MaxPoints points, and keeps the state it stops in.
void Iterate(cOrbit& Orbit, mpfr_ptr Cr, mpfr_ptr Ci, mpfr_ptr Zr, mpfr_ptr Zi, std::int64_t n,
             std::int64_t MaxPoints, const cCallStop& Stop) {
    const mpfr_prec_t Bits = mpfr_get_prec(Zr);
    cBig Zr2(Bits), Zi2(Bits), Norm(Bits), Rest(Bits);
    // At the top of each pass Z_n is the last point kept, at index n + 1, so n + 2 points are
    // held.
    for (;; ++n) {
        mpfr_sqr(*Zr2, Zr, MPFR_RNDN);
        mpfr_sqr(*Zi2, Zi, MPFR_RNDN);
        mpfr_add(*Norm, *Zr2, *Zi2, MPFR_RNDN);
        if (mpfr_cmp_ui(*Norm, 4) >= 0) {
            Orbit.Escaped = true;
            break;
        }
        // Tested before the room, so that an orbit which fills its room just at the limit is
        // complete. With StepLimit 10, MaxPoints 12 stops here at n = 10, while MaxPoints 11 stops
        // at n = 9 as truncated.
        if (n == Orbit.StepLimit) break;
        if (static_cast<std::int64_t>(Orbit.Re.size()) >= MaxPoints) {
            Orbit.Truncated = true;
            break;
        }
        if ((n & 1023) == 0) Stop.ThrowIfRequested();
        // Z <- Z^2 + C: the imaginary part first, while Zr still holds the old value.
        mpfr_mul(Zi, Zi, Zr, MPFR_RNDN);
        mpfr_mul_2ui(Zi, Zi, 1, MPFR_RNDN);
        mpfr_add(Zi, Zi, Ci, MPFR_RNDN);
        // Zi is already the new value here, so the real part must come from the squares taken at
        // the top of the pass.
        mpfr_sub(Zr, *Zr2, *Zi2, MPFR_RNDN);
        mpfr_add(Zr, Zr, Cr, MPFR_RNDN);
        Keep(Orbit, Zr, Zi, *Rest);
    }
    Orbit.CentreRe = TextOf(Cr);
    Orbit.CentreIm = TextOf(Ci);
    // Written at the iteration's full precision: the kept doubles hold too few bits to resume
    // from.
    Orbit.LastRe = TextOf(Zr);
    Orbit.LastIm = TextOf(Zi);
    Orbit.PrecisionBits = static_cast<std::int32_t>(mpfr_get_prec(Cr));
    Orbit.IterationBits = static_cast<std::int32_t>(Bits);
    for (std::vector<double>* V : {&Orbit.Re, &Orbit.Im, &Orbit.ReLow, &Orbit.ImLow})
        V->shrink_to_fit();
    Orbit.Wide.shrink_to_fit();
}

std::shared_ptr<cOrbit> Computed(std::string_view CentreX, std::string_view CentreY,
                                 std::int32_t PrecisionBits, std::int32_t StepLimit, const cCallStop& Stop,
                                 std::int64_t MaxPoints) {
    CheckLimits(PrecisionBits, StepLimit);
    const std::int32_t Bits = PrecisionBits + IterationExtraBits;
    cBig Cr(PrecisionBits), Ci(PrecisionBits), Zr(Bits), Zi(Bits), Rest(Bits);
    Read(*Cr, CentreX, "the centre's real part");
    Read(*Ci, CentreY, "the centre's imaginary part");

    auto Orbit = std::make_shared<cOrbit>();
    Orbit->StepLimit = StepLimit;
    // Point 0 is 0, Point 1 is Z_0 = C.
    mpfr_set_zero(*Zr, 1);
    mpfr_set_zero(*Zi, 1);
    Keep(*Orbit, *Zr, *Zi, *Rest);
    mpfr_set(*Zr, *Cr, MPFR_RNDN);
    mpfr_set(*Zi, *Ci, MPFR_RNDN);
    Keep(*Orbit, *Zr, *Zi, *Rest);
    // At least 2, since two points are already kept; n is 0 because the last of them is Z_0.
    Iterate(*Orbit, *Cr, *Ci, *Zr, *Zi, 0, std::max<std::int64_t>(MaxPoints, 2), Stop);
    return Orbit;
}

} // namespace

std::shared_ptr<const cOrbit> Compute(std::string_view CentreX, std::string_view CentreY,
                                      std::int32_t PrecisionBits, std::int32_t StepLimit,
                                      const cCallStop& Stop, std::int64_t MaxPoints) {
    return Computed(CentreX, CentreY, PrecisionBits, StepLimit, Stop, MaxPoints);
}

std::shared_ptr<const cOrbit> ComputeNucleus(std::string_view CentreX, std::string_view CentreY,
                                             std::int32_t PrecisionBits, std::int32_t StepLimit,
                                             std::int32_t Period, const cCallStop& Stop) {
    if (Period < 1 || Period > StepLimit)
        throw std::invalid_argument("cOrvaneThread.CalcPictureOrbit: the period " + std::to_string(Period) +
                                    " is not from 1 to the step limit");
    // Point Period is the last one wanted, hence Period + 1 points: for period 3, Points 0 to 3,
    // the last being Z_2.
    auto Orbit = Computed(CentreX, CentreY, PrecisionBits, StepLimit, Stop, std::int64_t{Period} + 1);
    // Null tells the caller that the orbit escaped within its period, even at its last point.
    if (Orbit->Escaped || Orbit->Points() != Period + 1) return nullptr;
    // The loop stopped for its point limit and set this flag, but one period is all the orbit
    // needs.
    Orbit->Truncated = false;
    Orbit->Period = Period;
    return Orbit;
}

std::shared_ptr<const cOrbit> Extend(const cOrbit& From, std::int32_t StepLimit, const cCallStop& Stop,
                                     std::int64_t MaxPoints) {
    CheckLimits(From.PrecisionBits, StepLimit);
    // Two cases may go on: an orbit that itself says it extends to this limit, or one cut short by
    // its room, given more room and no lower limit.
    if (!From.Extends(StepLimit) &&
        !(From.Truncated && !From.Escaped && MaxPoints > From.Points() && StepLimit >= From.StepLimit))
        throw std::invalid_argument(
            "cOrvaneThread.CalcLongerOrbit: the orbit already serves the step limit " +
            std::to_string(StepLimit));
    const std::int32_t Bits = std::max(From.IterationBits, From.PrecisionBits);
    cBig Cr(From.PrecisionBits), Ci(From.PrecisionBits), Zr(Bits), Zi(Bits);
    Read(*Cr, From.CentreRe, "the centre's real part");
    Read(*Ci, From.CentreIm, "the centre's imaginary part");
    Read(*Zr, From.LastRe, "the last point's real part");
    Read(*Zi, From.LastIm, "the last point's imaginary part");
    auto Orbit = std::make_shared<cOrbit>();
    // Reserved for the longest possible run before the old points are copied in, to spare
    // reallocations while the loop appends; Iterate gives back what an early escape leaves over.
    const std::int64_t Points = std::min<std::int64_t>(std::int64_t{StepLimit} + 2, MaxPoints);
    for (std::vector<double>* V : {&Orbit->Re, &Orbit->Im, &Orbit->ReLow, &Orbit->ImLow})
        V->reserve(static_cast<std::size_t>(Points));
    Orbit->Wide.reserve(static_cast<std::size_t>(Points));
    Orbit->Re = From.Re;
    Orbit->Im = From.Im;
    Orbit->ReLow = From.ReLow;
    Orbit->ImLow = From.ImLow;
    Orbit->Wide = From.Wide;
    Orbit->StepLimit = StepLimit;
    // From stays as it was, since others may share it. The loop tests its last point again before
    // stepping on, now against the new limits.
    Iterate(*Orbit, *Cr, *Ci, *Zr, *Zi, From.Steps() - 1, MaxPoints, Stop);
    return Orbit;
}

} // namespace modDeepOrbit
