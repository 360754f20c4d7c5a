#pragma once
// An affine matrix from widget coordinates to pattern (surface) coordinates.

#include "Dispatch.h"

#include <memory>

class cPatternMatrix : public cDispatch {
public:
    // A translated copy: point p maps to this matrix's image of p, moved by (tx, ty). This matrix is
    // left unchanged, so (0, d) on the identity makes a pattern start at surface row d.
    virtual std::shared_ptr<cPatternMatrix> Translate(double tx, double ty) const = 0;
    // A scaled copy: point p maps to this matrix's image of p, scaled by (sx, sy). This matrix is
    // left unchanged, so (2, 2) on the identity makes a unit of the widget two pixels of the surface,
    // and a Translate after it still moves by surface pixels.
    virtual std::shared_ptr<cPatternMatrix> Scale(double sx, double sy) const = 0;
    // The six coefficients: x' = xx*x + xy*y + x0, y' = yx*x + yy*y + y0.
    virtual double xx() const = 0;
    virtual double yx() const = 0;
    virtual double xy() const = 0;
    virtual double yy() const = 0;
    virtual double x0() const = 0;
    virtual double y0() const = 0;
};
