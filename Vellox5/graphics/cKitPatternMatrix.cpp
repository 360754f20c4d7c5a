#include "cKitPatternMatrix.h"

#include "KitServices.h"

cKitPatternMatrix::cKitPatternMatrix() {
    cairo_matrix_init_identity(&Matrix);
}

std::shared_ptr<cPatternMatrix> cKitPatternMatrix::Translate(double tx, double ty) const {
    // The move comes after this matrix (not before it, as cairo_matrix_translate would put it), so the
    // offsets are in pattern units whatever the matrix scales.
    cairo_matrix_t Moved = Matrix;
    Moved.x0 += tx;
    Moved.y0 += ty;
    return std::make_shared<cKitPatternMatrix>(Moved);
}

std::shared_ptr<cPatternMatrix> cKitPatternMatrix::Scale(double sx, double sy) const {
    // Also after this matrix, so every coefficient of a row scales with that row's image.
    cairo_matrix_t Scaled = Matrix;
    Scaled.xx *= sx;
    Scaled.xy *= sx;
    Scaled.x0 *= sx;
    Scaled.yx *= sy;
    Scaled.yy *= sy;
    Scaled.y0 *= sy;
    return std::make_shared<cKitPatternMatrix>(Scaled);
}

cairo_matrix_t cKitPatternMatrix::ToCairo(const cPatternMatrix& M) {
    cairo_matrix_t C;
    cairo_matrix_init(&C, M.xx(), M.yx(), M.xy(), M.yy(), M.x0(), M.y0());
    return C;
}

namespace Vellox5 {

std::shared_ptr<cPatternMatrix> NewPatternMatrix() {
    return std::make_shared<cKitPatternMatrix>();
}

} // namespace Vellox5
