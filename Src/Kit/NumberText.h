#pragma once
// The system's standard conversion of numbers to text, shared by Variant and the window caption.

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace NumberText {

// The decimal separator of the user's locale (LC_NUMERIC), "." in the "C" locale.
inline std::string DecimalSeparator() {
    const std::lconv* Conv = std::localeconv();
    if (Conv == nullptr || Conv->decimal_point == nullptr || Conv->decimal_point[0] == '\0') return ".";
    return Conv->decimal_point;
}

// Writes V with at most SignificantDigits significant digits, rounded to nearest, trailing zeros of
// the fraction dropped (and the separator with them), a leading zero kept below 1, and exponent form
// ("1E+20", "1.5E-20": the letter E, the sign and at least two digits) where the decimal exponent is
// below -4 or at least SignificantDigits. NaN and infinities are written "NaN", "Inf" and "-Inf".
inline std::string FormatDouble(double V, int SignificantDigits = 15) {
    if (std::isnan(V)) return "NaN";
    if (std::isinf(V)) return V < 0 ? "-Inf" : "Inf";
    if (V == 0) return "0";

    // %.*e gives the correctly rounded digits and the decimal exponent after rounding.
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%+.*e", SignificantDigits - 1, V);
    const bool Negative = Buffer[0] == '-';
    std::string Digits;
    const char* P = Buffer + 1;
    for (; *P != 'e'; ++P)
        if (*P >= '0' && *P <= '9') Digits.push_back(*P);
    const int Exponent = std::atoi(P + 1);
    while (Digits.size() > 1 && Digits.back() == '0')
        Digits.pop_back();

    const std::string Separator = DecimalSeparator();
    std::string Text = Negative ? "-" : "";
    if (Exponent < -4 || Exponent >= SignificantDigits) {
        Text += Digits[0];
        if (Digits.size() > 1) Text += Separator + Digits.substr(1);
        char ExponentText[16];
        std::snprintf(ExponentText, sizeof ExponentText, "E%c%02d", Exponent < 0 ? '-' : '+',
                      std::abs(Exponent));
        return Text + ExponentText;
    }
    if (Exponent < 0) return Text + "0" + Separator + std::string(-Exponent - 1, '0') + Digits;
    const std::size_t IntegerDigits = static_cast<std::size_t>(Exponent) + 1;
    if (Digits.size() <= IntegerDigits)
        return Text + Digits + std::string(IntegerDigits - Digits.size(), '0');
    return Text + Digits.substr(0, IntegerDigits) + Separator + Digits.substr(IntegerDigits);
}

// Single-precision values are written with the 7 digits that they carry.
inline std::string FormatSingle(float V) {
    return FormatDouble(V, 7);
}

} // namespace NumberText
