#pragma once
// The arithmetic of moving the view, apart from the view itself: zooming about a point, panning,
// the start rectangle, the proportional selection, whether doubles can still tell a picture's
// pixels apart, and the rectangle as text that reads back to the same doubles.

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

// The height of a selection SelectionWidth wide that has the proportions of the view.
float ProportionalHeight(float SelectionWidth, float ViewWidth, float ViewHeight);

// Whether a picture of Columns x Rows pixels of R gives every column its own x and every row its
// own y, as the worker computes them (column c at c * xStep + x), with finite, positive extents.
// Fewer than one column or row asks only for the extents.
bool Resolvable(const cPlaneRect& R, int Columns, int Rows);

// "x y width height", each with 17 significant digits and a point for the decimals whatever the
// locale, so the text reads back to the same doubles.
std::string FormatRect(const cPlaneRect& R);

// A rectangle read from text, or why the text is none.
struct cParsedRect {
    std::optional<cPlaneRect> Rect;
    std::string Error;
};
// Reads "x y width height" (numbers with a point, separated by blanks) or the caption's
// "(x=..., y=..., Width=..., Height=...)", whose numbers may use the locale's decimal separator, also
// at the end of the whole caption.
// Four finite numbers with a positive width and height make a rectangle.
cParsedRect ParseRect(std::string_view Text);

} // namespace modNavigation
