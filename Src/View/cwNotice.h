#pragma once
// A short message over the top of the picture: white text on a translucent dark box, shown at full
// strength for a while and faded out over the next second. The view shows it when it tells the user
// what became of a key or a paste; it has no input of its own. A text wider than the window is
// wrapped onto more lines, and the box keeps clear of the history buttons in the top-left corner.

#include "Kit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a notice tells: an information is read at a glance, an error needs time to be read.
enum class cNoticeKind { Information, Error };

class cwNotice : public cWidget {
public:
    // Timer ticks of 50 ms: at full strength (1 s for an information, 4 s for an error), then fading out.
    static constexpr std::int32_t TickMs = 50;
    static constexpr std::int32_t InformationHoldTicks = 20;
    static constexpr std::int32_t ErrorHoldTicks = 80;
    static constexpr std::int32_t FadeTicks = 20;
    // The most lines a notice shows; a longer text ends its last line with an ellipsis.
    static constexpr std::size_t MostLines = 6;

    // Where a notice may lie, in the units of its parent: the parent's width, and the right and bottom
    // edges of the buttons at its top left (0 without buttons); the notice keeps a gap to them.
    struct cArea {
        float Width = 0;
        float ClearRight = 0;
        float ClearBottom = 0;
    };

    cwNotice();

    std::string_view ClassName() const override { return "cwNotice"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // Shows Text at the top of Area, centred where the buttons leave room, replacing what it showed,
    // and starts its time again.
    void Show(std::string_view Text, cNoticeKind Kind, const cArea& Area);
    // Keeps the notice in place in a parent whose area is now Area.
    void Centre(const cArea& Area);
    const std::string& Text() const { return Message; }
    cNoticeKind Kind() const { return Shown; }
    // 1 while the notice is held, falling to 0 as it fades; 0 once it is hidden.
    double Strength() const { return Level; }

    // Text broken into lines no wider than MaxWidth as Measure measures them: at blanks where it can,
    // inside a word that is wider than a line by itself, at most MostLines. Control characters are
    // shown as blanks.
    static std::vector<std::string> WrapLines(std::string_view Text, double MaxWidth,
                                              const std::function<double(std::string_view)>& Measure);

private:
    // Lays the text out in lines that fit the area, sizes the box to them and draws it; a box of another
    // size than the widget's moves the widget onto it, so the notice covers no more than its text needs.
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);
    void tmrFade_Timer();
    // Whether the box lies beside the buttons; a window too narrow for a box there has it below them.
    bool Beside() const;
    // The widest box the area leaves, and its top.
    float MaxBoxWidth() const;
    float BoxTop() const;
    // Moves the widget to a box of Width x Height, centred in the room the area leaves.
    void Place(float Width, float Height);

    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cTickTimer> tmrFade;
    cSubscription tmrFadeTimer;
    std::string Message;
    cNoticeKind Shown = cNoticeKind::Information;
    cArea Room;
    double Level = 0;
    std::int32_t Ticks = 0;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
