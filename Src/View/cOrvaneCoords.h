#pragma once
// A rectangle of the complex plane: the point of the view's top-left pixel and the extents that the
// view's full width and height cover. A plain value; it validates nothing. Beside its four doubles
// it keeps the rectangle at any depth, whose nearest doubles they are.

#include "Kit.h"
#include "View/cExactRect.h"

#include <memory>
#include <string>
#include <string_view>

class cOrvaneCoords : public cDispatch {
public:
    std::string_view ClassName() const override { return "cOrvaneCoords"; }

    // Real part of the top-left pixel's point.
    double x = 0;
    // Extent along the real axis.
    double Width = 0;
    // Imaginary part of the top-left pixel's point.
    double y = 0;
    // Extent along the imaginary axis.
    double Height = 0;

    // Converts each value to a double and stores it, in the order x, Width, y, Height; the rectangle
    // at depth becomes those doubles.
    void SetValues(const Variant& x, const Variant& y, const Variant& Width, const Variant& Height);
    // Makes R the rectangle at depth and its nearest doubles the four above.
    void SetExact(const cExactRect& R);
    // The rectangle at depth; the four doubles exactly when one of them was written since.
    cExactRect Exact() const;
    // An independent copy.
    std::shared_ptr<cOrvaneCoords> Clone() const;
    // The caption text "(x=..., y=..., Width=..., Height=...)" in the system's number format; at
    // depth each value with the same 15 significant digits, so the extents show their magnitude.
    std::string ToString() const;

private:
    cExactRect Deep;
};
