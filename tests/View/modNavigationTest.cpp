// A rectangle from text as a user types or pastes it: decimal commas where the locale writes them,
// and control characters named rather than passed on into a message.

#include "View/modNavigation.h"
#include "Support/cCommaLocale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using modNavigation::cPlaneRect;

struct cTextCase {
    const char* Name;
    // A std::string rather than a C string, so that a case can carry a NUL byte in its middle.
    std::string Text;
    bool CommaLocale;
    // The rectangle read, or none when the text is refused.
    std::optional<cPlaneRect> Rect;
    // What the reason for a refusal holds.
    const char* Why = "";
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure report would dump the struct's raw bytes.
void PrintTo(const cTextCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class RectangleText : public ::testing::TestWithParam<cTextCase> {};

TEST_P(RectangleText, IsReadOrRefusedForItsReason) {
    const cTextCase& Case = GetParam();
    std::optional<cCommaLocale> Comma;
    if (Case.CommaLocale) {
        Comma.emplace();
        ASSERT_TRUE(Comma->Name) << "no locale with a decimal comma is installed";
    }
    const modNavigation::cParsedRect Parsed = modNavigation::ParseRect(Case.Text, {800, 600});
    // Ends the comma locale here, so that it covers the parse alone and not the checks and
    // messages below.
    Comma.reset();
    if (Case.Rect) {
        ASSERT_TRUE(Parsed.Rect) << Parsed.Error;
        // Exact equality: "0,01" must give the same double as the literal 0.01 in Typed.
        EXPECT_EQ(Parsed.Rect->Nearest(), *Case.Rect);
        return;
    }
    // The message may dereference Parsed.Rect, since GoogleTest evaluates the streamed part only
    // when the assertion fails, that is, when there is a rectangle.
    ASSERT_FALSE(Parsed.Rect) << modNavigation::FormatRect(Parsed.Rect->Nearest());
    EXPECT_NE(Parsed.Error.find(Case.Why), std::string::npos) << Parsed.Error;
    // Searches for the character itself; as a C string, "\0" would count as empty and be found at
    // once.
    EXPECT_EQ(Parsed.Error.find('\0'), std::string::npos);
}

const cPlaneRect Typed{-0.5, 0.1, 0.01, 0.0075};

// Byte positions in the reasons count from 1: eight characters precede the NUL, so it is byte 9,
// and five precede the escape, so it is byte 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectangleText,
    ::testing::Values(cTextCase{"DecimalCommasUnderACommaLocale", "-0,5 0,1 0,01 0,0075", true, Typed},
                      cTextCase{"PointsUnderACommaLocaleToo", "-0.5 0.1 0.01 0.0075", true, Typed},
                      cTextCase{"CommasAndTabsAndExponents", " -0,5\t1e-1\n0,01 7,5e-3 ", true, Typed},
                      cTextCase{"DecimalCommasAreNoNumbersUnderAPointLocale", "-0,5 0,1 0,01 0,0075", false,
                                std::nullopt, "'-0,5' is not a number"},
                      cTextCase{"APointAndACommaInOneNumber", "1.000,5 0,1 0,01 0,0075", true, std::nullopt,
                                "'1.000,5' is not a number"},
                      cTextCase{"ANulIsNamed", std::string("-0.5 0.1\0 0.01 0.0075", 22), false, std::nullopt,
                                "a NUL byte at byte 9"},
                      cTextCase{"AnEscapeIsNamed", "-0.5 \x1b[2J 0.01 0.0075", false, std::nullopt,
                                "the control character 0x1B at byte 6"},
                      cTextCase{"PastTheDoublesAtTheOuterEnd", "-1e308 -1e308 2e308 1e308", false,
                                std::nullopt, "'2e308' is beyond the range of doubles"}),
    [](const ::testing::TestParamInfo<cTextCase>& Info) { return std::string(Info.param.Name); });

TEST(QuotedText, WritesControlCharactersAsCodesAndCutsLongPieces) {
    EXPECT_EQ(modNavigation::Quoted(std::string("1 2\0 3", 6)), "'1 2\\x00 3'");
    EXPECT_EQ(modNavigation::Quoted("\x1b]0;title\x07"), "'\\x1B]0;title\\x07'");
    // Of ten characters the limit 4 keeps "0123"; the dots come on top of it.
    EXPECT_EQ(modNavigation::Quoted("0123456789", 4), "'0123...'");
}

} // namespace
