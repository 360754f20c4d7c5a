#include "GlowButton/cwGlowButton.h"

#include "KitHandles.h"

#include <cmath>
#include <functional>

namespace {

// The tags of the fade timer; the tick tells the two fades apart by them.
constexpr std::string_view FadeInTag = "MouseEnter";
constexpr std::string_view FadeOutTag = "MouseLeave";
constexpr std::int32_t FadeIntervalMs = 15;

// The arrows of the symbol font: 0xE8 points right (forward), 0xE7 left (back), as UTF-8.
constexpr std::string_view RightArrowGlyph = "\xC3\xA8";
constexpr std::string_view LeftArrowGlyph = "\xC3\xA7";

} // namespace

cwGlowButton::cwGlowButton() : W(KitGraphics->NewWidgetCore()) {
    Subscriptions.Add(W->Events.AddedToHierarchy, this, &cwGlowButton::W_AddedToHierarchy);
    Subscriptions.Add(W->Events.MouseEnter, this, &cwGlowButton::W_MouseEnter);
    Subscriptions.Add(W->Events.MouseLeave, this, &cwGlowButton::W_MouseLeave);
    Subscriptions.Add(W->Events.MouseDown, this, &cwGlowButton::W_MouseDown);
    Subscriptions.Add(W->Events.MouseUp, this, &cwGlowButton::W_MouseUp);
    Subscriptions.Add(W->Events.Paint, this, &cwGlowButton::W_Paint);
    W->SetAlpha(0.8f);
    BlendInSteps = 15;
    BlendOutSteps = 45;
}

void cwGlowButton::W_AddedToHierarchy() {
    W->SetImageKey(W->Key());
    const std::shared_ptr<cPixelSurface> S = KitGraphics->ImageStore()->Item(W->Key());
    FramePattern = KitGraphics->NewSurfacePattern(S);
    const std::string DenseKey = W->Key() + std::string(DenseStripSuffix);
    DenseFramePattern = KitGraphics->ImageStore()->Exists(DenseKey)
                            ? KitGraphics->NewSurfacePattern(KitGraphics->ImageStore()->Item(DenseKey))
                            : nullptr;
    // The plain strip has a pixel to a unit, so its frame is the button's size in units at every scale.
    const std::shared_ptr<cPixelSurface> Strip = FramePattern->Surface();
    W->Move(W->Left(), W->Top(), static_cast<float>(Strip->Width()), static_cast<float>(Strip->Height() / 5));
}

double cwGlowButton::DisplayScale() const {
    return W->UnitWidth() > 0 ? W->PixelWidth() / W->UnitWidth() : 1.0;
}

void cwGlowButton::W_MouseEnter(cWidgetCore* /*MouseLeaveWidget*/) {
    if (BlendLevel < 0 || std::isnan(BlendLevel)) BlendLevel = 0;
    if (W->Enabled()) StartFade(FadeInTag);
}

void cwGlowButton::W_MouseLeave(cWidgetCore* /*MouseEnterWidget*/) {
    if (BlendLevel > 1) BlendLevel = 1;
    if (W->Enabled()) {
        StartFade(FadeOutTag);
        return;
    }
    // A disabled button fades nothing out, so the glow it had would show again as soon as it is
    // enabled, with the pointer elsewhere: it goes without glow, and a fade still running stops.
    BlendLevel = 0;
    tmrBlendTimer.End();
    tmrBlend = nullptr;
}

void cwGlowButton::StartFade(std::string_view Tag) {
    // Replacing the timer and its subscription drops the running one, so only the new fade's ticks arrive.
    tmrBlend = KitRoot->NewTimer(FadeIntervalMs, true, Variant(Tag));
    tmrBlendTimer = tmrBlend->Events.Timer.Subscribe(std::bind_front(&cwGlowButton::tmrBlend_Timer, this));
}

void cwGlowButton::tmrBlend_Timer() {
    const std::string Tag = tmrBlend->Tag().ToText();
    if (Tag == FadeInTag) {
        if (BlendInSteps != 0)
            BlendLevel = BlendLevel + 1.0 / BlendInSteps;
        else
            BlendLevel = 1.1;
    } else if (Tag == FadeOutTag) {
        if (BlendOutSteps != 0)
            BlendLevel = BlendLevel - 1.0 / BlendOutSteps;
        else
            BlendLevel = -0.1;
    }
    // A fade ends on the tick that carries the level out of [0, 1]; the level is left there and the
    // button is not repainted for that tick.
    if (BlendLevel < 0 || BlendLevel > 1 || std::isnan(BlendLevel)) {
        tmrBlendTimer.End();
        tmrBlend = nullptr;
    } else {
        W->Refresh();
    }
}

void cwGlowButton::W_MouseDown(std::int32_t /*Button*/, std::int32_t /*Shift*/, float /*x*/, float /*y*/) {
    W->Refresh();
}

void cwGlowButton::W_MouseUp(std::int32_t /*Button*/, std::int32_t /*Shift*/, float /*x*/, float /*y*/) {
    W->Refresh();
}

void cwGlowButton::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double /*dx_Aligned*/,
                           double /*dy_Aligned*/, const Variant& /*UserObj*/) {
    // The dense strip's pixels fall one on each of the display's at scale 2; the scale is read at
    // every paint, since the window may move to a display of another scale.
    const bool Dense = DenseFramePattern && DisplayScale() >= 2;
    const std::shared_ptr<cSurfacePattern>& Frames = Dense ? DenseFramePattern : FramePattern;
    const double PixelsPerUnit = Dense ? 2.0 : 1.0;
    const std::shared_ptr<cPatternMatrix> M = KitGraphics->NewMatrix()->Scale(PixelsPerUnit, PixelsPerUnit);
    const double H = Frames->Surface()->Height();

    if (!W->Enabled()) {
        Frames->SetMatrix(M->Translate(0, 0.8 * H));
        CC.Paint(W->Alpha(), Frames);
        return;
    }

    const bool Pressed = W->Root()->MouseButtonsHeld() != 0 && W->MouseOver();
    Frames->SetMatrix(M->Translate(0, Pressed ? 0.4 * H : 0.0));
    CC.Paint(W->Alpha(), Frames);

    // Translate gives a copy, so the glow always comes from the top of the strip's second frame.
    Frames->SetMatrix(M->Translate(0, 0.2 * H));
    if (BlendLevel > 0) CC.Paint(static_cast<double>(W->Alpha()) * BlendLevel, Frames);

    CC.SelectFont("WingDings", 11.0, 0, false, false, false, false);
    CC.DrawText(4.0, 5.0, W->Key() == "Redo" ? RightArrowGlyph : LeftArrowGlyph, 0, 0.5, 0);
}
