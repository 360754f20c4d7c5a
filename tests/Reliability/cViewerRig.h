#pragma once
// The real viewer in this process: the kit loaded from the build folder, the main window with its
// view, buttons and workers, and input injected into the window's event queue so that the kit's own
// event delivery drives it, as fast as the queue takes the events.

#include "BandReference.h"
#include "KitFixture.h"
#include "cOrvaneCoords.h"
#include "cOrvaneThreadPool.h"
#include "cfMain.h"
#include "cwOrvaneView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <string>

class cViewerRig {
public:
    // Loads the kit and the button images, creates the main window and shows it. Each finished
    // picture is counted, and each band delivery too (the count wraps the view's own handler).
    cViewerRig() {
        EnsureKitLoaded();
        for (const char* Key : {"Undo", "Redo"})
            KitGraphics->ImageStore()->AddImageFile(Key, BasePath() + "Res/" + Key + ".png", 0, 0, 0, 0, 0);
        Window = &MainWindow();
        auto& Pool = *View()->GetThreadPool();
        ViewHandler = Pool.Events.RowsFinished;
        Pool.Events.RowsFinished = [this](const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                                          std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowStride) {
            ++Deliveries;
            const int Before = View()->GetActiveThreads();
            ViewHandler(Sender, pRow, RowStartIdx, RowCount, RowStride);
            if (Before == 1 && View()->GetActiveThreads() == 0) ++Pictures;
        };
        auto& Events = View()->Widget()->Events;
        const auto ViewMouseDown = Events.MouseDown;
        Events.MouseDown = [this, ViewMouseDown](std::int32_t Button, std::int32_t Shift, float x, float y) {
            ++ViewPresses;
            ViewMouseDown(Button, Shift, x, y);
        };
        Window->Form->Show(0, Variant(), 0);
    }
    ~cViewerRig() {
        if (Window != nullptr) View()->GetThreadPool()->Events.RowsFinished = ViewHandler;
        ReleaseMainWindow();
    }
    cViewerRig(const cViewerRig&) = delete;
    cViewerRig& operator=(const cViewerRig&) = delete;

    const std::shared_ptr<cwOrvaneView>& View() const { return Window->OrvaneView; }
    cKitForm& Form() const { return *Window->Form; }
    SDL_Window* SdlWindow() const { return SDL_GetWindowFromID(Form().NativeWindowId()); }

    // Dispatches until Condition holds; false when TimeoutSeconds passed first.
    static bool RunUntil(const std::function<bool()>& Condition, double TimeoutSeconds = 120) {
        return KitGraphics->FormSet()->RunMessageLoopUntil(Condition, TimeoutSeconds);
    }
    // Dispatches until the first picture is complete, which makes the view visible: until then it
    // takes no input.
    bool WaitForFirstPicture(double TimeoutSeconds = 120) const {
        return RunUntil([this] { return Pictures > 0 && View()->Widget()->Visible(); }, TimeoutSeconds);
    }
    // Dispatches until the current picture is complete.
    bool WaitForPicture(double TimeoutSeconds = 120) const {
        return RunUntil([this] { return View()->GetActiveThreads() == 0; }, TimeoutSeconds);
    }
    // Dispatches everything queued.
    static void Drain() {
        RunUntil([] { return !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }, 30);
    }

    // Queues one event for the window, without dispatching it.
    void Push(SDL_Event Event) const {
        if (SDL_PushEvent(&Event) != 1) ADD_FAILURE() << "the event queue refused an event: " << SDL_GetError();
    }
    void Button(Uint32 Type, std::uint8_t Which, int x, int y, std::uint8_t Clicks = 1) {
        SDL_Event Event{};
        Event.button.type = Type;
        Event.button.windowID = Form().NativeWindowId();
        Event.button.button = Which;
        Event.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Event.button.clicks = Clicks;
        Event.button.x = x;
        Event.button.y = y;
        if (Type == SDL_MOUSEBUTTONDOWN) Held |= SDL_BUTTON(Which);
        else Held &= ~SDL_BUTTON(Which);
        Push(Event);
    }
    void Motion(int x, int y) const {
        SDL_Event Event{};
        Event.motion.type = SDL_MOUSEMOTION;
        Event.motion.windowID = Form().NativeWindowId();
        Event.motion.state = Held;
        Event.motion.x = x;
        Event.motion.y = y;
        Push(Event);
    }
    // Press, a move half way, a move to the end and the release, all with button Which.
    void Drag(std::uint8_t Which, int x0, int y0, int x1, int y1) {
        Motion(x0, y0);
        Button(SDL_MOUSEBUTTONDOWN, Which, x0, y0);
        Motion((x0 + x1) / 2, (y0 + y1) / 2);
        Motion(x1, y1);
        Button(SDL_MOUSEBUTTONUP, Which, x1, y1);
    }
    void DoubleClick(int x, int y) {
        Motion(x, y);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 1);
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 1);
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y, 2);
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y, 2);
    }
    void Resize(int Width, int Height) const { SDL_SetWindowSize(SdlWindow(), Width, Height); }

    cfMain* Window = nullptr;
    std::function<void(const std::shared_ptr<cOrvaneThreadWrapper>&, std::intptr_t, std::int32_t, std::int32_t,
                       std::int32_t)>
        ViewHandler;
    long Deliveries = 0;
    long Pictures = 0;
    long ViewPresses = 0; // presses that reached the view
    std::uint32_t Held = 0;
};

// Compares every pixel of the view's surface with the palette colour of the escape count of its
// point: a band of another picture anywhere in it shows.
inline void ExpectExactPicture(const cwOrvaneView& View) {
    const auto& Surface = View.GetImageSurface();
    ASSERT_TRUE(Surface);
    const auto& Coords = View.GetCoords();
    ASSERT_EQ(View.GetxStep(), Coords.Width / Surface->Width());
    ASSERT_EQ(View.GetyStep(), Coords.Height / Surface->Height());
    const cBandView Plane{Coords.x, Coords.y, View.GetxStep(), View.GetyStep()};
    static const auto Palette = ReferencePalette();

    cPixelView Pixels;
    ASSERT_TRUE(Surface->MapPixels(Pixels));
    int Wrong = 0;
    for (std::int32_t Row = 0; Row < Pixels.Height; ++Row) {
        const auto* Line = reinterpret_cast<const std::uint32_t*>(Pixels.Row(Row));
        for (std::int32_t Column = 0; Column < Pixels.Width; ++Column) {
            const std::uint32_t Expected = ReferencePixel(Palette, Plane, Row, Column);
            if (Line[Column] != Expected && Wrong++ < 5)
                ADD_FAILURE() << "pixel (" << Column << ", " << Row << ") of " << Pixels.Width << " x "
                              << Pixels.Height << " of " << Coords.ToString() << " is 0x" << std::hex
                              << Line[Column] << ", expected 0x" << Expected << std::dec;
        }
    }
    Surface->UnmapPixels(Pixels);
    EXPECT_EQ(Wrong, 0) << "pixels that differ";
}

// The threads of this process now.
inline int ThreadsOfThisProcess() {
    int Count = 0;
    DIR* Tasks = opendir("/proc/self/task");
    if (Tasks == nullptr) return -1;
    while (const dirent* Entry = readdir(Tasks))
        if (Entry->d_name[0] != '.') ++Count;
    closedir(Tasks);
    return Count;
}
