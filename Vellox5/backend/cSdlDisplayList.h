#pragma once
// The machine's displays as SDL numbers them, counted from 1. SDL's video starts at the first question,
// so making the list never fails.

#include "cDisplayList.h"

#include <memory>
#include <string_view>

class cSdlVideo;

class cSdlDisplayList : public cDisplayList {
public:
    std::string_view ClassName() const override { return "cDisplayList"; }
    std::int32_t Count() override;
    // The display's bounds at the time of the call; fails naming the index and the range when out of range.
    std::shared_ptr<cDisplay> Item(std::int16_t Index) override;

private:
    cSdlVideo& Video();
    std::shared_ptr<cSdlVideo> Started;
};
