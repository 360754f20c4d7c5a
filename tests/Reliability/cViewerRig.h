#pragma once
// The real viewer in this process: the kit loaded from the build folder, the main window with its
// view, buttons and workers, and input injected into the window's event queue so that the kit's own
// event delivery drives it, as fast as the queue takes the events.

#include "App/cfMain.h"
#include "App/modMain.h"
#include "MouseEvents.h"
#include "Support/ExactPicture.h"
#include "Support/KitFixture.h"
#include "View/cOrvaneCoords.h"
#include "View/cwOrvaneView.h"
#include "Workers/cOrvaneThreadPool.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

class cViewerRig {
public:
    // Loads the kit and the button images, creates the main window and shows it. Each finished
    // picture is counted, and each band delivery and each press that reached the view too.
    cViewerRig() {
        EnsureKitLoaded();
        AddButtonImages(BasePath());
        Window = &MainWindow();
        Subscriptions.Add(View()->GetThreadPool()->Events.RowsFinished,
                          [this](const std::shared_ptr<cOrvaneThreadWrapper>&, std::intptr_t, std::int32_t,
                                 std::int32_t, std::int32_t) { ++Deliveries; });
        Subscriptions.Add(Form().Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                 std::span<const Variant>) { Pictures += EventName == "OrvaneSetDone"; });
        Subscriptions.Add(View()->Widget()->Events.MouseDown,
                          [this](std::int32_t, std::int32_t, float, float) { ++ViewPresses; });
        Window->Form->Show(0, Variant(), 0);
    }
    ~cViewerRig() { ReleaseMainWindow(); }
    cViewerRig(const cViewerRig&) = delete;
    cViewerRig& operator=(const cViewerRig&) = delete;

    const std::shared_ptr<cwOrvaneView>& View() const { return Window->OrvaneView; }
    cKitForm& Form() const { return *Window->Form; }
    SDL_Window* SdlWindow() const { return SDL_GetWindowFromID(Form().NativeWindowId()); }

    // Dispatches until Condition holds; false when TimeoutSeconds passed first.
    static bool RunUntil(const std::function<bool()>& Condition, double TimeoutSeconds = 120) {
        return KitGraphics->FormSet()->RunMessageLoopUntil(Condition, TimeoutSeconds);
    }
    // Dispatches until the first picture is complete, which makes the view visible: until then it
    // takes no input.
    bool WaitForFirstPicture(double TimeoutSeconds = 120) const {
        return RunUntil([this] { return Pictures > 0 && View()->Widget()->Visible(); }, TimeoutSeconds);
    }
    // Dispatches until the current picture is complete.
    bool WaitForPicture(double TimeoutSeconds = 120) const {
        return RunUntil([this] { return View()->GetActiveThreads() == 0; }, TimeoutSeconds);
    }
    // Dispatches everything queued.
    static void Drain() {
        RunUntil([] { return !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }, 30);
    }

    // Queues one event for the window, without dispatching it.
    void Push(SDL_Event Event) const {
        if (SDL_PushEvent(&Event) != 1)
            ADD_FAILURE() << "the event queue refused an event: " << SDL_GetError();
    }
    void Button(Uint32 Type, std::uint8_t Which, int x, int y, std::uint8_t Clicks = 1) {
        if (Type == SDL_MOUSEBUTTONDOWN)
            Held |= SDL_BUTTON(Which);
        else
            Held &= ~SDL_BUTTON(Which);
        Push(MouseButtonEvent(Form().NativeWindowId(), Type, Which, x, y, Clicks));
    }
    void Motion(int x, int y) const { Push(MouseMotionEvent(Form().NativeWindowId(), Held, x, y)); }
    // Press, a move half way, a move to the end and the release, all with button Which.
    void Drag(std::uint8_t Which, int x0, int y0, int x1, int y1) {
        Motion(x0, y0);
        Button(SDL_MOUSEBUTTONDOWN, Which, x0, y0);
        Motion((x0 + x1) / 2, (y0 + y1) / 2);
        Motion(x1, y1);
        Button(SDL_MOUSEBUTTONUP, Which, x1, y1);
    }
    void DoubleClick(int x, int y) {
        Motion(x, y);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 1);
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 1);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 2);
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 2);
    }
    void Resize(int Width, int Height) const { SDL_SetWindowSize(SdlWindow(), Width, Height); }

    cfMain* Window = nullptr;
    long Deliveries = 0;
    long Pictures = 0;
    long ViewPresses = 0; // presses that reached the view
    std::uint32_t Held = 0;
    cSubscriptions Subscriptions;
};
