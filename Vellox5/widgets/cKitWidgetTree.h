#pragma once
// The widget tree of one window: its root widget and background, input routing and painting.
//
// Input rules: the widget hit is the topmost visible one under the point (children over their parent,
// later siblings over earlier ones; disabled widgets are hit too, they only get no click); a point
// outside a widget's rectangle hits none of its children. The widget pressed captures the pointer
// until every button is up; while it does, only it can be hovered. When it leaves the tree during the
// capture, the rest of the gesture goes to no widget. Hovered and pressed widgets are
// held without owning them and forgotten when they leave the tree.

#include "widgets/cStretchedImage.h"
#include "widgets/cWidgetTree.h"

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cKitWidgetCore;

class cKitWidgetTree final : public cWidgetTree {
public:
    cKitWidgetTree(std::shared_ptr<cImageStore> Images, std::function<void()> RepaintNeeded,
                   std::function<void()> PaintNow);
    ~cKitWidgetTree() override;
    cKitWidgetTree(const cKitWidgetTree&) = delete;
    cKitWidgetTree& operator=(const cKitWidgetTree&) = delete;

    std::string_view ClassName() const override { return "cFormRoot"; }

    std::string ImageKey() const override { return BackgroundKey; }
    void SetImageKey(std::string_view Key) override;
    std::shared_ptr<cWidgetCore> RootWidget() override;
    std::int32_t MouseButtonsHeld() const override { return Buttons; }
    void PaintNow() override;

    void SetBubblingSink(cBubblingSink Sink) override { BubblingSink = std::move(Sink); }
    // Negative sizes count as 0.
    void Resize(std::int32_t Width, std::int32_t Height) override;
    double Scale() const override { return PixelsPerUnit; }
    void SetScale(double Scale) override;
    void MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y, std::int32_t Clicks) override;
    void MouseMove(std::int32_t Shift, float x, float y) override;
    void MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) override;
    // Goes to the widget under the point (the pressed one during a capture) or the nearest of its
    // ancestors that handles the wheel.
    void MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) override;
    void MouseLeftWindow() override;
    bool NeedsPaint() const override { return !Damage.empty(); }
    cPaintArea DirtyArea() const override;
    // At most MaxDirtyAreas rectangles; whole rows while the background is stretched along them.
    std::vector<cPaintArea> DirtyAreas() const override;
    cPaintArea WholeWindow() const override;
    void PaintArea(cairo_t* Target, const cPaintArea& Area) override;
    void PaintAreas(cairo_t* Target, std::span<const cPaintArea> Areas) override;
    void PaintMore(cairo_t* Target, const cPaintArea& Area) override;

    // The marks are kept as this many rectangles at most; one more unites the two whose box adds the
    // fewest pixels.
    static constexpr std::size_t MaxDirtyAreas = 8;

    // --- For the cores of this kit ---

    // Marks Area of the window for painting; the first mark after a paint calls RepaintNeeded.
    // An area that has no pixel in the window marks nothing.
    void MarkArea(const cPaintArea& Area) override;
    // Marks the whole window.
    void MarkDirty();
    // Core is leaving the tree (or going): it is no longer hovered or pressed.
    void Forget(cKitWidgetCore* Core);
    // A bubbling event that passed every ancestor reaches the window.
    void DeliverToWindow(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                         const std::array<Variant, 7>& P);

private:
    std::shared_ptr<cImageStore> Images;
    std::function<void()> RepaintNeeded;
    std::function<void()> PaintNowCall;
    cBubblingSink BubblingSink;
    std::string BackgroundKey;
    std::shared_ptr<cKitWidgetCore> RootCore;
    cKitWidgetCore* Hovered = nullptr;
    cKitWidgetCore* Pressed = nullptr;
    // A press started a capture that lasts until every button is up, also when the pressed widget
    // left the tree meanwhile (its moves and release then go to no widget).
    bool Capturing = false;
    std::int32_t Buttons = 0;
    // What was marked since the last paint, in window coordinates, within the window, as rectangles
    // of which none holds another.
    std::vector<cPaintArea> Damage;
    double PixelsPerUnit = 1;
    // The background, when it is stretched across rows.
    cStretchedImage Stretched;
    // During a paint of an area: the background image, painted at its own pixels, while no widget's
    // Paint has run over it yet; null otherwise.
    cairo_surface_t* BackgroundAlone = nullptr;

    // Puts the two marks whose box adds the fewest pixels in place of that box.
    void UniteClosestMarks();
    // The widget under the window point (x, y); never null inside the window, which the root covers.
    cKitWidgetCore* HitTest(double x, double y) const;
    // Makes Over the hovered widget, with MouseLeave and MouseEnter between the two.
    void SetHovered(cKitWidgetCore* Over);
    enum class cMouseEvent { Down, Move, Up };
    // Delivers one mouse event to Core at the window point (x, y), in Core's coordinates.
    void DeliverMouse(cKitWidgetCore& Core, cMouseEvent Event, std::int32_t Button, std::int32_t Shift,
                      double x, double y);
    // Paints the background over the whole target, within the target's clip; returns the image when
    // it lies on the target at its own pixels (neither stretched nor scaled), else null.
    cairo_surface_t* PaintBackground(cairo_t* Target);
    // Whether the background is painted stretched along the rows from the window's left edge, so
    // that only whole rows of it come out as in a paint of the whole window.
    bool BackgroundNeedsWholeRows() const;
    // The background image's cairo surface; null when there is none or the window is empty.
    cairo_surface_t* BackgroundImage() const;
    // The background image stretched to the window, when it is stretched across rows; null otherwise.
    cairo_surface_t* StretchedBackground();
    void PaintCore(cairo_t* Target, const std::shared_ptr<cKitWidgetCore>& Core, double ParentX,
                   double ParentY, const std::array<double, 4>& ParentClip);
};
