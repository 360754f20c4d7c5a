// Without a display SDL falls back to a driver that shows nothing; the kit must say so instead, unless
// the user asked for that driver.
#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

struct cCase {
    const char* Name;
    const char* RuntimeDir;  // XDG_RUNTIME_DIR, null for unset
    const char* VideoDriver; // SDL_VIDEODRIVER, null for unset
    bool Works;
};

// One table, run in its order: once SDL's video runs (the last cases) it stays up.
class BackendNoDisplayTest : public testing::TestWithParam<cCase> {
protected:
    void SetUp() override {
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY"})
            unsetenv(Name);
        auto Set = [](const char* Name, const char* Value) {
            Value ? setenv(Name, Value, 1) : unsetenv(Name);
        };
        Set("XDG_RUNTIME_DIR", GetParam().RuntimeDir);
        Set("SDL_VIDEODRIVER", GetParam().VideoDriver);
    }
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
};

std::string FailureOf(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const std::runtime_error& Failure) {
        return Failure.what();
    }
    return "(no failure)";
}

TEST_P(BackendNoDisplayTest, CreateFormAndTheDisplayListSayWhatIsMissing) {
    const std::string Expected =
        GetParam().Works ? "(no failure)" : "cannot open a display: set DISPLAY or WAYLAND_DISPLAY";
    auto Forms = Vellox5::NewFormSet(Loop, nullptr);
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    // A second attempt fails alike: the first left nothing half started.
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    EXPECT_EQ(FailureOf([] { Vellox5::NewDisplayList()->Count(); }), Expected);
}

// Without XDG_RUNTIME_DIR the kit knows before asking SDL; with it SDL probes, falls back to its
// offscreen driver, and the kit refuses that unless it was asked for.
INSTANTIATE_TEST_SUITE_P(Cases, BackendNoDisplayTest,
                         testing::Values(cCase{"NoRuntimeDir", nullptr, nullptr, false},
                                         cCase{"RuntimeDir", "/tmp", nullptr, false},
                                         cCase{"OffscreenInTheList", "/tmp", "x11,offscreen", true},
                                         cCase{"OffscreenAskedFor", "/tmp", "offscreen", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
