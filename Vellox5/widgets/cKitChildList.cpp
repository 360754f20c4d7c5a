/*
 * Keeps a widget's children as keyed entries in the order they were added, each pairing a program
 * widget with its core. Add makes all its checks before it touches the list, then records the
 * entry, joins the core to the owner and delivers AddedToHierarchy. Remove and OwnerGone take
 * entries out of the list before their cores leave. Once OwnerGone has run, the list is empty and
 * Add throws.
 */
#include "cKitChildList.h"

#include "cKitWidgetCore.h"
#include "cKitWidgetTree.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

std::string Quoted(std::string_view Key) {
    return "'" + std::string(Key) + "'";
}

} // namespace

std::shared_ptr<cWidget> cKitChildList::Add(const std::shared_ptr<cWidget>& Widget, std::string_view Key,
                                            double x, double y, double Width, double Height, bool Visible,
                                            std::int32_t /*Flags*/) {
    if (Owner == nullptr) throw std::logic_error("cannot add " + Quoted(Key) + ": the list's widget is gone");
    if (!Widget) throw std::invalid_argument("cannot add " + Quoted(Key) + ": the widget is none");
    if (Key.empty()) throw std::invalid_argument("cannot add a widget without a key");
    for (const cEntry& E : Entries)
        if (E.Key == Key)
            throw std::invalid_argument("cannot add " + Quoted(Key) + ": the list has that key already");
    auto Core = std::dynamic_pointer_cast<cKitWidgetCore>(Widget->Widget());
    if (!Core)
        throw std::invalid_argument("cannot add " + Quoted(Key) + ": its Widget is no core of this kit");
    if (Core->Parent() != nullptr || Core->Tree() != nullptr)
        throw std::invalid_argument("cannot add " + Quoted(Key) + ": the widget is in a list already");
    // The check above misses a detached top widget, which has neither parent nor tree, so this
    // walks from the owner up through its parents. If A holds B, adding A to B's list meets B
    // first, then A, and throws instead of closing a loop.
    for (const cKitWidgetCore* A = Owner; A != nullptr; A = A->Parent())
        if (A == Core.get())
            throw std::invalid_argument("cannot add " + Quoted(Key) +
                                        ": a widget cannot be its own descendant");

    Entries.push_back({std::string(Key), Widget, Core});
    Core->Join(*Owner, Widget, Key, static_cast<float>(x), static_cast<float>(y), static_cast<float>(Width),
               static_cast<float>(Height), Visible);
    auto Handler = Core->Events.AddedToHierarchy.Handler();
    if (Handler) Core->Deliver("AddedToHierarchy", Handler);
    return Widget;
}

std::shared_ptr<cWidget> cKitChildList::Item(std::string_view Key) const {
    for (const cEntry& E : Entries)
        if (E.Key == Key) return E.Widget;
    throw std::out_of_range("the child list has no widget " + Quoted(Key));
}

void cKitChildList::Remove(std::string_view Key) {
    const auto Found =
        std::find_if(Entries.begin(), Entries.end(), [&](const cEntry& E) { return E.Key == Key; });
    if (Found == Entries.end())
        throw std::out_of_range("the child list has no widget " + Quoted(Key) + " to remove");
    // The entry is moved out first: dropping the program widget may run code that uses this list.
    cEntry Removed = std::move(*Found);
    Entries.erase(Found);
    // Read while the core is still joined; it is null for a core in no tree, and then there is
    // nothing to mark dirty.
    cKitWidgetTree* Tree = Removed.Core->Tree();
    Removed.Core->Leave();
    if (Tree != nullptr) Tree->MarkDirty();
}

std::vector<std::shared_ptr<cKitWidgetCore>> cKitChildList::CoreSnapshot() const {
    std::vector<std::shared_ptr<cKitWidgetCore>> Cores;
    Cores.reserve(Entries.size());
    for (const cEntry& E : Entries)
        Cores.push_back(E.Core);
    return Cores;
}

void cKitChildList::OwnerGone() {
    Owner = nullptr;
    // With Entries emptied first, code that runs during Leave finds no children here, and the
    // list's hold on the widgets ends only after every core has left.
    std::vector<cEntry> Gone = std::move(Entries);
    Entries.clear();
    for (cEntry& E : Gone)
        E.Core->Leave();
}
