// Without a display SDL falls back to a driver that shows nothing; the kit must say so instead, unless
// the user asked for that driver.
#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

class BackendNoDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(Name);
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

// Without XDG_RUNTIME_DIR the kit knows before asking SDL; with it SDL probes, falls back to its
// offscreen driver, and the kit refuses that.
class BackendNoDisplayCase : public BackendNoDisplayTest, public testing::WithParamInterface<const char*> {};

TEST_P(BackendNoDisplayCase, CreateFormAndTheDisplayListSayWhatIsMissing) {
    if (GetParam() != nullptr) setenv("XDG_RUNTIME_DIR", GetParam(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    const std::string Expected = "cannot open a display: set DISPLAY or WAYLAND_DISPLAY";
    auto Forms = Vellox5::NewFormSet(Loop, nullptr);
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    // A second attempt fails alike: the first left nothing half started.
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    EXPECT_EQ(FailureOf([] { Vellox5::NewDisplayList()->Count(); }), Expected);
}

INSTANTIATE_TEST_SUITE_P(RuntimeDir, BackendNoDisplayCase, testing::Values(nullptr, "/tmp"),
                         [](const auto& Info) { return std::string(Info.param ? "Set" : "Unset"); });

TEST_F(BackendNoDisplayTest, AnInvisibleDriverThatWasAskedForIsUsed) {
    for (const char* Asked : {"offscreen", "x11,offscreen"}) {
        setenv("SDL_VIDEODRIVER", Asked, 1);
        auto Forms = Vellox5::NewFormSet(Loop, nullptr);
        EXPECT_NO_THROW(Forms->CreateForm(2, "x", true, 800, 600, 0)) << "SDL_VIDEODRIVER=" << Asked;
    }
}

} // namespace
