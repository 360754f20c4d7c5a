#pragma once
// The kit's repeating timer, driven by the message loop's timers. Loop thread only.
//
// The loop's timer holds the tick timer only weakly, so the last holder dropping it stops it; while a
// tick is delivered a protecting reference keeps it alive, so its own handler may drop it.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cMessageLoop;

class cKitTickTimer final : public cTickTimer {
public:
    // Fails for an interval below 1 millisecond. Enable it only once a shared_ptr owns it (as NewTickTimer
    // does).
    cKitTickTimer(std::shared_ptr<cMessageLoop> Loop, std::int32_t IntervalMs, const Variant& Tag);
    ~cKitTickTimer() override;

    std::string_view ClassName() const override { return "cTickTimer"; }
    Variant Tag() const override { return TimerTag; }
    bool Enabled() const override { return LoopTimer != 0; }
    void SetEnabled(bool Enabled) override;

private:
    std::shared_ptr<cMessageLoop> Loop;
    std::int32_t IntervalMs;
    Variant TimerTag;
    // The loop's timer while enabled, else 0.
    std::uint64_t LoopTimer = 0;
};
