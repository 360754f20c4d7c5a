/*
 * Tests creating objects from a library path and a class name through the function obtained from
 * Ignis.so, which all the tests share. The success case goes through KitLoader::GetInstance and
 * calls a method on the new object. The refusal cases call the function directly, so that its
 * return value, the instance pointer and the error text can each be checked.
 */
#include "KitLoader.h"
#include "KitTestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing::HasSubstr;

namespace {

// The library is opened at the first call, inside a running test, and later calls reuse the same
// function.
Kit::cGetInstanceExFn Ignis() {
    static const Kit::cGetInstanceExFn Fn = KitLoader::OpenIgnis(TestBasePath() + "Vellox5Bin/Ignis.so");
    return Fn;
}

TEST(Ignis, CreatesAClassOfALibraryOpenedByPath) {
    auto Instance = KitLoader::GetInstance(Ignis(), TestBasePath() + "KitTestWorker.so", "cKitTestWorker");
    ASSERT_TRUE(Instance);
    EXPECT_EQ(Instance->ClassName(), "cKitTestWorker");
    const std::vector<Variant> Args = {Variant(2), Variant(40)};
    EXPECT_EQ(Instance->CallMethod("Add", Args), Variant(std::int32_t(42)));
}

// Refusals return false with the reason; nothing throws across the library boundary.
struct cRefusalCase {
    const char* Name;
    std::string Path; // below the test's folder unless Relative
    bool Relative;
    const char* Class;
    // Needs to be only a part of the reported error, so the text around it may vary.
    const char* Message;
};

class IgnisRefusalTest : public testing::TestWithParam<cRefusalCase> {};

TEST_P(IgnisRefusalTest, ReturnsFalseWithTheReason) {
    const cRefusalCase& C = GetParam();
    const std::string Path = C.Relative ? C.Path : TestBasePath() + C.Path;
    std::shared_ptr<cDispatch> Instance;
    std::string Error;
    EXPECT_FALSE(Ignis()(Path.c_str(), C.Class, -1, &Instance, &Error)) << Path;
    EXPECT_FALSE(Instance);
    EXPECT_THAT(Error, HasSubstr(C.Message));
}

// Each Name becomes part of a test's name, so it must be unique and made of letters and digits.
// The mismatched library aborts the process if asked to create anything, so that case also proves
// the version is checked first. Ignis.so serves as a library that exists but lacks the entry
// points.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnisRefusalTest,
    testing::Values(
        cRefusalCase{"RelativePath", "Vellox5Bin/Vellox5.so", true, "cConstructor",
                     "the library path 'Vellox5Bin/Vellox5.so' is not absolute"},
        cRefusalCase{"MissingLibrary", "Vellox5Bin/NoSuchKit.so", false, "cConstructor",
                     "cannot open the library"},
        cRefusalCase{
            "MismatchedLibrary", "KitMismatchedWorker.so", false, "cKitTestWorker",
            "KitMismatchedWorker.so: built for kit interface version 4, this program speaks version 3"},
        cRefusalCase{"NoLibraryOfThisSystem", "Vellox5Bin/Ignis.so", false, "cConstructor",
                     "exports no KitDescribeLibrary and KitCreateInstance"},
        cRefusalCase{"UnknownClass", "KitTestWorker.so", false, "cNoSuchClass",
                     "has no class 'cNoSuchClass'"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Ignis, NullArgumentsAreRefused) {
    std::string Error;
    EXPECT_FALSE(Ignis()(nullptr, "cConstructor", -1, nullptr, &Error));
    EXPECT_THAT(Error, HasSubstr("needs a library path"));
    // With no place for the reason either, the refusal shows only in the return value, and nothing
    // may be written through the null pointer.
    EXPECT_FALSE(Ignis()(nullptr, nullptr, -1, nullptr, nullptr));
}

} // namespace
