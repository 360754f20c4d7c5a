/*
 * Replaces the real widget tree in backend tests: each mouse call handled here becomes one line of
 * text in Calls, and a paint leaves two squares to probe. Create hands over the tree with both
 * callbacks stored in it and leaves a pointer to it in Last, through which a test can reach the
 * record. Resize sets Dirty and PaintArea clears it.
 */
#include "cRecordingTree.h"

#include <cstdio>

cRecordingTree* cRecordingTree::Last = nullptr;

std::shared_ptr<cWidgetTree> cWidgetTree::Create(std::shared_ptr<cImageStore>,
                                                 std::function<void()> RepaintNeeded,
                                                 std::function<void()> PaintNow) {
    auto Tree = std::make_shared<cRecordingTree>();
    Tree->RepaintNeeded = std::move(RepaintNeeded);
    Tree->PaintNowCall = std::move(PaintNow);
    // Last does not own the tree: it is good only while the returned pointer or a copy of it
    // lives.
    cRecordingTree::Last = Tree.get();
    return Tree;
}

namespace {
std::string Format(const char* Pattern, auto... Values) {
    char Text[128];
    std::snprintf(Text, sizeof Text, Pattern, Values...);
    return Text;
}
} // namespace

void cRecordingTree::Resize(std::int32_t W, std::int32_t H) {
    Width = W;
    Height = H;
    Dirty = true;
}

void cRecordingTree::MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y,
                               std::int32_t Clicks) {
    Held |= Button;
    Calls.push_back(Format("down %d shift %d at %g,%g clicks %d", Button, Shift, x, y, Clicks));
}

void cRecordingTree::MouseMove(std::int32_t Shift, float x, float y) {
    Calls.push_back(Format("move shift %d at %g,%g", Shift, x, y));
}

void cRecordingTree::MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) {
    Held &= ~Button;
    Calls.push_back(Format("up %d shift %d at %g,%g", Button, Shift, x, y));
}

void cRecordingTree::MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) {
    Calls.push_back(Format("wheel %d shift %d at %g,%g", Delta, Shift, x, y));
}

void cRecordingTree::PaintArea(cairo_t* Target, const cPaintArea& Area) {
    // Cleared before the test for an empty area, so such a call leaves the tree clean without
    // counting as a paint.
    Dirty = false;
    if (Area.Empty()) return;
    ++Paints;
    cairo_set_source_rgb(Target, 1, 0, 0);
    cairo_rectangle(Target, 0, 0, 100, 100);
    cairo_fill(Target);
    cairo_set_source_rgb(Target, 0, 0, 1);
    cairo_rectangle(Target, Width - 100, 0, 100, 100);
    cairo_fill(Target);
}
