#pragma once
// A program widget that owns a core, as the viewer's widget classes do; a test subscribes to the
// core's events through its list.

#include "KitServices.h"

#include <memory>
#include <string_view>

class cwProbe : public cWidget {
public:
    std::shared_ptr<cWidgetCore> W = Vellox5::NewWidgetCore();
    cSubscriptions Subscriptions;
    std::string_view ClassName() const override { return "cwProbe"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};
