#pragma once
// The test's own connection to the X server: finds the program's window, reads its caption, sees
// the caption being set, takes screenshots and asks the window to close, as a window manager would.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib stays out of this header: its macros (None, Status, ...) clash with the test framework.
struct _XDisplay;
// An X window id (Xlib's Window).
using cXWindow = unsigned long;

struct cScreenshot {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // 0x00RRGGBB, row by row

    std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    // Writes the picture as a PNG file; false when it cannot.
    bool WritePng(const std::string& Path) const;
};

class cX11Session {
public:
    // Connects to $DISPLAY; fails when there is none.
    cX11Session();
    ~cX11Session();
    cX11Session(const cX11Session&) = delete;
    cX11Session& operator=(const cX11Session&) = delete;

    // The top-level window of process Pid, once it is mapped; 0 when none appears within Timeout.
    cXWindow FindWindowOf(pid_t Pid, std::chrono::duration<double> Timeout);
    // A shown top-level window captioned Title, whoever made it (a message box does not say its
    // process); 0 when none appears within Timeout.
    cXWindow FindWindowNamed(const std::string& Title, std::chrono::duration<double> Timeout);
    // The window's caption as UTF-8.
    std::string Caption(cXWindow W);
    // Forgets caption changes seen so far; the next WaitForCaptionSet waits for a later one.
    void MarkCaption(cXWindow W);
    // Waits until the caption of W has been set (to any text, also its old one) after the last
    // MarkCaption and Condition holds for it; returns whether that happened within Timeout.
    bool WaitForCaptionSet(cXWindow W, const std::function<bool(const std::string&)>& Condition,
                           std::chrono::duration<double> Timeout);
    // The size of the window's client area.
    void ClientSize(cXWindow W, int& Width, int& Height);
    cScreenshot Grab(cXWindow W);
    // The window's icon as the window manager gets it (its first image), Pixels as 0xAARRGGBB with
    // colours at full strength; 0 x 0 when the window has none.
    cScreenshot Icon(cXWindow W);
    // Asks the window to close, as the close button of a window manager does.
    void RequestClose(cXWindow W);

private:
    // The first shown top-level window for which Matches holds, looked for until Timeout (at least once).
    cXWindow FindWindow(const std::function<bool(cXWindow)>& Matches, std::chrono::duration<double> Timeout);

    _XDisplay* D = nullptr;
    unsigned long NetWmPid, NetWmName, Utf8String, WmProtocols, WmDeleteWindow; // Xlib Atoms
    bool CaptionSet = false;
    void PumpEvents(cXWindow W);
};
