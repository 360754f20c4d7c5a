#pragma once
// The process's use of SDL's video subsystem, shared by every window and the display list. The first
// use starts it and it runs until the process ends. It refuses to run on a driver that shows nothing
// unless the user asked for that driver.

#include <memory>
#include <string>
#include <string_view>

class cSdlVideo {
public:
    // The running subsystem, started on first use. When SDL cannot start or falls back to an invisible
    // driver that SDL_VIDEODRIVER did not name, fails naming the display that is set and cannot be
    // opened ("cannot open the display ':7'"), or saying that no display is set.
    static std::shared_ptr<cSdlVideo> Acquire();
    cSdlVideo(const cSdlVideo&) = delete;
    cSdlVideo& operator=(const cSdlVideo&) = delete;

    // The driver in use ("x11", "wayland", "dummy", ...).
    const std::string& DriverName() const { return Driver; }

    // Whether Driver is one of the comma-separated names in Requested (SDL_VIDEODRIVER; null when unset).
    static bool WasRequested(std::string_view Driver, const char* Requested);
    // Whether Driver draws into no window that a user could see.
    static bool IsInvisible(std::string_view Driver);

private:
    // Only Acquire makes one.
    struct cToken {};

public:
    cSdlVideo(cToken, std::string Driver) : Driver(std::move(Driver)) {}

private:
    std::string Driver;
};
