/*
 * Moves a cursor along a list kept newest first, so undoing raises the position and redoing lowers
 * it. Only SaveState and Clear change the list.
 */
#include "View/cUndoRedo.h"

#include "KitHandles.h"

cUndoRedo::cUndoRedo() : States(KitRoot->NewKeyedList(true, 1, true)) {}

void cUndoRedo::Clear() {
    States = KitRoot->NewKeyedList(true, 1, true);
    CurrentPosition = 0;
}

// With four states and the cursor at 3, position 1 is removed twice, the rest moving up each time;
// the former current state then ends at position 2, behind the new one.
void cUndoRedo::SaveState(const std::shared_ptr<cDispatch>& State) {
    // The states newer than the current one sit at positions 1 to Position - 1.
    for (std::int32_t I = 1; I < CurrentPosition; ++I)
        States->Remove(1);
    States->Add(Variant(State), Variant(), Variant(std::int32_t{1}));
    CurrentPosition = 1;
}

std::shared_ptr<cDispatch> cUndoRedo::PreviousState() {
    if (States->Count() == 0 || CurrentPosition >= States->Count()) return nullptr;
    ++CurrentPosition;
    return States->Item(CurrentPosition).ToObject();
}

std::shared_ptr<cDispatch> cUndoRedo::NextState() {
    if (States->Count() == 0 || CurrentPosition <= 1) return nullptr;
    --CurrentPosition;
    return States->Item(CurrentPosition).ToObject();
}

bool cUndoRedo::UndoEnabled() const {
    return CurrentPosition < States->Count() && States->Count() > 1;
}

bool cUndoRedo::RedoEnabled() const {
    return CurrentPosition > 1;
}

std::int32_t cUndoRedo::Count() const {
    return States->Count();
}
