// The backend on a real X server: what the tree paints is on the screen, through memory shared with
// the server where it offers it and through SDL's surface where not (the same tests run on a server
// without the extension), also right after a resize; the loop, asleep in poll(), is woken by the
// display connection alone, and the window manager gets the window's icon.
// GoogleTest first: Xlib defines macros (None, Bool) that its headers would trip over.
#include <gtest/gtest.h>

#include "KitServices.h"
#include "backend/cSdlForm.h"
#include "cBackendFixture.h"
#include "cPixelSurface.h"
#include "cRecordingTree.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A one-row image in memory, 0xAARRGGBB words, premultiplied as the kit's surfaces are.
class cRowImage : public cPixelSurface {
public:
    explicit cRowImage(std::vector<std::uint32_t> Words) : Words(std::move(Words)) {}
    std::string_view ClassName() const override { return "cRowImage"; }
    std::int32_t Width() const override { return static_cast<std::int32_t>(Words.size()); }
    std::int32_t Height() const override { return 1; }
    std::int32_t Stride() const override { return Width() * 4; }
    bool MapPixels(cPixelView& View) override {
        if (NoMemory) return false;
        View = {reinterpret_cast<std::uint8_t*>(Words.data()), Width(), 1, Stride()};
        return true;
    }
    // Ends the access as the kit's surfaces do: the view no longer reaches the pixels.
    void UnmapPixels(cPixelView& View) override { View = {}; }

    std::vector<std::uint32_t> Words;
    bool NoMemory = false;
};

class BackendWindowTest : public cBackendFixture {
protected:
    SDL_SysWMinfo Info{};

    void SetUp() override {
        CreateWindow("Backend window test", 400, 300);
        Form->Show();
        ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return Tree->Paints > 0; }, 10));
        SDL_VERSION(&Info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(Form->NativeWindowId()), &Info))
            << SDL_GetError();
        ASSERT_EQ(Info.subsystem, SDL_SYSWM_X11) << "this test needs an X server";
    }

    // The window's pixel as the X server holds it, as 0xRRGGBB.
    unsigned long ScreenPixel(int x, int y) {
        XSync(Info.info.x11.display, False);
        XImage* Image =
            XGetImage(Info.info.x11.display, Info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (Image == nullptr) return 0xDEADBEEF;
        const unsigned long Pixel = XGetPixel(Image, 0, 0) & 0xFFFFFF;
        XDestroyImage(Image);
        return Pixel;
    }

    // Refreshes the tree until the server shows red at (x, y), for at most 5 s: the server may show
    // the first frame a moment after it was presented.
    void AwaitRedAt(int x, int y) {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ScreenPixel(x, y) != 0xFF0000 && std::chrono::steady_clock::now() < Until) {
            Tree->Refresh();
            Forms->RunMessageLoopUntil([] { return false; }, 0.05);
        }
    }
};

TEST_F(BackendWindowTest, ThePaintingIsOnTheScreen) {
    AwaitRedAt(50, 50);
    EXPECT_EQ(ScreenPixel(50, 50), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(350, 50), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(200, 250), 0x000000u);
}

TEST_F(BackendWindowTest, TheFrameIsSharedWithTheServerExactlyWhereItOffersSharedMemory) {
    int Opcode = 0, Event = 0, Error = 0;
    const bool Offered = XQueryExtension(Info.info.x11.display, "MIT-SHM", &Opcode, &Event, &Error);
    const auto Sdl = std::dynamic_pointer_cast<cSdlForm>(Form);
    ASSERT_NE(Sdl, nullptr);
    EXPECT_EQ(Sdl->SharesPixels(), Offered) << "the server " << (Offered ? "offers" : "lacks") << " MIT-SHM";
}

TEST_F(BackendWindowTest, AResizeRightAfterAPaintShowsThePaintingAtTheNewSize) {
    // The paint's put may still be on its way when the frame of the old size goes.
    Tree->Refresh();
    Loop->PaintNow();
    SDL_SetWindowSize(SDL_GetWindowFromID(Form->NativeWindowId()), 600, 400);
    ASSERT_TRUE(Forms->RunMessageLoopUntil([&] { return Tree->Width == 600; }, 5));
    AwaitRedAt(50, 50);
    EXPECT_EQ(ScreenPixel(50, 50), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(550, 50), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(350, 50), 0x000000u);
    EXPECT_EQ(ScreenPixel(550, 350), 0x000000u);
}

TEST_F(BackendWindowTest, TheDisplayConnectionWakesTheSleepingLoop) {
    const Window Target = Info.info.x11.window;
    // From another connection, as a window manager does: ask the window to close while the loop sleeps.
    std::thread WindowManager([Target] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Display* Other = XOpenDisplay(nullptr);
        if (Other == nullptr) return;
        XEvent Close{};
        Close.xclient.type = ClientMessage;
        Close.xclient.window = Target;
        Close.xclient.message_type = XInternAtom(Other, "WM_PROTOCOLS", False);
        Close.xclient.format = 32;
        Close.xclient.data.l[0] = static_cast<long>(XInternAtom(Other, "WM_DELETE_WINDOW", False));
        Close.xclient.data.l[1] = CurrentTime;
        XSendEvent(Other, Target, False, NoEventMask, &Close);
        XCloseDisplay(Other);
    });
    bool TimedOut = false;
    // Nothing else is due before this: only the display's fd can end the wait in time.
    const auto Guard = Loop->StartTimer(std::chrono::seconds(20), [&] {
        TimedOut = true;
        Forms->QuitMessageLoop();
    });
    const auto Start = std::chrono::steady_clock::now();
    Forms->RunMessageLoop();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    WindowManager.join();
    Loop->StopTimer(Guard);
    EXPECT_FALSE(TimedOut) << "the close request did not wake the loop (waited " << Seconds << " s)";
}

// X11 takes an icon's colours at full strength, in 0xAARRGGBB words; the kit's surfaces are
// premultiplied in the same word order.
TEST_F(BackendWindowTest, TheWindowManagerGetsTheIconUnpremultiplied) {
    auto Icon =
        std::make_shared<cRowImage>(std::vector<std::uint32_t>{0xFFFF0000u, 0x80808080u, 0x40102030u, 0});
    Form->SetIcon(Icon);

    Display* D = Info.info.x11.display;
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    ASSERT_EQ(XGetWindowProperty(D, Info.info.x11.window, XInternAtom(D, "_NET_WM_ICON", False), 0, 1024,
                                 False, XA_CARDINAL, &Type, &Format, &Count, &After, &Data),
              Success);
    ASSERT_NE(Data, nullptr) << "the window has no icon";
    // Format 32 comes as longs, whatever their width, sign-extended.
    const auto* Words = reinterpret_cast<const long*>(Data);
    std::vector<std::uint32_t> Got;
    for (unsigned long I = 0; I < Count; ++I)
        Got.push_back(static_cast<std::uint32_t>(Words[I]));
    XFree(Data);
    EXPECT_EQ(Got, (std::vector<std::uint32_t>{4, 1, 0xFFFF0000u, 0x80FFFFFFu, 0x404080BFu, 0}));

    EXPECT_THROW(Form->SetIcon(nullptr), std::invalid_argument);
    Icon->NoMemory = true;
    EXPECT_THROW(Form->SetIcon(Icon), std::runtime_error);
}

} // namespace
