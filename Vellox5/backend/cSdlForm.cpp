#include "cSdlForm.h"

#include "KeyCodes.h"
#include "cDisplay.h"
#include "cPixelSurface.h"
#include "cSdlBackend.h"
#include "cWidgetCore.h"
#include "modX11WindowLoss.h"
#include "utilities/cMessageLoop.h"
#include "widgets/cWidgetTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// SDL's buttons as the kit numbers them: 1 left, 2 right, 4 middle; 0 for the others.
std::int32_t KitButton(std::uint8_t Button) {
    switch (Button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

// The modifier keys of Mod as the kit numbers them: 1 Shift, 2 Ctrl, 4 Alt.
std::int32_t KitShift(std::uint16_t Mod) {
    return ((Mod & KMOD_SHIFT) ? KeyCodes::ShiftMask : 0) | ((Mod & KMOD_CTRL) ? KeyCodes::CtrlMask : 0) |
           ((Mod & KMOD_ALT) ? KeyCodes::AltMask : 0);
}

// The modifier keys held now.
std::int32_t KitShift() {
    return KitShift(static_cast<std::uint16_t>(SDL_GetModState()));
}

// The kit's code of an SDL key (as the keyboard layout names it); 0 for keys the kit has no code for.
std::int32_t KitKeyCode(SDL_Keycode Key) {
    if (Key >= SDLK_a && Key <= SDLK_z) return KeyCodes::Letter(static_cast<char>('A' + (Key - SDLK_a)));
    if (Key >= SDLK_0 && Key <= SDLK_9) return static_cast<std::int32_t>('0' + (Key - SDLK_0));
    if (Key >= SDLK_F1 && Key <= SDLK_F12) return KeyCodes::F(1 + static_cast<int>(Key - SDLK_F1));
    switch (Key) {
    case SDLK_BACKSPACE:
        return KeyCodes::Back;
    case SDLK_TAB:
        return KeyCodes::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCodes::Return;
    case SDLK_ESCAPE:
        return KeyCodes::Escape;
    case SDLK_SPACE:
        return KeyCodes::Space;
    case SDLK_HOME:
        return KeyCodes::Home;
    case SDLK_LEFT:
        return KeyCodes::Left;
    case SDLK_UP:
        return KeyCodes::Up;
    case SDLK_RIGHT:
        return KeyCodes::Right;
    case SDLK_DOWN:
        return KeyCodes::Down;
    case SDLK_DELETE:
        return KeyCodes::Delete;
    case SDLK_KP_PLUS:
        return KeyCodes::KeypadAdd;
    case SDLK_KP_MINUS:
        return KeyCodes::KeypadSubtract;
    // Layouts with a key of its own for "+" count it as the "=" / "+" key.
    case SDLK_EQUALS:
    case SDLK_PLUS:
        return KeyCodes::Equals;
    case SDLK_MINUS:
        return KeyCodes::Minus;
    case SDLK_COMMA:
        return KeyCodes::Comma;
    case SDLK_PERIOD:
        return KeyCodes::Period;
    case SDLK_LEFTBRACKET:
        return KeyCodes::LeftBracket;
    case SDLK_RIGHTBRACKET:
        return KeyCodes::RightBracket;
    // A layout whose "?" has a key of its own counts it as the "/" / "?" key.
    case SDLK_SLASH:
    case SDLK_QUESTION:
        return KeyCodes::Slash;
    default:
        return 0;
    }
}

} // namespace

cSdlForm::cSdlForm(cToken, std::shared_ptr<cSdlBackend> Backend) : Backend(std::move(Backend)) {}

std::shared_ptr<cSdlForm> cSdlForm::Create(const std::shared_ptr<cSdlBackend>& Backend,
                                           const std::shared_ptr<cImageStore>& Images,
                                           std::string_view Caption, bool Resizable, std::int32_t Width,
                                           std::int32_t Height) {
    auto Form = std::make_shared<cSdlForm>(cToken{}, Backend);
    Form->Title = Caption;
    const Uint32 Flags =
        SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | (Resizable ? SDL_WINDOW_RESIZABLE : 0);
    Form->SdlWindow.reset(SDL_CreateWindow(Form->Title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                           SDL_WINDOWPOS_UNDEFINED, Width, Height, Flags));
    if (!Form->SdlWindow) throw std::runtime_error(std::string("cannot create a window: ") + SDL_GetError());
    Form->WindowId = SDL_GetWindowID(Form->SdlWindow.get());
    Form->Presenter = std::make_unique<cSdlPresenter>(Form->SdlWindow.get());
    // Only now: a renderer may have made the window anew, with another X window behind it.
    modX11WindowLoss::Watch(Form->SdlWindow.get());

    // The size is given in the desktop's units, as the window's own size is; on a scaled display the
    // drawable pixels are more.

    std::weak_ptr<cSdlBackend> WeakBackend = Backend;
    Form->Tree = cWidgetTree::Create(
        Images,
        [WeakBackend] {
            if (auto B = WeakBackend.lock()) B->RequestPaint();
        },
        [WeakBackend] {
            if (auto B = WeakBackend.lock()) B->Loop().PaintNow();
        });
    std::weak_ptr<cSdlForm> WeakForm = Form;
    Form->Tree->SetBubblingSink([WeakForm](const std::shared_ptr<cDispatch>& Sender,
                                           const std::string& EventName, std::span<const Variant> P) {
        auto Self = WeakForm.lock();
        if (!Self) return;
        if (const auto Handler = Self->Events.BubblingEvent.Handler())
            cMessageLoop::Deliver("BubblingEvent", [&] { Handler(Sender, EventName, P); });
    });
    Backend->AddForm(Form);
    return Form;
}

cSdlForm::~cSdlForm() {
    if (WindowId != 0) Backend->RemoveForm(WindowId);
    modX11WindowLoss::Forget(SdlWindow.get());
}

std::shared_ptr<cFormRoot> cSdlForm::Root() {
    return Tree;
}

std::shared_ptr<cChildList> cSdlForm::Widgets() {
    return Tree->RootWidget()->Widgets();
}

void cSdlForm::SetCaption(std::string_view Caption) {
    Title = Caption;
    SDL_SetWindowTitle(SdlWindow.get(), Title.c_str());
}

void cSdlForm::SetIcon(const std::shared_ptr<cPixelSurface>& Icon) {
    if (!Icon) throw std::invalid_argument("cKitForm.SetIcon: no image was given");
    cPixelView View;
    if (!Icon->MapPixels(View)) throw std::runtime_error("cKitForm.SetIcon: the image has no pixel memory");
    // The kit's surfaces are premultiplied; SDL takes an icon's colours at full strength.
    const std::int32_t Width = View.Width, Height = View.Height;
    std::vector<Uint32> Straight;
    Straight.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height));
    for (std::int32_t y = 0; y < Height; ++y)
        for (std::int32_t x = 0; x < Width; ++x) {
            std::uint32_t Word = 0;
            std::memcpy(&Word, View.Row(y) + static_cast<std::ptrdiff_t>(x) * 4, 4);
            const std::uint32_t Alpha = Word >> 24;
            std::uint32_t Colour = 0;
            if (Alpha != 0) {
                Colour = Alpha << 24;
                for (int Shift = 0; Shift < 24; Shift += 8) {
                    const std::uint32_t Channel = (Word >> Shift) & 0xFF;
                    Colour |= std::min<std::uint32_t>(255, (Channel * 255 + Alpha / 2) / Alpha) << Shift;
                }
            }
            Straight.push_back(Colour);
        }
    Icon->UnmapPixels(View);
    SDL_Surface* Surface = SDL_CreateRGBSurfaceWithFormatFrom(Straight.data(), Width, Height, 32, Width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (Surface == nullptr) throw std::runtime_error(std::string("cKitForm.SetIcon: ") + SDL_GetError());
    // SDL keeps a copy of its own.
    SDL_SetWindowIcon(SdlWindow.get(), Surface);
    SDL_FreeSurface(Surface);
}

void cSdlForm::PlaceOnDisplay(const std::shared_ptr<cDisplay>& Display) {
    if (!Display) throw std::invalid_argument("cKitForm.PlaceOnDisplay: no display was given");
    // The client area is centred; a window larger than the display keeps its top-left corner on it.
    int Width = 0, Height = 0;
    SDL_GetWindowSize(SdlWindow.get(), &Width, &Height);
    const int x = Display->Left() + std::max(0, (Display->Width() - Width) / 2);
    const int y = Display->Top() + std::max(0, (Display->Height() - Height) / 2);
    SDL_SetWindowPosition(SdlWindow.get(), x, y);
}

void cSdlForm::Show(std::int32_t /*Mode*/, const Variant& /*Owner*/, std::int32_t /*Flags*/) {
    SDL_ShowWindow(SdlWindow.get());
    // While the window appears: the renderer's start-up would otherwise fall on the first picture.
    Presenter->Warm();
    IsShown = true;
    Backend->WindowShown();
    // The first size and the first picture come from the loop's next pass.
    Backend->RequestPass();
}

bool cSdlForm::FullScreen() const {
    return (SDL_GetWindowFlags(SdlWindow.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void cSdlForm::SetFullScreen(bool FullScreen) {
    if (SDL_SetWindowFullscreen(SdlWindow.get(), FullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        throw std::runtime_error(std::string("cannot ") + (FullScreen ? "enter" : "leave") +
                                 " full screen: " + SDL_GetError());
    // The new size arrives as a window event; the loop's next pass reports it.
    Backend->RequestPass();
}

void cSdlForm::Close() {
    if (!IsShown) return;
    SDL_HideWindow(SdlWindow.get());
    IsShown = false;
    Backend->WindowClosed();
}

SDL_FPoint cSdlForm::InUnits(std::int32_t x, std::int32_t y) {
    // SDL reports the pointer in the window's own coordinates, the desktop's units.
    return SDL_FPoint{static_cast<float>(x), static_cast<float>(y)};
}

bool cSdlForm::IsInside(SDL_FPoint Point) const {
    int Width = 0, Height = 0;
    SDL_GetWindowSize(SdlWindow.get(), &Width, &Height);
    return Point.x >= 0 && Point.y >= 0 && Point.x < float(Width) && Point.y < float(Height);
}

void cSdlForm::HandleEvent(const SDL_Event& Event) {
    switch (Event.type) {
    case SDL_MOUSEBUTTONDOWN: {
        const std::int32_t Button = KitButton(Event.button.button);
        if (Button == 0) return;
        const SDL_FPoint At = InUnits(Event.button.x, Event.button.y);
        // SDL counts on past two for a quick third press; that one starts the next pair.
        Tree->MouseDown(Button, KitShift(), At.x, At.y, Event.button.clicks % 2 == 0 ? 2 : 1);
        return;
    }
    case SDL_MOUSEBUTTONUP: {
        const std::int32_t Button = KitButton(Event.button.button);
        if (Button == 0) return;
        const SDL_FPoint At = InUnits(Event.button.x, Event.button.y);
        Tree->MouseUp(Button, KitShift(), At.x, At.y);
        // A drag that ended outside the window leaves the pointer outside it.
        if (Tree->MouseButtonsHeld() == 0 && !IsInside(At)) Tree->MouseLeftWindow();
        return;
    }
    case SDL_MOUSEMOTION: {
        const SDL_FPoint At = InUnits(Event.motion.x, Event.motion.y);
        Tree->MouseMove(KitShift(), At.x, At.y);
        return;
    }
    case SDL_MOUSEWHEEL: {
        // Notches away from the user are positive, whatever the desktop's scrolling direction.
        const std::int32_t Delta =
            Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -Event.wheel.y : Event.wheel.y;
        if (Delta == 0) return;
        const SDL_FPoint At = InUnits(Event.wheel.mouseX, Event.wheel.mouseY);
        Tree->MouseWheel(Delta, KitShift(), At.x, At.y);
        return;
    }
    case SDL_KEYDOWN: {
        const auto Handler = Events.KeyDown.Handler();
        if (Event.key.repeat != 0 || !Handler) return;
        const std::int32_t KeyCode = KitKeyCode(Event.key.keysym.sym);
        if (KeyCode == 0) return;
        const std::int32_t Shift = KitShift(Event.key.keysym.mod);
        cMessageLoop::Deliver("KeyDown", [&] { Handler(KeyCode, Shift); });
        return;
    }
    case SDL_SYSWMEVENT:
        // The backend passes on only the display server's destruction of this window: it ends as a
        // closed window does, without a request on the window that no longer exists.
        if (!IsShown) return;
        IsShown = false;
        Backend->WindowClosed();
        return;
    case SDL_WINDOWEVENT:
        switch (Event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (IsShown) CheckSize();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            Uncovered = true;
            // The loop then looks at the window, also while a picture is being computed.
            Backend->RequestPaint();
            return;
        case SDL_WINDOWEVENT_LEAVE:
            // While a button is held the pressed widget keeps the pointer; the release settles it.
            if (Tree->MouseButtonsHeld() == 0) Tree->MouseLeftWindow();
            return;
        case SDL_WINDOWEVENT_CLOSE:
            Close();
            return;
        default:
            return;
        }
    default:
        return;
    }
}

void cSdlForm::CheckSize() {
    // The window's size in units, and its drawable pixels: their ratio is the display's scale.
    SDL_Point Units{0, 0};
    SDL_GetWindowSize(SdlWindow.get(), &Units.x, &Units.y);
    const SDL_Point Pixels = Presenter->OutputSize();
    if (SizeReported && Units.x == ReportedSize.x && Units.y == ReportedSize.y &&
        Pixels.x == ReportedPixels.x && Pixels.y == ReportedPixels.y)
        return;
    SizeReported = true;
    ReportedSize = Units;
    ReportedPixels = Pixels;
    if (Units.x > 0 && Pixels.x > 0) Tree->SetScale(static_cast<double>(Pixels.x) / Units.x);
    Tree->Resize(Units.x, Units.y);
    if (const auto Handler = Events.ResizeWithDimensions.Handler())
        cMessageLoop::Deliver("ResizeWithDimensions", [&] { Handler(Units.x, Units.y); });
}

std::int64_t cSdlForm::PaintAhead(std::int64_t MaxPixels) {
    if (!IsShown || !Tree->NeedsPaint()) return 0;
    return Presenter->PaintAhead(*Tree, MaxPixels);
}

bool cSdlForm::Marked() const {
    return IsShown && Tree->NeedsPaint();
}

cMessageLoop::cBackend::cPainted cSdlForm::PaintIfNeeded() {
    using cPainted = cMessageLoop::cBackend::cPainted;
    if (!IsShown) return cPainted::Nothing;
    CheckSize();
    if (Tree->NeedsPaint() || !Presenter->FrameFits()) {
        const cPainted Painted = Presenter->Paint(*Tree);
        Uncovered = false;
        return Painted;
    }
    if (Uncovered) {
        Presenter->Present();
        Uncovered = false;
    }
    return cPainted::Nothing;
}
