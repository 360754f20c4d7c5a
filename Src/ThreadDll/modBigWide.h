#pragma once
// The wide form's numbers (cFloat53Exp32) as binary numbers of the binary library, exactly: the
// recounts and the nucleus search take a pixel's offset and the orbit's small points from the wide form
// into the bits they count in.

#include "cBig.h"
#include "cFloat53Exp32.h"

#include <mpfr.h>

#include <cstdint>

namespace modBigWide {

// Into <- V exactly (Into has at least 53 bits).
inline void Set(mpfr_ptr Into, cFloat53Exp32 V) {
    mpfr_set_d(Into, V.Mantissa(), MPFR_RNDN);
    if (!V.IsZero()) mpfr_mul_2si(Into, Into, V.Exponent(), MPFR_RNDN);
}

// Into <- Start + Index * Step, the product exact and the sum rounded once to Into's bits: a pixel's
// offset from the reference point as the direct recount takes it.
inline void SetOffset(mpfr_ptr Into, cFloat53Exp32 Start, std::int64_t Index, cFloat53Exp32 Step) {
    cBig S(64), Product(128);
    Set(*S, Step);
    mpfr_mul_si(*Product, *S, static_cast<long>(Index), MPFR_RNDN);
    Set(*S, Start);
    mpfr_add(Into, *S, *Product, MPFR_RNDN);
}

} // namespace modBigWide
