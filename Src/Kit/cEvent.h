#pragma once
// An event of a kit object (or of a viewer object built the same way). An owner subscribes a
// handler with Subscribe and keeps it subscribed by holding the returned cSubscription; several
// owners may subscribe, and a raise calls them in the order they subscribed. Events are raised on
// the user-interface thread only.

#include "cSubscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class tSignature> class cEvent;

template <class... tArgs> class cEvent<void(tArgs...)> {
public:
    using cHandler = std::function<void(tArgs...)>;

    cEvent() = default;
    cEvent(const cEvent&) = delete;
    cEvent& operator=(const cEvent&) = delete;

    // Calls Handler at every raise until the returned subscription goes.
    [[nodiscard]] cSubscription Subscribe(cHandler Handler) {
        if (!Slot) Slot = std::make_shared<cHandlerSlot>();
        const std::uint64_t Id = ++Slot->LastId;
        Slot->Entries.push_back(std::make_shared<cEntry>(cEntry{Id, std::move(Handler), true}));
        return cSubscription(Slot, Id);
    }

    // The raise as one callable (empty when nobody is subscribed), for a delivery that must survive
    // a handler ending subscriptions or dropping the object: it calls the handlers subscribed now
    // whose subscriptions have not ended by the time their turn comes.
    cHandler Handler() const {
        if (!*this) return {};
        return [Entries = Slot->Entries](tArgs... Args) {
            for (const auto& Entry : Entries)
                if (Entry->Active) Entry->Handler(Args...);
        };
    }
    explicit operator bool() const { return Slot && !Slot->Entries.empty(); }

    // Raises the event.
    void operator()(tArgs... Args) const {
        if (const cHandler Raise = Handler()) Raise(std::forward<tArgs>(Args)...);
    }

private:
    struct cEntry {
        std::uint64_t Id;
        cHandler Handler;
        // False once the subscription ended; the entry lives on while a raise under way holds it.
        bool Active;
    };
    class cHandlerSlot : public cSubscription::cSlot {
    public:
        void Unsubscribe(std::uint64_t Id) override {
            for (auto It = Entries.begin(); It != Entries.end(); ++It)
                if ((*It)->Id == Id) {
                    (*It)->Active = false;
                    Entries.erase(It);
                    return;
                }
        }
        std::vector<std::shared_ptr<cEntry>> Entries;
        std::uint64_t LastId = 0;
    };
    std::shared_ptr<cHandlerSlot> Slot;
};
