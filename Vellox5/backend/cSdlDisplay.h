#pragma once
// One display as SDL saw it when the display list was asked for it.

#include "cDisplay.h"

#include <cstdint>
#include <string_view>

class cSdlDisplay : public cDisplay {
public:
    cSdlDisplay(std::int32_t Left, std::int32_t Top, std::int32_t Width, std::int32_t Height)
        : L(Left), T(Top), W(Width), H(Height) {}

    std::string_view ClassName() const override { return "cDisplay"; }
    std::int32_t Left() const override { return L; }
    std::int32_t Top() const override { return T; }
    std::int32_t Width() const override { return W; }
    std::int32_t Height() const override { return H; }

private:
    std::int32_t L, T, W, H;
};
