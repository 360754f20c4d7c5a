#pragma once
// The kit's widget core: its plain state (cWidgetCoreState) with the repainting its changes ask
// for, its child list, its place in a window's tree, and the delivery of its events.

#include "Kit.h"
#include "cWidgetCoreState.h"
#include "widgets/cPaintArea.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class cKitChildList;
class cKitWidgetTree;

class cKitWidgetCore final : public cWidgetCoreState {
public:
    cKitWidgetCore();
    ~cKitWidgetCore() override;
    cKitWidgetCore(const cKitWidgetCore&) = delete;
    cKitWidgetCore& operator=(const cKitWidgetCore&) = delete;

    std::string_view ClassName() const override { return "cWidgetCore"; }

    // Drawable pixels: the extent in units times the window's scale.
    float PixelWidth() const override { return static_cast<float>(UnitWidth() * Scale()); }
    float PixelHeight() const override { return static_cast<float>(UnitHeight() * Scale()); }
    // Raises Resize when the size changed, in units or (after the window's scale changed) in
    // pixels; marks where it was and where it goes, of a flat widget without children (FlatBorder)
    // only what lies outside the inside that both share.
    void Move(float x, float y, float Width, float Height) override;

    // Each marks the window for repainting; Visible and Enabled only when they change.
    void SetAlpha(float Alpha) override;
    void SetBackColor(std::int32_t Colour) override;
    void SetBorderColor(std::int32_t Colour) override;
    void SetImageKey(std::string_view Key) override;
    void SetVisible(bool Visible) override;
    void SetEnabled(bool Enabled) override;

    std::shared_ptr<cFormRoot> Root() const override;
    std::shared_ptr<cChildList> Widgets() override;

    // Marks the core's rectangle for repainting when the core draws anything of its own (it has a
    // Paint handler) and shows on a window; otherwise no pixel changes and nothing is marked.
    void Refresh() override;
    void RefreshArea(float x, float y, float Width, float Height) override;
    // Values may be up to 7; the handlers always get 7, Empty-padded. The window gets the event only
    // when the core is in one.
    void RaiseBubblingEvent(const std::shared_ptr<cDispatch>& Sender, std::string_view EventName,
                            std::span<const Variant> Values) override;

    // --- For the child lists and the tree of this kit ---

    cKitWidgetCore* Parent() const { return ParentCore; }
    cKitWidgetTree* Tree() const { return OwnTree; }
    cKitChildList& Children() { return *ChildList; }
    // The program widget that offers this core (the Sender of its events); null for a window's root.
    std::shared_ptr<cWidget> ProgramWidget() const { return Owner.lock(); }

    // Links the core into Parent's list under Key with its geometry; the tree follows the parent's.
    void Join(cKitWidgetCore& Parent, const std::shared_ptr<cWidget>& Widget, std::string_view Key, float x,
              float y, float Width, float Height, bool Visible);
    // Unlinks the core from its parent and its whole subtree from the window.
    void Leave();
    // Puts this core and its subtree into Tree (null for none), telling the old tree they left it.
    void SetTree(cKitWidgetTree* Tree);
    using cWidgetCoreState::SetMouseOver;
    // The window's drawable pixels to a unit; 1 outside a window.
    double Scale() const;
    // The window's pixels the core paints.
    cPaintArea PaintedArea() const;
    // Whether its last paint drew a surface stretched, which only a paint of its whole rows gives
    // again pixel for pixel; a core with a Paint handler that has not painted yet may, so its first
    // paint is of whole rows too.
    bool PaintsWholeRows() const { return Events.Paint && StretchedPaint; }
    void SetPaintsWholeRows(bool Stretched) { StretchedPaint = Stretched; }
    // The core's origin in window coordinates.
    void WindowOrigin(double& x, double& y) const;

    // Runs Call as the delivery of Event to this core, holding this core and its program widget
    // for the whole call, so a handler may drop or remove them.
    void Deliver(std::string_view Event, const std::function<void()>& Call);

private:
    // The scale at the last Resize event, so a new scale resizes the core in pixels too.
    double ResizedAtScale = 1;
    cKitWidgetCore* ParentCore = nullptr;
    cKitWidgetTree* OwnTree = nullptr;
    std::weak_ptr<cWidget> Owner;
    std::shared_ptr<cKitChildList> ChildList;

    bool StretchedPaint = true;
    // Whether the core is in a window and it and every ancestor are visible.
    bool OnScreen() const;
    void MarkDirty();
};
