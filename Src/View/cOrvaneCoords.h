#pragma once
// A rectangle of the complex plane: the point of the view's top-left pixel and the extents that the
// view's full width and height cover. A plain value; it validates nothing.

#include "Kit.h"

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

    // Converts each value to a double and stores it, in the order x, Width, y, Height.
    void SetValues(const Variant& x, const Variant& y, const Variant& Width, const Variant& Height);
    // An independent copy.
    std::shared_ptr<cOrvaneCoords> Clone() const;
    // The caption text "(x=..., y=..., Width=..., Height=...)" in the system's number format.
    std::string ToString() const;
};
