/*
 * Keeps values in a vector and addresses them by positions that count from 0 or 1. Add, Item and
 * Remove turn a position into an index through IndexOf, which throws for one outside the list, so
 * a failed call leaves the items as they were. A key or an After position is refused with an error
 * rather than ignored.
 */
#include "cKitKeyedList.h"

#include "KitServices.h"

#include <stdexcept>

namespace {

// A given value for a message: its text where it has one, else its type.
std::string Describe(const Variant& Value) {
    if (Value.Type() == Variant::cType::Object || Value.Type() == Variant::cType::Array)
        return std::string("of type ") + Value.TypeName();
    return "'" + Value.ToText() + "'";
}

} // namespace

std::shared_ptr<cKeyedList> Vellox5::NewKeyedList(bool OneBased) {
    return std::make_shared<cKitKeyedList>(OneBased);
}

void cKitKeyedList::Add(const Variant& Item, const Variant& Key, const Variant& Before,
                        const Variant& After) {
    if (!Key.IsEmpty())
        throw std::invalid_argument("cKeyedList.Add: the list holds no keys, but the key " + Describe(Key) +
                                    " was given");
    if (!After.IsEmpty())
        throw std::invalid_argument("cKeyedList.Add: only 'Before' places an item, but 'After' " +
                                    Describe(After) + " was given");
    if (Before.IsEmpty()) {
        Items.push_back(Item);
        return;
    }
    // Inserting at Count + First is the same as appending, so an empty list takes its first position.
    const std::size_t Index = IndexOf("Add", Before.ToInt32(), 1);
    Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(Index), Item);
}

Variant cKitKeyedList::Item(std::int32_t Position) const {
    return Items[IndexOf("Item", Position, 0)];
}

void cKitKeyedList::Remove(std::int32_t Position) {
    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(IndexOf("Remove", Position, 0)));
}

// Extra widens the range by the end position, which Add may insert at but Item and Remove must not
// touch. With First 1 and three items, Extra 0 allows 1 to 3; Extra 1 also allows 4, which becomes
// index 3, the vector's end.
std::size_t cKitKeyedList::IndexOf(std::string_view Operation, std::int64_t Position, int Extra) const {
    const std::int64_t Last = First + static_cast<std::int64_t>(Items.size()) - 1 + Extra;
    if (Position < First || Position > Last) {
        std::string What = "cKeyedList." + std::string(Operation) + ": position " + std::to_string(Position);
        // Reached only with Extra 0: an empty list then has Last one below First.
        if (Last < First)
            What +=
                " is outside the list, which is empty (positions count from " + std::to_string(First) + ")";
        else
            What += " is outside " + std::to_string(First) + " to " + std::to_string(Last);
        throw std::out_of_range(What);
    }
    return static_cast<std::size_t>(Position - First);
}
