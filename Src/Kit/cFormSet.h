#pragma once
// Creates the windows and runs the message loop that dispatches every event of the program.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class cFormSet : public cDispatch {
public:
    // A window with the caption, not yet shown, with Width x Height units of client area;
    // resizable when Resizable. Style 2 is the ordinary framed window; Flags is unused. Fails naming
    // the display when the one that is set cannot be opened ("cannot open the display ':7'"), and
    // with "cannot open a display: no display is set (...)" when none is set.
    virtual std::shared_ptr<cKitForm> CreateForm(std::int32_t Style, std::string_view Caption, bool Resizable,
                                                 std::int32_t Width, std::int32_t Height,
                                                 std::int32_t Flags = 0) = 0;
    // Dispatches every event (input, paint, timers, worker completions) on this thread until the last
    // shown window is closed or QuitMessageLoop is called. Blocks while there is nothing to do.
    virtual void RunMessageLoop(std::int32_t Mode = 0, bool WaitForEvents = true) = 0;
    // Runs the loop until Condition is true (checked after every dispatched event) or TimeoutSeconds
    // pass; returns whether Condition became true. For tests and tools that drive the kit.
    virtual bool RunMessageLoopUntil(const std::function<bool()>& Condition, double TimeoutSeconds) = 0;
    // Ends RunMessageLoop after the event being dispatched.
    virtual void QuitMessageLoop() = 0;

    // The text on the desktop's clipboard; empty when it holds none. Fails when no display is open.
    virtual std::string ClipboardText() = 0;
    // Puts Text on the desktop's clipboard. Fails when no display is open.
    virtual void SetClipboardText(std::string_view Text) = 0;

    // Shows Text in a message box of errors with the caption Caption and waits until the user closes
    // it; needs no window of the program's. False, showing nothing, when no display can show one.
    virtual bool ShowErrorMessage(std::string_view Caption, std::string_view Text) = 0;
};
