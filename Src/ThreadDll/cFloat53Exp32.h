#pragma once
// A binary floating point number with a double's 53-bit significand and a 32-bit exponent: the
// differences of deep pictures (1e-1000 and far below) have a double's precision but not its range.
//
// The value is Mantissa * 2^Exponent with Mantissa 0 or 1 <= |Mantissa| < 2. Every operation gives
// the exact result rounded once to 53 bits, to nearest with ties to even, as a double operation
// would if its exponent had no bounds:
// - a product multiplies the mantissas (one correctly rounded double product in [1, 4)) and adds
//   the exponents;
// - a sum scales the smaller operand's mantissa by 2^-k onto the larger's exponent, exact for
//   k <= 60 (the scaled value stays a normal double), adds (one correctly rounded double sum) and
//   normalises; for k > 60 the smaller operand is below a quarter of the larger's last place, so the
//   correctly rounded sum is the larger operand itself;
// - normalising rescales by a power of two, which is exact.
// Exponents stay far inside 32 bits for any picture (1e-100000 is 2^-332193); they are not checked
// on every operation, only where a value comes in from outside (FromParts).

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

class cFloat53Exp32 {
public:
    // The exponent of zero: far enough below every other that sums pick the other operand.
    static constexpr std::int32_t ZeroExponent = std::numeric_limits<std::int32_t>::min() / 2;
    // Exponents that FromParts accepts for a non-zero value, with room for products of two of them.
    static constexpr std::int64_t MaxExponent = std::numeric_limits<std::int32_t>::max() / 4;

    constexpr cFloat53Exp32() = default;
    // The double V exactly; V must be finite.
    explicit cFloat53Exp32(double V) { *this = FromParts(V, 0); }

    // Mantissa * 2^Exponent exactly, for any finite Mantissa; fails for a value that is not finite or
    // whose exponent is out of range.
    static cFloat53Exp32 FromParts(double Mantissa, std::int64_t Exponent) {
        if (!std::isfinite(Mantissa))
            throw std::invalid_argument("a wide number's mantissa is not finite: " +
                                        std::to_string(Mantissa));
        if (Mantissa == 0.0) return {};
        int E = 0;
        const double M = std::frexp(Mantissa, &E) * 2.0; // exact: 1 <= |M| < 2
        const std::int64_t Total = Exponent + E - 1;
        if (Total > MaxExponent || Total < -MaxExponent)
            throw std::out_of_range("a wide number's exponent is out of range: " + std::to_string(Total));
        return Raw(M, static_cast<std::int32_t>(Total));
    }

    double Mantissa() const { return M; }
    std::int32_t Exponent() const { return E; }
    bool IsZero() const { return M == 0.0; }

    // The nearest double (rounded once, to a subnormal or zero below the double range, to infinity above).
    double ToDouble() const {
        if (M == 0.0) return 0.0;
        if (E > 2000) return std::copysign(std::numeric_limits<double>::infinity(), M);
        if (E < -2000) return std::copysign(0.0, M);
        return std::ldexp(M, E);
    }

    cFloat53Exp32 operator-() const { return Raw(-M, E); }
    cFloat53Exp32 Abs() const { return Raw(std::fabs(M), E); }
    // Times 2^K, exact.
    cFloat53Exp32 Scaled(std::int32_t K) const { return M == 0.0 ? *this : Raw(M, E + K); }

    friend cFloat53Exp32 operator*(cFloat53Exp32 A, cFloat53Exp32 B) {
        return Normalised(A.M * B.M, A.E + B.E);
    }
    friend cFloat53Exp32 operator+(cFloat53Exp32 A, cFloat53Exp32 B) {
        if (A.E < B.E) std::swap(A, B);
        if (B.M == 0.0) return A;
        const std::int32_t K = A.E - B.E;
        if (K > 60) return A;
        return Normalised(A.M + std::ldexp(B.M, -K), A.E);
    }
    friend cFloat53Exp32 operator-(cFloat53Exp32 A, cFloat53Exp32 B) { return A + -B; }

    // Whether |A| < |B|.
    static bool AbsLess(cFloat53Exp32 A, cFloat53Exp32 B) {
        if (B.M == 0.0) return false;
        if (A.M == 0.0) return true;
        if (A.E != B.E) return A.E < B.E;
        return std::fabs(A.M) < std::fabs(B.M);
    }
    // The larger of |A| and |B|.
    static cFloat53Exp32 AbsMax(cFloat53Exp32 A, cFloat53Exp32 B) {
        return AbsLess(A, B) ? B.Abs() : A.Abs();
    }

    friend bool operator==(const cFloat53Exp32& A, const cFloat53Exp32& B) = default;

private:
    static constexpr cFloat53Exp32 Raw(double Mantissa, std::int32_t Exponent) {
        cFloat53Exp32 V;
        V.M = Mantissa;
        V.E = Exponent;
        return V;
    }
    // V * 2^Exponent for a V of 0 or 2^-62 <= |V| < 4, normalised by setting the double's exponent
    // field (V is normal, so its significand is already exact).
    static cFloat53Exp32 Normalised(double V, std::int32_t Exponent) {
        if (V == 0.0) return {};
        const std::uint64_t Bits = std::bit_cast<std::uint64_t>(V);
        const std::int32_t Shift = static_cast<std::int32_t>((Bits >> 52) & 0x7FF) - 1023;
        const double M =
            std::bit_cast<double>((Bits & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{1023} << 52));
        return Raw(M, Exponent + Shift);
    }

    double M = 0.0;
    std::int32_t E = ZeroExponent;
};
