// The step limits the viewer offers: raising and lowering them, and reading one from text, as the
// command line and a saved picture give it.

#include "View/modStepLimit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(StepLimit, RaisingAndLoweringStayWithinTheAllowedOnes) {
    EXPECT_EQ(modStepLimit::Raised(1023), 2047);
    EXPECT_EQ(modStepLimit::Raised(536870911), 1073741823);
    EXPECT_EQ(modStepLimit::Raised(1073741823), 1073741823);
    EXPECT_EQ(modStepLimit::Lowered(4095), 2047);
    EXPECT_EQ(modStepLimit::Lowered(2047), 1023);
    EXPECT_EQ(modStepLimit::Lowered(1023), 1023);
    // Every step from either end reaches the other through allowed limits only.
    for (std::int32_t L = 1023; L != 1073741823; L = modStepLimit::Raised(L))
        EXPECT_TRUE(modStepLimit::IsAllowed(modStepLimit::Raised(L))) << L;
    for (std::int32_t L = 1073741823; L != 1023; L = modStepLimit::Lowered(L))
        EXPECT_TRUE(modStepLimit::IsAllowed(modStepLimit::Lowered(L))) << L;
}

struct cParseCase {
    const char* Text;
    std::optional<std::int32_t> Expected;
};

class StepLimitText : public ::testing::TestWithParam<cParseCase> {};

TEST_P(StepLimitText, ReadsOnlyAnAllowedLimitInDecimal) {
    EXPECT_EQ(modStepLimit::Parse(GetParam().Text), GetParam().Expected) << "'" << GetParam().Text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepLimitText,
    ::testing::Values(cParseCase{"1023", 1023}, cParseCase{"4095", 4095}, cParseCase{"1048575", 1048575},
                      cParseCase{"1073741823", 1073741823}, cParseCase{"4096", std::nullopt},
                      cParseCase{"511", std::nullopt}, cParseCase{"2147483647", std::nullopt},
                      cParseCase{"-1023", std::nullopt}, cParseCase{"+4095", std::nullopt},
                      cParseCase{" 4095", std::nullopt}, cParseCase{"4095 ", std::nullopt},
                      cParseCase{"4095x", std::nullopt}, cParseCase{"0x3ff", std::nullopt},
                      cParseCase{"", std::nullopt}, cParseCase{"99999999999999999999999", std::nullopt}));

} // namespace
