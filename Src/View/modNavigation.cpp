#include "View/modNavigation.h"

#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

using modNavigation::cParsedRect;
using modNavigation::cPlaneRect;

using modNavigation::Quoted;

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

bool IsControl(char C) {
    return static_cast<unsigned char>(C) < 0x20 || C == 0x7f;
}

// Why Text is no rectangle for a control character other than the blanks between numbers: a NUL
// would cut the message that quotes it, and any other would break a line or command a terminal.
std::string ControlCharacterFault(std::string_view Text) {
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (!IsControl(Text[At]) || IsBlank(Text[At])) continue;
        char Code[8];
        std::snprintf(Code, sizeof Code, "0x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(Text[At])));
        const std::string What =
            Text[At] == '\0' ? "a NUL byte" : std::string("the control character ") + Code;
        return "the text holds " + What + " at byte " + std::to_string(At + 1);
    }
    return "";
}

// A number in the plain form with the locale's decimal separator in place of the point, as the
// caption writes them: "-0,5" under a comma locale. The point is read in every locale.
std::string WithPoint(std::string_view Token) {
    std::string Number(Token);
    const std::string Separator = NumberText::DecimalSeparator();
    if (Separator == "." || Number.find('.') != std::string::npos) return Number;
    for (std::size_t At = Number.find(Separator); At != std::string::npos;
         At = Number.find(Separator, At + 1))
        Number.replace(At, Separator.size(), ".");
    return Number;
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

// The digits of a number's text from its first one other than 0, up to its exponent: the digits
// it gives.
std::size_t SignificantDigits(std::string_view Token) {
    std::size_t Count = 0;
    for (char C : Token) {
        if (C == 'e' || C == 'E') break;
        if (C >= '1' && C <= '9')
            ++Count;
        else if (C == '0' && Count > 0)
            ++Count;
    }
    return Count;
}

// The four numbers of a text, each with a point for its decimals, and the rectangle they make.
cParsedRect ReadRect(const std::array<std::string, 4>& Texts, modNavigation::cPictureSize Size) {
    std::array<std::string_view, 4> Tokens;
    std::array<double, 4> Doubles{};
    bool AsDoubles = true;
    for (std::size_t I = 0; I < Texts.size(); ++I) {
        Tokens[I] = Texts[I];
        if (!Tokens[I].empty() && Tokens[I].front() == '+') Tokens[I].remove_prefix(1);
        const auto [End, Error] =
            std::from_chars(Tokens[I].data(), Tokens[I].data() + Tokens[I].size(), Doubles[I]);
        const bool Whole = End == Tokens[I].data() + Tokens[I].size();
        const auto Exact = cMpfrFloat::FromDecimal(Tokens[I], 64);
        // A number below the doubles' range is a place of a deep view; one above it is none.
        if (Error == std::errc::result_out_of_range && Whole && Exact &&
            std::abs(Exact->ToDouble()) > std::numeric_limits<double>::max())
            return {std::nullopt, Quoted(Texts[I]) + " is beyond the range of doubles"};
        if (!Exact && (Error != std::errc() || !Whole))
            return {std::nullopt, Quoted(Texts[I]) + " is not a number"};
        // "inf" and "nan" are numbers to the doubles, but no place.
        if (!Exact) return {std::nullopt, "the numbers must be finite"};
        if (Error != std::errc() || SignificantDigits(Tokens[I]) > 17) AsDoubles = false;
    }
    if (AsDoubles) {
        const cPlaneRect R{Doubles[0], Doubles[1], Doubles[2], Doubles[3]};
        if (!(R.Width > 0) || !(R.Height > 0))
            return {std::nullopt, "the width and the height must be above 0"};
        if (modNavigation::Resolvable(R, Size.Columns, Size.Rows)) return {cExactRect(R), ""};
    }
    // Read at the precision the rectangle needs, which its own values tell; a second reading at a
    // precision one rounding changed settles it.
    const auto ReadAt = [&Tokens](mpfr_prec_t Bits) {
        std::array<cMpfrFloat, 4> V{cMpfrFloat(Bits), cMpfrFloat(Bits), cMpfrFloat(Bits), cMpfrFloat(Bits)};
        for (std::size_t I = 0; I < Tokens.size(); ++I)
            V[I] = *cMpfrFloat::FromDecimal(Tokens[I], Bits);
        return V;
    };
    std::array<cMpfrFloat, 4> V = ReadAt(64);
    for (std::size_t I = 0; I < Tokens.size(); ++I)
        if (V[I].IsZero() && Tokens[I].find_first_of("123456789") < Tokens[I].find_first_of("eE"))
            return {std::nullopt, Quoted(Texts[I]) + " is beyond the exponent range"};
    // Before the precision it would take: past the range, a rectangle is none however it is read.
    for (std::size_t I = 0; I < Tokens.size(); ++I)
        if (std::string Fault = cExactRect::RangeFault(V[I], I >= 2); !Fault.empty())
            return {std::nullopt, std::move(Fault)};
    for (mpfr_prec_t Bits = 0; Bits != cExactRect::PrecisionFor(V[0], V[1], V[2], V[3]);) {
        Bits = cExactRect::PrecisionFor(V[0], V[1], V[2], V[3]);
        V = ReadAt(Bits);
    }
    cExactRect R(V[0], V[1], V[2], V[3]);
    if (std::string Fault = R.Fault(); !Fault.empty()) return {std::nullopt, Fault};
    return {std::move(R), ""};
}

// "(x=-2, y=-1.21, Width=3.2, Height=2.4)", the numbers in the system's number format.
cParsedRect ParseCaptionForm(std::string_view Text, modNavigation::cPictureSize Size) {
    static constexpr std::array<std::string_view, 4> Names{"x=", "y=", "Width=", "Height="};
    const std::string Separator = NumberText::DecimalSeparator();
    if (Text.size() < 2 || Text.back() != ')') return {std::nullopt, "the text does not end with ')'"};
    Text = Text.substr(1, Text.size() - 2);
    std::array<std::string, 4> Numbers;
    for (std::size_t I = 0; I < Names.size(); ++I) {
        if (Text.substr(0, Names[I].size()) != Names[I])
            return {std::nullopt, "'" + std::string(Names[I]) + "' is missing"};
        Text.remove_prefix(Names[I].size());
        // A comma followed by a blank ends a number; a comma inside one is the locale's separator.
        const std::size_t End = I + 1 < Names.size() ? Text.find(", ") : Text.size();
        if (End == std::string_view::npos) return {std::nullopt, "the four numbers are not all there"};
        std::string Number(Text.substr(0, End));
        if (Separator != ".")
            for (std::size_t At = Number.find(Separator); At != std::string::npos;
                 At = Number.find(Separator))
                Number.replace(At, Separator.size(), ".");
        // The caption writes exponents as "1.5E-20" and the extremes as "Inf" and "NaN".
        if (Number == "Inf" || Number == "-Inf" || Number == "NaN") Number = "nan";
        Numbers[I] = std::move(Number);
        Text.remove_prefix(End);
        if (I + 1 < Names.size()) Text.remove_prefix(2);
    }
    return ReadRect(Numbers, Size);
}

// The exact move Exact, or the move in doubles Doubles where R is doubles and the doubles of its
// result still resolve the picture.
template <typename cDoubleMove, typename cExactMove>
cExactRect Moved(const cExactRect& R, modNavigation::cPictureSize Size, cDoubleMove Doubles,
                 cExactMove Exact) {
    if (R.IsDoubles()) {
        const cPlaneRect InDoubles = Doubles(R.Nearest());
        if (modNavigation::Resolvable(InDoubles, Size.Columns, Size.Rows)) return cExactRect(InDoubles);
    }
    return Exact();
}

// V at Bits, for the arithmetic of a move.
cMpfrFloat At(const cMpfrFloat& V, mpfr_prec_t Bits) {
    return V.Rounded(Bits);
}

// The precision a move of R to extents Width x Height computes at: R's own or the deeper result's.
mpfr_prec_t WorkingBits(const cExactRect& R, const cMpfrFloat& Width, const cMpfrFloat& Height) {
    return std::max(R.Precision(), cExactRect::PrecisionFor(R.x, R.y, Width, Height));
}

} // namespace

namespace modNavigation {

cPlaneRect StartRect() {
    return {-2, -1.21, 3.2, 2.4};
}

cPlaneRect ZoomAbout(const cPlaneRect& R, double px, double py, double ViewWidth, double ViewHeight,
                     double Factor) {
    const double Width = R.Width * Factor, Height = R.Height * Factor;
    // The plane point under (px, py), as a drag maps it, keeps its place.
    const double PlaneX = px * R.Width / ViewWidth + R.x, PlaneY = py * R.Height / ViewHeight + R.y;
    return {PlaneX - px * Width / ViewWidth, PlaneY - py * Height / ViewHeight, Width, Height};
}

cPlaneRect ZoomAboutCentre(const cPlaneRect& R, double Factor) {
    const double Width = R.Width * Factor, Height = R.Height * Factor;
    return {R.x + (R.Width - Width) / 2, R.y + (R.Height - Height) / 2, Width, Height};
}

cPlaneRect Pan(const cPlaneRect& R, double Across, double Down) {
    return {R.x + Across * R.Width, R.y + Down * R.Height, R.Width, R.Height};
}

cPlaneRect Selection(const cPlaneRect& R, float x0, float y0, float x1, float y1, double ViewWidth,
                     double ViewHeight) {
    const double DownX = static_cast<double>(x0) * R.Width / ViewWidth + R.x;
    const double DownY = static_cast<double>(y0) * R.Height / ViewHeight + R.y;
    const double UpX = static_cast<double>(x1) * R.Width / ViewWidth + R.x;
    const double UpY = static_cast<double>(y1) * R.Height / ViewHeight + R.y;
    return {DownX, DownY, UpX - DownX, UpY - DownY};
}

cExactRect ZoomAbout(const cExactRect& R, double px, double py, double ViewWidth, double ViewHeight,
                     double Factor, cPictureSize Size) {
    return Moved(
        R, Size, [&](const cPlaneRect& D) { return ZoomAbout(D, px, py, ViewWidth, ViewHeight, Factor); },
        [&] {
            const cMpfrFloat Width = R.Width * Factor, Height = R.Height * Factor;
            const mpfr_prec_t Bits = WorkingBits(R, Width, Height);
            // The plane point under (px, py) keeps its place: x + t * Width = x' + t * Width'.
            const cMpfrFloat tx = cMpfrFloat(px, Bits) / ViewWidth, ty = cMpfrFloat(py, Bits) / ViewHeight;
            return cExactRect(At(R.x, Bits) + tx * (At(R.Width, Bits) - Width),
                              At(R.y, Bits) + ty * (At(R.Height, Bits) - Height), Width, Height);
        });
}

cExactRect ZoomAboutCentre(const cExactRect& R, double Factor, cPictureSize Size) {
    return Moved(
        R, Size, [&](const cPlaneRect& D) { return ZoomAboutCentre(D, Factor); },
        [&] {
            const cMpfrFloat Width = R.Width * Factor, Height = R.Height * Factor;
            const mpfr_prec_t Bits = WorkingBits(R, Width, Height);
            return cExactRect(At(R.x, Bits) + (At(R.Width, Bits) - Width) / 2.0,
                              At(R.y, Bits) + (At(R.Height, Bits) - Height) / 2.0, Width, Height);
        });
}

cExactRect Pan(const cExactRect& R, double Across, double Down, cPictureSize Size) {
    return Moved(
        R, Size, [&](const cPlaneRect& D) { return Pan(D, Across, Down); },
        [&] {
            const mpfr_prec_t Bits = WorkingBits(R, R.Width, R.Height);
            return cExactRect(At(R.x, Bits) + At(R.Width, Bits) * Across,
                              At(R.y, Bits) + At(R.Height, Bits) * Down, R.Width, R.Height);
        });
}

cExactRect Selection(const cExactRect& R, float x0, float y0, float x1, float y1, double ViewWidth,
                     double ViewHeight, cPictureSize Size) {
    return Moved(
        R, Size, [&](const cPlaneRect& D) { return Selection(D, x0, y0, x1, y1, ViewWidth, ViewHeight); },
        [&] {
            const double Across = static_cast<double>(x1) - x0, Down = static_cast<double>(y1) - y0;
            // The extents first: the precision follows from them.
            const mpfr_prec_t Bits =
                WorkingBits(R, R.Width * (Across / ViewWidth), R.Height * (Down / ViewHeight));
            const cMpfrFloat Width = At(R.Width, Bits) * (cMpfrFloat(Across, Bits) / ViewWidth);
            const cMpfrFloat Height = At(R.Height, Bits) * (cMpfrFloat(Down, Bits) / ViewHeight);
            return cExactRect(At(R.x, Bits) + At(R.Width, Bits) * (cMpfrFloat(x0, Bits) / ViewWidth),
                              At(R.y, Bits) + At(R.Height, Bits) * (cMpfrFloat(y0, Bits) / ViewHeight), Width,
                              Height);
        });
}

float ProportionalHeight(float SelectionWidth, float ViewWidth, float ViewHeight) {
    if (!(ViewWidth > 0)) return SelectionWidth;
    return static_cast<float>(static_cast<double>(SelectionWidth) * ViewHeight / ViewWidth);
}

bool Resolvable(const cPlaneRect& R, int Columns, int Rows) {
    for (double V : {R.x, R.y, R.Width, R.Height})
        if (!std::isfinite(V)) return false;
    if (!(R.Width > 0) || !(R.Height > 0)) return false;
    // Every step between neighbours must move: where the steps are far below the origin's last
    // digit, two columns round to the same x.
    const auto Distinct = [](double Origin, double Extent, int Count) {
        if (Count < 1) return true;
        const double Step = Extent / Count;
        if (!(Step > 0)) return false;
        double Previous = Origin;
        for (int I = 1; I < Count; ++I) {
            const double Here = static_cast<double>(I) * Step + Origin;
            if (Here == Previous) return false;
            Previous = Here;
        }
        return true;
    };
    return Distinct(R.x, R.Width, Columns) && Distinct(R.y, R.Height, Rows);
}

bool Resolvable(const cExactRect& R, cPictureSize Size) {
    return Resolvable(R.Nearest(), Size.Columns, Size.Rows);
}

std::string FormatRect(const cExactRect& R, cPictureSize Size) {
    if (R.IsDoubles() && Resolvable(R, Size)) return FormatRect(R.Nearest());
    std::string Text;
    for (const cMpfrFloat* V : {&R.x, &R.y, &R.Width, &R.Height}) {
        if (!Text.empty()) Text += ' ';
        Text += V->ToRoundTripText();
    }
    return Text;
}

std::string FormatRect(const cPlaneRect& R) {
    std::string Text;
    for (double V : {R.x, R.y, R.Width, R.Height}) {
        std::array<char, 64> Buffer{};
        const auto Result =
            std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), V, std::chars_format::general, 17);
        if (!Text.empty()) Text += ' ';
        Text.append(Buffer.data(), Result.ptr);
    }
    return Text;
}

std::string Quoted(std::string_view Piece, std::size_t Longest) {
    std::string Text = "'";
    for (const char C : Piece.substr(0, Longest)) {
        if (!IsControl(C)) {
            Text += C;
            continue;
        }
        char Code[8];
        std::snprintf(Code, sizeof Code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(C)));
        Text += Code;
    }
    return Text + (Piece.size() > Longest ? "...'" : "'");
}

bool IsNumberText(std::string_view Token) {
    std::string Number = WithPoint(Token);
    if (!Number.empty() && Number.front() == '+') Number.erase(0, 1);
    double Value = 0;
    const auto [End, Error] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
    return !Number.empty() && End == Number.data() + Number.size() &&
           (Error == std::errc() || Error == std::errc::result_out_of_range);
}

cParsedRect ParseRect(std::string_view Text, cPictureSize Size) {
    if (std::string Fault = ControlCharacterFault(Text); !Fault.empty())
        return {std::nullopt, std::move(Fault)};
    Text = Trimmed(Text);
    if (Text.empty()) return {std::nullopt, "the text is empty"};
    // The caption copied whole ends with its rectangle: "WorkerThreads: ..., OrvaneSet: (x=...)".
    if (const std::size_t At = Text.rfind("(x="); At != std::string_view::npos)
        return ParseCaptionForm(Text.substr(At), Size);
    if (Text.front() == '(') return ParseCaptionForm(Text, Size);

    std::vector<std::string_view> Tokens;
    // A fifth token already says enough.
    while (!Text.empty() && Tokens.size() <= 4) {
        std::size_t End = 0;
        while (End < Text.size() && !IsBlank(Text[End]))
            ++End;
        Tokens.push_back(Text.substr(0, End));
        Text = Trimmed(Text.substr(End));
    }
    if (Tokens.size() != 4)
        return {std::nullopt, "four numbers are needed (x y width height), not " +
                                  (Tokens.size() > 4 ? std::string("more") : std::to_string(Tokens.size()))};
    return ReadRect({WithPoint(Tokens[0]), WithPoint(Tokens[1]), WithPoint(Tokens[2]), WithPoint(Tokens[3])},
                    Size);
}

} // namespace modNavigation
