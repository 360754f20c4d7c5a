#pragma once
// The view's parent, as the main window's client area is: it holds a view on the real kit and notes
// every picture the view announces, for the tests and benchmarks that run whole pictures.

#include "Kit.h"
#include "KitHandles.h"
#include "View/cwOrvaneView.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cViewHost : public cWidget {
public:
    // One "OrvaneSetDone", with the moment it came.
    struct cAnnouncement {
        std::weak_ptr<cDispatch> Sender;
        std::string Key;
        float Seconds;
        std::string Rectangle;
        std::chrono::steady_clock::time_point At;
    };

    cViewHost() : Core(KitGraphics->NewWidgetCore()) {
        Subscriptions.Add(Core->Events.BubblingEvent, this, &cViewHost::Core_BubblingEvent);
    }
    std::string_view ClassName() const override { return "cViewHost"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }

    // A view with Workers workers (one per core when not given), added hidden and without size as
    // the main window adds it.
    void AddView(std::optional<std::int32_t> Workers) {
        View = std::make_shared<cwOrvaneView>(Workers);
        Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
    }
    void Resize(float Width, float Height) { View->Widget()->Move(0, 0, Width, Height); }
    // Dispatches until Count pictures have been announced; false when TimeoutSeconds passed first.
    bool WaitForPictures(std::size_t Count, double TimeoutSeconds = 120) {
        return KitGraphics->FormSet()->RunMessageLoopUntil([&] { return Done.size() >= Count; },
                                                           TimeoutSeconds);
    }

    std::shared_ptr<cWidgetCore> Core;
    std::shared_ptr<cwOrvaneView> View;
    std::vector<cAnnouncement> Done;

private:
    void Core_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                            std::span<const Variant> P) {
        if (EventName != "OrvaneSetDone") return;
        Done.push_back(
            {Sender, P[0].ToText(), P[1].ToSingle(), P[2].ToText(), std::chrono::steady_clock::now()});
    }

    cSubscriptions Subscriptions;
};
