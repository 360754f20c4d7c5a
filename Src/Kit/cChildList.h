#pragma once
// The children of a widget core, by key, in the order they were added (which is paint order).

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cChildList : public cDispatch {
public:
    // Adds Widget under Key at (x, y) with size (Width, Height) and the given visibility, raises its
    // core's AddedToHierarchy and returns Widget. Fails for an empty or duplicate key, or a widget that
    // is already in a list. Flags is taken for the system's calls and unused.
    virtual std::shared_ptr<cWidget> Add(const std::shared_ptr<cWidget>& Widget, std::string_view Key,
                                         double x, double y, double Width, double Height, bool Visible,
                                         std::int32_t Flags = 0) = 0;
    virtual std::int32_t Count() const = 0;
    // The widget under Key; fails naming the key when there is none.
    virtual std::shared_ptr<cWidget> Item(std::string_view Key) const = 0;
    // Takes the widget under Key (and its children) out of the list and out of the window, and lets
    // the list's hold on it go; fails naming the key when there is none. Lists that cannot remove fail.
    virtual void Remove(std::string_view /*Key*/) { UnknownMember("method", "Remove"); }
};
