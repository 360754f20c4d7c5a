#pragma once
// A top-level window.

#include "Dispatch.h"
#include "EventSignatures.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class cKitForm : public cDispatch {
public:
    struct cEvents {
        // The client area's size in the desktop's units (drawable pixels at scale 1): once when the
        // window first gets its size, and at every change of its size or of the display's scale.
        cEvent<cSizeHandler> ResizeWithDimensions;
        // A bubbling event that passed every ancestor of its widget.
        cEvent<cBubblingHandler> BubblingEvent;
        // A key was pressed while the window has the keyboard. A key held down is delivered once, not
        // repeated.
        cEvent<cKeyHandler> KeyDown;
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
    // Shows Icon as the window's icon (in the task bar and the window list). Fails on a surface
    // without pixel memory.
    virtual void SetIcon(const std::shared_ptr<cPixelSurface>& Icon) = 0;
    // Centres the window on Display.
    virtual void PlaceOnDisplay(const std::shared_ptr<cDisplay>& Display) = 0;
    // Shows the window and returns at once; events are dispatched by RunMessageLoop. Mode, Owner and
    // Flags are unused.
    virtual void Show(std::int32_t Mode = 0, const Variant& Owner = {}, std::int32_t Flags = 0) = 0;
    // Whether the window covers its whole display without a frame.
    virtual bool FullScreen() const = 0;
    virtual void SetFullScreen(bool FullScreen) = 0;
    // Closes the window as the user's close button does.
    virtual void Close() = 0;
    // The backend's identifier of the window (the SDL window id), for tests that inject input.
    virtual std::uint32_t NativeWindowId() const = 0;
};
