#pragma once
// A binary floating-point number of any precision and of MPFR's exponent range (far beyond doubles),
// owning its mpfr_t. Every operation rounds to nearest, ties to even, once; the precision of a result
// is the larger of its operands' (a double counts as 53 bits).

#include <mpfr.h>

#include <optional>
#include <string>
#include <string_view>

class cMpfrFloat {
public:
    // 0 with Bits of precision.
    explicit cMpfrFloat(mpfr_prec_t Bits = 64);
    // V exactly when Bits is at least 53, else V rounded.
    cMpfrFloat(double V, mpfr_prec_t Bits);
    cMpfrFloat(const cMpfrFloat& Other);
    cMpfrFloat(cMpfrFloat&& Other) noexcept;
    cMpfrFloat& operator=(const cMpfrFloat& Other);
    cMpfrFloat& operator=(cMpfrFloat&& Other) noexcept;
    ~cMpfrFloat();

    // The decimal number Text (digits with an optional sign, point and exponent; nothing before or
    // after) rounded to Bits; none when Text is no such number.
    static std::optional<cMpfrFloat> FromDecimal(std::string_view Text, mpfr_prec_t Bits);

    mpfr_prec_t Precision() const { return mpfr_get_prec(Value); }
    // This value rounded to Bits.
    cMpfrFloat Rounded(mpfr_prec_t Bits) const;
    // The nearest double (0 or an infinity beyond the doubles' range).
    double ToDouble() const;
    // Whether the value is a finite double exactly.
    bool IsDouble() const;
    bool IsFinite() const { return mpfr_number_p(Value) != 0; }
    bool IsZero() const { return mpfr_zero_p(Value) != 0; }
    // -1, 0 or 1.
    int Sign() const { return mpfr_sgn(Value); }
    // The binary exponent e of a finite value other than 0, which lies in [2^(e-1), 2^e) in
    // magnitude; 0 for 0.
    long Exponent() const;
    // The magnitude.
    cMpfrFloat Abs() const;

    // The value with SignificantDigits significant digits in the system's number format: the locale's
    // decimal separator, trailing zeros dropped, exponent form ("1.8E-157") where the decimal exponent
    // is below -4 or at least SignificantDigits, as a double is written in a caption.
    std::string ToText(int SignificantDigits = 15) const;
    // The fewest significant digits, at least 18, that read back to this value at its precision, with
    // a point for the decimals whatever the locale: "-1.99996619445037030418e-34". Text of at most 17
    // digits stands for a double; this never looks like one.
    std::string ToRoundTripText() const;
    // The value exactly, in hexadecimal: "-0x1.8p-3".
    std::string ToHexText() const;

    mpfr_srcptr Get() const { return Value; }
    mpfr_ptr Get() { return Value; }

    friend cMpfrFloat operator+(const cMpfrFloat& A, const cMpfrFloat& B);
    friend cMpfrFloat operator-(const cMpfrFloat& A, const cMpfrFloat& B);
    friend cMpfrFloat operator*(const cMpfrFloat& A, const cMpfrFloat& B);
    friend cMpfrFloat operator/(const cMpfrFloat& A, const cMpfrFloat& B);
    friend cMpfrFloat operator*(const cMpfrFloat& A, double B);
    friend cMpfrFloat operator/(const cMpfrFloat& A, double B);
    friend bool operator==(const cMpfrFloat& A, const cMpfrFloat& B) {
        return mpfr_equal_p(A.Value, B.Value) != 0;
    }
    friend bool operator<(const cMpfrFloat& A, const cMpfrFloat& B) {
        return mpfr_less_p(A.Value, B.Value) != 0;
    }

private:
    mpfr_t Value;
};
