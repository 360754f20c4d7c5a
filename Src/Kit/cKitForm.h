#pragma once
// A top-level window.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class cKitForm : public cDispatch {
public:
    struct cEvents {
        // The client area's size in drawable pixels: once when the window first gets its size, and at
        // every change.
        std::function<void(std::int32_t NewWidth, std::int32_t NewHeight)> ResizeWithDimensions;
        // A bubbling event that passed every ancestor of its widget; P holds P1 to P7 (Empty where absent).
        std::function<void(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                           std::span<const Variant> P)>
            BubblingEvent;
        // A key was pressed while the window has the keyboard: KeyCode from KeyCodes.h, Shift the
        // modifiers held (1 Shift, 2 Ctrl, 4 Alt). A key held down is delivered once, not repeated.
        std::function<void(std::int32_t KeyCode, std::int32_t Shift)> KeyDown;
    };
    cEvents Events;

    virtual std::shared_ptr<cFormRoot> Root() = 0;
    // The children of the window's root widget.
    virtual std::shared_ptr<cChildList> Widgets() = 0;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(std::string_view Caption) = 0;
    // The image key the form was last given; the background itself follows Root().ImageKey.
    virtual std::string FormImageKey() const = 0;
    virtual void SetFormImageKey(std::string_view Key) = 0;
    // Centres the window on Display.
    virtual void PlaceOnDisplay(const std::shared_ptr<cDisplay>& Display) = 0;
    // Shows the window and returns at once; events are dispatched by RunMessageLoop.
    virtual void Show(std::int32_t Mode = 0, const Variant& Owner = {}, std::int32_t Flags = 0) = 0;
    // Whether the window covers its whole display without a frame.
    virtual bool FullScreen() const = 0;
    virtual void SetFullScreen(bool FullScreen) = 0;
    // Closes the window as the user's close button does.
    virtual void Close() = 0;
    // The backend's identifier of the window (the SDL window id), for tests that inject input.
    virtual std::uint32_t NativeWindowId() const = 0;
};
