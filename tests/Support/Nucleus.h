#pragma once
// The nucleus of a minibrot: the point c whose orbit from 0 returns to 0 after Period steps, found by
// Newton's method on z_Period(c) from a seed near it (dz/dc follows dz <- 2 z dz + 1). Deep places
// that show a minibrot and its surroundings are centred on one.

#include <mpfr.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace Nucleus {

// Re + Im i <- (Ar + Ai i) (Br + Sign Bi i), with U and V for scratch; Re and Im may be Br and Bi.
inline void Times(mpfr_ptr Re, mpfr_ptr Im, mpfr_srcptr Ar, mpfr_srcptr Ai, mpfr_srcptr Br, mpfr_srcptr Bi,
                  mpfr_ptr U, mpfr_ptr V, int Sign) {
    mpfr_mul(U, Ar, Br, MPFR_RNDN);
    mpfr_mul(V, Ai, Bi, MPFR_RNDN);
    if (Sign > 0)
        mpfr_sub(U, U, V, MPFR_RNDN);
    else
        mpfr_add(U, U, V, MPFR_RNDN);
    mpfr_mul(V, Ai, Br, MPFR_RNDN);
    mpfr_mul(Im, Ar, Bi, MPFR_RNDN);
    if (Sign > 0)
        mpfr_add(Im, Im, V, MPFR_RNDN);
    else
        mpfr_sub(Im, V, Im, MPFR_RNDN);
    mpfr_set(Re, U, MPFR_RNDN);
}

// The nucleus as decimal texts of Bits bits' worth of digits; fails when Newton's method has not
// settled to Bits bits within 64 steps.
inline std::pair<std::string, std::string> Find(const std::string& SeedX, const std::string& SeedY,
                                                std::int64_t Period, mpfr_prec_t Bits) {
    mpfr_t Cr, Ci, Zr, Zi, Dr, Di, T, U, V, Norm, Sr, Si;
    mpfr_t* All[] = {&Cr, &Ci, &Zr, &Zi, &Dr, &Di, &T, &U, &V, &Norm, &Sr, &Si};
    for (mpfr_t* X : All)
        mpfr_init2(*X, Bits);
    const auto Release = [&All] {
        for (mpfr_t* X : All)
            mpfr_clear(*X);
    };
    if (mpfr_set_str(Cr, SeedX.c_str(), 10, MPFR_RNDN) != 0 ||
        mpfr_set_str(Ci, SeedY.c_str(), 10, MPFR_RNDN) != 0) {
        Release();
        throw std::invalid_argument("Nucleus::Find: the seed is not a decimal number");
    }
    bool Settled = false;
    for (int Step = 0; Step < 64 && !Settled; ++Step) {
        mpfr_set_zero(Zr, 1);
        mpfr_set_zero(Zi, 1);
        mpfr_set_zero(Dr, 1);
        mpfr_set_zero(Di, 1);
        for (std::int64_t n = 0; n < Period; ++n) {
            // D <- 2 Z D + 1, then Z <- Z^2 + C.
            Times(T, Di, Zr, Zi, Dr, Di, U, V, 1);
            mpfr_mul_2ui(Di, Di, 1, MPFR_RNDN);
            mpfr_mul_2ui(T, T, 1, MPFR_RNDN);
            mpfr_add_ui(Dr, T, 1, MPFR_RNDN);
            mpfr_mul(T, Zr, Zi, MPFR_RNDN);
            mpfr_mul_2ui(T, T, 1, MPFR_RNDN);
            mpfr_add(T, T, Ci, MPFR_RNDN);
            mpfr_sqr(U, Zr, MPFR_RNDN);
            mpfr_sqr(V, Zi, MPFR_RNDN);
            mpfr_sub(Zr, U, V, MPFR_RNDN);
            mpfr_add(Zr, Zr, Cr, MPFR_RNDN);
            mpfr_set(Zi, T, MPFR_RNDN);
        }
        // C <- C - Z / D.
        mpfr_sqr(U, Dr, MPFR_RNDN);
        mpfr_sqr(V, Di, MPFR_RNDN);
        mpfr_add(Norm, U, V, MPFR_RNDN);
        // Z / D = Z conj(D) / |D|^2.
        Times(Sr, Si, Zr, Zi, Dr, Di, U, V, -1);
        mpfr_div(Sr, Sr, Norm, MPFR_RNDN);
        mpfr_div(Si, Si, Norm, MPFR_RNDN);
        mpfr_sub(Cr, Cr, Sr, MPFR_RNDN);
        mpfr_sub(Ci, Ci, Si, MPFR_RNDN);
        mpfr_hypot(U, Sr, Si, MPFR_RNDN);
        Settled = mpfr_zero_p(U) || (mpfr_number_p(U) && mpfr_get_exp(U) < -Bits + 16);
    }
    std::pair<std::string, std::string> Texts;
    if (Settled) {
        const int Digits = static_cast<int>(static_cast<double>(Bits) * 0.30103) + 5;
        char* Text = nullptr;
        mpfr_asprintf(&Text, "%.*Re", Digits, Cr);
        Texts.first = Text;
        mpfr_free_str(Text);
        mpfr_asprintf(&Text, "%.*Re", Digits, Ci);
        Texts.second = Text;
        mpfr_free_str(Text);
    }
    Release();
    if (!Settled) throw std::runtime_error("Nucleus::Find: Newton's method did not settle");
    return Texts;
}

// The nucleus of period 527 by the Misiurewicz point i, Newton's method from i + 1e-201 (527 is the
// n below the first escape of that seed's orbit where |z_n| is least): a minibrot about 1e-382
// across whose surroundings escape after 2500 steps and more.
inline std::pair<std::string, std::string> ByI527() {
    return Find("1e-201", "1", 527, 1600);
}

// The nucleus of period 540 by i, Newton's method from i + 3e-203 (540 found the same way): a minibrot
// whose atom measures about 3e-406, below 1e-400.
inline std::pair<std::string, std::string> ByI540() {
    return Find("3e-203", "1", 540, 1700);
}

} // namespace Nucleus
