#pragma once
// Puts a widget tree's painting on a window: cairo paints the client area, at the drawable pixels
// (also on a scaled display, where the tree's units are scaled up to them). Only the rectangles that
// the tree marked are painted and put on the screen; the frame keeps the rest from the paints before.
//
// On X11 cairo paints straight into pixels that the X server shares with the process, whose marked
// rectangles alone are put on the window, and the loop goes on while the server copies them (see
// cX11SharedImage); where the server shares no memory, into the window's own SDL surface, which SDL
// sends and waits for. Either way a rectangle's paint costs what its pixels cost, and nothing is
// drawn again on the way. Elsewhere (Wayland, where only a renderer sees the pixels of
// a scaled output; the dummy driver) it paints into streaming textures that the window's SDL
// renderer presents.

#include "cX11SharedImage.h"
#include "utilities/cMessageLoop.h"
#include "widgets/cPaintArea.h"

#include <SDL.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class cWidgetTree;

class cSdlPresenter {
public:
    // Textures are at most this wide and high; a larger frame is shown in tiles, since renderers
    // differ in the texture sizes that they accept and some report more than they manage.
    static constexpr int MaxTileSize = 4096;
    // The pixels of one put of shared pixels, about: enough that a put's fixed cost is small beside its
    // copy, few enough that the last band of a paint is copied soon after it is painted.
    static constexpr std::int64_t PutPixels = std::int64_t{1} << 18;

    // Makes the window's renderer, on X11 none; fails with SDL's reason.
    explicit cSdlPresenter(SDL_Window* Window);
    ~cSdlPresenter();
    cSdlPresenter(const cSdlPresenter&) = delete;
    cSdlPresenter& operator=(const cSdlPresenter&) = delete;

    // The window's drawable size in pixels; 0 x 0 for a window that has none.
    SDL_Point OutputSize() const;
    // Whether the last frame was painted at the current output size.
    bool FrameFits() const;
    // Paints what Tree marked (all of it into a frame of a new output size), uploads that area alone
    // and shows the frame; says what it painted. A zero-sized frame shows nothing.
    cMessageLoop::cBackend::cPainted Paint(cWidgetTree& Tree);
    // Where the window shows part of its frame alone (X11) and the frame holds the last paint: paints
    // and shows whole rows of the first marks, about MaxPixels of them and at least one row, and
    // marks the rest again; says how many pixels it painted (0 where it paints nothing ahead).
    std::int64_t PaintAhead(cWidgetTree& Tree, std::int64_t MaxPixels);
    // Shows the last frame again, after the window was uncovered.
    void Present();
    // Shows a black frame of the output size, so that the renderer's start-up is paid now and not
    // by the first paint.
    void Warm();
    // Whether a paint sent to the display has not yet reached the window: the X server has not yet
    // copied a put of shared pixels. No round trip: the connection's last news.
    bool Showing() const;
    // Waits until the X server has copied every put of shared pixels (a round trip, where one is
    // still on its way).
    void AwaitShown();
    // Whether the frame lies in memory shared with the X server.
    bool SharesPixels() const { return Shared != nullptr; }

private:
    struct cTile {
        SDL_Rect Area;
        SDL_Texture* Texture;
    };
    void MakeFrame(int Width, int Height);
    // Frame as a new cairo surface of Width x Height pixels; fails naming the size, with no frame left.
    void MakeFrameSurface(int Width, int Height);
    // Copies Area of the frame into the tiles' textures.
    void Upload(const cPaintArea& Area);
    // Paints each of Units of the tree straight into the one tile's texture, at the drawable pixels
    // of the same place of Areas.
    void PaintIntoTexture(cWidgetTree& Tree, std::span<const cPaintArea> Areas,
                          std::span<const cPaintArea> Units, double Scale);
    void DropFrame();
    // Runs Paint, which paints areas in units of a tree, on a context of Target, whose device space
    // is the window's drawable pixels, Scale of them to a unit.
    void PaintOnto(cairo_surface_t* Target, double Scale, const std::function<void(cairo_t*)>& Paint);
    // Paints Units into the shared pixels in bands of rows of about PutPixels, each put on the window
    // as soon as it is painted, so that the server copies one band while the next is painted.
    void PaintIntoSharedPixels(cWidgetTree& Tree, std::span<const cPaintArea> Units, double Scale);
    // The X11 way: paints Units into the shared pixels or the window's surface and sends the pixels
    // of Areas.
    void PaintIntoWindowSurface(cWidgetTree& Tree, std::span<const cPaintArea> Areas,
                                std::span<const cPaintArea> Units, double Scale);
    // The window's surface of the current size, made anew (its pixels lost) after a new size.
    SDL_Surface* CurrentWindowSurface();

    SDL_Window* Window = nullptr;
    // On X11: the pixels shared with the server, or where it shares none (SharingRefused) the window's
    // own surface, and whether its pixels are cairo's words (otherwise the tree is painted into Frame
    // and copied over).
    bool UsesWindowSurface = false;
    std::unique_ptr<cX11SharedImage> Shared;
    bool SharingRefused = false;
    SDL_Surface* WindowSurface = nullptr;
    bool DirectPixels = false;
    SDL_Surface* FrameView = nullptr;
    SDL_Renderer* Renderer = nullptr;
    Uint32 TileFormat = SDL_PIXELFORMAT_ARGB8888;
    // Only for a frame of several tiles: the tree's painting, which the tiles are uploaded from.
    cairo_surface_t* Frame = nullptr;
    int FrameWidth = -1, FrameHeight = -1;
    // Whether the frame holds a paint of the whole tree, which partial paints may then build on.
    bool FrameHoldsTree = false;
    std::vector<cTile> Tiles;
};
