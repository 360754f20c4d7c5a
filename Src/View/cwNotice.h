#pragma once
// A short message over the top centre of the picture: white text on a translucent dark box, shown
// at full strength for a second and faded out over the next. The view shows it when it tells the
// user what became of a key or a paste; it has no input of its own.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cwNotice : public cWidget {
public:
    // Timer ticks of 50 ms: at full strength, then fading out.
    static constexpr std::int32_t TickMs = 50;
    static constexpr std::int32_t HoldTicks = 20;
    static constexpr std::int32_t FadeTicks = 20;

    cwNotice();

    std::string_view ClassName() const override { return "cwNotice"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // Shows Text centred at the top of a parent ParentWidth units wide, replacing what it showed,
    // and starts its time again.
    void Show(std::string_view Text, float ParentWidth);
    // Keeps the notice centred at the top of a parent that is now ParentWidth units wide.
    void Centre(float ParentWidth);
    const std::string& Text() const { return Message; }
    // 1 while the notice is held, falling to 0 as it fades; 0 once it is hidden.
    double Strength() const { return Level; }

private:
    // Draws the box and the text; a box of another width than the widget's moves the widget onto it,
    // keeping its centre, so the notice covers no more of the picture than its text needs.
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);
    void tmrFade_Timer();

    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cTickTimer> tmrFade;
    cSubscription tmrFadeTimer;
    std::string Message;
    double Level = 0;
    std::int32_t Ticks = 0;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
