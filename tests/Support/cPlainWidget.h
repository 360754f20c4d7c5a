#pragma once
// A widget with nothing of its own: a stand-in for the history buttons' places and a sender that is
// not a glow button.

#include "Kit.h"
#include "KitHandles.h"

#include <memory>
#include <string_view>

class cPlainWidget : public cWidget {
public:
    cPlainWidget() : Core(KitGraphics->NewWidgetCore()) {}
    std::string_view ClassName() const override { return "cPlainWidget"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return Core; }
    std::shared_ptr<cWidgetCore> Core;
};
