#pragma once
// One display of the machine.

#include "Dispatch.h"

#include <cstdint>

class cDisplay : public cDispatch {
public:
    // The display's bounds in the desktop's coordinates.
    virtual std::int32_t Left() const = 0;
    virtual std::int32_t Top() const = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
};
