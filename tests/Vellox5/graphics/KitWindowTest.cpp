// The widget tree behind a real window of the backend (SDL's dummy driver): input injected as SDL
// events reaches the widgets, and their painting and the background reach the window's pixels.

#include "KitServices.h"
#include "PixelProbe.h"
#include "WindowPixels.h"
#include "cwProbe.h"
#include "utilities/cMessageLoop.h"

#include "MouseEvents.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

class KitWindow : public ::testing::Test {
protected:
    std::shared_ptr<cMessageLoop> Loop = cMessageLoop::Create();
    std::shared_ptr<cImageStore> Images = Vellox5::NewImageStore();
    std::shared_ptr<cFormSet> Forms = Vellox5::NewFormSet(Loop, Images);
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwProbe> View = std::make_shared<cwProbe>();
    std::shared_ptr<cwProbe> Button = std::make_shared<cwProbe>();
    std::vector<std::string> Log;
    int ButtonPaints = 0;

    void SetUp() override {
        auto Green = Vellox5::NewPixelSurface(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                PixelProbe::Set(*Green, x, y, 0xFF00FF00);
        Images->AddSurface("BackGnd0", Green);

        Form = Forms->CreateForm(2, "Kit window test", true, 800, 600, 0);
        Form->Root()->SetImageKey("BackGnd0");
        Form->Events.BubblingEvent = [this](const std::shared_ptr<cDispatch>& Sender, const std::string& Name,
                                            std::span<const Variant>) {
            Log.push_back("window:" + Name + (Sender == Button ? " from Undo" : " from another"));
        };
        Form->Events.ResizeWithDimensions = [this](std::int32_t Width, std::int32_t Height) {
            View->W->Move(0, 0, static_cast<float>(Width), static_cast<float>(Height));
        };
        auto Mouse = [this](const char* Name) {
            return [this, Name](std::int32_t Button, std::int32_t, float x, float y) {
                std::ostringstream Line;
                Line << "View:" << Name << "(" << Button << "," << x << "," << y << ")";
                Log.push_back(Line.str());
            };
        };
        View->W->Events.MouseDown = Mouse("Down");
        View->W->Events.MouseMove = Mouse("Move");
        View->W->Events.MouseUp = Mouse("Up");
        Button->W->Events.Paint = [this](cDrawContext& CC, double, double, double, double, const Variant&) {
            ++ButtonPaints;
            CC.SetSourceColor(0x0000FF, 1.0, 1.0);
            CC.Paint(1.0, nullptr);
        };
        Form->Widgets()->Add(View, "View", 0, 0, 0, 0, true, 0);
        View->Widgets()->Add(Button, "Undo", 6, 8, 24, 24, true, 0);
        Form->Show(0, {}, 0);
        ASSERT_TRUE(Forms->RunMessageLoopUntil([this] { return ButtonPaints > 0; }, 10));
    }

    // Pushes Event to the window and dispatches until Log has grown by Count entries.
    void Inject(SDL_Event Event, std::size_t Count) {
        const std::size_t Before = Log.size();
        if (Event.type == SDL_MOUSEMOTION)
            Event.motion.windowID = Form->NativeWindowId();
        else
            Event.button.windowID = Form->NativeWindowId();
        ASSERT_EQ(1, SDL_PushEvent(&Event)) << SDL_GetError();
        Forms->RunMessageLoopUntil([&] { return Log.size() >= Before + Count; }, 1.0);
    }
    Uint32 PixelAt(int x, int y) const { return WindowPixelAt(Form->NativeWindowId(), x, y); }
};

TEST_F(KitWindow, ADragThatLeavesTheWindowStaysWithThePressedWidget) {
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200), 1);
    Inject(MouseMotionEvent(0, 0, 900, -20), 1);
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, -20), 1);
    EXPECT_THAT(Log, ElementsAre("View:Down(1,300,200)", "View:Move(1,900,-20)", "View:Up(1,900,-20)"));
}

TEST_F(KitWindow, AClickOnAChildBubblesToTheWindowAndPaintingReachesThePixels) {
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 12), 0);
    Inject(MouseButtonEvent(0, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 12), 1);
    EXPECT_THAT(Log, ElementsAre("window:W_Click from Undo"));
    EXPECT_EQ(0x00FF00u, PixelAt(400, 300)) << "the background image, stretched";
    EXPECT_EQ(0x00FF00u, PixelAt(799, 599));
    EXPECT_EQ(0xFF0000u, PixelAt(6, 8)) << "the button's own paint";
    EXPECT_EQ(0xFF0000u, PixelAt(29, 31));
    EXPECT_EQ(0x00FF00u, PixelAt(30, 32));
}

} // namespace
