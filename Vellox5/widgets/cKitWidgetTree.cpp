#include "cKitWidgetTree.h"

#include "cKitChildList.h"
#include "cKitWidgetCore.h"
#include "graphics/CairoAccess.h"
#include "utilities/cMessageLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>

namespace {

// A widget's size in whole units, as its Paint event gets it; a widget without a positive one is
// neither painted nor hit.
double Aligned(float Extent) {
    return std::nearbyint(static_cast<double>(Extent));
}

// Adds Added to Areas, where it takes the places of the areas that it fills a box with, as that box.
void AddFillingBoxes(std::vector<cPaintArea>& Areas, cPaintArea Added) {
    for (auto It = Areas.begin(); It != Areas.end();) {
        if (!Added.FillsBoxWith(*It)) {
            ++It;
            continue;
        }
        Added = Added.United(*It);
        Areas.erase(It);
        // The larger area may fill a box with one that it did not before.
        It = Areas.begin();
    }
    Areas.push_back(Added);
}

} // namespace

std::shared_ptr<cWidgetTree> cWidgetTree::Create(std::shared_ptr<cImageStore> Images,
                                                 std::function<void()> RepaintNeeded,
                                                 std::function<void()> PaintNow) {
    return std::make_shared<cKitWidgetTree>(std::move(Images), std::move(RepaintNeeded), std::move(PaintNow));
}

cKitWidgetTree::cKitWidgetTree(std::shared_ptr<cImageStore> Images, std::function<void()> RepaintNeeded,
                               std::function<void()> PaintNow)
    : Images(std::move(Images)), RepaintNeeded(std::move(RepaintNeeded)), PaintNowCall(std::move(PaintNow)),
      RootCore(std::make_shared<cKitWidgetCore>()) {
    RootCore->SetTree(this);
}

void cKitWidgetTree::PaintNow() {
    if (NeedsPaint() && PaintNowCall) PaintNowCall();
}

cKitWidgetTree::~cKitWidgetTree() {
    Hovered = nullptr;
    Pressed = nullptr;
    // Widgets that outlive the window through other holders must not point at it.
    RootCore->SetTree(nullptr);
}

void cKitWidgetTree::SetImageKey(std::string_view Key) {
    if (!Key.empty() && !(Images && Images->Exists(Key)))
        throw std::invalid_argument("the window's background '" + std::string(Key) +
                                    "' is not in the image store");
    // A key under which the store holds the very surface the window shows already changes no pixel:
    // the surface's own writer marks what it changes in it, where the window shows it.
    cairo_surface_t* Before = BackgroundImage();
    BackgroundKey = Key;
    if (Before == nullptr || BackgroundImage() != Before) MarkDirty();
}

std::shared_ptr<cWidgetCore> cKitWidgetTree::RootWidget() {
    return RootCore;
}

void cKitWidgetTree::Resize(std::int32_t Width, std::int32_t Height) {
    const auto Self = shared_from_this();
    RootCore->Move(0, 0, static_cast<float>(std::max(Width, 0)), static_cast<float>(std::max(Height, 0)));
}

void cKitWidgetTree::SetScale(double Scale) {
    if (!(Scale > 0) || Scale == PixelsPerUnit) return;
    PixelsPerUnit = Scale;
    MarkDirty();
}

cPaintArea cKitWidgetTree::WholeWindow() const {
    return cPaintArea::Covering(0, 0, Aligned(RootCore->UnitWidth()), Aligned(RootCore->UnitHeight()));
}

void cKitWidgetTree::MarkArea(const cPaintArea& Area) {
    // Only the window's pixels can change on the screen; a new size marks the new window whole.
    cPaintArea Added = Area.Within(WholeWindow());
    if (Added.Empty()) return;
    const bool First = Damage.empty();
    // A rectangle that holds another takes its place, and so does the box of two that fill it (the
    // view's rows of two refreshes, which overlap where bands came out of turn), so that no pixel
    // is painted and sent twice; rectangles that only overlap stay apart, so that a selection's old
    // and new rectangles, which share a corner, are painted and not the box around both.
    const bool Held =
        std::any_of(Damage.begin(), Damage.end(), [&](const cPaintArea& D) { return D.United(Added) == D; });
    if (!Held) AddFillingBoxes(Damage, Added);
    while (Damage.size() > MaxDirtyAreas)
        UniteClosestMarks();
    if (First && RepaintNeeded) RepaintNeeded();
}

void cKitWidgetTree::UniteClosestMarks() {
    // The two whose box adds the fewest pixels that neither holds, so that a selection's thin edges
    // beside a band of new rows are not painted as the box around them all.
    std::size_t Best = 0, With = 1;
    std::int64_t Least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t I = 0; I < Damage.size(); ++I)
        for (std::size_t J = I + 1; J < Damage.size(); ++J) {
            const std::int64_t Added =
                Damage[I].United(Damage[J]).Size() - Damage[I].Size() - Damage[J].Size();
            if (Added < Least) {
                Least = Added;
                Best = I;
                With = J;
            }
        }
    const cPaintArea Box = Damage[Best].United(Damage[With]);
    Damage.erase(Damage.begin() + static_cast<std::ptrdiff_t>(With));
    Damage.erase(Damage.begin() + static_cast<std::ptrdiff_t>(Best));
    // The box may hold others too; they go, as it covers them.
    std::erase_if(Damage, [&](const cPaintArea& D) { return Box.United(D) == Box; });
    Damage.push_back(Box);
}

cPaintArea cKitWidgetTree::DirtyArea() const {
    cPaintArea All;
    for (const cPaintArea& D : Damage)
        All = All.United(D);
    return All.Within(WholeWindow());
}

namespace {

// Whether Area meets a shown core of Core's subtree that paints whole rows.
bool MeetsWholeRowPainter(const cKitWidgetCore& Core, const cPaintArea& Area) {
    if (!Core.Visible()) return false;
    if (Core.PaintsWholeRows() && !Area.Within(Core.PaintedArea()).Empty()) return true;
    for (const auto& E : const_cast<cKitWidgetCore&>(Core).Children().Items())
        if (MeetsWholeRowPainter(*E.Core, Area)) return true;
    return false;
}

} // namespace

std::vector<cPaintArea> cKitWidgetTree::DirtyAreas() const {
    const cPaintArea Window = WholeWindow();
    const bool WholeRows = BackgroundNeedsWholeRows();
    std::vector<cPaintArea> Areas;
    for (const cPaintArea& D : Damage) {
        cPaintArea A = D.Within(Window);
        if (A.Empty()) continue;
        if (WholeRows || MeetsWholeRowPainter(*RootCore, A))
            A = cPaintArea{Window.x, A.y, Window.Width, A.Height};
        Areas.push_back(A);
    }
    // Areas widened to whole rows may hold others or overlap them, which would only be painted
    // twice: the box of two that fill it takes their places.
    std::vector<cPaintArea> Kept;
    for (const cPaintArea& A : Areas)
        AddFillingBoxes(Kept, A);
    return Kept;
}

void cKitWidgetTree::MarkDirty() {
    MarkArea(WholeWindow());
}

void cKitWidgetTree::Forget(cKitWidgetCore* Core) {
    if (Hovered == Core) {
        Hovered = nullptr;
        Core->SetMouseOver(false);
    }
    if (Pressed == Core) Pressed = nullptr;
}

void cKitWidgetTree::DeliverToWindow(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                                     const std::array<Variant, 7>& P) {
    const auto Self = shared_from_this();
    auto Sink = BubblingSink;
    if (Sink)
        cMessageLoop::Deliver("BubblingEvent '" + EventName + "' of the window",
                              [&] { Sink(Sender, EventName, std::span<const Variant>(P)); });
}

cKitWidgetCore* cKitWidgetTree::HitTest(double x, double y) const {
    cKitWidgetCore* Hit = nullptr;
    cKitWidgetCore* Core = RootCore.get();
    double LocalX = x, LocalY = y;
    // Descend from the root: at each level the last visible child that takes input and contains the
    // point wins.
    while (Core != nullptr) {
        if (!Core->Visible()) break;
        const double InX = LocalX - Core->Left(), InY = LocalY - Core->Top();
        if (!(InX >= 0 && InY >= 0 && InX < Aligned(Core->UnitWidth()) && InY < Aligned(Core->UnitHeight())))
            break;
        Hit = Core;
        LocalX = InX;
        LocalY = InY;
        cKitWidgetCore* Next = nullptr;
        const auto& Items = Core->Children().Items();
        for (auto It = Items.rbegin(); It != Items.rend() && Next == nullptr; ++It) {
            cKitWidgetCore* Child = It->Core.get();
            const double CX = LocalX - Child->Left(), CY = LocalY - Child->Top();
            if (Child->Visible() && Child->TakesInput() && CX >= 0 && CY >= 0 &&
                CX < Aligned(Child->UnitWidth()) && CY < Aligned(Child->UnitHeight()))
                Next = Child;
        }
        Core = Next;
    }
    return Hit;
}

void cKitWidgetTree::SetHovered(cKitWidgetCore* Over) {
    if (Over == Hovered) return;
    // Both are held for the whole change: a handler may remove either of them.
    std::shared_ptr<cKitWidgetCore> Old, New;
    if (Hovered != nullptr) Old = std::static_pointer_cast<cKitWidgetCore>(Hovered->shared_from_this());
    if (Over != nullptr) New = std::static_pointer_cast<cKitWidgetCore>(Over->shared_from_this());
    Hovered = Over;
    if (Old) {
        Old->SetMouseOver(false);
        auto Handler = Old->Events.MouseLeave.Handler();
        if (Handler) Old->Deliver("MouseLeave", [&] { Handler(New.get()); });
    }
    // A leave handler may have moved the pointer's target on or removed the new widget.
    if (New && Hovered == New.get() && New->Tree() == this) {
        New->SetMouseOver(true);
        auto Handler = New->Events.MouseEnter.Handler();
        if (Handler) New->Deliver("MouseEnter", [&] { Handler(Old.get()); });
    }
}

void cKitWidgetTree::DeliverMouse(cKitWidgetCore& Core, cMouseEvent Event, std::int32_t Button,
                                  std::int32_t Shift, double x, double y) {
    const auto Handler = (Event == cMouseEvent::Down   ? Core.Events.MouseDown
                          : Event == cMouseEvent::Move ? Core.Events.MouseMove
                                                       : Core.Events.MouseUp)
                             .Handler();
    if (!Handler) return;
    double OriginX, OriginY;
    Core.WindowOrigin(OriginX, OriginY);
    const auto LocalX = static_cast<float>(x - OriginX), LocalY = static_cast<float>(y - OriginY);
    const char* Name = Event == cMouseEvent::Down   ? "MouseDown"
                       : Event == cMouseEvent::Move ? "MouseMove"
                                                    : "MouseUp";
    Core.Deliver(Name, [&] { Handler(Button, Shift, LocalX, LocalY); });
}

void cKitWidgetTree::MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y,
                               std::int32_t Clicks) {
    const auto Self = shared_from_this();
    Buttons |= Button;
    if (!Capturing) {
        // The first button down starts a capture on the widget under the pointer.
        cKitWidgetCore* Hit = HitTest(x, y);
        SetHovered(Hit);
        Pressed = Hit;
        Capturing = true;
    }
    if (Pressed == nullptr) return;
    const auto Target = std::static_pointer_cast<cKitWidgetCore>(Pressed->shared_from_this());
    DeliverMouse(*Target, cMouseEvent::Down, Button, Shift, x, y);
    if (Clicks == 2 && Target->Enabled() && Target->Tree() == this) {
        auto Handler = Target->Events.DblClick.Handler();
        if (Handler) Target->Deliver("DblClick", Handler);
    }
}

void cKitWidgetTree::MouseMove(std::int32_t Shift, float x, float y) {
    const auto Self = shared_from_this();
    cKitWidgetCore* Hit = HitTest(x, y);
    if (Capturing) {
        // During a capture only the captured widget can be hovered, and it gets every move.
        SetHovered(Pressed != nullptr && Hit == Pressed ? Pressed : nullptr);
        if (Pressed != nullptr) DeliverMouse(*Pressed, cMouseEvent::Move, Buttons, Shift, x, y);
        return;
    }
    SetHovered(Hit);
    if (Hovered != nullptr) DeliverMouse(*Hovered, cMouseEvent::Move, Buttons, Shift, x, y);
}

void cKitWidgetTree::MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y) {
    const auto Self = shared_from_this();
    Buttons &= ~Button;
    if (!Capturing) {
        // A release without a capture (the press was outside the window) goes to the widget under it.
        SetHovered(HitTest(x, y));
        if (Hovered != nullptr) DeliverMouse(*Hovered, cMouseEvent::Up, Button, Shift, x, y);
        return;
    }
    std::shared_ptr<cKitWidgetCore> Target;
    if (Pressed != nullptr) {
        Target = std::static_pointer_cast<cKitWidgetCore>(Pressed->shared_from_this());
        DeliverMouse(*Target, cMouseEvent::Up, Button, Shift, x, y);
    }
    if (Buttons != 0) return;
    // The last button is up: the capture ends, with a click when it ends over the pressed widget.
    const bool StillPressed = Target && Pressed == Target.get();
    Pressed = nullptr;
    Capturing = false;
    if (StillPressed && Target->Tree() == this && HitTest(x, y) == Target.get() && Target->Enabled()) {
        if (const auto Sender = Target->ProgramWidget())
            Target->RaiseBubblingEvent(Sender, "W_Click", std::span<const Variant>());
    }
    SetHovered(HitTest(x, y));
}

void cKitWidgetTree::MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y) {
    const auto Self = shared_from_this();
    cKitWidgetCore* Core = Capturing ? Pressed : HitTest(x, y);
    while (Core != nullptr && !Core->Events.MouseWheel)
        Core = Core->Parent();
    if (Core == nullptr) return;
    const auto Target = std::static_pointer_cast<cKitWidgetCore>(Core->shared_from_this());
    const auto Handler = Target->Events.MouseWheel.Handler();
    double OriginX, OriginY;
    Target->WindowOrigin(OriginX, OriginY);
    const auto LocalX = static_cast<float>(x - OriginX), LocalY = static_cast<float>(y - OriginY);
    Target->Deliver("MouseWheel", [&] { Handler(Delta, Shift, LocalX, LocalY); });
}

void cKitWidgetTree::MouseLeftWindow() {
    const auto Self = shared_from_this();
    if (!Capturing) SetHovered(nullptr);
}

void cKitWidgetTree::PaintArea(cairo_t* Target, const cPaintArea& Area) {
    const auto Self = shared_from_this();
    // Marks made while painting ask for another paint.
    Damage.clear();
    PaintMore(Target, Area);
}

void cKitWidgetTree::PaintAreas(cairo_t* Target, std::span<const cPaintArea> Areas) {
    const auto Self = shared_from_this();
    Damage.clear();
    // Each area is painted whole, from the background up, so where two overlap the second paints
    // the same pixels again.
    for (const cPaintArea& Area : Areas)
        PaintMore(Target, Area);
}

bool cKitWidgetTree::BackgroundNeedsWholeRows() const {
    cairo_surface_t* Image = BackgroundImage();
    if (Image == nullptr) return false;
    // Stretched across rows, the background is painted from a copy stretched to the whole window,
    // which any part paints alike; stretched along the rows only, it is not.
    const cPaintArea Window =
        cPaintArea::Covering(0, 0, Aligned(RootCore->PixelWidth()), Aligned(RootCore->PixelHeight()));
    return cairo_image_surface_get_height(Image) == Window.Height &&
           cairo_image_surface_get_width(Image) != Window.Width;
}

void cKitWidgetTree::PaintMore(cairo_t* Target, const cPaintArea& Area) {
    const auto Self = shared_from_this();
    if (Area.Empty()) return;
    cairo_save(Target);
    cairo_rectangle(Target, Area.x, Area.y, Area.Width, Area.Height);
    cairo_clip(Target);
    BackgroundAlone = PaintBackground(Target);
    cairo_restore(Target);
    PaintCore(Target, RootCore, 0, 0,
              {double(Area.x), double(Area.y), double(Area.x) + Area.Width, double(Area.y) + Area.Height});
    BackgroundAlone = nullptr;
}

cairo_surface_t* cKitWidgetTree::PaintBackground(cairo_t* Target) {
    // One pass: the background image covers the window, so nothing is painted under it. The black
    // that was painted under it added nothing to any pixel's colour (the words are premultiplied).
    cairo_surface_t* AtOwnPixels = nullptr;
    cairo_save(Target);
    cairo_set_operator(Target, CAIRO_OPERATOR_SOURCE);
    // The image is stretched to the window's drawable pixels, which a scaled display has more of
    // than units, and painted pixel for pixel.
    cairo_surface_t* Stretched = StretchedBackground();
    if (PixelsPerUnit != 1 && (Stretched != nullptr || BackgroundImage() != nullptr))
        cairo_scale(Target, 1 / PixelsPerUnit, 1 / PixelsPerUnit);
    if (Stretched != nullptr) {
        cairo_set_source_surface(Target, Stretched, 0, 0);
    } else if (cairo_surface_t* Image = BackgroundImage(); Image != nullptr) {
        // Stretched along the rows only (or not at all): rows painted from the window's left edge come
        // out alike whichever rows one paint covers, so it needs no stretched copy.
        const double Along = RootCore->PixelWidth() / cairo_image_surface_get_width(Image);
        cairo_scale(Target, Along, 1.0);
        cairo_set_source_surface(Target, Image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(Target), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(Target), CAIRO_EXTEND_PAD);
        if (Along == 1) AtOwnPixels = Image;
    } else {
        cairo_set_source_rgb(Target, 0, 0, 0);
    }
    cairo_paint(Target);
    cairo_restore(Target);
    return AtOwnPixels;
}

cairo_surface_t* cKitWidgetTree::BackgroundImage() const {
    const double Width = RootCore->UnitWidth(), Height = RootCore->UnitHeight();
    if (BackgroundKey.empty() || !Images || !Images->Exists(BackgroundKey) || !(Width > 0 && Height > 0))
        return nullptr;
    const auto Image = Images->Item(BackgroundKey);
    cairo_surface_t* Source = Vellox5::CairoSurfaceOf(*Image);
    if (Source == nullptr || Image->Width() <= 0 || Image->Height() <= 0) return nullptr;
    return Source;
}

cairo_surface_t* cKitWidgetTree::StretchedBackground() {
    cairo_surface_t* Image = BackgroundImage();
    const cPaintArea Window =
        cPaintArea::Covering(0, 0, Aligned(RootCore->PixelWidth()), Aligned(RootCore->PixelHeight()));
    if (Image == nullptr || Window.Empty() || cairo_image_surface_get_height(Image) == Window.Height) {
        Stretched.Drop();
        return nullptr;
    }
    const auto Item = Images->Item(BackgroundKey);
    return Stretched.Of(Image, Vellox5::ContentVersion(*Item), Window.Width, Window.Height);
}

void cKitWidgetTree::PaintCore(cairo_t* Target, const std::shared_ptr<cKitWidgetCore>& Core, double ParentX,
                               double ParentY, const std::array<double, 4>& ParentClip) {
    if (!Core->Visible() || Core->Tree() != this) return;
    const double dx = Aligned(Core->UnitWidth()), dy = Aligned(Core->UnitHeight());
    if (!(dx > 0 && dy > 0)) return;
    const double x = ParentX + Core->Left(), y = ParentY + Core->Top();
    // The widget is clipped to its rectangle within its ancestors' rectangles.
    const std::array<double, 4> Clip{std::max(ParentClip[0], x), std::max(ParentClip[1], y),
                                     std::min(ParentClip[2], x + dx), std::min(ParentClip[3], y + dy)};
    if (!(Clip[2] > Clip[0] && Clip[3] > Clip[1])) return;

    auto Handler = Core->Events.Paint.Handler();
    if (Handler) {
        // Each widget draws on a context of its own, so a drawing error stays with that widget.
        cairo_matrix_t Base;
        cairo_get_matrix(Target, &Base);
        cairo_t* Cr = cairo_create(cairo_get_target(Target));
        cairo_set_matrix(Cr, &Base);
        cairo_rectangle(Cr, Clip[0], Clip[1], Clip[2] - Clip[0], Clip[3] - Clip[1]);
        cairo_clip(Cr);
        cairo_translate(Cr, x, y);
        // The first widget that paints finds the background alone under it; after it, none does.
        const auto CC = Vellox5::NewDrawContext(Cr, std::exchange(BackgroundAlone, nullptr));
        cairo_destroy(Cr);
        Core->Deliver("Paint", [&] { Handler(*CC, x, y, dx, dy, Variant()); });
        Core->SetPaintsWholeRows(Vellox5::DrewStretchedSurface(*CC));
    }
    for (const auto& Child : Core->Children().CoreSnapshot())
        if (Child->Parent() == Core.get()) PaintCore(Target, Child, x, y, Clip);
}
