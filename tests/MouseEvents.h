#pragma once
// Mouse events for a form's window, built for the window's event queue so that the kit's own event
// delivery handles them as it handles the user's.

#include <SDL.h>

#include <cstdint>

// A press (SDL_MOUSEBUTTONDOWN) or release (SDL_MOUSEBUTTONUP) of button Which at (x, y).
inline SDL_Event MouseButtonEvent(std::uint32_t WindowId, Uint32 Type, std::uint8_t Which, int x, int y,
                                  std::uint8_t Clicks = 1) {
    SDL_Event Event{};
    Event.button.type = Type;
    Event.button.windowID = WindowId;
    Event.button.button = Which;
    Event.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    Event.button.clicks = Clicks;
    Event.button.x = x;
    Event.button.y = y;
    return Event;
}

// A move to (x, y) with the buttons of mask Held down.
inline SDL_Event MouseMotionEvent(std::uint32_t WindowId, std::uint32_t Held, int x, int y) {
    SDL_Event Event{};
    Event.motion.type = SDL_MOUSEMOTION;
    Event.motion.windowID = WindowId;
    Event.motion.state = Held;
    Event.motion.x = x;
    Event.motion.y = y;
    return Event;
}
