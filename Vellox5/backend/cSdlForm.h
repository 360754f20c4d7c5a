#pragma once
// A top-level window on SDL: the window itself, its widget tree (which is the window's client area),
// the translation of the window's SDL events into the tree's input, and its painting.

#include "cKitForm.h"
#include "cSdlPresenter.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cImageStore;
class cSdlBackend;
class cWidgetTree;

class cSdlForm : public cKitForm {
public:
    // A hidden window whose client area has Width x Height of the desktop's units (drawable pixels at
    // scale 1, more on a scaled display), registered with Backend.
    // Fails with SDL's reason when the window cannot be made.
    static std::shared_ptr<cSdlForm> Create(const std::shared_ptr<cSdlBackend>& Backend,
                                            const std::shared_ptr<cImageStore>& Images,
                                            std::string_view Caption, bool Resizable, std::int32_t Width,
                                            std::int32_t Height);
    ~cSdlForm() override;

    std::string_view ClassName() const override { return "cKitForm"; }
    std::shared_ptr<cFormRoot> Root() override;
    std::shared_ptr<cChildList> Widgets() override;
    std::string Caption() const override { return Title; }
    void SetCaption(std::string_view Caption) override;
    std::string FormImageKey() const override { return ImageKey; }
    void SetFormImageKey(std::string_view Key) override { ImageKey = Key; }
    void SetIcon(const std::shared_ptr<cPixelSurface>& Icon) override;
    void PlaceOnDisplay(const std::shared_ptr<cDisplay>& Display) override;
    void Show(std::int32_t Mode = 0, const Variant& Owner = {}, std::int32_t Flags = 0) override;
    // The desktop's full screen: the display's own mode is kept.
    bool FullScreen() const override;
    void SetFullScreen(bool FullScreen) override;
    void Close() override;
    std::uint32_t NativeWindowId() const override { return WindowId; }

    bool Shown() const { return IsShown; }
    SDL_Window* Window() const { return SdlWindow.get(); }
    // Turns one SDL event addressed to this window into the tree's input or the window's events; a
    // window-system event comes only when the display server destroyed the window, which closes it.
    void HandleEvent(const SDL_Event& Event);
    // Reports a new size or scale, then repaints when the tree asks for it or the frame is stale.
    cMessageLoop::cBackend::cPainted PaintIfNeeded();
    // Paints about MaxPixels of the marks of a shown window whose frame holds its last paint (the
    // rest stays marked); the pixels painted, 0 where it paints nothing ahead.
    std::int64_t PaintAhead(std::int64_t MaxPixels);
    // Whether a shown window has marks that no paint has taken.
    bool Marked() const;
    // Whether a paint of the window has not yet reached the display's copy of it.
    bool Showing() const { return Presenter->Showing(); }
    // Waits until the display's copy of the window has every paint sent.
    void AwaitShown() { Presenter->AwaitShown(); }
    // Whether the window's frame lies in memory shared with the X server.
    bool SharesPixels() const { return Presenter->SharesPixels(); }

    // Only Create makes one.
    struct cToken {};
    cSdlForm(cToken, std::shared_ptr<cSdlBackend> Backend);

private:
    struct cWindowDeleter {
        void operator()(SDL_Window* Window) const { SDL_DestroyWindow(Window); }
    };

    // Gives the tree the display's scale and raises ResizeWithDimensions (in units) when the size in
    // units or in drawable pixels is not the one last reported.
    void CheckSize();
    // A point of SDL's window coordinates, which are the desktop's units.
    static SDL_FPoint InUnits(std::int32_t x, std::int32_t y);
    bool IsInside(SDL_FPoint Point) const;

    // Declared first so that the window and the renderer go before SDL's video does.
    std::shared_ptr<cSdlBackend> Backend;
    std::unique_ptr<SDL_Window, cWindowDeleter> SdlWindow;
    std::unique_ptr<cSdlPresenter> Presenter;
    std::shared_ptr<cWidgetTree> Tree;

    std::uint32_t WindowId = 0;
    std::string Title;
    std::string ImageKey;
    bool IsShown = false;
    bool SizeReported = false;
    SDL_Point ReportedSize{0, 0};
    SDL_Point ReportedPixels{0, 0};
    bool Uncovered = false;
};
