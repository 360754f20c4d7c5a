// Without a display SDL falls back to a driver that shows nothing; the kit must say so instead, unless
// the user asked for that driver.
#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>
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

TEST_F(BackendNoDisplayTest, CreateFormAndTheDisplayListSayWhatIsMissing) {
    const std::string Expected = "cannot open a display: set DISPLAY or WAYLAND_DISPLAY";
    auto Forms = Vellox5::NewFormSet(Loop, nullptr);
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    // A second attempt fails alike: the first left nothing half started.
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    EXPECT_EQ(FailureOf([] { Vellox5::NewDisplayList()->Count(); }), Expected);
}

TEST_F(BackendNoDisplayTest, AnInvisibleDriverThatWasAskedForIsUsed) {
    for (const char* Asked : {"offscreen", "x11,offscreen"}) {
        setenv("SDL_VIDEODRIVER", Asked, 1);
        auto Forms = Vellox5::NewFormSet(Loop, nullptr);
        EXPECT_NO_THROW(Forms->CreateForm(2, "x", true, 800, 600, 0)) << "SDL_VIDEODRIVER=" << Asked;
    }
    // SDL unloads its GL drivers when its video stops, after which the leak checker cannot see what
    // their globals still hold; the video of the last case stays running until the process ends.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
