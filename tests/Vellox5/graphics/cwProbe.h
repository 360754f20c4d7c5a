#pragma once
// A program widget that owns a core, as the viewer's widget classes do.

#include "KitServices.h"

#include <memory>
#include <string_view>

class cwProbe : public cWidget {
public:
    std::shared_ptr<cWidgetCore> W = Vellox5::NewWidgetCore();
    std::string_view ClassName() const override { return "cwProbe"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};
