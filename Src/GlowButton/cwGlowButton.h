#pragma once
// The image button of the viewer ("Undo", "Redo"): one frame of the image strip stored under its
// key, a glow that fades in on hover and out on leave, pressed and disabled frames, an arrow glyph.
// The strip's pixels give the button's size in the desktop's units; on a display of 2 pixels or
// more to a unit it paints from the strip of twice the pixels stored under its key followed by
// DenseStripSuffix, when there is one, so its edges are as sharp as the picture's.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cwGlowButton : public cWidget {
public:
    cwGlowButton();

    std::string_view ClassName() const override { return "cwGlowButton"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // What follows a button's key to name its strip of twice the pixels in the image store.
    static constexpr std::string_view DenseStripSuffix = "@2x";

    // Timer ticks (15 ms each) in which the glow fades in from 0 to 1, and out from 1 to 0.
    std::int32_t BlendInSteps = 15;
    std::int32_t BlendOutSteps = 45;

private:
    void W_AddedToHierarchy();
    void W_MouseEnter(cWidgetCore* MouseLeaveWidget);
    void W_MouseLeave(cWidgetCore* MouseEnterWidget);
    void W_MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y);
    void W_MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y);
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);
    void tmrBlend_Timer();
    // Starts a fade whose ticks carry Tag, dropping the one running.
    void StartFade(std::string_view Tag);
    // The display's pixels to one of the desktop's units where the button is shown.
    double DisplayScale() const;

    std::shared_ptr<cSurfacePattern> FramePattern;
    // Over the strip of twice the pixels, when the store has one; none otherwise.
    std::shared_ptr<cSurfacePattern> DenseFramePattern;
    double BlendLevel = 0.0;
    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cTickTimer> tmrBlend;
    // The running fade timer's Timer, replaced with the timer.
    cSubscription tmrBlendTimer;
    cSubscriptions Subscriptions;
};
