#pragma once
// The kit's part of a widget: geometry, look, state, children and events. A program widget class
// owns one, offers it as Widget and handles its events.
//
// Positions, sizes and mouse coordinates are in the desktop's units, relative to the parent; only
// PixelWidth and PixelHeight count the display's pixels. The kit does not apply Alpha, BackColor or
// BorderColor itself: the owner's Paint does.

#include "Dispatch.h"
#include "EventSignatures.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class cWidgetCore : public cDispatch {
public:
    struct cEvents {
        // The core was put into a child list and has its key; comes before its first Paint.
        cEvent<cNotifyHandler> AddedToHierarchy;
        // Width or Height changed.
        cEvent<cNotifyHandler> Resize;
        cEvent<cPaintHandler> Paint;
        // A widget pressed keeps getting moves and the release until the release, also outside it.
        cEvent<cMouseHandler> MouseDown, MouseMove, MouseUp;
        cEvent<cNotifyHandler> DblClick;
        // It goes to the widget under the pointer (the pressed one during a capture), or to its nearest
        // ancestor that handles it.
        cEvent<cWheelHandler> MouseWheel;
        // The pointer came in from the widget it left.
        cEvent<cHoverHandler> MouseEnter;
        // The pointer went to the widget it entered.
        cEvent<cHoverHandler> MouseLeave;
        cEvent<cBubblingHandler> BubblingEvent;
    };
    cEvents Events;

    // Given by the child list that holds the widget; empty before.
    virtual std::string Key() const = 0;
    // The desktop's units and the display's pixels are told apart by name: Left, Top, UnitWidth,
    // UnitHeight, Move, the mouse's coordinates and the drawing are in units; PixelWidth and
    // PixelHeight are drawable pixels, the window's scale times the units (equal at scale 1), so a
    // surface of PixelWidth x PixelHeight shows at the display's full resolution.
    virtual float Left() const = 0;
    virtual float Top() const = 0;
    virtual float UnitWidth() const = 0;
    virtual float UnitHeight() const = 0;
    virtual float PixelWidth() const = 0;
    virtual float PixelHeight() const = 0;
    // In units. Negative sizes are kept as given and paint nothing.
    virtual void Move(float x, float y, float Width, float Height) = 0;

    virtual float Alpha() const = 0;
    virtual void SetAlpha(float Alpha) = 0;
    // Colours are 24-bit: red in bits 0 to 7, green in 8 to 15, blue in 16 to 23.
    virtual std::int32_t BackColor() const = 0;
    virtual void SetBackColor(std::int32_t Colour) = 0;
    virtual std::int32_t BorderColor() const = 0;
    virtual void SetBorderColor(std::int32_t Colour) = 0;
    virtual std::string ImageKey() const = 0;
    virtual void SetImageKey(std::string_view Key) = 0;
    // How far in from its edges, in units, the widget's Paint gives pixels a look of their own: every
    // pixel further inside shows the same whatever the widget's place and size (a flat fill within a
    // frame of that width), so that a move marks only the edges of where it was and where it goes,
    // not the inside that the two share. Negative, the default: a move may change any of its pixels.
    virtual float FlatBorder() const = 0;
    virtual void SetFlatBorder(float Border) = 0;

    // A hidden widget is neither painted nor hit, nor are its children.
    virtual bool Visible() const = 0;
    virtual void SetVisible(bool Visible) = 0;
    // A disabled widget gets no click.
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    // A widget that takes no input is passed over by hit-testing, and so are its children: the
    // pointer's presses, moves and wheel reach what lies under it, while it is still painted.
    virtual bool TakesInput() const = 0;
    virtual void SetTakesInput(bool TakesInput) = 0;
    // Whether the pointer is over this widget (and not over a child of it).
    virtual bool MouseOver() const = 0;

    // The client area of the window the widget is in; null while it is in none.
    virtual std::shared_ptr<cFormRoot> Root() const = 0;
    virtual std::shared_ptr<cChildList> Widgets() = 0;

    // Marks the widget for repainting; the loop paints once when it has drained its events.
    virtual void Refresh() = 0;
    // Marks only the part (x, y, Width, Height) of the widget, in its own coordinates, for
    // repainting; what lies outside the widget is not marked.
    virtual void RefreshArea(float x, float y, float Width, float Height) = 0;
    // Delivers EventName with Values (as P1 on) to the BubblingEvent of each ancestor, nearest first,
    // and then to the window's.
    virtual void RaiseBubblingEvent(const std::shared_ptr<cDispatch>& Sender, std::string_view EventName,
                                    std::span<const Variant> Values) = 0;

    // Reached by name: the view reads a button's "Key" and sets its "Enabled".
    Variant GetProperty(std::string_view Name) override;
    void SetProperty(std::string_view Name, const Variant& Value) override;
};

inline Variant cWidgetCore::GetProperty(std::string_view Name) {
    if (Name == "Key") return Variant(Key());
    return cDispatch::GetProperty(Name);
}

inline void cWidgetCore::SetProperty(std::string_view Name, const Variant& Value) {
    if (Name == "Enabled") return SetEnabled(Value.ToBool());
    cDispatch::SetProperty(Name, Value);
}
