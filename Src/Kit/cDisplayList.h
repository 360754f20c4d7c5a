#pragma once
// The displays of the machine, counted from 1.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>

class cDisplayList : public cDispatch {
public:
    virtual std::int32_t Count() = 0;
    // The display at Index (1 to Count); fails when out of range.
    virtual std::shared_ptr<cDisplay> Item(std::int16_t Index) = 0;
};
