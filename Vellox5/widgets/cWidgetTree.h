#pragma once
// The widget tree of one window, without any display behind it: hit-testing, pointer capture,
// enter/leave, click and double-click, bubbling to ancestors and then the window, and painting.
// The backend feeds it input in drawable pixels and asks it to paint into a cairo context.

#include "Kit.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class cWidgetTree : public cFormRoot {
public:
    using cBubblingSink = std::function<void(const std::shared_ptr<cDispatch>& Sender,
                                             const std::string& EventName, std::span<const Variant> P)>;

    // Images gives the background named by ImageKey. RepaintNeeded is called (on the loop's thread)
    // when something was marked with Refresh, so the backend can have the loop paint.
    static std::shared_ptr<cWidgetTree> Create(std::shared_ptr<cImageStore> Images,
                                               std::function<void()> RepaintNeeded);

    // Bubbling events that passed the root go here (the window's BubblingEvent).
    virtual void SetBubblingSink(cBubblingSink Sink) = 0;

    // The window's drawable size; the root widget takes it.
    virtual void Resize(std::int32_t Width, std::int32_t Height) = 0;
    // Input in drawable pixels of the window. Clicks is 2 for the second press of a double-click.
    virtual void MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y,
                           std::int32_t Clicks) = 0;
    virtual void MouseMove(std::int32_t Shift, float x, float y) = 0;
    virtual void MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) = 0;
    // The wheel turned Delta notches at the window point (x, y).
    virtual void MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) = 0;
    // The pointer left the window (not during a capture).
    virtual void MouseLeftWindow() = 0;

    virtual bool NeedsPaint() const = 0;
    // Paints the background over the whole target (black, then the background image), then every
    // visible widget, parent first, children in list order, each clipped to its rectangle; clears
    // the marks.
    virtual void Paint(cairo_t* Target) = 0;
};
