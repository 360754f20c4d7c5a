#pragma once
// Windows that the X server destroys from outside the program: a window manager's kill, a tool's
// XDestroyWindow. SDL is not told; it goes on making requests on such a window, and the X errors they
// cause would end the process through Xlib's default handler. The kit recognises the window's
// DestroyNotify and closes the form as if the user had closed it, and the errors that requests on a
// destroyed window of the kit cause are let pass; every other X error goes on to the handler before.
// User-interface thread only: Xlib calls error handlers on the thread that reads the connection.

#include <SDL.h>

#include <cstdint>

namespace modX11WindowLoss {

// Watches Window's X window, when it has one (nothing on other drivers); once SDL may no longer make
// the window anew (after its renderer exists). The first call enables SDL's window-system events,
// which carry the X server's DestroyNotify, and installs the error handler.
void Watch(SDL_Window* Window);
// Stops watching Window before the kit destroys it itself; a window the server destroyed stays known
// as destroyed, since the requests of its own destruction fail too, and SDL's wait for its unmapping
// is answered.
void Forget(SDL_Window* Window);
// The SDL id of the watched window that Event reports destroyed by the X server; 0 for any other event.
std::uint32_t DestroyedWindowId(const SDL_Event& Event);

} // namespace modX11WindowLoss
