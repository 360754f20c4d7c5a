#pragma once
// An ordered list of values, positions counted from 0 or from 1 as chosen at creation.

#include "Dispatch.h"

#include <cstdint>

class cKeyedList : public cDispatch {
public:
    // Appends Item, or inserts it at position Before when Before is given (a position from first to
    // Count + first). Key and After must be Empty: the system gives no keys. Fails on a bad position.
    virtual void Add(const Variant& Item, const Variant& Key = {}, const Variant& Before = {},
                     const Variant& After = {}) = 0;
    // The item at Position; fails naming the position and the valid range when out of range.
    virtual Variant Item(std::int32_t Position) const = 0;
    virtual std::int32_t Count() const = 0;
    // Removes the item at Position and closes the gap; fails when out of range.
    virtual void Remove(std::int32_t Position) = 0;
};
