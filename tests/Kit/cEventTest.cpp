#include "cEvent.h"
#include "cSubscriptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using cTextEvent = cEvent<void(const std::string& Text)>;

// An owner as the system's classes are: its handler is a member, wired through its list.
class cListener {
public:
    cListener(cTextEvent& Event, std::vector<std::string>& Heard, std::string Name)
        : Heard(Heard), Name(std::move(Name)) {
        Subscriptions.Add(Event, this, &cListener::Event_Raised);
    }

private:
    void Event_Raised(const std::string& Text) { Heard.push_back(Name + ":" + Text); }

    std::vector<std::string>& Heard;
    std::string Name;
    cSubscriptions Subscriptions;
};

TEST(KitEvent, HandlersRunInSubscriptionOrderUntilTheirOwnersGo) {
    cTextEvent Event;
    EXPECT_FALSE(Event);
    Event("nobody hears this");
    std::vector<std::string> Heard;
    std::optional<cListener> First(std::in_place, Event, Heard, "first");
    std::optional<cListener> Second(std::in_place, Event, Heard, "second");
    EXPECT_TRUE(Event);
    Event("a");
    First.reset();
    Event("b");
    Second.reset();
    EXPECT_FALSE(Event);
    Event("c");
    EXPECT_EQ(Heard, (std::vector<std::string>{"first:a", "second:a", "second:b"}));
}

TEST(KitEvent, AHandlerMayEndSubscriptionsDuringARaise) {
    cTextEvent Event;
    std::vector<std::string> Heard;
    cSubscription Later;
    // The first handler ends its own subscription and the later one's; it still runs to its end, and
    // the later handler is passed over in this very raise.
    cSubscription Own = Event.Subscribe([&](const std::string& Text) {
        Own.End();
        Later.End();
        Heard.push_back("own:" + Text);
    });
    Later = Event.Subscribe([&](const std::string& Text) { Heard.push_back("later:" + Text); });
    Event("a");
    Event("b");
    EXPECT_EQ(Heard, (std::vector<std::string>{"own:a"}));
    EXPECT_FALSE(Event);
}

TEST(KitEvent, ASubscriptionOutlivingItsEventOrMovedAwayEndsNothingElse) {
    std::vector<std::string> Heard;
    cSubscription Orphan;
    {
        cTextEvent Gone;
        Orphan = Gone.Subscribe([&](const std::string& Text) { Heard.push_back(Text); });
    }
    Orphan.End(); // the event went first: nothing left to end

    cTextEvent Event;
    cSubscription Moved = Event.Subscribe([&](const std::string& Text) { Heard.push_back(Text); });
    cSubscription Kept = std::move(Moved);
    Moved.End();
    Event("still heard");
    Kept = cSubscription();
    Event("not heard");
    EXPECT_EQ(Heard, (std::vector<std::string>{"still heard"}));
}

} // namespace
