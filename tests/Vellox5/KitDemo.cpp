// The kit as the viewer meets it: loaded through Ignis from the program's folder, a real window on an
// X server with two widgets, a picture computed by a worker thread in its own buffer, and a drag made
// with the real pointer. Only the kit's interface is used; the screen is read back from the server.

// GoogleTest first: Xlib defines macros (None, Bool) that its headers would trip over.
#include <gtest/gtest.h>

#include "Kit.h"
#include "KitLoader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// Shows a surface at its own size.
class cwPicture : public cWidget {
public:
    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cPixelSurface> Surface;
    cSubscriptions Subscriptions;

    cwPicture(cGraphics& Graphics, std::shared_ptr<cPixelSurface> Shown)
        : W(Graphics.NewWidgetCore()), Surface(std::move(Shown)) {
        Subscriptions.Add(W->Events.Paint,
                          [this](cDrawContext& CC, double, double, double, double, const Variant&) {
                              CC.DrawSurface(Surface, 0, 0, 0, 0, 1, 1.0, 0);
                          });
    }
    std::string_view ClassName() const override { return "cwPicture"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};

// A green square that the left button drags around.
class cwHandle : public cWidget {
public:
    std::shared_ptr<cWidgetCore> W;
    float GrabX = 0, GrabY = 0;
    int Releases = 0;
    cSubscriptions Subscriptions;

    explicit cwHandle(cGraphics& Graphics) : W(Graphics.NewWidgetCore()) {
        Subscriptions.Add(W->Events.Paint,
                          [](cDrawContext& CC, double, double, double dx, double dy, const Variant&) {
                              CC.SetSourceColor(0x00FF00, 1.0);
                              CC.Rectangle(0, 0, dx, dy, false);
                              CC.Fill(false);
                          });
        Subscriptions.Add(W->Events.MouseDown, [this](std::int32_t, std::int32_t, float x, float y) {
            GrabX = x;
            GrabY = y;
        });
        Subscriptions.Add(W->Events.MouseMove, [this](std::int32_t Buttons, std::int32_t, float x, float y) {
            if (Buttons & 1)
                W->Move(W->Left() + x - GrabX, W->Top() + y - GrabY, W->UnitWidth(), W->UnitHeight());
        });
        Subscriptions.Add(W->Events.MouseUp,
                          [this](std::int32_t, std::int32_t, float, float) { ++Releases; });
    }
    std::string_view ClassName() const override { return "cwHandle"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }
};

// The screen's pixels of a rectangle, as 0xRRGGBB, read from the X server.
std::vector<std::uint32_t> Screen(int x, int y, int Width, int Height) {
    std::vector<std::uint32_t> Pixels;
    Display* X = XOpenDisplay(nullptr);
    if (X == nullptr) return Pixels;
    XImage* Image = XGetImage(X, DefaultRootWindow(X), x, y, Width, Height, AllPlanes, ZPixmap);
    if (Image != nullptr) {
        for (int Row = 0; Row < Height; ++Row)
            for (int Col = 0; Col < Width; ++Col)
                Pixels.push_back(XGetPixel(Image, Col, Row) & 0xFFFFFF);
        XDestroyImage(Image);
    }
    XCloseDisplay(X);
    return Pixels;
}

constexpr int PictureX = 40, PictureY = 40, PictureWidth = 320, PictureHeight = 64;

TEST(KitDemo, AWindowShowsAWorkersPictureAndTakesADrag) {
    const std::string Base = ProgramFolder();
    auto Root = KitLoader::LoadKit(Base);
    auto Graphics = Root->Graphics();
    auto Forms = Graphics->FormSet();
    auto Form = Forms->CreateForm(2, "Kit demo", true, 800, 600, 0);
    auto Display = Root->DisplayList()->Item(1);
    Form->PlaceOnDisplay(Display);

    auto Surface = Graphics->NewSurface(PictureWidth, PictureHeight, 0, {}, 0, 0);
    auto Picture = std::make_shared<cwPicture>(*Graphics, Surface);
    auto Handle = std::make_shared<cwHandle>(*Graphics);
    Form->Widgets()->Add(Picture, "Picture", PictureX, PictureY, PictureWidth, PictureHeight, true);
    Form->Widgets()->Add(Handle, "Handle", 600, 400, 60, 60, true);

    // The worker computes eight rows per call into its own buffer; each completion copies them into
    // the surface and asks for the next band.
    auto Worker = Root->ThreadHost()->CreateWorker("Demo", Base + "OrvaneThread.so", "cOrvaneThread", 0);
    std::vector<std::uint32_t> Expected(PictureWidth * PictureHeight);
    int NextRow = 0, RowsDone = 0;
    std::string Failure;
    auto Request = [&] {
        const Variant Band[] = {Variant(NextRow), Variant(8),    Variant(PictureWidth), Variant(-2.0),
                                Variant(-0.32),   Variant(0.01), Variant(0.01)};
        NextRow += 8;
        Worker->CallAsync("CalcOrvanePart", Band);
    };
    const auto MethodFinished = Worker->Events.MethodFinished.Subscribe(
        [&](const std::string&, const Variant& Result, const std::string& ErrString, const std::string&,
            std::int32_t ErrNumber) {
            if (ErrNumber != 0) {
                Failure = ErrString;
                return;
            }
            const auto* Rows = static_cast<const std::uint8_t*>(Result.Element(0).ToAddress());
            const std::int32_t First = Result.Element(1).ToInt32(), Count = Result.Element(2).ToInt32();
            const std::int32_t Stride = Result.Element(3).ToInt32();
            cPixelView View;
            ASSERT_TRUE(Surface->MapPixels(View));
            for (std::int32_t Row = 0; Row < Count; ++Row) {
                std::memcpy(View.Row(First + Row), Rows + Row * Stride, PictureWidth * 4);
                std::memcpy(&Expected[(First + Row) * PictureWidth], Rows + Row * Stride, PictureWidth * 4);
            }
            Surface->UnmapPixels(View);
            Picture->W->Refresh();
            RowsDone += Count;
            if (NextRow < PictureHeight) Request();
        });

    Form->Show(0, {}, 0);
    Request();
    ASSERT_TRUE(
        Forms->RunMessageLoopUntil([&] { return RowsDone == PictureHeight || !Failure.empty(); }, 30));
    ASSERT_EQ(Failure, "");

    // Where PlaceOnDisplay put the window: centred on the display (no window manager moves it).
    const int WindowX = Display->Left() + (Display->Width() - 800) / 2;
    const int WindowY = Display->Top() + (Display->Height() - 600) / 2;
    auto ShownPicture = [&] {
        return Screen(WindowX + PictureX, WindowY + PictureY, PictureWidth, PictureHeight);
    };
    for (int Try = 0; Try < 100 && ShownPicture() !=
                                       [&] {
                                           std::vector<std::uint32_t> RGB;
                                           for (std::uint32_t P : Expected)
                                               RGB.push_back(P & 0xFFFFFF);
                                           return RGB;
                                       }();
         ++Try)
        Forms->RunMessageLoopUntil([] { return false; }, 0.05);
    const std::vector<std::uint32_t> Shown = ShownPicture();
    ASSERT_EQ(Shown.size(), Expected.size());
    int Differing = 0;
    for (std::size_t I = 0; I < Shown.size(); ++I)
        if (Shown[I] != (Expected[I] & 0xFFFFFF)) ++Differing;
    EXPECT_EQ(Differing, 0) << "of " << Shown.size() << " pixels, e.g. the first shows " << std::hex
                            << Shown[0] << " for " << (Expected[0] & 0xFFFFFF);

    // A drag with the real pointer: from the handle's middle 70 right and 50 down.
    const std::string Drag = "xdotool mousemove " + std::to_string(WindowX + 630) + " " +
                             std::to_string(WindowY + 430) + " mousedown 1 mousemove " +
                             std::to_string(WindowX + 700) + " " + std::to_string(WindowY + 480) +
                             " mouseup 1";
    ASSERT_EQ(std::system(Drag.c_str()), 0) << Drag;
    EXPECT_TRUE(Forms->RunMessageLoopUntil([&] { return Handle->Releases == 1; }, 10));
    EXPECT_EQ(Handle->W->Left(), 670);
    EXPECT_EQ(Handle->W->Top(), 450);
    Forms->RunMessageLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(Screen(WindowX + 700, WindowY + 480, 1, 1), std::vector<std::uint32_t>{0x00FF00})
        << "the handle's new place";
    EXPECT_EQ(Screen(WindowX + 605, WindowY + 405, 1, 1), std::vector<std::uint32_t>{0x000000})
        << "its old place";

    Worker->Shutdown(3.0);
    Form->Close();
}

} // namespace
