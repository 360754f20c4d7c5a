// The factory entry point that every library opened by path shares: what it creates, and that every
// failure, a throw included, comes back as false with its text and never crosses the C boundary.

#include "LibraryInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Runs Kit::CreateInstance against a small factory that can return an object, return null or
// throw. Each row of the case table passes through one parameterized test, which checks the
// returned flag, the error text and the instance pointer together. A separate test covers callers
// that pass no error string.
class cThing : public cDispatch {
public:
    std::string_view ClassName() const override { return "cThing"; }
};

std::shared_ptr<cDispatch> MakeThing(std::string_view Name) {
    if (Name == "cThing") return std::make_shared<cThing>();
    if (Name == "cBroken") throw std::runtime_error("its parts are missing");
    // An int is not a std::exception, so it has no what() to quote; the matching case expects "an
    // unknown error" instead.
    if (Name == "cOdd") throw 7;
    return nullptr;
}

struct cCreateCase {
    const char* ClassName;
    bool WithPlace;
    std::optional<std::string> Error; // none: created
};

class LibraryCreateInstance : public testing::TestWithParam<cCreateCase> {};

TEST_P(LibraryCreateInstance, CreatesOrSaysWhyNot) {
    const cCreateCase& Case = GetParam();
    std::shared_ptr<cDispatch> Instance;
    std::string Error;
    const bool Created = Kit::CreateInstance("Things", MakeThing, Case.ClassName,
                                             Case.WithPlace ? &Instance : nullptr, &Error);
    EXPECT_EQ(Created, !Case.Error);
    if (Case.Error) {
        EXPECT_EQ(Error, *Case.Error);
        // In the case without a place this holds trivially, since Instance was never handed over.
        EXPECT_EQ(Instance, nullptr);
    } else {
        // ASSERT stops the test here, so a null Instance is not dereferenced below.
        ASSERT_NE(Instance, nullptr);
        EXPECT_EQ(Instance->ClassName(), "cThing");
    }
}

// A null class name must be reported like an empty one, as ''.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryCreateInstance,
    testing::Values(cCreateCase{"cThing", true, std::nullopt},
                    cCreateCase{"cOther", true, "Things has no class 'cOther'"},
                    cCreateCase{nullptr, true, "Things has no class ''"},
                    cCreateCase{"cThing", false, "Things: no place was given for the new object"},
                    cCreateCase{"cBroken", true, "Things could not create cBroken: its parts are missing"},
                    cCreateCase{"cOdd", true, "Things could not create cOdd: an unknown error"}));

TEST(LibraryCreateInstance, NeedsNoPlaceForTheError) {
    std::shared_ptr<cDispatch> Instance;
    // cBroken throws, so there is a text to report but nowhere to write it; the result must still
    // be false.
    EXPECT_FALSE(Kit::CreateInstance("Things", MakeThing, "cBroken", &Instance, nullptr));
    EXPECT_TRUE(Kit::CreateInstance("Things", MakeThing, "cThing", &Instance, nullptr));
}

} // namespace
