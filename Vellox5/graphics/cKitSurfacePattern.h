#pragma once
// A pixel surface as a source of paint, placed through a matrix of its own.

#include "Kit.h"

#include <memory>
#include <string_view>

class cKitSurfacePattern final : public cSurfacePattern {
public:
    // Surface must not be null.
    explicit cKitSurfacePattern(std::shared_ptr<cPixelSurface> Surface);

    std::string_view ClassName() const override { return "cSurfacePattern"; }

    std::shared_ptr<cPixelSurface> Surface() const override { return PatternSurface; }
    // The pattern's own copy; changing it does not change the pattern (every matrix is unchangeable).
    std::shared_ptr<cPatternMatrix> Matrix() const override { return PatternMatrix; }
    // Keeps a copy of Matrix; null sets the identity.
    void SetMatrix(const std::shared_ptr<cPatternMatrix>& Matrix) override;

private:
    std::shared_ptr<cPixelSurface> PatternSurface;
    std::shared_ptr<cPatternMatrix> PatternMatrix;
};
