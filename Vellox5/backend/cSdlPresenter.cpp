#include "cSdlPresenter.h"

#include "widgets/cWidgetTree.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* What) {
    throw std::runtime_error(std::string(What) + ": " + SDL_GetError());
}

// cairo's surface over pixels that are not its own, destroyed with its scope.
using cSurfaceOver = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
cSurfaceOver SurfaceOver(unsigned char* Pixels, int Width, int Height, int Stride) {
    return {cairo_image_surface_create_for_data(Pixels, CAIRO_FORMAT_ARGB32, Width, Height, Stride),
            &cairo_surface_destroy};
}

// How many whole rows of Unit (Pixels in the drawable's pixels) about Budget pixels take: at least one,
// at most all.
std::int32_t RowsWithin(const cPaintArea& Pixels, const cPaintArea& Unit, std::int64_t Budget) {
    const std::int64_t RowPixels = std::max<std::int64_t>(1, Pixels.Size() / std::max(1, Unit.Height));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Budget / RowPixels, 1, Unit.Height));
}

} // namespace

cSdlPresenter::cSdlPresenter(SDL_Window* Window) : Window(Window) {
    const char* Driver = SDL_GetCurrentVideoDriver();
    UsesWindowSurface = Driver != nullptr && std::string_view(Driver) == "x11";
    if (UsesWindowSurface) {
        // Unless the user asks for it, SDL would back the window's surface with a renderer of its
        // own, which makes the window anew and shows every frame whole.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        return;
    }
    // No vsync: the picture is repainted as rows arrive, and waiting for the display here would hold
    // up the worker completions behind it.
    Renderer = SDL_CreateRenderer(Window, -1, 0);
    if (Renderer == nullptr) Fail("cannot draw into the window");
    // cairo's ARGB32 is the native 32-bit word with alpha on top: SDL's ARGB8888, or RGB888 when the
    // alpha is ignored. The frame is opaque, so both show the same; a renderer that draws into a
    // window of RGB888 (the software one) copies an RGB888 texture without converting each pixel.
    SDL_RendererInfo Info;
    if (SDL_GetRendererInfo(Renderer, &Info) == 0)
        for (Uint32 I = 0; I < Info.num_texture_formats; ++I)
            if (Info.texture_formats[I] == SDL_PIXELFORMAT_RGB888) TileFormat = SDL_PIXELFORMAT_RGB888;
}

cSdlPresenter::~cSdlPresenter() {
    DropFrame();
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
}

SDL_Point cSdlPresenter::OutputSize() const {
    SDL_Point Size{0, 0};
    if (UsesWindowSurface) {
        SDL_GetWindowSizeInPixels(Window, &Size.x, &Size.y);
        return Size;
    }
    if (SDL_GetRendererOutputSize(Renderer, &Size.x, &Size.y) != 0) return SDL_Point{0, 0};
    return Size;
}

bool cSdlPresenter::FrameFits() const {
    const SDL_Point Size = OutputSize();
    return Size.x == FrameWidth && Size.y == FrameHeight;
}

void cSdlPresenter::DropFrame() {
    if (FrameView != nullptr) SDL_FreeSurface(FrameView);
    FrameView = nullptr;
    WindowSurface = nullptr;
    Shared.reset();
    for (cTile& Tile : Tiles)
        SDL_DestroyTexture(Tile.Texture);
    Tiles.clear();
    if (Frame != nullptr) cairo_surface_destroy(Frame);
    Frame = nullptr;
    FrameWidth = FrameHeight = -1;
}

SDL_Surface* cSdlPresenter::CurrentWindowSurface() {
    SDL_Surface* Surface = SDL_GetWindowSurface(Window);
    if (Surface == nullptr) Fail("cannot draw into the window");
    return Surface;
}

void cSdlPresenter::MakeFrameSurface(int Width, int Height) {
    Frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    if (cairo_surface_status(Frame) != CAIRO_STATUS_SUCCESS) {
        const std::string Why = cairo_status_to_string(cairo_surface_status(Frame));
        DropFrame();
        throw std::runtime_error("cannot make a frame of " + std::to_string(Width) + " x " +
                                 std::to_string(Height) + " pixels: " + Why);
    }
}

void cSdlPresenter::MakeFrame(int Width, int Height) {
    DropFrame();
    if (UsesWindowSurface) {
        FrameWidth = Width;
        FrameHeight = Height;
        FrameHoldsTree = false;
        if (Width <= 0 || Height <= 0) return;
        if (!SharingRefused) {
            Shared = cX11SharedImage::Make(Window, Width, Height);
            // A server that shares no memory now will not for this window later either.
            SharingRefused = Shared == nullptr;
            if (Shared) {
                DirectPixels = true;
                return;
            }
        }
        WindowSurface = CurrentWindowSurface();
        const SDL_PixelFormat* F = WindowSurface->format;
        // A 24-bit display's word, red on top: cairo's own, with the top byte unused.
        DirectPixels = F->BytesPerPixel == 4 && F->Rmask == 0xFF0000 && F->Gmask == 0xFF00 &&
                       F->Bmask == 0xFF && !SDL_MUSTLOCK(WindowSurface);
        if (DirectPixels) return;
        MakeFrameSurface(Width, Height);
        FrameView = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(Frame), Width, Height, 32,
                                                       cairo_image_surface_get_stride(Frame),
                                                       SDL_PIXELFORMAT_ARGB8888);
        if (FrameView == nullptr) Fail("cannot make a frame for the window");
        SDL_SetSurfaceBlendMode(FrameView, SDL_BLENDMODE_NONE);
        return;
    }
    for (int y = 0; y < Height; y += MaxTileSize)
        for (int x = 0; x < Width; x += MaxTileSize) {
            const SDL_Rect Area{x, y, std::min(MaxTileSize, Width - x), std::min(MaxTileSize, Height - y)};
            SDL_Texture* Texture =
                SDL_CreateTexture(Renderer, TileFormat, SDL_TEXTUREACCESS_STREAMING, Area.w, Area.h);
            if (Texture == nullptr) Fail("cannot make a texture for the window");
            Tiles.push_back(cTile{Area, Texture});
            // The frame is the window's final picture: its alpha is not blended with anything.
            SDL_SetTextureBlendMode(Texture, SDL_BLENDMODE_NONE);
        }
    if (Tiles.size() > 1) {
        // The tree is painted into a surface of its own that the tiles take their changed rows from.
        MakeFrameSurface(Width, Height);
    }
    FrameWidth = Width;
    FrameHeight = Height;
    FrameHoldsTree = false;
}

void cSdlPresenter::Warm() {
    const SDL_Point Size = OutputSize();
    if (Size.x != FrameWidth || Size.y != FrameHeight) MakeFrame(Size.x, Size.y);
    if (UsesWindowSurface) {
        if (Shared) {
            const cPaintArea Whole{0, 0, FrameWidth, FrameHeight};
            Shared->BeforeWriting({&Whole, 1});
            std::memset(Shared->Pixels(), 0,
                        static_cast<std::size_t>(Shared->Stride()) * static_cast<std::size_t>(FrameHeight));
            Present();
            return;
        }
        if (WindowSurface == nullptr) return;
        SDL_FillRect(WindowSurface, nullptr, 0);
        Present();
        return;
    }
    if (Tiles.empty()) return;
    // A black frame: its first upload and present start up what the renderer starts only when it
    // is first used.
    if (Frame != nullptr) {
        Upload(cPaintArea{0, 0, FrameWidth, FrameHeight});
    } else {
        void* Pixels = nullptr;
        int Pitch = 0;
        if (SDL_LockTexture(Tiles.front().Texture, nullptr, &Pixels, &Pitch) != 0)
            Fail("cannot draw into the window's picture");
        std::memset(Pixels, 0, static_cast<std::size_t>(Pitch) * static_cast<std::size_t>(FrameHeight));
        SDL_UnlockTexture(Tiles.front().Texture);
    }
    Present();
}

void cSdlPresenter::PaintIntoTexture(cWidgetTree& Tree, std::span<const cPaintArea> Areas,
                                     std::span<const cPaintArea> Units, double Scale) {
    // One tile holds the whole frame: cairo paints straight into the locked pixels of its texture,
    // since a frame of its own would cost one more copy of them per paint, which at full-screen
    // sizes takes milliseconds of the loop. Each area is locked and painted whole, as a lock may
    // give pixels that are not the texture's; the texture keeps the pixels outside them.
    const cTile& Tile = Tiles.front();
    for (std::size_t I = 0; I < Areas.size(); ++I) {
        const SDL_Rect Part{Areas[I].x, Areas[I].y, Areas[I].Width, Areas[I].Height};
        void* Pixels = nullptr;
        int Pitch = 0;
        if (SDL_LockTexture(Tile.Texture, &Part, &Pixels, &Pitch) != 0)
            Fail("cannot draw into the window's picture");
        cairo_surface_t* Target = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(Pixels), CAIRO_FORMAT_ARGB32, Part.w, Part.h, Pitch);
        // The tree paints in window coordinates; pixels moved by whole pixels paint alike.
        cairo_surface_set_device_offset(Target, -Part.x, -Part.y);
        const auto Release = [&] {
            cairo_surface_destroy(Target);
            SDL_UnlockTexture(Tile.Texture);
        };
        try {
            // The first area's paint takes the tree's marks.
            PaintOnto(Target, Scale, [&](cairo_t* Context) {
                if (I == 0)
                    Tree.PaintArea(Context, Units[I]);
                else
                    Tree.PaintMore(Context, Units[I]);
            });
        } catch (...) {
            Release();
            throw;
        }
        Release();
    }
}

void cSdlPresenter::Upload(const cPaintArea& Area) {
    const unsigned char* Pixels = cairo_image_surface_get_data(Frame);
    const int Stride = cairo_image_surface_get_stride(Frame);
    for (const cTile& Tile : Tiles) {
        const cPaintArea Part = Area.Within(cPaintArea{Tile.Area.x, Tile.Area.y, Tile.Area.w, Tile.Area.h});
        if (Part.Empty()) continue;
        const SDL_Rect InTile{Part.x - Tile.Area.x, Part.y - Tile.Area.y, Part.Width, Part.Height};
        const unsigned char* First = Pixels + static_cast<std::ptrdiff_t>(Part.y) * Stride + Part.x * 4;
        if (SDL_UpdateTexture(Tile.Texture, &InTile, First, Stride) != 0)
            Fail("cannot upload the window's picture");
    }
}

namespace {

// The drawable pixels that an area of units covers, within Whole.
cPaintArea InPixels(const cPaintArea& Units, double Scale, const cPaintArea& Whole) {
    if (Scale == 1) return Units.Within(Whole);
    return cPaintArea::Covering(Units.x * Scale, Units.y * Scale, Units.Width * Scale, Units.Height * Scale)
        .Within(Whole);
}

// The units that hold an area of drawable pixels.
cPaintArea InUnits(const cPaintArea& Pixels, double Scale) {
    if (Scale == 1) return Pixels;
    return cPaintArea::Covering(Pixels.x / Scale, Pixels.y / Scale, Pixels.Width / Scale,
                                Pixels.Height / Scale);
}

} // namespace

cMessageLoop::cBackend::cPainted cSdlPresenter::Paint(cWidgetTree& Tree) {
    using cPainted = cMessageLoop::cBackend::cPainted;
    const SDL_Point Size = OutputSize();
    if (Size.x != FrameWidth || Size.y != FrameHeight)
        MakeFrame(Size.x, Size.y);
    else if (UsesWindowSurface && WindowSurface != nullptr && SDL_GetWindowSurface(Window) != WindowSurface)
        // SDL made the window's surface anew, without its pixels.
        MakeFrame(Size.x, Size.y);
    const bool NewFrame = !FrameHoldsTree;
    const cPaintArea Whole{0, 0, FrameWidth, FrameHeight};
    // The tree marks and paints in the desktop's units; the frame has the drawable pixels.
    const double Scale = Tree.Scale();
    // A new frame holds nothing yet; otherwise it holds the last paint, and only what was marked
    // since differs from a paint of the whole window: those rectangles alone are painted, uploaded
    // and shown, in whole units, so on a scaled display the pixels are those they cover.
    std::vector<cPaintArea> Units;
    if (NewFrame) {
        if (!Whole.Empty()) Units.push_back(InUnits(Whole, Scale));
    } else {
        for (const cPaintArea& Marked : Tree.DirtyAreas())
            if (const cPaintArea Area = InPixels(Marked, Scale, Whole); !Area.Empty())
                Units.push_back(InUnits(Area, Scale));
    }
    if (Units.empty()) {
        // Nothing of the window changed; the marks go, as a paint would take them.
        Tree.PaintArea(nullptr, cPaintArea{});
        if (NewFrame) Present();
        return cPainted::Nothing;
    }
    std::vector<cPaintArea> Areas;
    for (const cPaintArea& U : Units)
        Areas.push_back(InPixels(U, Scale, Whole));
    if (UsesWindowSurface) {
        PaintIntoWindowSurface(Tree, Areas, Units, Scale);
        FrameHoldsTree = true;
        const bool All =
            std::any_of(Areas.begin(), Areas.end(), [&](const cPaintArea& A) { return A == Whole; });
        return All ? cPainted::WholeWindow : cPainted::Part;
    }
    if (Frame == nullptr)
        PaintIntoTexture(Tree, Areas, Units, Scale);
    else {
        PaintOnto(Frame, Scale, [&](cairo_t* Context) { Tree.PaintAreas(Context, Units); });
        for (const cPaintArea& Area : Areas)
            Upload(Area);
    }
    FrameHoldsTree = true;
    Present();
    const bool All = std::any_of(Areas.begin(), Areas.end(), [&](const cPaintArea& A) { return A == Whole; });
    return All ? cPainted::WholeWindow : cPainted::Part;
}

std::int64_t cSdlPresenter::PaintAhead(cWidgetTree& Tree, std::int64_t MaxPixels) {
    if (!UsesWindowSurface || !FrameHoldsTree || !FrameFits()) return 0;
    if (!Shared && (WindowSurface == nullptr || SDL_GetWindowSurface(Window) != WindowSurface)) return 0;
    const cPaintArea Whole{0, 0, FrameWidth, FrameHeight};
    const double Scale = Tree.Scale();
    std::vector<cPaintArea> Marks;
    std::int64_t Marked = 0;
    for (const cPaintArea& Mark : Tree.DirtyAreas())
        if (const cPaintArea Pixels = InPixels(Mark, Scale, Whole); !Pixels.Empty()) {
            Marks.push_back(Pixels);
            Marked += Pixels.Size();
        }
    std::vector<cPaintArea> Units, Areas, Left;
    std::int64_t Painted = 0;
    for (const cPaintArea& Pixels : Marks) {
        const cPaintArea Unit = InUnits(Pixels, Scale);
        if (Painted >= MaxPixels) {
            Left.push_back(Unit);
            continue;
        }
        // Whole rows of the area, each row painted as in a paint of all of it.
        const std::int32_t Rows = RowsWithin(Pixels, Unit, MaxPixels - Painted);
        const cPaintArea Part{Unit.x, Unit.y, Unit.Width, Rows};
        if (Rows < Unit.Height)
            Left.push_back(cPaintArea{Unit.x, Unit.y + Rows, Unit.Width, Unit.Height - Rows});
        Units.push_back(Part);
        Areas.push_back(InPixels(Part, Scale, Whole));
        Painted += Areas.back().Size();
    }
    if (Units.empty()) return 0;
    PaintIntoWindowSurface(Tree, Areas, Units, Scale);
    for (const cPaintArea& Rest : Left)
        Tree.MarkArea(Rest);
    return Painted;
}

void cSdlPresenter::PaintOnto(cairo_surface_t* Target, double Scale,
                              const std::function<void(cairo_t*)>& Paint) {
    cairo_t* Context = cairo_create(Target);
    if (cairo_status(Context) != CAIRO_STATUS_SUCCESS) {
        const std::string Why = cairo_status_to_string(cairo_status(Context));
        cairo_destroy(Context);
        throw std::runtime_error("cannot draw into the window's picture: " + Why);
    }
    if (Scale != 1) cairo_scale(Context, Scale, Scale);
    // The tree covers the whole area, since its painting starts with the background, so none of
    // the pixels that were there before shows.
    try {
        Paint(Context);
    } catch (...) {
        cairo_destroy(Context);
        throw;
    }
    cairo_destroy(Context);
    cairo_surface_flush(Target);
}

void cSdlPresenter::PaintIntoSharedPixels(cWidgetTree& Tree, std::span<const cPaintArea> Units,
                                          double Scale) {
    const cPaintArea Whole{0, 0, FrameWidth, FrameHeight};
    const cSurfaceOver Target =
        SurfaceOver(Shared->Pixels(), Shared->Width(), Shared->Height(), Shared->Stride());
    bool First = true;
    for (const cPaintArea& Unit : Units) {
        const std::int32_t Rows = RowsWithin(InPixels(Unit, Scale, Whole), Unit, PutPixels);
        for (std::int32_t y = Unit.y; y < Unit.y + Unit.Height; y += Rows) {
            // Whole rows of the area, each painted as in a paint of all of it.
            const cPaintArea Band{Unit.x, y, Unit.Width, std::min(Rows, Unit.y + Unit.Height - y)};
            const cPaintArea BandPixels = InPixels(Band, Scale, Whole);
            // The server may still be copying these rows of an earlier put.
            Shared->BeforeWriting({&BandPixels, 1});
            // The first band's paint takes the tree's marks.
            PaintOnto(Target.get(), Scale, [&](cairo_t* Context) {
                if (First)
                    Tree.PaintArea(Context, Band);
                else
                    Tree.PaintMore(Context, Band);
            });
            First = false;
            Shared->Put({&BandPixels, 1});
        }
    }
}

void cSdlPresenter::PaintIntoWindowSurface(cWidgetTree& Tree, std::span<const cPaintArea> Areas,
                                           std::span<const cPaintArea> Units, double Scale) {
    if (Shared) {
        PaintIntoSharedPixels(Tree, Units, Scale);
        return;
    }
    if (DirectPixels) {
        const cSurfaceOver Target = SurfaceOver(static_cast<unsigned char*>(WindowSurface->pixels),
                                                WindowSurface->w, WindowSurface->h, WindowSurface->pitch);
        PaintOnto(Target.get(), Scale, [&](cairo_t* Context) { Tree.PaintAreas(Context, Units); });
    } else {
        PaintOnto(Frame, Scale, [&](cairo_t* Context) { Tree.PaintAreas(Context, Units); });
    }
    std::vector<SDL_Rect> Rects;
    for (const cPaintArea& A : Areas) {
        SDL_Rect R{A.x, A.y, A.Width, A.Height};
        if (!DirectPixels && SDL_BlitSurface(FrameView, &R, WindowSurface, &R) != 0)
            Fail("cannot draw into the window");
        Rects.push_back(R);
    }
    if (SDL_UpdateWindowSurfaceRects(Window, Rects.data(), static_cast<int>(Rects.size())) != 0)
        Fail("cannot show the window's picture");
}

bool cSdlPresenter::Showing() const {
    return Shared && !Shared->AllTaken();
}

void cSdlPresenter::AwaitShown() {
    if (Shared) Shared->AwaitAllTaken();
}

void cSdlPresenter::Present() {
    if (UsesWindowSurface) {
        if (Shared) {
            const cPaintArea Whole{0, 0, FrameWidth, FrameHeight};
            Shared->Put({&Whole, 1});
            return;
        }
        if (WindowSurface != nullptr && SDL_UpdateWindowSurface(Window) != 0)
            Fail("cannot show the window's picture");
        return;
    }
    // The tiles cover the whole output: clearing it first would only be painted over.
    for (const cTile& Tile : Tiles)
        if (SDL_RenderCopy(Renderer, Tile.Texture, nullptr, &Tile.Area) != 0)
            Fail("cannot show the window's picture");
    SDL_RenderPresent(Renderer);
}
