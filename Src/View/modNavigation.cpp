#include "View/modNavigation.h"

#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using modNavigation::cParsedRect;
using modNavigation::cPlaneRect;

// One number of the text, read whatever the locale; none unless the whole token is a number.
std::optional<double> ReadNumber(std::string_view Token) {
    if (!Token.empty() && Token.front() == '+') Token.remove_prefix(1);
    double Value = 0;
    const auto [End, Error] = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
    if (Error != std::errc() || End != Token.data() + Token.size()) return std::nullopt;
    return Value;
}

// A piece of the text quoted for a message, cut short when it is long (a clipboard may hold anything).
std::string Quoted(std::string_view Piece) {
    constexpr std::size_t Longest = 40;
    return "'" + std::string(Piece.substr(0, Longest)) + (Piece.size() > Longest ? "...'" : "'");
}

// Why Token is no number, telling apart digits beyond what a double holds.
std::string NotANumber(std::string_view Token) {
    std::string_view Digits = Token;
    if (!Digits.empty() && Digits.front() == '+') Digits.remove_prefix(1);
    double Value = 0;
    const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    if (Error == std::errc::result_out_of_range && End == Digits.data() + Digits.size())
        return Quoted(Token) + " is beyond the range of doubles";
    return Quoted(Token) + " is not a number";
}

bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\n' || C == '\r';
}

std::string_view Trimmed(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

cParsedRect Checked(const std::array<double, 4>& V) {
    for (double Value : V)
        if (!std::isfinite(Value)) return {std::nullopt, "the numbers must be finite"};
    if (!(V[2] > 0) || !(V[3] > 0)) return {std::nullopt, "the width and the height must be above 0"};
    return {cPlaneRect{V[0], V[1], V[2], V[3]}, ""};
}

// "(x=-2, y=-1.21, Width=3.2, Height=2.4)", the numbers in the system's number format.
cParsedRect ParseCaptionForm(std::string_view Text) {
    static constexpr std::array<std::string_view, 4> Names{"x=", "y=", "Width=", "Height="};
    const std::string Separator = NumberText::DecimalSeparator();
    if (Text.size() < 2 || Text.back() != ')') return {std::nullopt, "the text does not end with ')'"};
    Text = Text.substr(1, Text.size() - 2);
    std::array<double, 4> Values{};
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
        const auto Value = ReadNumber(Number);
        if (!Value) {
            if (Number == "Inf" || Number == "-Inf" || Number == "NaN")
                Values[I] = std::nan("");
            else
                return {std::nullopt, NotANumber(Number)};
        } else {
            Values[I] = *Value;
        }
        Text.remove_prefix(End);
        if (I + 1 < Names.size()) Text.remove_prefix(2);
    }
    return Checked(Values);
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

cParsedRect ParseRect(std::string_view Text) {
    Text = Trimmed(Text);
    if (Text.empty()) return {std::nullopt, "the text is empty"};
    // The caption copied whole ends with its rectangle: "WorkerThreads: ..., OrvaneSet: (x=...)".
    if (const std::size_t At = Text.rfind("(x="); At != std::string_view::npos)
        return ParseCaptionForm(Text.substr(At));
    if (Text.front() == '(') return ParseCaptionForm(Text);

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
    std::array<double, 4> Values{};
    for (std::size_t I = 0; I < Tokens.size(); ++I) {
        const auto Value = ReadNumber(Tokens[I]);
        if (!Value) return {std::nullopt, NotANumber(Tokens[I])};
        Values[I] = *Value;
    }
    return Checked(Values);
}

} // namespace modNavigation
