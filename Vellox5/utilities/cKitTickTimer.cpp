/*
 * Turns a repeating timer of the message loop into Timer events. NewTickTimer enables the timer
 * only after make_shared, because SetEnabled calls shared_from_this. Each tick locks the weak
 * reference and runs a copy of the current handler through Deliver, which reports exceptions on
 * standard error.
 */
#include "cKitTickTimer.h"

#include "KitServices.h"
#include "utilities/cMessageLoop.h"

#include <stdexcept>
#include <string>

std::shared_ptr<cTickTimer> Vellox5::NewTickTimer(const std::shared_ptr<cMessageLoop>& Loop,
                                                  std::int32_t IntervalMs, bool Enabled, const Variant& Tag) {
    auto Timer = std::make_shared<cKitTickTimer>(Loop, IntervalMs, Tag);
    Timer->SetEnabled(Enabled);
    return Timer;
}

cKitTickTimer::cKitTickTimer(std::shared_ptr<cMessageLoop> Loop, std::int32_t IntervalMs, const Variant& Tag)
    : Loop(std::move(Loop)), IntervalMs(IntervalMs), TimerTag(Tag) {
    // The parameter of the same name has been moved from, so the member is tested.
    if (!this->Loop) throw std::invalid_argument("cTickTimer: there is no message loop");
    if (IntervalMs < 1)
        throw std::invalid_argument("cTickTimer: the interval " + std::to_string(IntervalMs) +
                                    " ms is below 1 ms");
}

cKitTickTimer::~cKitTickTimer() {
    // Disabling returns before shared_from_this, which would throw during destruction.
    SetEnabled(false);
}

void cKitTickTimer::SetEnabled(bool Enabled) {
    // Enabling a running timer again neither restarts its interval nor starts a second loop timer.
    if (Enabled == (LoopTimer != 0)) return;
    if (!Enabled) {
        Loop->StopTimer(LoopTimer);
        LoopTimer = 0;
        return;
    }
    std::weak_ptr<cKitTickTimer> Weak = std::static_pointer_cast<cKitTickTimer>(shared_from_this());
    LoopTimer = Loop->StartTimer(std::chrono::milliseconds(IntervalMs), [Weak] {
        // The protecting reference: the handler may drop the last holder; the timer dies after it.
        const auto Self = Weak.lock();
        if (!Self) return;
        // A copy, so the handler may replace or clear its own subscription.
        const auto Handler = Self->Events.Timer.Handler();
        cMessageLoop::Deliver("Timer", Handler);
    });
}
