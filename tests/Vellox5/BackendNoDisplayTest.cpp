// Without a display SDL falls back to a driver that shows nothing; the kit must say so instead, unless
// the user asked for that driver, and name the display that is set but cannot be opened.
#include "KitServices.h"
#include "Support/FailureOf.h"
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
    const char* X11;         // DISPLAY, null for unset
    const char* Wayland;     // WAYLAND_DISPLAY, null for unset
    const char* Failure;     // null when a form can be made
};

constexpr const char* NoneSet = "cannot open a display: no display is set (set DISPLAY or WAYLAND_DISPLAY)";

// One table, run in its order: once SDL's video runs (the last cases) it stays up.
class BackendNoDisplayTest : public testing::TestWithParam<cCase> {
protected:
    void SetUp() override {
        auto Set = [](const char* Name, const char* Value) {
            Value ? setenv(Name, Value, 1) : unsetenv(Name);
        };
        Set("XDG_RUNTIME_DIR", GetParam().RuntimeDir);
        Set("SDL_VIDEODRIVER", GetParam().VideoDriver);
        Set("DISPLAY", GetParam().X11);
        Set("WAYLAND_DISPLAY", GetParam().Wayland);
    }
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
};

TEST_P(BackendNoDisplayTest, CreateFormAndTheDisplayListSayWhatIsMissing) {
    const std::string Expected = GetParam().Failure ? GetParam().Failure : "(no failure)";
    auto Forms = Vellox5::NewFormSet(Loop, nullptr);
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    // A second attempt fails alike: the first left nothing half started.
    EXPECT_EQ(FailureOf([&] { Forms->CreateForm(2, "x", true, 800, 600, 0); }), Expected);
    EXPECT_EQ(FailureOf([] { Vellox5::NewDisplayList()->Count(); }), Expected);
}

// Without XDG_RUNTIME_DIR the kit knows before asking SDL; with it SDL probes, falls back to its
// offscreen driver, and the kit refuses that unless it was asked for. No X server listens on :4097
// (xvfb-run -a counts up from :99, far below it, however many of the suite's servers run side by side)
// and no compositor on the socket named.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackendNoDisplayTest,
    testing::Values(cCase{"NoRuntimeDir", nullptr, nullptr, nullptr, nullptr, NoneSet},
                    cCase{"RuntimeDir", "/tmp", nullptr, nullptr, nullptr, NoneSet},
                    cCase{"X11DisplayThatCannotBeOpened", "/tmp", nullptr, ":4097", nullptr,
                          "cannot open the display ':4097'"},
                    cCase{"WaylandDisplayThatCannotBeOpened", "/tmp", nullptr, nullptr,
                          "orvane-no-compositor", "cannot open the Wayland display 'orvane-no-compositor'"},
                    cCase{"BothCannotBeOpened", "/tmp", nullptr, ":4097", "orvane-no-compositor",
                          "cannot open the display ':4097' nor the Wayland display 'orvane-no-compositor'"},
                    cCase{"DriverAskedForCannotStart", "/tmp", "x11", ":4097", nullptr,
                          "cannot open the display ':4097' (x11 not available)"},
                    cCase{"OffscreenInTheList", "/tmp", "x11,offscreen", nullptr, nullptr, nullptr},
                    cCase{"OffscreenAskedFor", "/tmp", "offscreen", nullptr, nullptr, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
