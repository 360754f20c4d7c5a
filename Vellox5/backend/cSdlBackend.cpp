#include "cSdlBackend.h"

#include "cSdlForm.h"
#include "cSdlVideo.h"
#include "modX11WindowLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <vector>

cSdlBackend::cSdlBackend(std::shared_ptr<cMessageLoop> Loop, std::shared_ptr<cSdlVideo> Video)
    : MessageLoop(std::move(Loop)), Video(std::move(Video)) {}

cSdlBackend::~cSdlBackend() {
    if (Plugged) MessageLoop->SetBackend(nullptr);
}

int cSdlBackend::ConnectionFd(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!SDL_GetWindowWMInfo(Window, &Info)) return -1;
    switch (Info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11:
        return Info.info.x11.display != nullptr ? ConnectionNumber(Info.info.x11.display) : -1;
#endif
    case SDL_SYSWM_WAYLAND: {
        // SDL loads libwayland-client itself; take its function from the copy already loaded, so the
        // kit links no Wayland library and loads none on X11.
        void* Library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (Library == nullptr || Info.info.wl.display == nullptr) return -1;
        using cGetFd = int (*)(struct wl_display*);
        auto* GetFd = reinterpret_cast<cGetFd>(dlsym(Library, "wl_display_get_fd"));
        const int Result = GetFd != nullptr ? GetFd(Info.info.wl.display) : -1;
        dlclose(Library);
        return Result;
    }
    default:
        return -1;
    }
}

int cSdlBackend::DisplayFd() {
    return Fd;
}

void cSdlBackend::AddForm(const std::shared_ptr<cSdlForm>& Form) {
    Forms[Form->NativeWindowId()] = Form;
    if (!Plugged) {
        // One connection serves every window of the process.
        Fd = ConnectionFd(Form->Window());
        MessageLoop->SetBackend(this);
        Plugged = true;
    }
}

void cSdlBackend::RemoveForm(std::uint32_t WindowId) {
    Forms.erase(WindowId);
}

bool cSdlBackend::AllClosed() const {
    if (!AnyShown) return false;
    for (const auto& [Id, Weak] : Forms)
        if (auto Form = Weak.lock(); Form && Form->Shown()) return false;
    return true;
}

void cSdlBackend::WindowClosed() {
    if (AllClosed()) MessageLoop->Quit();
}

void cSdlBackend::RequestPass() {
    if (PassRequested) return;
    PassRequested = true;
    std::weak_ptr<cSdlBackend> Weak = weak_from_this();
    // Every pass of the loop pumps and paints; the task only makes sure one comes.
    MessageLoop->Post([Weak] {
        if (auto Self = Weak.lock()) Self->PassRequested = false;
    });
}

bool cSdlBackend::PumpEvents() {
    bool PointerMoved = false;
    SDL_Event Event;
    while (SDL_PollEvent(&Event) != 0) {
        std::uint32_t WindowId = 0;
        switch (Event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            WindowId = Event.button.windowID;
            break;
        case SDL_MOUSEMOTION:
            WindowId = Event.motion.windowID;
            PointerMoved = true;
            break;
        case SDL_MOUSEWHEEL:
            WindowId = Event.wheel.windowID;
            break;
        case SDL_KEYDOWN:
            WindowId = Event.key.windowID;
            break;
        case SDL_WINDOWEVENT:
            WindowId = Event.window.windowID;
            break;
        case SDL_SYSWMEVENT:
            // Of the window system's own events only a window destroyed from outside concerns a form.
            WindowId = modX11WindowLoss::DestroyedWindowId(Event);
            if (WindowId == 0) continue;
            break;
        default:
            continue;
        }
        const auto Found = Forms.find(WindowId);
        if (Found == Forms.end()) continue;
        // Held while the event is handled: a handler may drop the window's last other holder.
        if (auto Form = Found->second.lock()) Form->HandleEvent(Event);
    }
    return PointerMoved;
}

std::vector<std::shared_ptr<cSdlForm>> cSdlBackend::LiveForms() const {
    std::vector<std::shared_ptr<cSdlForm>> Live;
    for (const auto& [Id, Weak] : Forms)
        if (auto Form = Weak.lock()) Live.push_back(std::move(Form));
    return Live;
}

void cSdlBackend::PassIfEventsQueued() {
    // Painting and handlers may have queued SDL events (a resize, an injected event), and the display
    // library may have read events off the connection into its own queue, where poll() cannot see them.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) RequestPass();
}

cMessageLoop::cBackend::cPainted cSdlBackend::PaintDirty() {
    cPainted Painted = cPainted::Nothing;
    for (const auto& Form : LiveForms())
        Painted = std::max(Painted, Form->PaintIfNeeded());
    PassIfEventsQueued();
    return Painted;
}

bool cSdlBackend::Showing() {
    const auto Live = LiveForms();
    return std::any_of(Live.begin(), Live.end(), [](const auto& Form) { return Form->Showing(); });
}

void cSdlBackend::AwaitShown() {
    for (const auto& Form : LiveForms())
        Form->AwaitShown();
}

cMessageLoop::cBackend::cAhead cSdlBackend::PaintAhead(std::int64_t MaxPixels) {
    cAhead Ahead{false, false};
    for (const auto& Form : LiveForms()) {
        const std::int64_t Painted = MaxPixels > 0 ? Form->PaintAhead(MaxPixels) : 0;
        MaxPixels -= Painted;
        Ahead.Painted = Ahead.Painted || Painted > 0;
        Ahead.Left = Ahead.Left || Form->Marked();
    }
    if (Ahead.Painted) PassIfEventsQueued();
    return Ahead;
}
