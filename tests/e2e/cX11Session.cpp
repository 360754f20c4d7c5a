/*
 * Polls and queries the X server over one connection, so a test can watch another program's window
 * from outside. A window is first looked up by process or caption, and that lookup also subscribes
 * to its property changes, which the caption waiting depends on. MarkCaption, then the action
 * under test, then WaitForCaptionSet is the order that ties a caption change to that action; the
 * two share the CaptionSet flag, raised while queued events are drained. Screenshots and icons are
 * both returned as cScreenshot, which can save itself as a PNG through cairo.
 */
#include "cX11Session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <stdexcept>
#include <thread>

namespace {

// Windows come and go while the test looks at them (the program makes short-lived ones as it
// starts); a request about one that is gone must fail that request, not end the test program.
int IgnoreXErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value; returning at all is what matters, since its default handler ends
    // the process. The failed call then reports through its own result, which callers test.
    return 0;
}

} // namespace

cX11Session::cX11Session() {
    // The handler applies to the whole process, not just to this connection.
    XSetErrorHandler(IgnoreXErrors);
    D = XOpenDisplay(nullptr);
    if (D == nullptr) throw std::runtime_error("cannot open the X display");
    // False creates an atom the server does not know yet, so the lookup works even before any
    // program has used the name.
    NetWmPid = XInternAtom(D, "_NET_WM_PID", False);
    NetWmName = XInternAtom(D, "_NET_WM_NAME", False);
    Utf8String = XInternAtom(D, "UTF8_STRING", False);
    WmProtocols = XInternAtom(D, "WM_PROTOCOLS", False);
    WmDeleteWindow = XInternAtom(D, "WM_DELETE_WINDOW", False);
}

cX11Session::~cX11Session() {
    XCloseDisplay(D);
}

// Only direct children of the root window are examined, so a window placed inside a window
// manager's frame is not reached. With several matches, the lowest in the stacking order wins, as
// XQueryTree lists children bottom to top.
cXWindow cX11Session::FindWindow(const std::function<bool(cXWindow)>& Matches,
                                 std::chrono::duration<double> Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    // Looks once at least, also with no time to wait.
    for (;;) {
        Window RootReturn, ParentReturn, *Children = nullptr;
        unsigned int Count = 0;
        Window Found = 0;
        if (XQueryTree(D, DefaultRootWindow(D), &RootReturn, &ParentReturn, &Children, &Count)) {
            for (unsigned int I = 0; I < Count && Found == 0; ++I) {
                XWindowAttributes Attributes;
                // A child may have vanished since the tree was read; the call then returns 0 and
                // the window is skipped.
                if (XGetWindowAttributes(D, Children[I], &Attributes) && Attributes.map_state == IsViewable &&
                    Matches(Children[I]))
                    Found = Children[I];
            }
            if (Children != nullptr) XFree(Children);
        }
        if (Found != 0) {
            // Property events arrive only from this point on, so a window must come from here
            // before WaitForCaptionSet can notice its changes.
            XSelectInput(D, Found, PropertyChangeMask | StructureNotifyMask);
            return Found;
        }
        if (std::chrono::steady_clock::now() >= Deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

cXWindow cX11Session::FindWindowOf(pid_t Pid, std::chrono::duration<double> Timeout) {
    return FindWindow(
        [&](cXWindow W) {
            Atom Type;
            int Format;
            unsigned long Items, After;
            unsigned char* Data = nullptr;
            bool Same = false;
            // A window without the property still yields Success, but with no items, hence the
            // check on Items. Xlib hands out 32-bit items as longs, so the value is read as an
            // unsigned long.
            if (XGetWindowProperty(D, W, NetWmPid, 0, 1, False, XA_CARDINAL, &Type, &Format, &Items, &After,
                                   &Data) == Success &&
                Data != nullptr && Items == 1)
                Same = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(Data)) == Pid;
            if (Data != nullptr) XFree(Data);
            return Same;
        },
        Timeout);
}

cXWindow cX11Session::FindWindowNamed(const std::string& Title, std::chrono::duration<double> Timeout) {
    return FindWindow([&](cXWindow W) { return Caption(W) == Title; }, Timeout);
}

std::string cX11Session::Caption(cXWindow W) {
    Atom Type;
    int Format;
    unsigned long Items, After;
    unsigned char* Data = nullptr;
    std::string Text;
    // The length counts 32-bit units, so at most 16384 bytes are read. A missing property gives a
    // different Type and leads to the older WM_NAME below.
    if (XGetWindowProperty(D, W, NetWmName, 0, 4096, False, Utf8String, &Type, &Format, &Items, &After,
                           &Data) == Success &&
        Data != nullptr && Type == Utf8String) {
        Text.assign(reinterpret_cast<char*>(Data), Items);
    } else {
        char* Name = nullptr;
        if (XFetchName(D, W, &Name) && Name != nullptr) {
            Text = Name;
            XFree(Name);
        }
    }
    if (Data != nullptr) XFree(Data);
    return Text;
}

cScreenshot cX11Session::Icon(cXWindow W) {
    Atom Type;
    int Format;
    unsigned long Items, After;
    unsigned char* Data = nullptr;
    cScreenshot Image;
    // The property holds width, height, then the pixels row by row, possibly followed by further
    // images, which are ignored.
    if (XGetWindowProperty(D, W, XInternAtom(D, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &Type,
                           &Format, &Items, &After, &Data) == Success &&
        Data != nullptr && Format == 32 && Items >= 2) {
        // Format 32 comes as longs, whatever their width.
        const auto* Words = reinterpret_cast<const long*>(Data);
        const auto Width = static_cast<unsigned long>(Words[0]),
                   Height = static_cast<unsigned long>(Words[1]);
        // A 16 x 16 icon needs 2 + 256 = 258 items; with fewer, the picture stays 0 x 0.
        if (Items >= 2 + Width * Height) {
            Image.Width = static_cast<int>(Width);
            Image.Height = static_cast<int>(Height);
            for (unsigned long I = 0; I < Width * Height; ++I)
                Image.Pixels.push_back(static_cast<std::uint32_t>(Words[2 + I]));
        }
    }
    if (Data != nullptr) XFree(Data);
    return Image;
}

// Removes every queued event, including those of other windows, which are lost. It only raises
// CaptionSet; MarkCaption alone lowers it.
void cX11Session::PumpEvents(cXWindow W) {
    while (XPending(D) > 0) {
        XEvent Event;
        XNextEvent(D, &Event);
        if (Event.type == PropertyNotify && Event.xproperty.window == W &&
            (Event.xproperty.atom == NetWmName || Event.xproperty.atom == XA_WM_NAME))
            CaptionSet = true;
    }
}

void cX11Session::MarkCaption(cXWindow W) {
    // The round trip brings in events for changes the server has already handled. They must be
    // drained before the flag is cleared, or an old change would count as a new one.
    XSync(D, False);
    PumpEvents(W);
    CaptionSet = false;
}

// Success leaves CaptionSet raised, so a second wait without MarkCaption can succeed at once on
// the same change. Unlike FindWindow, a zero Timeout returns false without looking.
bool cX11Session::WaitForCaptionSet(cXWindow W, const std::function<bool(const std::string&)>& Condition,
                                    std::chrono::duration<double> Timeout) {
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (std::chrono::steady_clock::now() < Deadline) {
        XSync(D, False);
        PumpEvents(W);
        // The flag persists between rounds, so Condition is tried again on the current caption
        // even when no new event has come.
        if (CaptionSet && Condition(Caption(W))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void cX11Session::ClientSize(cXWindow W, int& Width, int& Height) {
    XWindowAttributes Attributes;
    XGetWindowAttributes(D, W, &Attributes);
    Width = Attributes.width;
    Height = Attributes.height;
}

cScreenshot cX11Session::Grab(cXWindow W) {
    cScreenshot Shot;
    ClientSize(W, Shot.Width, Shot.Height);
    // The request fails for a window that is not viewable or lies partly off the screen; the error
    // handler lets it return null, which becomes the exception.
    XImage* Image = XGetImage(D, W, 0, 0, static_cast<unsigned>(Shot.Width),
                              static_cast<unsigned>(Shot.Height), AllPlanes, ZPixmap);
    if (Image == nullptr) throw std::runtime_error("XGetImage failed");
    Shot.Pixels.resize(static_cast<std::size_t>(Shot.Width) * Shot.Height);
    for (int y = 0; y < Shot.Height; ++y)
        for (int x = 0; x < Shot.Width; ++x) {
            const unsigned long P = XGetPixel(Image, x, y);
            // A 24-bit TrueColor visual: red, green and blue masks 0xFF0000, 0xFF00, 0xFF.
            Shot.Pixels[static_cast<std::size_t>(y) * Shot.Width + x] =
                static_cast<std::uint32_t>(P & 0xFFFFFF);
        }
    XDestroyImage(Image);
    return Shot;
}

void cX11Session::RequestClose(cXWindow W) {
    XEvent Event{};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = W;
    Event.xclient.message_type = WmProtocols;
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = static_cast<long>(WmDeleteWindow);
    Event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. That program decides whether to close, so callers have to wait for the outcome
    // themselves.
    XSendEvent(D, W, False, NoEventMask, &Event);
    // Sends the buffered request now, as no reply is awaited that would push it out.
    XFlush(D);
}

// RGB24 ignores the top byte of each pixel, so an icon's transparency is not saved.
bool cScreenshot::WritePng(const std::string& Path) const {
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height);
    cairo_surface_flush(Surface);
    unsigned char* Data = cairo_image_surface_get_data(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    for (int y = 0; y < Height; ++y) {
        // Stride is in bytes and may exceed 4 * Width, so the row is located on the byte pointer
        // before the cast.
        auto* Row = reinterpret_cast<std::uint32_t*>(Data + static_cast<std::ptrdiff_t>(y) * Stride);
        for (int x = 0; x < Width; ++x)
            Row[x] = At(x, y);
    }
    // Cairo must be told that the pixels were changed directly before it uses the surface again.
    cairo_surface_mark_dirty(Surface);
    const bool Ok = cairo_surface_write_to_png(Surface, Path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(Surface);
    return Ok;
}
