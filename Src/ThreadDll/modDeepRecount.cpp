#include "modDeepRecount.h"

#include "cBig.h"
#include "modEveryCore.h"

#include <mpfr.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace modDeepRecount {

namespace {

std::atomic<std::int64_t> Recounts{0};

// Into <- V exactly (Into has at least 53 bits).
void Exact(mpfr_ptr Into, cFloat53Exp32 V) {
    mpfr_set_d(Into, V.Mantissa(), MPFR_RNDN);
    if (!V.IsZero()) mpfr_mul_2si(Into, Into, V.Exponent(), MPFR_RNDN);
}

// Into <- Centre (read at the orbit's bits, as the orbit read it) + Start + Index * Step: the product
// exact, the two sums each rounded to Into's bits.
void PointOf(mpfr_ptr Into, const std::string& Centre, std::int32_t CentreBits, cFloat53Exp32 Start,
             std::int64_t Index, cFloat53Exp32 Step) {
    cBig C(CentreBits), S(64), Product(128);
    if (mpfr_set_str(*C, Centre.c_str(), 0, MPFR_RNDN) != 0)
        throw std::invalid_argument("the deep recount: the reference point '" + Centre + "' is not a number");
    Exact(*S, Step);
    mpfr_mul_si(*Product, *S, static_cast<long>(Index), MPFR_RNDN);
    Exact(*S, Start);
    mpfr_add(Into, *S, *Product, MPFR_RNDN);
    mpfr_add(Into, Into, *C, MPFR_RNDN);
}

std::int32_t Iterate(mpfr_ptr Cr, mpfr_ptr Ci, std::int32_t Bits, std::int32_t Limit,
                     modDeepBand::cStopPoll& Poll) {
    Recounts.fetch_add(1, std::memory_order_relaxed);
    cBig Zr(Bits), Zi(Bits), Zr2(Bits), Zi2(Bits), Norm(Bits);
    mpfr_set(*Zr, Cr, MPFR_RNDN);
    mpfr_set(*Zi, Ci, MPFR_RNDN);
    for (std::int64_t n = 0;;) {
        mpfr_sqr(*Zr2, *Zr, MPFR_RNDN);
        mpfr_sqr(*Zi2, *Zi, MPFR_RNDN);
        mpfr_add(*Norm, *Zr2, *Zi2, MPFR_RNDN);
        if (mpfr_cmp_ui(*Norm, 4) >= 0) return static_cast<std::int32_t>(n);
        // z <- z^2 + c: the imaginary part first, while Zr still holds the old value.
        mpfr_mul(*Zi, *Zi, *Zr, MPFR_RNDN);
        mpfr_mul_2ui(*Zi, *Zi, 1, MPFR_RNDN);
        mpfr_add(*Zi, *Zi, Ci, MPFR_RNDN);
        mpfr_sub(*Zr, *Zr2, *Zi2, MPFR_RNDN);
        mpfr_add(*Zr, *Zr, Cr, MPFR_RNDN);
        if (++n > Limit) return 0;
        // A step here costs about as much as a hundred of the band's.
        Poll.Steps(100);
    }
}

} // namespace

std::int64_t Begun() {
    return Recounts.load(std::memory_order_relaxed);
}

bool CanRecount(const modDeepBand::cBand& Band) {
    return !Band.Orbit->CentreRe.empty() && !Band.Orbit->CentreIm.empty() && Band.Orbit->PrecisionBits > 0;
}

std::int32_t Count(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                   modDeepBand::cStopPoll& Poll) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::int32_t Bits = O.PrecisionBits + ExtraBits;
    cBig Cr(Bits), Ci(Bits);
    PointOf(*Cr, O.CentreRe, O.PrecisionBits, Band.Dx0, Col, Band.xStep);
    PointOf(*Ci, O.CentreIm, O.PrecisionBits, Band.Dy0, Row, Band.yStep);
    return Iterate(*Cr, *Ci, Bits, Band.Limit, Poll);
}

std::int32_t Count(const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc,
                   modDeepBand::cStopPoll& Poll) {
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::int32_t Bits = O.PrecisionBits + ExtraBits;
    cBig Cr(Bits), Ci(Bits);
    PointOf(*Cr, O.CentreRe, O.PrecisionBits, Dc.Re, 0, cFloat53Exp32());
    PointOf(*Ci, O.CentreIm, O.PrecisionBits, Dc.Im, 0, cFloat53Exp32());
    return Iterate(*Cr, *Ci, Bits, Band.Limit, Poll);
}

std::vector<std::int32_t> CountAll(const modDeepBand::cBand& Band,
                                   const std::vector<modDeepBand::cWaiting>& Pixels, const cCallStop& Stop) {
    std::vector<std::int32_t> Counts(Pixels.size());
    modEveryCore::OnEveryCore(Pixels.size(), modEveryCore::Cores(), [&](std::size_t k) {
        // A poll of each pixel's own: the threads share no count.
        Stop.ThrowIfRequested();
        modDeepBand::cStopPoll Poll(Stop);
        Counts[k] = Count(Band, Pixels[k].Col, Pixels[k].Row, Poll);
    });
    return Counts;
}

} // namespace modDeepRecount
