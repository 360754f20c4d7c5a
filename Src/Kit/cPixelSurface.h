#pragma once
// A 32-bit image in memory: alpha in bits 24 to 31, premultiplied, rows Stride bytes apart.

#include "Dispatch.h"

#include <cstddef>
#include <cstdint>

// Access to a surface's pixel memory between MapPixels and UnmapPixels.
struct cPixelView {
    std::uint8_t* Data = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;

    // The first byte of row Row (0 to Height - 1).
    std::uint8_t* Row(std::int32_t Row) const { return Data + static_cast<std::ptrdiff_t>(Row) * Stride; }
};

class cPixelSurface : public cDispatch {
public:
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // Bytes from the start of one row to the next.
    virtual std::int32_t Stride() const = 0;
    // Gives View access to the pixels; false (View untouched) when the surface has no pixel memory.
    virtual bool MapPixels(cPixelView& View) = 0;
    // Ends the access that MapPixels gave; what was written shows at the next paint.
    virtual void UnmapPixels(cPixelView& View) = 0;
};
