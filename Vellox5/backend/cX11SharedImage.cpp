#include "cX11SharedImage.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

struct cX11SharedImage::cSegment {
    XShmSegmentInfo Info{};
};

namespace {

// The Xlib and shared-memory functions (Xlib's request counters are macros over the connection), from the
// copies that SDL has loaded: the kit links no X library, and where SDL did not load the extension's library
// it makes no shared puts either.
struct cXFunctions {
    Bool (*ShmQueryExtension)(Display*);
    XImage* (*ShmCreateImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*, unsigned int,
                              unsigned int);
    Bool (*ShmAttach)(Display*, XShmSegmentInfo*);
    Bool (*ShmDetach)(Display*, XShmSegmentInfo*);
    Bool (*ShmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int,
                        Bool);
    Bool (*QueryExtension)(Display*, const char*, int*, int*, int*);
    GC (*CreateGC)(Display*, Drawable, unsigned long, XGCValues*);
    int (*FreeGC)(Display*, GC);
    int (*Flush)(Display*);
    int (*Sync)(Display*, Bool);
    Status (*GetWindowAttributes)(Display*, Window, XWindowAttributes*);
    XErrorHandler (*SetErrorHandler)(XErrorHandler);
};

template <typename cFunction> bool Find(void* Library, const char* Name, cFunction& Into) {
    Into = reinterpret_cast<cFunction>(dlsym(Library, Name));
    return Into != nullptr;
}

// The functions, or null where a library or one of them is missing. The libraries stay loaded: SDL
// holds them until the process ends.
const cXFunctions* Functions() {
    static const cXFunctions* Found = []() -> const cXFunctions* {
        static cXFunctions F{};
        void* X11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* Ext = dlopen("libXext.so.6", RTLD_NOW | RTLD_NOLOAD);
        const bool All =
            X11 != nullptr && Ext != nullptr && Find(Ext, "XShmQueryExtension", F.ShmQueryExtension) &&
            Find(Ext, "XShmCreateImage", F.ShmCreateImage) && Find(Ext, "XShmAttach", F.ShmAttach) &&
            Find(Ext, "XShmDetach", F.ShmDetach) && Find(Ext, "XShmPutImage", F.ShmPutImage) &&
            Find(X11, "XQueryExtension", F.QueryExtension) && Find(X11, "XCreateGC", F.CreateGC) &&
            Find(X11, "XFreeGC", F.FreeGC) && Find(X11, "XFlush", F.Flush) && Find(X11, "XSync", F.Sync) &&
            Find(X11, "XGetWindowAttributes", F.GetWindowAttributes) &&
            Find(X11, "XSetErrorHandler", F.SetErrorHandler);
        if (X11 != nullptr) dlclose(X11);
        if (Ext != nullptr) dlclose(Ext);
        return All ? &F : nullptr;
    }();
    return Found;
}

// While an attach is tried: the extension's request code, whether the server refused the attach, and
// the handler that every other error goes on to.
int ShmOpcode = 0;
bool AttachRefused = false;
XErrorHandler HandlerBefore = nullptr;

int OnAttachError(Display* Connection, XErrorEvent* Error) {
    if (Error->request_code == ShmOpcode) {
        AttachRefused = true;
        return 0;
    }
    return HandlerBefore != nullptr ? HandlerBefore(Connection, Error) : 0;
}

bool Overlap(const cPaintArea& A, const cPaintArea& B) {
    return !A.Within(B).Empty();
}

} // namespace

cX11SharedImage::cX11SharedImage(cToken) : Segment(std::make_unique<cSegment>()) {}

std::unique_ptr<cX11SharedImage> cX11SharedImage::Make(SDL_Window* Window, int Width, int Height) {
    SDL_SysWMinfo Info;
    SDL_VERSION(&Info.version);
    if (Window == nullptr || Width <= 0 || Height <= 0 || !SDL_GetWindowWMInfo(Window, &Info) ||
        Info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    const cXFunctions* X = Functions();
    Display* Connection = Info.info.x11.display;
    int Event = 0, Error = 0;
    if (X == nullptr || !X->ShmQueryExtension(Connection) ||
        !X->QueryExtension(Connection, "MIT-SHM", &ShmOpcode, &Event, &Error))
        return nullptr;
    XWindowAttributes Attributes;
    if (X->GetWindowAttributes(Connection, Info.info.x11.window, &Attributes) == 0 || Attributes.depth != 24)
        return nullptr;

    auto Made = std::make_unique<cX11SharedImage>(cToken{});
    Made->Connection = Connection;
    Made->XWindow = Info.info.x11.window;
    XShmSegmentInfo& Segment = Made->Segment->Info;
    Segment.shmid = -1;
    XImage* Image = X->ShmCreateImage(Connection, Attributes.visual, 24, ZPixmap, nullptr, &Segment,
                                      static_cast<unsigned int>(Width), static_cast<unsigned int>(Height));
    Made->Image = Image;
    // cairo's words as they lie in memory on this machine; any other layout is SDL's to convert.
    const bool CairoWords = Image != nullptr && Image->bits_per_pixel == 32 && Image->red_mask == 0xFF0000 &&
                            Image->green_mask == 0xFF00 && Image->blue_mask == 0xFF &&
                            Image->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
    if (!CairoWords) return nullptr;
    const auto Bytes = static_cast<std::size_t>(Image->bytes_per_line) * static_cast<std::size_t>(Height);
    Segment.shmid = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
    if (Segment.shmid < 0) return nullptr;
    void* Address = shmat(Segment.shmid, nullptr, 0);
    if (Address == reinterpret_cast<void*>(-1)) return nullptr;
    Segment.shmaddr = Image->data = static_cast<char*>(Address);
    Segment.readOnly = False;
    // A server on another machine, or one that may not read the process's memory, refuses the attach;
    // the round trip tells.
    AttachRefused = false;
    HandlerBefore = X->SetErrorHandler(OnAttachError);
    X->ShmAttach(Connection, &Segment);
    X->Sync(Connection, False);
    X->SetErrorHandler(HandlerBefore);
    // The segment goes once both sides have detached, also when the process ends without detaching.
    shmctl(Segment.shmid, IPC_RMID, nullptr);
    if (AttachRefused) return nullptr;
    Made->Attached = true;
    Made->Gc = X->CreateGC(Connection, Made->XWindow, 0, nullptr);
    if (Made->Gc == nullptr) return nullptr;
    Made->Data = reinterpret_cast<unsigned char*>(Address);
    Made->RowBytes = Image->bytes_per_line;
    Made->Columns = Width;
    Made->Rows = Height;
    return Made;
}

cX11SharedImage::~cX11SharedImage() {
    const cXFunctions* X = Functions();
    auto* Connection = static_cast<Display*>(this->Connection);
    XShmSegmentInfo& Info = Segment->Info;
    if (Attached) {
        // The server detaches after the puts before, which it reads from its own mapping.
        X->ShmDetach(Connection, &Info);
        X->Flush(Connection);
    }
    if (Gc != nullptr) X->FreeGC(Connection, static_cast<GC>(Gc));
    if (auto* I = static_cast<XImage*>(Image)) {
        // The pixels and the segment information are not Xlib's to free.
        I->data = nullptr;
        I->obdata = nullptr;
        XDestroyImage(I);
    }
    if (Info.shmaddr != nullptr)
        shmdt(Info.shmaddr);
    else if (Info.shmid >= 0)
        shmctl(Info.shmid, IPC_RMID, nullptr);
}

void cX11SharedImage::BeforeWriting(std::span<const cPaintArea> Areas) {
    if (InFlight.empty()) return;
    const cXFunctions* X = Functions();
    auto* Connection = static_cast<Display*>(this->Connection);
    const unsigned long Taken = LastKnownRequestProcessed(Connection);
    std::erase_if(InFlight, [Taken](const cInFlight& Put) { return Put.Serial <= Taken; });
    const bool Touched = std::any_of(InFlight.begin(), InFlight.end(), [&](const cInFlight& Put) {
        return std::any_of(Areas.begin(), Areas.end(),
                           [&](const cPaintArea& A) { return Overlap(A, Put.Area); });
    });
    if (!Touched) return;
    // The server does the requests in order: once it answers, it has read every put.
    X->Sync(Connection, False);
    InFlight.clear();
}

void cX11SharedImage::Put(std::span<const cPaintArea> Areas) {
    const cXFunctions* X = Functions();
    auto* Connection = static_cast<Display*>(this->Connection);
    const cPaintArea Whole{0, 0, Columns, Rows};
    std::vector<cPaintArea> Sent;
    for (const cPaintArea& Area : Areas)
        if (const cPaintArea Part = Area.Within(Whole); !Part.Empty()) Sent.push_back(Part);
    for (std::size_t I = 0; I < Sent.size(); ++I) {
        const cPaintArea& A = Sent[I];
        const unsigned long Serial = NextRequest(Connection);
        // Only the last put asks for the server's completion event: it answers for those before too,
        // and its arrival tells the connection's reader how far the server has got.
        X->ShmPutImage(Connection, XWindow, static_cast<GC>(Gc), static_cast<XImage*>(Image), A.x, A.y, A.x,
                       A.y, static_cast<unsigned int>(A.Width), static_cast<unsigned int>(A.Height),
                       I + 1 == Sent.size() ? True : False);
        InFlight.push_back(cInFlight{A, Serial});
        LastSerial = Serial;
    }
    X->Flush(Connection);
}

bool cX11SharedImage::AllTaken() const {
    if (InFlight.empty()) return true;
    return LastKnownRequestProcessed(static_cast<Display*>(Connection)) >= LastSerial;
}

void cX11SharedImage::AwaitAllTaken() {
    if (AllTaken()) return;
    Functions()->Sync(static_cast<Display*>(Connection), False);
    InFlight.clear();
}

#else

struct cX11SharedImage::cSegment {};

cX11SharedImage::cX11SharedImage(cToken) {}
cX11SharedImage::~cX11SharedImage() = default;
std::unique_ptr<cX11SharedImage> cX11SharedImage::Make(SDL_Window*, int, int) {
    return nullptr;
}
void cX11SharedImage::BeforeWriting(std::span<const cPaintArea>) {}
void cX11SharedImage::AwaitAllTaken() {}
void cX11SharedImage::Put(std::span<const cPaintArea>) {}
bool cX11SharedImage::AllTaken() const {
    return true;
}

#endif
