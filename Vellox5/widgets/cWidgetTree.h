#pragma once
// The widget tree of one window, without any display behind it: hit-testing, pointer capture,
// enter/leave, click and double-click, bubbling to ancestors and then the window, and painting.
// The backend feeds it input in the desktop's units of the window and asks it to paint into a cairo
// context whose user space is in those units. On a scaled display (Scale drawable pixels to a unit)
// the widgets' Width and Height are drawable pixels, everything else is in units.

#include "Kit.h"
#include "widgets/cPaintArea.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class cWidgetTree : public cFormRoot {
public:
    using cBubblingSink = std::function<cBubblingHandler>;

    // Images gives the background named by ImageKey. RepaintNeeded is called (on the loop's thread)
    // when something was marked with Refresh, so the backend can have the loop paint; PaintNow when
    // a widget asks for the marks to be painted at once (a tree without a window has none).
    static std::shared_ptr<cWidgetTree> Create(std::shared_ptr<cImageStore> Images,
                                               std::function<void()> RepaintNeeded,
                                               std::function<void()> PaintNow = {});

    // Bubbling events that passed the root go here (the window's BubblingEvent).
    virtual void SetBubblingSink(cBubblingSink Sink) = 0;

    // The window's size in the desktop's units; the root widget takes it.
    virtual void Resize(std::int32_t Width, std::int32_t Height) = 0;
    // Drawable pixels to one unit of the desktop: 1, or the display's scale (2 on a dense screen).
    virtual double Scale() const = 0;
    // Set before the Resize that comes with the new scale; widgets read it for Width and Height.
    virtual void SetScale(double Scale) = 0;
    // Input in the desktop's units of the window. Clicks is 2 for the second press of a double-click.
    virtual void MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y,
                           std::int32_t Clicks) = 0;
    virtual void MouseMove(std::int32_t Shift, float x, float y) = 0;
    virtual void MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) = 0;
    // The wheel turned Delta notches at the window point (x, y).
    virtual void MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) = 0;
    // The pointer left the window (not during a capture).
    virtual void MouseLeftWindow() = 0;

    // Whether some area was marked since the last paint.
    virtual bool NeedsPaint() const = 0;
    // The window's area that was marked since the last paint, within the window; empty for none.
    virtual cPaintArea DirtyArea() const = 0;
    // The same as a few rectangles, each within the window, that together hold every mark: what a
    // paint of only what changed covers. A rectangle may have been widened to whole rows where the
    // tree's painting of part of a row would not equal that of the whole window.
    virtual std::vector<cPaintArea> DirtyAreas() const {
        const cPaintArea Area = DirtyArea();
        if (Area.Empty()) return {};
        return {Area};
    }
    // The window's whole area.
    virtual cPaintArea WholeWindow() const = 0;
    // Paints Area of the window, in window coordinates, onto Target, and nothing outside it: the
    // background (the background image, or black where none covers the window), then every visible
    // widget that reaches into Area, parent first, children in list order, each clipped to its
    // rectangle. Clears the marks, also outside Area. What it paints equals that area of a paint of
    // the whole window.
    virtual void PaintArea(cairo_t* Target, const cPaintArea& Area) = 0;
    // Paints each of Areas as PaintArea does, and clears the marks once, before the first.
    virtual void PaintAreas(cairo_t* Target, std::span<const cPaintArea> Areas) {
        if (Areas.empty()) PaintArea(Target, cPaintArea{});
        for (const cPaintArea& Area : Areas)
            PaintArea(Target, Area);
    }
    // Paints Area as PaintArea does but keeps the marks: for the further areas of one paint whose
    // areas go to targets of their own, after PaintArea of the first took the marks.
    virtual void PaintMore(cairo_t* Target, const cPaintArea& Area) { PaintArea(Target, Area); }
    // Paints the whole window.
    void Paint(cairo_t* Target) { PaintArea(Target, WholeWindow()); }
    // Marks Area of the window (in its units) for painting again: what a paint of part of the marks
    // leaves for a later one.
    virtual void MarkArea(const cPaintArea& Area) = 0;
};
