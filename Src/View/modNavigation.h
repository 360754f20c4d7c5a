#pragma once
// The arithmetic of moving the view, apart from the view itself: zooming about a point, panning,
// the start rectangle, the proportional selection, whether doubles can still tell a picture's
// pixels apart, and the rectangle as text that reads back to the same rectangle.
//
// Every move comes twice: in doubles, and at any depth on the exact rectangle. A move of an exact
// rectangle that holds doubles is made in doubles, exactly as ever, wherever its result's doubles
// still tell the picture's pixels apart; only past that, or from a rectangle that is no longer
// doubles, is it made at the precision the depth needs, each value rounded to nearest once.

#include "View/cExactRect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modNavigation {

// A rectangle of the plane: the point of the top-left pixel and the extents of the whole view.
struct cPlaneRect {
    double x = 0, y = 0, Width = 0, Height = 0;
    bool operator==(const cPlaneRect&) const = default;
};

// The rectangle the view starts with.
cPlaneRect StartRect();

// R zoomed by Factor (2 doubles the extents, 0.5 halves them) about the view point (px, py) of a
// view ViewWidth x ViewHeight units large: the plane point under (px, py) stays under it.
cPlaneRect ZoomAbout(const cPlaneRect& R, double px, double py, double ViewWidth, double ViewHeight,
                     double Factor);
// R zoomed by Factor about its centre.
cPlaneRect ZoomAboutCentre(const cPlaneRect& R, double Factor);
// R moved by the fractions Across and Down of its own width and height.
cPlaneRect Pan(const cPlaneRect& R, double Across, double Down);

// The rectangle from the view point (x0, y0) to (x1, y1) of R, shown in a view ViewWidth x
// ViewHeight units large: its top-left corner and extents as a drag maps them.
cPlaneRect Selection(const cPlaneRect& R, float x0, float y0, float x1, float y1, double ViewWidth,
                     double ViewHeight);

// The picture the doubles are judged on: its pixels across and down.
struct cPictureSize {
    std::int32_t Columns = 0, Rows = 0;
};

// The same moves at any depth, for a picture of Size.
cExactRect ZoomAbout(const cExactRect& R, double px, double py, double ViewWidth, double ViewHeight,
                     double Factor, cPictureSize Size);
cExactRect ZoomAboutCentre(const cExactRect& R, double Factor, cPictureSize Size);
cExactRect Pan(const cExactRect& R, double Across, double Down, cPictureSize Size);
cExactRect Selection(const cExactRect& R, float x0, float y0, float x1, float y1, double ViewWidth,
                     double ViewHeight, cPictureSize Size);

// The height of a selection SelectionWidth wide that has the proportions of the view.
float ProportionalHeight(float SelectionWidth, float ViewWidth, float ViewHeight);

// Whether a picture of Columns x Rows pixels of R gives every column its own x and every row its
// own y, as the worker computes them (column c at c * xStep + x), with finite, positive extents.
// Fewer than one column or row asks only for the extents.
bool Resolvable(const cPlaneRect& R, int Columns, int Rows);

// Whether the doubles of R tell the pixels of a picture of Size apart, as above.
bool Resolvable(const cExactRect& R, cPictureSize Size);

// "x y width height", each with 17 significant digits and a point for the decimals whatever the
// locale, so the text reads back to the same doubles.
std::string FormatRect(const cPlaneRect& R);
// The same for an exact rectangle: a rectangle of doubles that resolve a picture of Size is written
// as above; any other with at least 18 significant digits each, as many as read back to the same
// values at its precision (which places the top-left pixel far closer than a hundredth of a pixel).
std::string FormatRect(const cExactRect& R, cPictureSize Size);

// Piece in single quotes for a message, cut short after Longest bytes (a clipboard may hold
// anything), every control character written as \xNN: a NUL cannot cut the message short, nor an
// escape sequence command a terminal.
std::string Quoted(std::string_view Piece, std::size_t Longest = 40);

// Whether Token is one number as ParseRect reads them, finite or not, within the doubles' range or not.
bool IsNumberText(std::string_view Token);

// A rectangle read from text, or why the text is none.
struct cParsedRect {
    std::optional<cExactRect> Rect;
    std::string Error;
};
// Reads "x y width height" (numbers separated by blanks) or the caption's
// "(x=..., y=..., Width=..., Height=...)", also at the end of the whole caption; numbers may have a
// point or the locale's decimal separator. A control character other than a blank is named. Four finite
// numbers with a positive width and height make a rectangle. Numbers of at most 17 significant digits whose
// doubles resolve a picture of Size are read as those doubles; all others are read at the precision the
// rectangle needs, however many digits they have, down to the exponent range's limit.
cParsedRect ParseRect(std::string_view Text, cPictureSize Size);

} // namespace modNavigation
