#pragma once
// The translucent rectangle that shows the area being dragged out for a zoom: a yellow fill and a
// green border half again as opaque. It has no behaviour beyond its look.

#include "Kit.h"

#include <memory>
#include <string_view>

class cwSelectRect : public cWidget {
public:
    // A core with Alpha 0.5, BackColor yellow and BorderColor green.
    cwSelectRect();

    std::string_view ClassName() const override { return "cwSelectRect"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

private:
    // Fills the widget's paint area with BackColor at Alpha and strokes its border with BorderColor
    // at 1.5 times Alpha, reading the three anew each time.
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);

    std::shared_ptr<cWidgetCore> W;
    cSubscriptions Subscriptions;
};
