#pragma once
// The subscriptions of one owner, ended together when the owner goes. An owner declares this list
// after the members its handlers use, and wires each handler in one line:
//     Subscriptions.Add(W->Events.Paint, this, &cwSelectRect::W_Paint);

#include "cSubscription.h"

#include <functional>
#include <utility>
#include <vector>

class cSubscriptions {
public:
    cSubscriptions() = default;
    cSubscriptions(const cSubscriptions&) = delete;
    cSubscriptions& operator=(const cSubscriptions&) = delete;

    // Subscribes Owner's member function Handler to Event.
    template <class tEvent, class tOwner, class tMethod>
    void Add(tEvent& Event, tOwner* Owner, tMethod Handler) {
        Items.push_back(Event.Subscribe(std::bind_front(Handler, Owner)));
    }
    // Subscribes the callable Handler to Event.
    template <class tEvent, class tHandler> void Add(tEvent& Event, tHandler&& Handler) {
        Items.push_back(Event.Subscribe(std::forward<tHandler>(Handler)));
    }
    // Ends every subscription of the list.
    void Clear() { Items.clear(); }

private:
    std::vector<cSubscription> Items;
};
