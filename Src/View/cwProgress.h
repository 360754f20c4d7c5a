#pragma once
// How far a long picture is: once a picture has taken half a second, a small box at the bottom of
// the window shows the share of its rows done and the time so far, with a bar, updated five times a
// second, until the picture is complete. It has no input of its own.

#include "Kit.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class cwProgress : public cWidget {
public:
    // Timer ticks of 200 ms; the box shows from the tick at half a second on.
    static constexpr std::int32_t TickMs = 200;
    static constexpr std::int32_t QuietMs = 500;

    cwProgress();

    std::string_view ClassName() const override { return "cwProgress"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // A picture of Rows rows starts now, in a parent Width x Height units large; it replaces the one
    // before, whose box goes.
    void Start(std::int64_t Rows, float Width, float Height);
    // Rows of the picture are done (counted by the caller; cheap, for every band).
    void SetDone(std::int64_t Rows) { Done = Rows; }
    // The picture is complete, or none is being computed: the box goes.
    void Stop();
    // Keeps the box at the bottom of a parent now Width x Height units large.
    void Fit(float Width, float Height);

    // The text the box shows now: "computing: 37 % of the rows, 2.4 s".
    std::string Text() const;
    bool Running() const { return tmrTick != nullptr; }

private:
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);
    void tmrTick_Timer();

    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cTickTimer> tmrTick;
    cSubscription tmrTickTimer;
    std::chrono::steady_clock::time_point Started;
    std::int64_t Total = 0, Done = 0;
    std::int32_t Ticks = 0;
    // The text painted last: a tick whose text is the same paints nothing.
    std::string Shown;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
