#pragma once
// One handler subscribed to one event, for as long as this object lives. Its owner keeps it as a
// member, so the handler can never be called after the owner is gone, and no destructor has to
// remember to unsubscribe. Dropping or replacing it unsubscribes; an event that is gone first
// leaves it with nothing to do.

#include <cstdint>
#include <memory>
#include <utility>

class cSubscription {
public:
    // What an event offers its subscription: a way to drop the handler that Id names.
    class cSlot {
    public:
        virtual ~cSlot() = default;
        // Drops the handler if it is still the one subscribed as Id.
        virtual void Unsubscribe(std::uint64_t Id) = 0;
    };

    // No subscription.
    cSubscription() = default;
    cSubscription(std::weak_ptr<cSlot> Slot, std::uint64_t Id) : Slot(std::move(Slot)), Id(Id) {}
    ~cSubscription() { End(); }
    cSubscription(const cSubscription&) = delete;
    cSubscription& operator=(const cSubscription&) = delete;
    cSubscription(cSubscription&& Other) noexcept
        : Slot(std::move(Other.Slot)), Id(std::exchange(Other.Id, 0)) {}
    cSubscription& operator=(cSubscription&& Other) noexcept {
        if (this != &Other) {
            End();
            Slot = std::move(Other.Slot);
            Id = std::exchange(Other.Id, 0);
        }
        return *this;
    }

    // Unsubscribes now; the handler is not called again.
    void End() {
        if (const auto Live = Slot.lock()) Live->Unsubscribe(Id);
        Slot.reset();
        Id = 0;
    }

private:
    std::weak_ptr<cSlot> Slot;
    std::uint64_t Id = 0;
};
