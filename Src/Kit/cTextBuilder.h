#pragma once
// Collects text piece by piece.

#include "Dispatch.h"

#include <string>
#include <string_view>

class cTextBuilder : public cDispatch {
public:
    virtual void Append(std::string_view Text) = 0;
    // All text appended so far.
    virtual std::string ToString() const = 0;
};
