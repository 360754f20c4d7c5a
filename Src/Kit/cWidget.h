#pragma once
// What a program's widget class offers the kit: its core, and its children through the core.
// Child lists own program widgets; a core knows its program widget only as the Sender of its
// events, without owning it.

#include "Dispatch.h"
#include "Forward.h"

#include <memory>
#include <string_view>

class cWidget : public cDispatch {
public:
    virtual std::shared_ptr<cWidgetCore> Widget() const = 0;
    // The children of the widget's core.
    std::shared_ptr<cChildList> Widgets() const;

    // "Widget" is reached by name.
    Variant GetProperty(std::string_view Name) override;
};

#include "cWidgetCore.h"

inline std::shared_ptr<cChildList> cWidget::Widgets() const {
    return Widget()->Widgets();
}

inline Variant cWidget::GetProperty(std::string_view Name) {
    if (Name == "Widget") return Variant(Widget());
    return cDispatch::GetProperty(Name);
}
