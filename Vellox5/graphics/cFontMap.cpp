/*
 * Chooses the font family for a name and turns text into valid UTF-8 for cairo. ToUnicode decodes
 * one code at a time, translates it when the symbol font is in use, and encodes it again, so
 * Resolve's Symbol flag must be passed along with the text.
 */
#include "cFontMap.h"

#include <cstdint>

namespace {

// Folds only the ASCII letters, independently of the locale.
bool EqualsIgnoringCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t I = 0; I < A.size(); ++I) {
        auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; };
        if (Lower(A[I]) != Lower(B[I])) return false;
    }
    return true;
}

// The code point of the valid UTF-8 sequence at Text[At] and its length, or length 0 when invalid.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view Text, std::size_t At) {
    const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Text[I]); };
    const std::uint8_t Lead = Byte(At);
    if (Lead < 0x80) return {Lead, 1};
    std::size_t Length = 0;
    char32_t Code = 0;
    // The smallest code that needs this length. The bytes C0 80 decode to 0, below 0x80, and are
    // refused as overlong.
    char32_t Least = 0;
    if ((Lead & 0xE0) == 0xC0)
        Length = 2, Code = Lead & 0x1F, Least = 0x80;
    else if ((Lead & 0xF0) == 0xE0)
        Length = 3, Code = Lead & 0x0F, Least = 0x800;
    else if ((Lead & 0xF8) == 0xF0)
        Length = 4, Code = Lead & 0x07, Least = 0x10000;
    else
        return {0, 0};
    if (At + Length > Text.size()) return {0, 0};
    for (std::size_t I = 1; I < Length; ++I) {
        if ((Byte(At + I) & 0xC0) != 0x80) return {0, 0};
        // For E2 82 AC the code grows from 0x02 to 0x82 to 0x20AC.
        Code = (Code << 6) | (Byte(At + I) & 0x3F);
    }
    // Overlong forms, surrogates and codes past Unicode are not valid UTF-8.
    if (Code < Least || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF) return {0, 0};
    return {Code, Length};
}

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out.push_back(static_cast<char>(Code));
    } else if (Code < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else if (Code < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    }
}

// Works on decoded codes, so a lone byte E7 and the UTF-8 pair C3 A7 both become the left arrow.
char32_t SymbolCode(char32_t Code) {
    switch (Code) {
    case 0xE7:
        return 0x2B05; // leftwards black arrow
    case 0xE8:
        return 0x27A1; // black rightwards arrow
    default:
        return Code;
    }
}

} // namespace

cFontMap::cFont cFontMap::Resolve(std::string_view Name) {
    if (EqualsIgnoringCase(Name, "WingDings")) return {"DejaVu Sans", true};
    return {std::string(Name), false};
}

std::string cFontMap::ToUnicode(std::string_view Text, bool Symbol) {
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size();) {
        auto [Code, Length] = DecodeUtf8(Text, At);
        // Only the one bad byte is used up and decoding starts afresh at the next. A lone E9 is
        // written out as C3 A9.
        if (Length == 0) Code = static_cast<std::uint8_t>(Text[At]), Length = 1;
        AppendUtf8(Out, Symbol ? SymbolCode(Code) : Code);
        At += Length;
    }
    return Out;
}
