#pragma once
// An affine matrix from widget coordinates to pattern coordinates, in cairo's form.

#include "Kit.h"

#include <cairo.h>

#include <memory>
#include <string_view>

class cKitPatternMatrix final : public cPatternMatrix {
public:
    explicit cKitPatternMatrix(const cairo_matrix_t& Matrix) : Matrix(Matrix) {}
    // The identity.
    cKitPatternMatrix();

    std::string_view ClassName() const override { return "cPatternMatrix"; }

    // A new matrix whose image of every point is this one's moved by (tx, ty); this one is unchanged.
    std::shared_ptr<cPatternMatrix> Translate(double tx, double ty) const override;
    // A new matrix whose image of every point is this one's scaled by (sx, sy); this one is unchanged.
    std::shared_ptr<cPatternMatrix> Scale(double sx, double sy) const override;
    double xx() const override { return Matrix.xx; }
    double yx() const override { return Matrix.yx; }
    double xy() const override { return Matrix.xy; }
    double yy() const override { return Matrix.yy; }
    double x0() const override { return Matrix.x0; }
    double y0() const override { return Matrix.y0; }

    // The cairo matrix with the coefficients of any pattern matrix.
    static cairo_matrix_t ToCairo(const cPatternMatrix& M);

private:
    cairo_matrix_t Matrix;
};
