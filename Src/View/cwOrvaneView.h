#pragma once
// The fractal view: owns the picture's pixel surface, deals bands of eight rows round-robin to the
// worker pool, assembles the delivered rows, announces each finished picture with the bubbling
// event "OrvaneSetDone", and turns mouse drags and the history buttons' clicks into new pictures.

#include "Kit.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class cOrvaneCoords;
class cUndoRedo;
class cwSelectRect;
class cOrvaneThreadPool;
class cOrvaneThreadWrapper;

class cwOrvaneView : public cWidget {
public:
    // The widest surface the view makes: a band row of a worker holds 4096 pixels. A wider view
    // shows a surface of this many columns stretched to its width.
    static constexpr std::int32_t MaxSurfaceColumns = 4096;

    // Sets the start rectangle, saves it in the history, starts WorkerCount workers (the processor
    // core count when not given; at least 1) and adds the hidden selection rectangle "SelRect".
    // Computes nothing: the first picture starts with the first resize. Construct with make_shared.
    explicit cwOrvaneView(std::optional<std::int32_t> WorkerCount = std::nullopt);
    // Gives the pool an empty list, which shuts every worker down.
    ~cwOrvaneView() override;

    std::string_view ClassName() const override { return "cwOrvaneView"; }
    std::shared_ptr<cWidgetCore> Widget() const override { return W; }

    // What the view shows and how far its picture is, for the main window and the tests. Only the
    // view changes these.
    std::int32_t GetThreadCount() const { return ThreadCount; }
    std::int32_t GetActiveThreads() const { return ActiveThreads; }
    std::int32_t GetBandToggle() const { return BandToggle; }
    double GetxStep() const { return xStep; }
    double GetyStep() const { return yStep; }
    const cOrvaneCoords& GetCoords() const { return *Coords; }
    const cUndoRedo& GetHistory() const { return *History; }
    const std::shared_ptr<cPixelSurface>& GetImageSurface() const { return ImageSurface; }
    const std::shared_ptr<cOrvaneThreadPool>& GetThreadPool() const { return ThreadPool; }
    const std::shared_ptr<cwSelectRect>& GetSelRect() const { return SelRect; }

private:
    // A new surface of the widget's size (at most MaxSurfaceColumns wide), then a new picture.
    void W_Resize();
    // Draws the surface at the widget's origin, stretched to the widget where it is narrower.
    void W_Paint(cDrawContext& CC, double xAbs, double yAbs, double dx_Aligned, double dy_Aligned,
                 const Variant& UserObj);
    // Computes the same rectangle again.
    void W_DblClick();
    // Shows the selection one unit right of and below the press and notes the press's plane point.
    void W_MouseDown(std::int32_t Button, std::int32_t Shift, float x, float y);
    // Stretches the selection to the pointer and repaints the window, with or without a button held.
    void W_MouseMove(std::int32_t Button, std::int32_t Shift, float x, float y);
    // Hides the selection; a release at least 3 units right of and below the press zooms into the
    // dragged rectangle, saves it in the history and starts its picture.
    void W_MouseUp(std::int32_t Button, std::int32_t Shift, float x, float y);
    // "W_Click" of a glow button: "Undo" and "Redo" step the history; every such click recomputes.
    void W_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                         std::span<const Variant> P);
    // Copies one delivered band into the surface, hands the same worker its next band, and announces
    // the picture when the last worker's chain has ended.
    void ThreadPool_RowsFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                                 std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowStride);

    // Starts the picture of Coords from row 0 on every worker; may interrupt one being computed.
    void Recalculate();
    // The "Undo" and "Redo" buttons' Enabled follow the history, once the buttons are there.
    void UpdateHistoryButtons();
    // The plane point of the view point (x, y), in the units of the mouse coordinates.
    double PlaneX(float x) const;
    double PlaneY(float y) const;

    std::shared_ptr<cWidgetCore> W;
    std::shared_ptr<cPixelSurface> ImageSurface;
    std::shared_ptr<cwSelectRect> SelRect;
    std::shared_ptr<cOrvaneCoords> Coords;
    std::shared_ptr<cUndoRedo> History;
    std::shared_ptr<cOrvaneThreadPool> ThreadPool;
    std::int32_t ActiveThreads = 0;
    std::int32_t ThreadCount = 0;
    // A monotonic clock: the elapsed time stays right across midnight and late in the day.
    std::chrono::steady_clock::time_point StartTime;
    double DownX = 0, DownY = 0;
    double UpX = 0, UpY = 0;
    double xStep = 0, yStep = 0;
    std::int32_t BandToggle = 0;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
