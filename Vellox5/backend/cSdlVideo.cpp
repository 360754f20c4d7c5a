#include "cSdlVideo.h"

#include <SDL.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace {

bool IsSet(const char* Value) {
    return Value != nullptr && Value[0] != '\0';
}

// Why no display could be opened, naming the displays that the environment gives: one that is set
// but cannot be opened is another fault than none being set at all.
std::string CannotOpen() {
    const char* X11 = SDL_getenv("DISPLAY");
    const char* Wayland = SDL_getenv("WAYLAND_DISPLAY");
    const auto Named = [](const char* What, const char* Name) {
        return std::string(What) + " '" + Name + "'";
    };
    if (IsSet(X11) && IsSet(Wayland))
        return "cannot open " + Named("the display", X11) + " nor " + Named("the Wayland display", Wayland);
    if (IsSet(X11)) return "cannot open " + Named("the display", X11);
    if (IsSet(Wayland)) return "cannot open " + Named("the Wayland display", Wayland);
    return "cannot open a display: no display is set (set DISPLAY or WAYLAND_DISPLAY)";
}

bool SameName(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

} // namespace

std::shared_ptr<cSdlVideo> cSdlVideo::Acquire() {
    static std::mutex Guard;
    // Once started, SDL's video stays up until the process ends. Stopping it closes the display
    // connection, and with it the GL driver is unloaded, whose exit and thread handlers would then
    // point into unmapped code (and whose memory leak checkers could no longer see).
    static std::shared_ptr<cSdlVideo> Running;
    const std::lock_guard Lock(Guard);
    if (Running) return Running;

    const char* Requested = SDL_getenv("SDL_VIDEODRIVER");
    // With none of these there is neither an X server nor a compositor to reach, and SDL's probing
    // would only have the Wayland library print errors of its own before falling back.
    if (!IsSet(Requested) && !IsSet(SDL_getenv("DISPLAY")) && !IsSet(SDL_getenv("WAYLAND_DISPLAY")) &&
        !IsSet(SDL_getenv("XDG_RUNTIME_DIR")))
        throw std::runtime_error(CannotOpen());

    // A desktop viewer: Ctrl+C in the terminal should end it as usual (SDL's handlers would only queue
    // a quit event while the loop sleeps in poll()), the screensaver may run, and the compositor stays on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // On a Wayland desktop SDL would take X11 through the compositor's X server, which scales the
    // window's pixels up on a dense screen; the Wayland driver gives the window the display's own
    // pixels. X11 stays second, for a compositor that the Wayland driver cannot use.
    const bool WaylandFirst = !IsSet(Requested) && IsSet(SDL_getenv("WAYLAND_DISPLAY"));
    if (WaylandFirst)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        // SDL's reason adds to the displays only for a driver that the user asked for.
        throw std::runtime_error(WaylandFirst ? CannotOpen() : CannotOpen() + " (" + SDL_GetError() + ")");

    const char* Name = SDL_GetCurrentVideoDriver();
    std::string Driver = Name != nullptr ? Name : "";
    if (IsInvisible(Driver) && !WasRequested(Driver, Requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(CannotOpen());
    }
    Running = std::make_shared<cSdlVideo>(cToken{}, std::move(Driver));
    return Running;
}

bool cSdlVideo::WasRequested(std::string_view Driver, const char* Requested) {
    if (Requested == nullptr) return false;
    std::string_view List(Requested);
    while (!List.empty()) {
        const std::size_t Comma = List.find(',');
        if (SameName(List.substr(0, Comma), Driver)) return true;
        if (Comma == std::string_view::npos) break;
        List.remove_prefix(Comma + 1);
    }
    return false;
}

bool cSdlVideo::IsInvisible(std::string_view Driver) {
    return SameName(Driver, "offscreen") || SameName(Driver, "dummy");
}
