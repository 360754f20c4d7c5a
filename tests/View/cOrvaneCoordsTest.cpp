/*
 * Checks the text that four numbers, a place and its extents, give for the caption, and that a
 * clone shares no field with its source. Values enter either as Variants through SetValues or as
 * an exact rectangle, parsed from text, through SetExact, and ToString gives the text to compare.
 * The comparison is of whole strings, so one changed digit, blank or exponent sign fails a test.
 */
#include "View/cOrvaneCoords.h"
#include "Support/FakeKit.h"
#include "Support/cCommaLocale.h"
#include "View/modNavigation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Name also ends the generated test's name, so GoogleTest needs it unique and made of letters,
// digits and underscores.
struct cTextCase {
    const char* Name;
    Variant x, y, Width, Height;
    const char* Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// cTextCase.
void PrintTo(const cTextCase& Case, std::ostream* Out) {
    *Out << Case.Name << " (x " << Case.x.ToText() << ", y " << Case.y.ToText() << ", Width "
         << Case.Width.ToText() << ", Height " << Case.Height.ToText() << ")";
}

class OrvaneCoordsText : public ::testing::TestWithParam<cTextCase> {
protected:
    cFakeKitScope Kit;
};

TEST_P(OrvaneCoordsText, WritesTheCaptionText) {
    const auto& Case = GetParam();
    cOrvaneCoords Coords;
    Coords.SetValues(Case.x, Case.y, Case.Width, Case.Height);
    EXPECT_EQ(Coords.ToString(), Case.Expected);
}

// Numbers show at most 15 significant digits: 2/3 ends in a rounded 7, and 123456789012345678
// becomes 1.23456789012346E+17. In the last row true is written as -1 and an empty Variant as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrvaneCoordsText,
    ::testing::Values(cTextCase{"StartRectangle", Variant(std::int16_t{-2}), -1.21, 3.2, 2.4,
                                "(x=-2, y=-1.21, Width=3.2, Height=2.4)"},
                      cTextCase{"FieldsInCaptionOrder", 1.0, 2.0, 3.0, 4.0, "(x=1, y=2, Width=3, Height=4)"},
                      cTextCase{"Thirds", 1.0 / 3, 2.0 / 3, -0.5, 0.0,
                                "(x=0.333333333333333, y=0.666666666666667, Width=-0.5, Height=0)"},
                      cTextCase{"ExponentForm", 1e20, 1.5e-20, -1e20, 123456789012345678.0,
                                "(x=1E+20, y=1.5E-20, Width=-1E+20, Height=1.23456789012346E+17)"},
                      cTextCase{"Integers", Variant(std::int32_t{7}), Variant(std::int16_t{-3}),
                                Variant(true), Variant(), "(x=7, y=-3, Width=-1, Height=0)"}),
    [](const ::testing::TestParamInfo<cTextCase>& Info) { return std::string(Info.param.Name); });

// At depth the caption keeps its form, and the extents show their magnitude, never 0.
TEST(OrvaneCoords, TheCaptionAtDepthShowsTheExtentsMagnitude) {
    cFakeKitScope Kit;
    struct cCase {
        const char* Text;
        const char* Caption;
    };
    // Extents such as 1e-5000 lie far below the smallest double, about 4.9e-324, so a conversion
    // to double on the way would write 0.
    for (const cCase& C :
         {cCase{"-1."
                "99996619445037030418434688506350579675531241540724851511761922944801584242342684381376129778"
                "868913812"
                " -3."
                "0013824367909383240724973039775924987346831190773335270174257280120474975614823581185647299e"
                "-34"
                " 1.8e-157 1.35e-157",
                "(x=-1.99996619445037, y=-3.00138243679094E-34, Width=1.8E-157, Height=1.35E-157)"},
          cCase{"0.25 -0.5 1e-5000 7.5e-5001", "(x=0.25, y=-0.5, Width=1E-5000, Height=7.5E-5001)"},
          cCase{"0.25 -0.5 2.5e-12 1e-400", "(x=0.25, y=-0.5, Width=2.5E-12, Height=1E-400)"}}) {
        const auto Parsed = modNavigation::ParseRect(C.Text, {800, 600});
        ASSERT_TRUE(Parsed.Rect) << Parsed.Error;
        cOrvaneCoords Coords;
        Coords.SetExact(*Parsed.Rect);
        EXPECT_EQ(Coords.ToString(), C.Caption);
        // The caption copied reads back to the same place, as far as its digits go.
        const auto Back = modNavigation::ParseRect(Coords.ToString(), {800, 600});
        ASSERT_TRUE(Back.Rect) << Back.Error;
        // Width has few digits and comes back whole; x in the first row was cut to 15 digits and
        // could not.
        EXPECT_EQ(Back.Rect->Width.ToText(), Parsed.Rect->Width.ToText());
    }
}

TEST(OrvaneCoords, NewObjectIsAllZero) {
    cFakeKitScope Kit;
    EXPECT_EQ(cOrvaneCoords().ToString(), "(x=0, y=0, Width=0, Height=0)");
}

TEST(OrvaneCoords, CommaLocaleWritesCommas) {
    cFakeKitScope Kit;
    // Declared outside the block so that the comparison runs after Comma is gone.
    std::string Text;
    {
        const cCommaLocale Comma;
        // A machine without such a locale fails here instead of skipping the test.
        ASSERT_TRUE(Comma.Name) << "no locale with a decimal comma is installed: scripts/bootstrap.sh "
                                   "generates de_DE.UTF-8";
        cOrvaneCoords Coords;
        Coords.SetValues(Variant(std::int16_t{-2}), -1.21, 3.2, 2.4);
        Text = Coords.ToString();
    }
    EXPECT_EQ(Text, "(x=-2, y=-1,21, Width=3,2, Height=2,4)");
}

TEST(OrvaneCoords, CloneIsIndependentBothWays) {
    cFakeKitScope Kit;
    cOrvaneCoords Source;
    // These values are exact in binary, so the checks below can use plain equality.
    Source.SetValues(1.5, -2.5, 3.25, 4.125);
    const auto Copy = Source.Clone();
    EXPECT_EQ(Copy->ToString(), Source.ToString());

    // Two fields change on the copy and the other two on the source, so each of the four is
    // checked for sharing.
    Copy->x = 9;
    Copy->Height = 8;
    EXPECT_EQ(Source.x, 1.5);
    EXPECT_EQ(Source.Height, 4.125);

    Source.y = 7;
    Source.Width = 6;
    EXPECT_EQ(Copy->y, -2.5);
    EXPECT_EQ(Copy->Width, 3.25);
}

} // namespace
