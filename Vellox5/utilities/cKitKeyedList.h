#pragma once
// The kit's keyed list: a vector of values whose positions count from 0 or 1. Loop thread only.

#include "Kit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cKitKeyedList final : public cKeyedList {
public:
    explicit cKitKeyedList(bool OneBased) : First(OneBased ? 1 : 0) {}

    std::string_view ClassName() const override { return "cKeyedList"; }
    void Add(const Variant& Item, const Variant& Key, const Variant& Before, const Variant& After) override;
    Variant Item(std::int32_t Position) const override;
    std::int32_t Count() const override { return static_cast<std::int32_t>(Items.size()); }
    void Remove(std::int32_t Position) override;

private:
    // The index of Position, which must lie between First and First + Count() - 1 + Extra.
    std::size_t IndexOf(std::string_view Operation, std::int64_t Position, int Extra) const;

    std::int32_t First;
    std::vector<Variant> Items;
};
