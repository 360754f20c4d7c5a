#pragma once
// A widget tree that records the input the backend feeds it and paints two marks (a red square at the
// top-left corner, a blue one at the top-right), so backend tests need no real widgets. Linking this
// file supplies cWidgetTree::Create.

#include "widgets/cWidgetTree.h"

#include <algorithm>
#include <string>
#include <vector>

class cRecordingTree : public cWidgetTree {
public:
    // The tree that Create made last.
    static cRecordingTree* Last;

    std::vector<std::string> Calls;
    std::int32_t Width = -1, Height = -1;
    std::int32_t Held = 0;
    bool Dirty = true;
    int Paints = 0;
    double PixelsPerUnit = 1;
    std::function<void()> RepaintNeeded;
    std::function<void()> PaintNowCall;

    // Marks the tree dirty as a widget's Refresh does.
    void Refresh() {
        Dirty = true;
        RepaintNeeded();
    }

    std::string_view ClassName() const override { return "cRecordingTree"; }
    std::string ImageKey() const override { return ""; }
    void SetImageKey(std::string_view) override {}
    std::shared_ptr<cWidgetCore> RootWidget() override { return nullptr; }
    std::int32_t MouseButtonsHeld() const override { return Held; }
    void PaintNow() override {
        if (Dirty) PaintNowCall();
    }

    void SetBubblingSink(cBubblingSink) override {}
    void Resize(std::int32_t W, std::int32_t H) override;
    double Scale() const override { return PixelsPerUnit; }
    void SetScale(double Scale) override { PixelsPerUnit = Scale; }
    void MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y, std::int32_t Clicks) override;
    void MouseMove(std::int32_t Shift, float x, float y) override;
    void MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) override;
    void MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) override;
    void MouseLeftWindow() override { Calls.push_back("left window"); }
    bool NeedsPaint() const override { return Dirty; }
    void MarkArea(const cPaintArea&) override { Dirty = true; }
    // Every mark is of the whole window.
    cPaintArea DirtyArea() const override { return Dirty ? WholeWindow() : cPaintArea{}; }
    cPaintArea WholeWindow() const override { return {0, 0, std::max(Width, 0), std::max(Height, 0)}; }
    void PaintArea(cairo_t* Target, const cPaintArea& Area) override;
};
