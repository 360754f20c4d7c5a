#include "cSdlPresenter.h"

#include "widgets/cWidgetTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void Fail(const char* What) { throw std::runtime_error(std::string(What) + ": " + SDL_GetError()); }

} // namespace

cSdlPresenter::cSdlPresenter(SDL_Window* Window) {
    // No vsync: the picture is repainted as rows arrive, and waiting for the display here would hold
    // up the worker completions behind it.
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer == nullptr) Fail("cannot draw into the window");
}

cSdlPresenter::~cSdlPresenter() {
    DropFrame();
    SDL_DestroyRenderer(Renderer);
}

SDL_Point cSdlPresenter::OutputSize() const {
    SDL_Point Size{0, 0};
    if (SDL_GetRendererOutputSize(Renderer, &Size.x, &Size.y) != 0) return SDL_Point{0, 0};
    return Size;
}

bool cSdlPresenter::FrameFits() const {
    const SDL_Point Size = OutputSize();
    return Size.x == FrameWidth && Size.y == FrameHeight;
}

void cSdlPresenter::DropFrame() {
    for (cTile& Tile : Tiles) SDL_DestroyTexture(Tile.Texture);
    Tiles.clear();
    if (Frame != nullptr) cairo_surface_destroy(Frame);
    Frame = nullptr;
    FrameWidth = FrameHeight = -1;
}

void cSdlPresenter::MakeFrame(int Width, int Height) {
    DropFrame();
    // cairo's ARGB32 is the native 32-bit word with alpha on top, which is SDL's ARGB8888.
    Frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    if (cairo_surface_status(Frame) != CAIRO_STATUS_SUCCESS) {
        const std::string Why = cairo_status_to_string(cairo_surface_status(Frame));
        cairo_surface_destroy(Frame);
        Frame = nullptr;
        throw std::runtime_error("cannot make a frame of " + std::to_string(Width) + " x " + std::to_string(Height) +
                                 " pixels: " + Why);
    }
    FrameWidth = Width;
    FrameHeight = Height;
    for (int y = 0; y < Height; y += MaxTileSize)
        for (int x = 0; x < Width; x += MaxTileSize) {
            const SDL_Rect Area{x, y, std::min(MaxTileSize, Width - x), std::min(MaxTileSize, Height - y)};
            SDL_Texture* Texture =
                SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, Area.w, Area.h);
            if (Texture == nullptr) Fail("cannot make a texture for the window");
            Tiles.push_back(cTile{Area, Texture});
            // The frame is the window's final picture: its alpha is not blended with anything.
            SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
        }
}

void cSdlPresenter::Paint(cWidgetTree& Tree) {
    const SDL_Point Size = OutputSize();
    if (Size.x != FrameWidth || Size.y != FrameHeight) MakeFrame(Size.x, Size.y);

    cairo_t* Context = cairo_create(Frame);
    // Whatever the tree leaves uncovered is black.
    cairo_set_operator(Context, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(Context, 0, 0, 0, 1);
    cairo_paint(Context);
    cairo_set_operator(Context, CAIRO_OPERATOR_OVER);
    try {
        Tree.Paint(Context);
    } catch (...) {
        cairo_destroy(Context);
        throw;
    }
    cairo_destroy(Context);
    cairo_surface_flush(Frame);

    const unsigned char* Pixels = cairo_image_surface_get_data(Frame);
    const int Stride = cairo_image_surface_get_stride(Frame);
    for (const cTile& Tile : Tiles) {
        const unsigned char* First = Pixels + static_cast<std::ptrdiff_t>(Tile.Area.y) * Stride + Tile.Area.x * 4;
        if (SDL_UpdateTexture(Tile.Texture, nullptr, First, Stride) != 0) Fail("cannot upload the window's picture");
    }
    Present();
}

void cSdlPresenter::Present() {
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    for (const cTile& Tile : Tiles)
        if (SDL_RenderCopy(Renderer, Tile.Texture, nullptr, &Tile.Area) != 0) Fail("cannot show the window's picture");
    SDL_RenderPresent(Renderer);
}
