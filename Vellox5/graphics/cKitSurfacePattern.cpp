/*
 * Pairs a surface with a matrix that starts as the identity and is replaced whole by SetMatrix, so
 * a matrix handed out earlier stays as it was.
 */
#include "cKitSurfacePattern.h"

#include "KitServices.h"
#include "cKitPatternMatrix.h"

#include <stdexcept>
#include <utility>

cKitSurfacePattern::cKitSurfacePattern(std::shared_ptr<cPixelSurface> Surface)
    : PatternSurface(std::move(Surface)), PatternMatrix(std::make_shared<cKitPatternMatrix>()) {
    // Tests the member, because the parameter has been moved from and is null by now.
    if (!PatternSurface) throw std::invalid_argument("a surface pattern needs a surface, not none");
}

void cKitSurfacePattern::SetMatrix(const std::shared_ptr<cPatternMatrix>& Matrix) {
    PatternMatrix = Matrix ? std::make_shared<cKitPatternMatrix>(cKitPatternMatrix::ToCairo(*Matrix))
                           : std::make_shared<cKitPatternMatrix>();
}

namespace Vellox5 {

std::shared_ptr<cSurfacePattern> NewSurfacePattern(const std::shared_ptr<cPixelSurface>& Surface) {
    return std::make_shared<cKitSurfacePattern>(Surface);
}

} // namespace Vellox5
