#pragma once
// Reading back what a window of the backend shows under SDL's dummy driver.

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The pixel at (x, y) of the window WindowId as 0xRRGGBB, read from the frame the software renderer
// presented.
inline Uint32 WindowPixelAt(std::uint32_t WindowId, int x, int y) {
    SDL_Surface* Surface = SDL_GetWindowSurface(SDL_GetWindowFromID(WindowId));
    Uint32 Word = 0;
    std::memcpy(&Word, static_cast<const Uint8*>(Surface->pixels) + y * Surface->pitch + x * 4, 4);
    Uint8 R, G, B;
    SDL_GetRGB(Word, Surface->format, &R, &G, &B);
    return (Uint32(R) << 16) | (Uint32(G) << 8) | B;
}

// Every pixel of the window WindowId, row by row, as WindowPixelAt gives them.
inline std::vector<Uint32> WindowPixels(std::uint32_t WindowId) {
    SDL_Surface* Surface = SDL_GetWindowSurface(SDL_GetWindowFromID(WindowId));
    std::vector<Uint32> Pixels;
    Pixels.reserve(static_cast<std::size_t>(Surface->w) * static_cast<std::size_t>(Surface->h));
    for (int y = 0; y < Surface->h; ++y)
        for (int x = 0; x < Surface->w; ++x) {
            Uint32 Word = 0;
            std::memcpy(&Word, static_cast<const Uint8*>(Surface->pixels) + y * Surface->pitch + x * 4, 4);
            Uint8 R, G, B;
            SDL_GetRGB(Word, Surface->format, &R, &G, &B);
            Pixels.push_back((Uint32(R) << 16) | (Uint32(G) << 8) | B);
        }
    return Pixels;
}
