#pragma once
// The view's parent in a benchmark's window: it takes the view's announcement of a finished picture
// and makes the picture the window's background, as the main window does.

#include "Kit.h"
#include "KitHandles.h"

#include <chrono>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class cBenchPictureHost : public cWidget {
public:
    cBenchPictureHost() : Core(KitGraphics->NewWidgetCore()) {
        Subscriptions.Add(Core->Events.BubblingEvent,
                          [this](const std::shared_ptr<cDispatch>&, const std::string& EventName,
                                 std::span<const Variant> P) {
                              if (EventName != "OrvaneSetDone") return;
                              Seconds.push_back(P[1].ToSingle());
                              AnnouncedAt = std::chrono::steady_clock::now();
                              if (const auto Root = Core->Root()) Root->SetImageKey(P[0].ToText());
                          });
    }
    // Runs the loop until more than Before pictures were announced; throws after TimeoutSeconds.
    void AwaitPicture(std::size_t Before, double TimeoutSeconds) {
        if (!KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Seconds.size() > Before; },
                                                         TimeoutSeconds))
            throw std::runtime_error("no picture within " + std::to_string(TimeoutSeconds) + " s");
    }
    // Runs the loop until nothing marked waits for a paint, so the finished picture is on the screen.
    static void AwaitShown() {
        const auto Forms = KitGraphics->FormSet();
        if (!Forms->RunMessageLoopUntil([&] { return !Forms->GetProperty("PaintPending").ToBool(); }, 60))
            throw std::runtime_error("the finished picture was not painted within a minute");
    }

    std::string_view ClassName() const override { return "cBenchPictureHost"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }

    std::shared_ptr<cWidgetCore> Core;
    cSubscriptions Subscriptions;
    // The seconds each finished picture took, as its caption says, and when the last was announced.
    std::vector<float> Seconds;
    std::chrono::steady_clock::time_point AnnouncedAt;
};
