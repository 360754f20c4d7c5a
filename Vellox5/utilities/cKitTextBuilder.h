#pragma once
// The kit's text builder: appends to one growing string.

#include "Kit.h"

#include <string>
#include <string_view>

class cKitTextBuilder final : public cTextBuilder {
public:
    std::string_view ClassName() const override { return "cTextBuilder"; }
    void Append(std::string_view Piece) override { Text.append(Piece); }
    std::string ToString() const override { return Text; }

private:
    std::string Text;
};
