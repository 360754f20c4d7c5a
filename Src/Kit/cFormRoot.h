#pragma once
// The client area of a window: its background image and its root widget.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cFormRoot : public cDispatch {
public:
    // The key of the stored image drawn as the window's background, stretched to the window; empty
    // for none (the window is then black). A key that is not in the store fails when it is set.
    virtual std::string ImageKey() const = 0;
    virtual void SetImageKey(std::string_view Key) = 0;
    virtual std::shared_ptr<cWidgetCore> RootWidget() = 0;
    // The mouse buttons held down, as a bit set (1 left, 2 right, 4 middle); 0 when none.
    virtual std::int32_t MouseButtonsHeld() const = 0;
    // Puts what was marked on the screen before returning, rather than when the loop's pacing would:
    // for a change that what the caller does next must not run ahead of (a finished picture is on
    // the screen before it is announced). Nothing is painted where nothing is marked, nor without
    // a window.
    virtual void PaintNow() = 0;
};
