#include "modDeepOrbit.h"

#include "modBandContract.h"

#include <mpfr.h>

#include <stdexcept>
#include <string>

namespace modDeepOrbit {

namespace {

// One binary number of the library, released with its scope.
class cBig {
public:
    explicit cBig(mpfr_prec_t Bits) { mpfr_init2(V, Bits); }
    ~cBig() { mpfr_clear(V); }
    cBig(const cBig&) = delete;
    cBig& operator=(const cBig&) = delete;
    mpfr_ptr operator*() { return V; }

private:
    mpfr_t V;
};

void Read(mpfr_ptr Into, std::string_view Text, const char* Name) {
    const std::string Copy(Text);
    if (Copy.empty() || mpfr_set_str(Into, Copy.c_str(), 0, MPFR_RNDN) != 0 || !mpfr_number_p(Into))
        throw std::invalid_argument(std::string("cOrvaneThread.CalcReferenceOrbit: ") + Name + " '" + Copy +
                                    "' is not a number");
}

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

} // namespace

std::shared_ptr<const cOrbit> Compute(std::string_view CentreX, std::string_view CentreY,
                                      std::int32_t PrecisionBits, std::int32_t StepLimit,
                                      const cCallStop& Stop) {
    if (PrecisionBits < DeepBand::MinPrecisionBits || PrecisionBits > DeepBand::MaxPrecisionBits)
        throw std::invalid_argument("cOrvaneThread.CalcReferenceOrbit: the precision of " +
                                    std::to_string(PrecisionBits) + " bits is not from 53 to " +
                                    std::to_string(DeepBand::MaxPrecisionBits));
    if (!modBandContract::IsStepLimit(StepLimit))
        throw std::invalid_argument("cOrvaneThread.CalcReferenceOrbit: " +
                                    modBandContract::StepLimitRefusal(StepLimit));
    cBig Cr(PrecisionBits), Ci(PrecisionBits), Zr(PrecisionBits), Zi(PrecisionBits), Zr2(PrecisionBits),
        Zi2(PrecisionBits), Norm(PrecisionBits);
    Read(*Cr, CentreX, "the centre's real part");
    Read(*Ci, CentreY, "the centre's imaginary part");

    auto Orbit = std::make_shared<cOrbit>();
    Orbit->StepLimit = StepLimit;
    const auto Keep = [&Orbit](mpfr_ptr Re, mpfr_ptr Im) {
        Orbit->Re.push_back(mpfr_get_d(Re, MPFR_RNDN));
        Orbit->Im.push_back(mpfr_get_d(Im, MPFR_RNDN));
        Orbit->Wide.push_back(WideOf(Re, Im));
    };
    mpfr_set_zero(*Zr, 1);
    mpfr_set_zero(*Zi, 1);
    Keep(*Zr, *Zi);
    mpfr_set(*Zr, *Cr, MPFR_RNDN);
    mpfr_set(*Zi, *Ci, MPFR_RNDN);
    for (std::int64_t n = 0;; ++n) {
        Keep(*Zr, *Zi);
        mpfr_sqr(*Zr2, *Zr, MPFR_RNDN);
        mpfr_sqr(*Zi2, *Zi, MPFR_RNDN);
        mpfr_add(*Norm, *Zr2, *Zi2, MPFR_RNDN);
        if (mpfr_cmp_ui(*Norm, 4) >= 0) {
            Orbit->Escaped = true;
            break;
        }
        if (n == StepLimit) break;
        if ((n & 1023) == 0) Stop.ThrowIfRequested();
        // Z <- Z^2 + C: the imaginary part first, while Zr still holds the old value.
        mpfr_mul(*Zi, *Zi, *Zr, MPFR_RNDN);
        mpfr_mul_2ui(*Zi, *Zi, 1, MPFR_RNDN);
        mpfr_add(*Zi, *Zi, *Ci, MPFR_RNDN);
        mpfr_sub(*Zr, *Zr2, *Zi2, MPFR_RNDN);
        mpfr_add(*Zr, *Zr, *Cr, MPFR_RNDN);
    }
    Orbit->Re.shrink_to_fit();
    Orbit->Im.shrink_to_fit();
    Orbit->Wide.shrink_to_fit();
    return Orbit;
}

} // namespace modDeepOrbit
