#pragma once
// The step limits a picture may be computed with, as the worker library accepts them: 2^k - 1 from
// 1023, the limit of CalcOrvanePart, to 1048575. Raising doubles the steps, lowering halves them.

#include <cstdint>

namespace modStepLimit {

constexpr std::int32_t Default = 1023;
constexpr std::int32_t Max = 1048575;

constexpr bool IsAllowed(std::int64_t Limit) {
    return Limit >= Default && Limit <= Max && ((Limit + 1) & Limit) == 0;
}

// The next limit up, 2L + 1, and down, (L - 1) / 2; each stays at the end of the range it reached.
constexpr std::int32_t Raised(std::int32_t Limit) {
    return Limit >= Max ? Max : 2 * Limit + 1;
}
constexpr std::int32_t Lowered(std::int32_t Limit) {
    return Limit <= Default ? Default : (Limit - 1) / 2;
}

} // namespace modStepLimit
