/*
 * Answers display questions through SDL, acquiring the video part on first use and asking SDL anew
 * at each call.
 */
#include "cSdlDisplayList.h"

#include "KitServices.h"
#include "cSdlDisplay.h"
#include "cSdlVideo.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

cSdlVideo& cSdlDisplayList::Video() {
    if (!Started) Started = cSdlVideo::Acquire();
    return *Started;
}

// Item relies on this to start the video before it asks for bounds.
std::int32_t cSdlDisplayList::Count() {
    Video();
    const int N = SDL_GetNumVideoDisplays();
    if (N < 0) throw std::runtime_error(std::string("DisplayList.Count: ") + SDL_GetError());
    return N;
}

std::shared_ptr<cDisplay> cSdlDisplayList::Item(std::int16_t Index) {
    const std::int32_t N = Count();
    // Zero displays refuse every index. With two, 1 and 2 pass and reach SDL as 0 and 1.
    if (Index < 1 || Index > N)
        throw std::out_of_range("DisplayList.Item: index " + std::to_string(Index) + " is outside 1 to " +
                                std::to_string(N));
    SDL_Rect Bounds;
    if (SDL_GetDisplayBounds(Index - 1, &Bounds) != 0)
        throw std::runtime_error("DisplayList.Item(" + std::to_string(Index) + "): " + SDL_GetError());
    return std::make_shared<cSdlDisplay>(Bounds.x, Bounds.y, Bounds.w, Bounds.h);
}

namespace Vellox5 {
std::shared_ptr<cDisplayList> NewDisplayList() {
    return std::make_shared<cSdlDisplayList>();
}
} // namespace Vellox5
