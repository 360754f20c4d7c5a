#pragma once
// A surface used as a source of paint, placed through a matrix.

#include "Dispatch.h"
#include "Forward.h"

#include <memory>

class cSurfacePattern : public cDispatch {
public:
    virtual std::shared_ptr<cPixelSurface> Surface() const = 0;
    virtual std::shared_ptr<cPatternMatrix> Matrix() const = 0;
    // The pattern maps widget point p to surface point Matrix(p); a copy of Matrix is kept.
    virtual void SetMatrix(const std::shared_ptr<cPatternMatrix>& Matrix) = 0;
};
