#include "View/cwSelectRect.h"

#include "KitHandles.h"

cwSelectRect::cwSelectRect() : W(KitGraphics->NewWidgetCore()) {
    Subscriptions.Add(W->Events.Paint, this, &cwSelectRect::W_Paint);
    W->SetAlpha(0.5f);
    W->SetBackColor(65535);
    W->SetBorderColor(65280);
    // The fill is flat and the border's line reaches half a unit in, so a drag's move changes only
    // the edges of the rectangles.
    W->SetFlatBorder(1);
}

void cwSelectRect::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double dx_Aligned,
                           double dy_Aligned, const Variant& /*UserObj*/) {
    CC.SetLineWidth(1.0, 0);
    CC.Rectangle(0, 0, dx_Aligned, dy_Aligned, true);
    CC.SetSourceColor(W->BackColor(), W->Alpha(), 1.0);
    CC.Fill(true, nullptr);
    CC.SetSourceColor(W->BorderColor(), W->Alpha() * 1.5, 1.0);
    CC.Stroke(false, nullptr);
}
