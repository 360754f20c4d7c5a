#include "View/cOrvaneCoords.h"

#include "KitHandles.h"

void cOrvaneCoords::SetValues(const Variant& x, const Variant& y, const Variant& Width,
                              const Variant& Height) {
    this->x = x.ToDouble();
    this->Width = Width.ToDouble();
    this->y = y.ToDouble();
    this->Height = Height.ToDouble();
}

std::shared_ptr<cOrvaneCoords> cOrvaneCoords::Clone() const {
    auto Copy = std::make_shared<cOrvaneCoords>();
    Copy->SetValues(x, y, Width, Height);
    return Copy;
}

std::string cOrvaneCoords::ToString() const {
    auto Text = KitRoot->NewTextBuilder();
    Text->Append("(x=" + Variant(x).ToText() + ", ");
    Text->Append("y=" + Variant(y).ToText() + ", ");
    Text->Append("Width=" + Variant(Width).ToText() + ", ");
    Text->Append("Height=" + Variant(Height).ToText() + ")");
    return Text->ToString();
}
