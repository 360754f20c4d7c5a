#pragma once
// The step limits the viewer offers: those of the band contract up to Max. Raising doubles the
// steps, lowering halves them.

#include "modBandContract.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace modStepLimit {

inline constexpr std::int32_t Default = modBandContract::DefaultStepLimit;
inline constexpr std::int32_t Max = modBandContract::MaxStepLimit;

constexpr bool IsAllowed(std::int64_t Limit) {
    return modBandContract::IsStepLimit(Limit, Max);
}

// What the offered limits are, for messages that refuse another.
inline const std::string AllowedText = "a step limit (" + modBandContract::StepLimitRule(Max) + ")";

// The limit that Text writes in decimal digits, with nothing before or after them; none when Text
// is no such number or not an offered limit.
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
