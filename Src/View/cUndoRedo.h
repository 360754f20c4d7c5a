#pragma once
// The zoom history: saved states, newest first, with a cursor on the current one. It keeps the
// objects it is given, not copies, so a caller hands in objects it will not change afterwards.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cUndoRedo : public cDispatch {
public:
    // An empty history.
    cUndoRedo();

    std::string_view ClassName() const override { return "cUndoRedo"; }

    // Forgets every state.
    void Clear();
    // Discards the states newer than the current one and makes State the newest and current one.
    void SaveState(const std::shared_ptr<cDispatch>& State);
    // Steps back to the next older state and returns it; none (and no step) at the oldest.
    std::shared_ptr<cDispatch> PreviousState();
    // Steps forward to the next newer state and returns it; none (and no step) at the newest.
    std::shared_ptr<cDispatch> NextState();
    // Whether PreviousState has an older state to step to.
    bool UndoEnabled() const;
    // Whether NextState has a newer state to step to.
    bool RedoEnabled() const;

    // The current state's position: 1 for the newest, 0 while the history is empty.
    std::int32_t Position() const { return CurrentPosition; }
    // The number of saved states.
    std::int32_t Count() const;

private:
    // One-based: the newest state at position 1, the oldest at Count.
    std::shared_ptr<cKeyedList> States;
    std::int32_t CurrentPosition = 0;
};
