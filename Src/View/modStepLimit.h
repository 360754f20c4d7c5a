#pragma once
// The step limits a picture may be computed with, as the worker library accepts them: 2^k - 1 from
// 1023, the limit of CalcOrvanePart, to 1048575. Raising doubles the steps, lowering halves them.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace modStepLimit {

constexpr std::int32_t Default = 1023;
constexpr std::int32_t Max = 1048575;

constexpr bool IsAllowed(std::int64_t Limit) {
    return Limit >= Default && Limit <= Max && ((Limit + 1) & Limit) == 0;
}

// What the allowed limits are, for messages that refuse another.
inline constexpr std::string_view AllowedText = "a step limit (2^k - 1 from 1023 to 1048575)";

// The limit that Text writes in decimal digits, with nothing before or after them; none when Text
// is no such number or not an allowed limit.
inline std::optional<std::int32_t> Parse(std::string_view Text) {
    std::int64_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Text.empty() || Text.front() == '-' || Error != std::errc() || End != Text.data() + Text.size() ||
        !IsAllowed(Value))
        return std::nullopt;
    return static_cast<std::int32_t>(Value);
}

// The next limit up, 2L + 1, and down, (L - 1) / 2; each stays at the end of the range it reached.
constexpr std::int32_t Raised(std::int32_t Limit) {
    return Limit >= Max ? Max : 2 * Limit + 1;
}
constexpr std::int32_t Lowered(std::int32_t Limit) {
    return Limit <= Default ? Default : (Limit - 1) / 2;
}

} // namespace modStepLimit
