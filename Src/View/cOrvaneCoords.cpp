/*
 * Keeps two forms of one rectangle together: four public doubles and Deep. Both setters write the
 * two forms in one go. Exact decides which form counts, and Clone and ToString go through it, so
 * neither works from an outdated Deep.
 */
#include "View/cOrvaneCoords.h"

#include "KitHandles.h"
#include "View/modNavigation.h"

void cOrvaneCoords::SetValues(const Variant& x, const Variant& y, const Variant& Width,
                              const Variant& Height) {
    this->x = x.ToDouble();
    this->Width = Width.ToDouble();
    this->y = y.ToDouble();
    this->Height = Height.ToDouble();
    Deep = cExactRect(modNavigation::cPlaneRect{this->x, this->y, this->Width, this->Height});
}

void cOrvaneCoords::SetExact(const cExactRect& R) {
    const modNavigation::cPlaneRect Nearest = R.Nearest();
    x = Nearest.x;
    Width = Nearest.Width;
    y = Nearest.y;
    Height = Nearest.Height;
    Deep = R;
}

// After SetExact with a Width of 1e-400 the double Width is 0, as is Deep's nearest, so Deep is
// returned; writing 1 to Width makes them differ, and the doubles win.
cExactRect cOrvaneCoords::Exact() const {
    const modNavigation::cPlaneRect Doubles{x, y, Width, Height};
    // The doubles are public: one written directly outdates the rectangle at depth.
    if (Deep.Nearest() == Doubles) return Deep;
    // Deep itself stays outdated until a setter runs.
    return cExactRect(Doubles);
}

std::shared_ptr<cOrvaneCoords> cOrvaneCoords::Clone() const {
    auto Copy = std::make_shared<cOrvaneCoords>();
    Copy->SetExact(Exact());
    return Copy;
}

std::string cOrvaneCoords::ToString() const {
    const cExactRect R = Exact();
    auto Text = KitRoot->NewTextBuilder();
    if (R.IsDoubles()) {
        Text->Append("(x=" + Variant(x).ToText() + ", ");
        Text->Append("y=" + Variant(y).ToText() + ", ");
        Text->Append("Width=" + Variant(Width).ToText() + ", ");
        Text->Append("Height=" + Variant(Height).ToText() + ")");
    } else {
        Text->Append("(x=" + R.x.ToText() + ", ");
        Text->Append("y=" + R.y.ToText() + ", ");
        Text->Append("Width=" + R.Width.ToText() + ", ");
        Text->Append("Height=" + R.Height.ToText() + ")");
    }
    return Text->ToString();
}
