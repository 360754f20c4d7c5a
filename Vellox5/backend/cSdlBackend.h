#pragma once
// What SDL gives the message loop: the display connection to poll, the translation of SDL's queued
// events to the windows they address, and the painting of every window after a batch of events.

#include "utilities/cMessageLoop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cSdlForm;
class cSdlVideo;

class cSdlBackend : public cMessageLoop::cBackend, public std::enable_shared_from_this<cSdlBackend> {
public:
    cSdlBackend(std::shared_ptr<cMessageLoop> Loop, std::shared_ptr<cSdlVideo> Video);
    ~cSdlBackend() override;
    cSdlBackend(const cSdlBackend&) = delete;
    cSdlBackend& operator=(const cSdlBackend&) = delete;

    // The X11 connection's socket or the Wayland display's fd; -1 for drivers without one (dummy,
    // offscreen) and before the first window exists.
    int DisplayFd() override;
    bool PumpEvents() override;
    cPainted PaintDirty() override;
    cAhead PaintAhead(std::int64_t MaxPixels) override;
    bool Showing() override;
    void AwaitShown() override;

    // Registers a window for its events and painting; the first one plugs the backend into the loop.
    void AddForm(const std::shared_ptr<cSdlForm>& Form);
    void RemoveForm(std::uint32_t WindowId);
    // A window was shown; counts towards AllClosed.
    void WindowShown() { AnyShown = true; }
    // A window was closed: the loop ends when no window is shown any more.
    void WindowClosed();
    // Whether windows were shown and every one of them has been closed since.
    bool AllClosed() const;
    // Makes the loop run a pass soon (each pass pumps SDL's queue and paints); coalesced until it runs.
    void RequestPass();
    // A window's tree was marked for painting; the loop decides when the paint comes.
    void RequestPaint() { MessageLoop->RequestPaint(); }

    cMessageLoop& Loop() const { return *MessageLoop; }

private:
    std::vector<std::shared_ptr<cSdlForm>> LiveForms() const;
    // Has the loop run another pass when SDL holds events that poll() cannot see.
    void PassIfEventsQueued();
    // The fd of the connection behind Window's driver, or -1.
    static int ConnectionFd(struct SDL_Window* Window);

    std::shared_ptr<cMessageLoop> MessageLoop;
    std::shared_ptr<cSdlVideo> Video;
    std::map<std::uint32_t, std::weak_ptr<cSdlForm>> Forms;
    bool Plugged = false;
    bool PassRequested = false;
    bool AnyShown = false;
    int Fd = -1;
};
