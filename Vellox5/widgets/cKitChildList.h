#pragma once
// The children of one widget core, in paint order. The list owns the program widgets it holds.

#include "Kit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cKitWidgetCore;

class cKitChildList final : public cChildList {
public:
    struct cEntry {
        std::string Key;
        std::shared_ptr<cWidget> Widget;
        std::shared_ptr<cKitWidgetCore> Core;
    };

    // The list of Owner's children; Owner tells it when it goes (OwnerGone).
    explicit cKitChildList(cKitWidgetCore& Owner) : Owner(&Owner) {}

    std::string_view ClassName() const override { return "cChildList"; }

    // Also fails for a widget whose core this kit did not make, and for a widget that would become
    // its own ancestor. Geometry is set as given (no Resize); AddedToHierarchy comes before Add returns.
    std::shared_ptr<cWidget> Add(const std::shared_ptr<cWidget>& Widget, std::string_view Key, double x,
                                 double y, double Width, double Height, bool Visible,
                                 std::int32_t Flags) override;
    std::int32_t Count() const override { return static_cast<std::int32_t>(Entries.size()); }
    std::shared_ptr<cWidget> Item(std::string_view Key) const override;
    void Remove(std::string_view Key) override;

    // The entries in paint order (later ones lie over earlier ones).
    const std::vector<cEntry>& Items() const { return Entries; }
    // A copy of the cores in paint order, for walks during which handlers may change the list.
    std::vector<std::shared_ptr<cKitWidgetCore>> CoreSnapshot() const;
    // The owner core is going: every child leaves the tree and the list lets its widgets go.
    void OwnerGone();

private:
    cKitWidgetCore* Owner;
    std::vector<cEntry> Entries;
};
