#pragma once
// The plain state of a widget core, kept as given: its key, geometry, look and flags. The kit's core
// and the tests' stand-in both derive from it, so a core's state reads the same everywhere; each
// adds what its setters must also do (the kit's marks the window for repainting) and the parts that
// differ between them: the scale from units to pixels, moving, the child list, the window,
// refreshing and bubbling. The geometry kept here is in units.

#include "cWidgetCore.h"

#include <cstdint>
#include <string>
#include <string_view>

class cWidgetCoreState : public cWidgetCore {
public:
    std::string Key() const override { return CoreKey; }
    float Left() const override { return X; }
    float Top() const override { return Y; }
    float UnitWidth() const override { return W; }
    float UnitHeight() const override { return H; }

    float Alpha() const override { return CoreAlpha; }
    void SetAlpha(float Alpha) override { CoreAlpha = Alpha; }
    std::int32_t BackColor() const override { return CoreBackColor; }
    void SetBackColor(std::int32_t Colour) override { CoreBackColor = Colour; }
    std::int32_t BorderColor() const override { return CoreBorderColor; }
    void SetBorderColor(std::int32_t Colour) override { CoreBorderColor = Colour; }
    std::string ImageKey() const override { return CoreImageKey; }
    void SetImageKey(std::string_view Key) override { CoreImageKey = Key; }
    float FlatBorder() const override { return CoreFlatBorder; }
    void SetFlatBorder(float Border) override { CoreFlatBorder = Border; }

    bool Visible() const override { return CoreVisible; }
    void SetVisible(bool Visible) override { CoreVisible = Visible; }
    bool Enabled() const override { return CoreEnabled; }
    void SetEnabled(bool Enabled) override { CoreEnabled = Enabled; }
    bool TakesInput() const override { return CoreTakesInput; }
    void SetTakesInput(bool TakesInput) override { CoreTakesInput = TakesInput; }
    bool MouseOver() const override { return CoreMouseOver; }

protected:
    // What the interface only reads: the key comes from the child list, the pointer from whoever
    // tracks it.
    void SetKey(std::string_view Key) { CoreKey = Key; }
    void SetMouseOver(bool Over) { CoreMouseOver = Over; }
    // Keeps the new bounds; true when the size changed, so the caller raises Resize.
    bool SetBounds(float x, float y, float Width, float Height) {
        const bool Resized = Width != W || Height != H;
        X = x;
        Y = y;
        W = Width;
        H = Height;
        return Resized;
    }

private:
    std::string CoreKey;
    float X = 0, Y = 0, W = 0, H = 0;
    float CoreAlpha = 1.0f;
    std::int32_t CoreBackColor = 0;
    std::int32_t CoreBorderColor = 0;
    std::string CoreImageKey;
    float CoreFlatBorder = -1.0f;
    bool CoreVisible = true;
    bool CoreEnabled = true;
    bool CoreTakesInput = true;
    bool CoreMouseOver = false;
};
