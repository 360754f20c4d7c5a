#include "modX11WindowLoss.h"

#include <SDL_syswm.h>

#include <map>
#include <set>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>

namespace modX11WindowLoss {

namespace {

using cErrorHandler = int (*)(Display*, XErrorEvent*);

// The X windows watched, with the SDL ids of their windows.
std::map<XID, std::uint32_t>& Watched() {
    static std::map<XID, std::uint32_t> Windows;
    return Windows;
}
// The watched windows that the server has destroyed.
std::set<XID>& Destroyed() {
    static std::set<XID> Windows;
    return Windows;
}
cErrorHandler PreviousHandler = nullptr;
using cPutBackEvent = int (*)(Display*, XEvent*);
cPutBackEvent PutBackEvent = nullptr;

int OnXError(Display* Connection, XErrorEvent* Error) {
    const XID Resource = Error->resourceid;
    if (Destroyed().contains(Resource)) return 0;
    // A request on a window of the kit that fails because no such window or drawable exists: the
    // server destroyed it, and its DestroyNotify is already on its way.
    if ((Error->error_code == BadWindow || Error->error_code == BadDrawable) &&
        Watched().contains(Resource)) {
        Destroyed().insert(Resource);
        return 0;
    }
    return PreviousHandler != nullptr ? PreviousHandler(Connection, Error) : 0;
}

// The X window of Window, or 0 when it is none.
XID X11Window(SDL_Window* Window) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window == nullptr || !SDL_GetWindowWMInfo(Window, &Info) || Info.subsystem != SDL_SYSWM_X11) return 0;
    return Info.info.x11.window;
}

void InstallHandler() {
    static bool Installed = false;
    if (Installed) return;
    Installed = true;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL loads libX11 itself; take its function from the copy already loaded, so the kit links no X
    // library and loads none on other drivers.
    void* Library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (Library == nullptr) return;
    using cSetHandler = cErrorHandler (*)(cErrorHandler);
    if (auto* SetHandler = reinterpret_cast<cSetHandler>(dlsym(Library, "XSetErrorHandler")))
        PreviousHandler = SetHandler(OnXError);
    PutBackEvent = reinterpret_cast<cPutBackEvent>(dlsym(Library, "XPutBackEvent"));
    // The process keeps the library loaded: SDL holds it until the process ends.
    dlclose(Library);
}

} // namespace

void Watch(SDL_Window* Window) {
    const XID Id = X11Window(Window);
    if (Id == 0) return;
    InstallHandler();
    Watched()[Id] = SDL_GetWindowID(Window);
}

void Forget(SDL_Window* Window) {
    const XID Id = X11Window(Window);
    if (Id == 0) return;
    Watched().erase(Id);
    // Destroying a shown window, SDL withdraws it and waits for the server's UnmapNotify. Of a window
    // the server has destroyed none comes: under a window manager SDL takes it for mapped, withdraws
    // it and would wait for ever. The notice it waits for is queued for it in the server's stead.
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (!Destroyed().contains(Id) || PutBackEvent == nullptr || !SDL_GetWindowWMInfo(Window, &Info)) return;
    XEvent Unmapped{};
    Unmapped.xunmap.type = UnmapNotify;
    Unmapped.xunmap.display = Info.info.x11.display;
    Unmapped.xunmap.event = Id;
    Unmapped.xunmap.window = Id;
    PutBackEvent(Info.info.x11.display, &Unmapped);
}

std::uint32_t DestroyedWindowId(const SDL_Event& Event) {
    if (Event.type != SDL_SYSWMEVENT || Event.syswm.msg == nullptr ||
        Event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& X = Event.syswm.msg->msg.x11.event;
    if (X.type != DestroyNotify) return 0;
    const auto Found = Watched().find(X.xdestroywindow.window);
    if (Found == Watched().end()) return 0;
    // SDL destroys the X window itself when it makes a window anew; then the window has another.
    if (X11Window(SDL_GetWindowFromID(Found->second)) != Found->first) return 0;
    Destroyed().insert(Found->first);
    return Found->second;
}

} // namespace modX11WindowLoss

#else

namespace modX11WindowLoss {
void Watch(SDL_Window*) {}
void Forget(SDL_Window*) {}
std::uint32_t DestroyedWindowId(const SDL_Event&) {
    return 0;
}
} // namespace modX11WindowLoss

#endif
