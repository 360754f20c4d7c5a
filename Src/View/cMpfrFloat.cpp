/*
 * Wraps MPFR's C functions so that each number owns its storage, and converts numbers to text and
 * back. Every constructor initialises Value before using it, and each arithmetic result is created
 * at its final precision and then filled by one rounded call. Both decimal writers get bare digits
 * and an exponent from DecimalDigits, then place the sign and the point themselves. FromDecimal
 * lets IsDecimalNumber judge the text before MPFR parses it.
 */
#include "View/cMpfrFloat.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace {

// The text MPFR allocated, released however the caller leaves.
struct cMpfrText {
    char* Text;
    // MPFR allocates its strings with its own allocator, so they must go back through
    // mpfr_free_str, not free or delete.
    ~cMpfrText() { mpfr_free_str(Text); }
};

// The significant digits of V (V finite and not 0) rounded to Digits, without the sign, and the
// decimal exponent E of the value d.ddd x 10^E they stand for.
std::string DecimalDigits(mpfr_srcptr V, std::size_t Digits, long& DecimalExponent) {
    // For example, -0.025 at 3 digits comes from MPFR as "-250" with Exponent -1; the result is
    // "250" with DecimalExponent -2, and the caller adds the sign.
    mpfr_exp_t Exponent = 0;
    const cMpfrText Text{mpfr_get_str(nullptr, &Exponent, 10, Digits, V, MPFR_RNDN)};
    if (Text.Text == nullptr) throw std::runtime_error("cMpfrFloat: the number cannot be written");
    std::string Result = Text.Text[0] == '-' ? Text.Text + 1 : Text.Text;
    // MPFR's digits stand for 0.ddd x 10^Exponent.
    DecimalExponent = static_cast<long>(Exponent) - 1;
    return Result;
}

// Whether Text is a decimal number: an optional sign, digits with at most one point among them (at
// least one digit), then optionally e or E, an optional sign and digits.
bool IsDecimalNumber(std::string_view Text) {
    std::size_t At = 0;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
    std::size_t Digits = 0;
    bool Point = false;
    for (; At < Text.size(); ++At) {
        if (Text[At] >= '0' && Text[At] <= '9')
            ++Digits;
        else if (Text[At] == '.' && !Point)
            Point = true;
        else
            break;
    }
    // So "5." and ".5" pass, while "." and "e5" do not. A second point ends the loop above and
    // then fails as it is no e.
    if (Digits == 0) return false;
    if (At == Text.size()) return true;
    if (Text[At] != 'e' && Text[At] != 'E') return false;
    ++At;
    if (At < Text.size() && (Text[At] == '+' || Text[At] == '-')) ++At;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (At == Text.size()) return false;
    for (; At < Text.size(); ++At)
        if (Text[At] < '0' || Text[At] > '9') return false;
    return true;
}

mpfr_prec_t Wider(const cMpfrFloat& A, const cMpfrFloat& B) {
    return std::max(A.Precision(), B.Precision());
}

} // namespace

cMpfrFloat::cMpfrFloat(mpfr_prec_t Bits) {
    mpfr_init2(Value, Bits);
    // mpfr_init2 leaves the value a NaN, so the zero has to be set.
    mpfr_set_zero(Value, 1);
}

cMpfrFloat::cMpfrFloat(double V, mpfr_prec_t Bits) {
    mpfr_init2(Value, Bits);
    mpfr_set_d(Value, V, MPFR_RNDN);
}

cMpfrFloat::cMpfrFloat(const cMpfrFloat& Other) {
    mpfr_init2(Value, Other.Precision());
    // Exact, since the precision is the same on both sides.
    mpfr_set(Value, Other.Value, MPFR_RNDN);
}

cMpfrFloat::cMpfrFloat(cMpfrFloat&& Other) noexcept {
    // The moved-from number stays a valid 0 of the least precision.
    mpfr_init2(Value, MPFR_PREC_MIN);
    mpfr_set_zero(Value, 1);
    mpfr_swap(Value, Other.Value);
}

cMpfrFloat& cMpfrFloat::operator=(const cMpfrFloat& Other) {
    // mpfr_set_prec discards the value it is called on, so assigning a number to itself would lose
    // it.
    if (this == &Other) return *this;
    mpfr_set_prec(Value, Other.Precision());
    mpfr_set(Value, Other.Value, MPFR_RNDN);
    return *this;
}

cMpfrFloat& cMpfrFloat::operator=(cMpfrFloat&& Other) noexcept {
    // Other receives this number's former storage and releases it in its own destructor.
    mpfr_swap(Value, Other.Value);
    return *this;
}

cMpfrFloat::~cMpfrFloat() {
    mpfr_clear(Value);
}

std::optional<cMpfrFloat> cMpfrFloat::FromDecimal(std::string_view Text, mpfr_prec_t Bits) {
    // mpfr_set_str would also take leading white space and names such as "nan" and "inf"; the
    // check keeps them out.
    if (!IsDecimalNumber(Text)) return std::nullopt;
    cMpfrFloat Result(Bits);
    // A string_view need not end in a null character, which mpfr_set_str relies on.
    const std::string Terminated(Text);
    if (mpfr_set_str(Result.Value, Terminated.c_str(), 10, MPFR_RNDN) != 0) return std::nullopt;
    return Result;
}

cMpfrFloat cMpfrFloat::Rounded(mpfr_prec_t Bits) const {
    cMpfrFloat Result(Bits);
    mpfr_set(Result.Value, Value, MPFR_RNDN);
    return Result;
}

double cMpfrFloat::ToDouble() const {
    return mpfr_get_d(Value, MPFR_RNDN);
}

bool cMpfrFloat::IsDouble() const {
    const double D = ToDouble();
    // IsFinite is needed beside the comparison: mpfr_cmp_d also returns 0 for a NaN, which would
    // read as equal.
    return IsFinite() && std::abs(D) <= std::numeric_limits<double>::max() && mpfr_cmp_d(Value, D) == 0;
}

long cMpfrFloat::Exponent() const {
    // mpfr_get_exp is defined only for finite numbers other than 0.
    if (!IsFinite() || IsZero()) return 0;
    return static_cast<long>(mpfr_get_exp(Value));
}

cMpfrFloat cMpfrFloat::Abs() const {
    cMpfrFloat Result(Precision());
    mpfr_abs(Result.Value, Value, MPFR_RNDN);
    return Result;
}

std::string cMpfrFloat::ToText(int SignificantDigits) const {
    if (mpfr_nan_p(Value)) return "NaN";
    if (mpfr_inf_p(Value)) return Sign() < 0 ? "-Inf" : "Inf";
    if (IsZero()) return "0";
    long Exponent = 0;
    std::string Digits = DecimalDigits(Value, static_cast<std::size_t>(SignificantDigits), Exponent);
    while (Digits.size() > 1 && Digits.back() == '0')
        Digits.pop_back();

    const std::string Separator = NumberText::DecimalSeparator();
    std::string Text = Sign() < 0 ? "-" : "";
    // At 15 digits, 0.00001 has Exponent -5 and becomes "1E-05", the exponent padded to two
    // digits.
    if (Exponent < -4 || Exponent >= SignificantDigits) {
        Text += Digits[0];
        if (Digits.size() > 1) Text += Separator + Digits.substr(1);
        const std::string Magnitude = std::to_string(std::labs(Exponent));
        return Text + "E" + (Exponent < 0 ? "-" : "+") + (Magnitude.size() < 2 ? "0" : "") + Magnitude;
    }
    if (Exponent < 0)
        return Text + "0" + Separator + std::string(static_cast<std::size_t>(-Exponent - 1), '0') + Digits;
    // 1234.5 has the digits "12345" and Exponent 3, so four of them stand before the separator;
    // 1500 has only "15" left after the zeros were dropped and gets two back.
    const auto IntegerDigits = static_cast<std::size_t>(Exponent) + 1;
    if (Digits.size() <= IntegerDigits)
        return Text + Digits + std::string(IntegerDigits - Digits.size(), '0');
    return Text + Digits.substr(0, IntegerDigits) + Separator + Digits.substr(IntegerDigits);
}

std::string cMpfrFloat::ToRoundTripText() const {
    if (!IsFinite()) return mpfr_nan_p(Value) ? "nan" : (Sign() < 0 ? "-inf" : "inf");
    if (IsZero()) return "0";
    // Enough digits always read back; fewer often do. Each candidate is checked by reading it back.
    const auto ReadsBack = [this](std::size_t Digits) {
        long Exponent = 0;
        const std::string Candidate = DecimalDigits(Value, Digits, Exponent);
        cMpfrFloat Back(Precision());
        // Candidate stands for d.ddd x 10^Exponent; with all its digits after the point the
        // exponent is one higher.
        const std::string Scientific = "0." + Candidate + "e" + std::to_string(Exponent + 1);
        mpfr_set_str(Back.Value, Scientific.c_str(), 10, MPFR_RNDN);
        // Candidate carries no sign, so the magnitudes are compared; rounding to nearest treats
        // both signs alike.
        return mpfr_cmpabs(Back.Value, Value) == 0;
    };
    // The search halves the gap between TooFew and Enough, and Enough is at each step a count that
    // reads back. At 64 bits it starts at 21 and tries 19, then 18 if that read back, else 20.
    // TooFew starts at 17 and is itself never tried, so the result has at least 18 digits.
    std::size_t Enough = std::max<std::size_t>(18, mpfr_get_str_ndigits(10, Precision()));
    std::size_t TooFew = 17;
    while (Enough - TooFew > 1) {
        const std::size_t Middle = TooFew + (Enough - TooFew) / 2;
        (ReadsBack(Middle) ? Enough : TooFew) = Middle;
    }
    long Exponent = 0;
    // Trailing zeros stay here, unlike in ToText: without them the text could shrink to 17 digits
    // or fewer, the form that stands for a double.
    const std::string Digits = DecimalDigits(Value, Enough, Exponent);

    std::string Text = Sign() < 0 ? "-" : "";
    // Plain digits near 1, an exponent beyond them, as a double's text in the general format.
    if (Exponent < -5 || Exponent >= static_cast<long>(std::max<std::size_t>(Digits.size(), 17))) {
        Text += Digits[0];
        if (Digits.size() > 1) Text += "." + Digits.substr(1);
        return Text + "e" + (Exponent < 0 ? "-" : "+") + std::to_string(std::labs(Exponent));
    }
    if (Exponent < 0) return Text + "0." + std::string(static_cast<std::size_t>(-Exponent - 1), '0') + Digits;
    const auto IntegerDigits = static_cast<std::size_t>(Exponent) + 1;
    if (Digits.size() <= IntegerDigits)
        return Text + Digits + std::string(IntegerDigits - Digits.size(), '0');
    return Text + Digits.substr(0, IntegerDigits) + "." + Digits.substr(IntegerDigits);
}

std::string cMpfrFloat::ToHexText() const {
    char* Raw = nullptr;
    if (mpfr_asprintf(&Raw, "%Ra", Value) < 0)
        throw std::runtime_error("cMpfrFloat: the number cannot be written");
    // Takes over Raw only once mpfr_asprintf has succeeded; the returned string is a copy made
    // before the release.
    const cMpfrText Text{Raw};
    return Text.Text;
}

cMpfrFloat operator+(const cMpfrFloat& A, const cMpfrFloat& B) {
    cMpfrFloat Result(Wider(A, B));
    mpfr_add(Result.Value, A.Value, B.Value, MPFR_RNDN);
    return Result;
}

cMpfrFloat operator-(const cMpfrFloat& A, const cMpfrFloat& B) {
    cMpfrFloat Result(Wider(A, B));
    mpfr_sub(Result.Value, A.Value, B.Value, MPFR_RNDN);
    return Result;
}

cMpfrFloat operator*(const cMpfrFloat& A, const cMpfrFloat& B) {
    cMpfrFloat Result(Wider(A, B));
    mpfr_mul(Result.Value, A.Value, B.Value, MPFR_RNDN);
    return Result;
}

cMpfrFloat operator/(const cMpfrFloat& A, const cMpfrFloat& B) {
    cMpfrFloat Result(Wider(A, B));
    mpfr_div(Result.Value, A.Value, B.Value, MPFR_RNDN);
    return Result;
}

cMpfrFloat operator*(const cMpfrFloat& A, double B) {
    // At least 53 bits, so that a shorter A does not cut the result below the precision of the
    // double.
    cMpfrFloat Result(std::max<mpfr_prec_t>(A.Precision(), 53));
    mpfr_mul_d(Result.Value, A.Value, B, MPFR_RNDN);
    return Result;
}

cMpfrFloat operator/(const cMpfrFloat& A, double B) {
    cMpfrFloat Result(std::max<mpfr_prec_t>(A.Precision(), 53));
    mpfr_div_d(Result.Value, A.Value, B, MPFR_RNDN);
    return Result;
}
