#include "cKitWidgetCore.h"

#include "KitServices.h"
#include "cKitChildList.h"
#include "cKitWidgetTree.h"
#include "utilities/cMessageLoop.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

cKitWidgetCore::cKitWidgetCore() : ChildList(std::make_shared<cKitChildList>(*this)) {}

cKitWidgetCore::~cKitWidgetCore() {
    // Children that outlive this core through other holders must not point back at it.
    ChildList->OwnerGone();
    if (OwnTree != nullptr) OwnTree->Forget(this);
}

cPaintArea cKitWidgetCore::PaintedArea() const {
    double Left, Top;
    WindowOrigin(Left, Top);
    // Its size in whole units, as its Paint gets it, from its origin.
    return cPaintArea::Covering(Left, Top, std::nearbyint(double(UnitWidth())),
                                std::nearbyint(double(UnitHeight())));
}

bool cKitWidgetCore::OnScreen() const {
    if (OwnTree == nullptr) return false;
    for (const cKitWidgetCore* C = this; C != nullptr; C = C->ParentCore)
        if (!C->Visible()) return false;
    return true;
}

void cKitWidgetCore::MarkDirty() {
    // A hidden core, or one under a hidden ancestor, shows no pixel: what it changes changes nothing
    // on the screen.
    if (OnScreen()) OwnTree->MarkArea(PaintedArea());
}

double cKitWidgetCore::Scale() const {
    return OwnTree != nullptr ? OwnTree->Scale() : 1.0;
}

namespace {

// A widget's painted rectangle in window units, at its size in whole units as its Paint gets it.
struct cUnitBox {
    double Left, Top, Right, Bottom;
};

// The whole units that lie more than Border inside both boxes; empty when there are none.
cPaintArea SharedInside(const cUnitBox& A, const cUnitBox& B, double Border) {
    const double Left = std::ceil(std::max(A.Left, B.Left) + Border);
    const double Top = std::ceil(std::max(A.Top, B.Top) + Border);
    const double Right = std::floor(std::min(A.Right, B.Right) - Border);
    const double Bottom = std::floor(std::min(A.Bottom, B.Bottom) - Border);
    if (!(Right > Left && Bottom > Top)) return {};
    return cPaintArea::Covering(Left, Top, Right - Left, Bottom - Top);
}

} // namespace

void cKitWidgetCore::Move(float x, float y, float Width, float Height) {
    const bool ScaleChanged = Scale() != ResizedAtScale;
    const auto Box = [this] {
        double Left, Top;
        WindowOrigin(Left, Top);
        return cUnitBox{Left, Top, Left + std::nearbyint(double(UnitWidth())),
                        Top + std::nearbyint(double(UnitHeight()))};
    };
    const cUnitBox WasBox = Box();
    const cPaintArea Was = PaintedArea();
    const bool Resized = SetBounds(x, y, Width, Height) || ScaleChanged;
    if (OnScreen()) {
        // Where it was and where it goes; of a flat widget without children, only what lies outside
        // the inside that both share, whose pixels show the same before and after.
        const cPaintArea Inside = FlatBorder() >= 0 && !ScaleChanged && ChildList->Items().empty()
                                      ? SharedInside(WasBox, Box(), FlatBorder())
                                      : cPaintArea{};
        for (const cPaintArea& Area : {Was, PaintedArea()})
            for (const cPaintArea& Part : Area.Less(Inside))
                OwnTree->MarkArea(Part);
    }
    if (Resized) {
        ResizedAtScale = Scale();
        auto Handler = Events.Resize.Handler();
        if (Handler) Deliver("Resize", Handler);
    }
}

void cKitWidgetCore::SetAlpha(float Alpha) {
    cWidgetCoreState::SetAlpha(Alpha);
    MarkDirty();
}

void cKitWidgetCore::SetBackColor(std::int32_t Colour) {
    cWidgetCoreState::SetBackColor(Colour);
    MarkDirty();
}

void cKitWidgetCore::SetBorderColor(std::int32_t Colour) {
    cWidgetCoreState::SetBorderColor(Colour);
    MarkDirty();
}

void cKitWidgetCore::SetImageKey(std::string_view Key) {
    cWidgetCoreState::SetImageKey(Key);
    MarkDirty();
}

void cKitWidgetCore::SetVisible(bool Visible) {
    if (Visible == cWidgetCoreState::Visible()) return;
    // Marked while it is shown: before it is hidden, after it is shown.
    if (!Visible) MarkDirty();
    cWidgetCoreState::SetVisible(Visible);
    if (Visible) MarkDirty();
}

void cKitWidgetCore::SetEnabled(bool Enabled) {
    if (Enabled == cWidgetCoreState::Enabled()) return;
    cWidgetCoreState::SetEnabled(Enabled);
    MarkDirty();
}

std::shared_ptr<cFormRoot> cKitWidgetCore::Root() const {
    if (OwnTree == nullptr) return nullptr;
    return std::static_pointer_cast<cFormRoot>(OwnTree->shared_from_this());
}

std::shared_ptr<cChildList> cKitWidgetCore::Widgets() {
    return ChildList;
}

void cKitWidgetCore::Refresh() {
    // Only the core's own drawing may have changed: a core paints nothing of its own but through its
    // Paint handler (a window's root has none; the window's background is the tree's, which follows
    // its image itself), and its children refresh themselves when their drawing changes.
    if (Events.Paint) MarkDirty();
}

void cKitWidgetCore::RefreshArea(float x, float y, float Width, float Height) {
    if (!Events.Paint || !OnScreen()) return;
    double Left, Top;
    WindowOrigin(Left, Top);
    OwnTree->MarkArea(cPaintArea::Covering(Left + x, Top + y, Width, Height).Within(PaintedArea()));
}

void cKitWidgetCore::RaiseBubblingEvent(const std::shared_ptr<cDispatch>& Sender, std::string_view EventName,
                                        std::span<const Variant> Values) {
    if (Values.size() > 7)
        throw std::invalid_argument("bubbling event '" + std::string(EventName) + "' carries " +
                                    std::to_string(Values.size()) + " values; at most 7 are passed on");
    std::array<Variant, 7> P;
    std::copy(Values.begin(), Values.end(), P.begin());
    // Copies: a handler may drop the sender, or free what the name was read from.
    const std::shared_ptr<cDispatch> KeepSender = Sender;
    const std::string Name(EventName);

    // The path is taken before the first handler runs; handlers that rearrange the tree do not
    // change who hears this event.
    std::vector<std::shared_ptr<cKitWidgetCore>> Ancestors;
    for (cKitWidgetCore* A = ParentCore; A != nullptr; A = A->ParentCore)
        Ancestors.push_back(std::static_pointer_cast<cKitWidgetCore>(A->shared_from_this()));
    std::shared_ptr<cKitWidgetTree> Window;
    if (OwnTree != nullptr) Window = std::static_pointer_cast<cKitWidgetTree>(OwnTree->shared_from_this());

    const std::string Delivery = "BubblingEvent '" + Name + "'";
    for (const auto& A : Ancestors) {
        auto Handler = A->Events.BubblingEvent.Handler();
        if (Handler) A->Deliver(Delivery, [&] { Handler(KeepSender, Name, std::span<const Variant>(P)); });
    }
    if (Window) Window->DeliverToWindow(KeepSender, Name, P);
}

void cKitWidgetCore::Join(cKitWidgetCore& Parent, const std::shared_ptr<cWidget>& Widget,
                          std::string_view Key, float x, float y, float Width, float Height, bool Visible) {
    ParentCore = &Parent;
    Owner = Widget;
    SetKey(Key);
    SetBounds(x, y, Width, Height);
    cWidgetCoreState::SetVisible(Visible);
    SetTree(Parent.OwnTree);
    MarkDirty();
}

void cKitWidgetCore::Leave() {
    ParentCore = nullptr;
    SetTree(nullptr);
}

void cKitWidgetCore::SetTree(cKitWidgetTree* Tree) {
    if (OwnTree != nullptr && OwnTree != Tree) OwnTree->Forget(this);
    OwnTree = Tree;
    for (const auto& E : ChildList->Items())
        E.Core->SetTree(Tree);
}

void cKitWidgetCore::WindowOrigin(double& x, double& y) const {
    x = 0;
    y = 0;
    for (const cKitWidgetCore* C = this; C != nullptr; C = C->ParentCore) {
        x += C->Left();
        y += C->Top();
    }
}

void cKitWidgetCore::Deliver(std::string_view Event, const std::function<void()>& Call) {
    const auto KeepCore = shared_from_this();
    const auto KeepWidget = Owner.lock();
    const std::string Key = this->Key();
    const std::string Name =
        std::string(Event) + (Key.empty() ? std::string(" of a root widget") : " of widget '" + Key + "'");
    cMessageLoop::Deliver(Name, Call);
}

namespace Vellox5 {

std::shared_ptr<cWidgetCore> NewWidgetCore() {
    return std::make_shared<cKitWidgetCore>();
}

} // namespace Vellox5
