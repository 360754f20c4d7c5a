#pragma once
// The fractal view: owns the picture's pixel surface, deals bands of eight rows round-robin to the
// worker pool, assembles the delivered rows, announces each finished picture with the bubbling
// event "OrvaneSetDone", and turns mouse drags and the history buttons' clicks into new pictures.

#include "Kit.h"
#include "View/cDeepBandSpread.h"
#include "View/cExactRect.h"
#include "View/cwNotice.h"
#include "View/modKeys.h"
#include "View/modNavigation.h"
#include "View/modStepLimit.h"
#include "Workers/cOrvaneThreadWrapper.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class cOrvaneCoords;
class cUndoRedo;
class cwSelectRect;
class cOrvaneThreadPool;
class cwProgress;

class cwOrvaneView : public cWidget {
public:
    // The widest surface the view makes: a band row of a worker holds this many pixels. A wider view
    // shows a surface of this many columns stretched to its width.
    static constexpr std::int32_t MaxSurfaceColumns = modBandContract::RowPixels;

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
    // The notice shown last; null before the first.
    const std::shared_ptr<cwNotice>& GetNotice() const { return Notice; }

    // --- Ways to move the view besides the drag and the buttons. Each one that changes the view
    // sets Coords, saves a copy in the history and starts its picture, as a zoom by drag does. ---

    // Makes R the rectangle the view starts with, in place of the usual one, and the history's only
    // entry. For the start, before the first picture.
    void StartAt(const cExactRect& R);
    // Goes to R, at any depth, unless it is no rectangle the view can show (past the exponent range):
    // then the notice says why and nothing changes. Returns whether it went.
    bool GoTo(const cExactRect& R);
    bool GoTo(const modNavigation::cPlaneRect& R) { return GoTo(cExactRect(R)); }
    // Zooms by Factor (0.5 in, 2 out) about the view's centre.
    bool ZoomAboutCentre(double Factor);
    // Moves by the fractions Across and Down of the view.
    bool PanBy(double Across, double Down);
    // Back to the usual start rectangle, the whole set, as a new entry; nothing when it shows it already.
    bool GoHome();
    // Exactly what a click on the glow button "Undo" or "Redo" does.
    void StepHistory(std::string_view Key);
    // Computes the same rectangle again, as a double-click does.
    void Recompute();
    // Ends a drag in progress: the selection disappears and the coming release zooms nothing.
    void CancelSelection();
    // The key KeyCode with the modifier bits Shift, as the key table (modKeys) gives it: performs
    // its action when it is the view's. Returns whether it was.
    bool KeyDown(std::int32_t KeyCode, std::int32_t Shift);
    // Performs one of the view's actions of the key table (Undo and Redo do nothing with nowhere to
    // step; a new step limit shows in the notice). Returns false, doing nothing, for an action that
    // is not the view's.
    bool Act(modKeys::cAction Action);
    // Goes to the rectangle that Text describes ("x y width height" or the caption's form, with as
    // many digits as it has), or shows in the notice why it is none.
    bool GoToText(std::string_view Text);
    // The rectangle shown now as "x y width height", to the last digit: a view the doubles resolve
    // as its doubles, a deeper one with the digits that read back to the same exact rectangle.
    std::string LocationText() const;
    // Shows Text in the notice over the top of the picture, clear of the history buttons, for about
    // two seconds, an error for five: in the notice given by ShowNoticesIn, else in one of the view's
    // own children.
    void Notify(std::string_view Text, cNoticeKind Kind);
    // The box that shows how far a long picture is: the view starts it with every picture, tells it
    // the rows done and stops it when the picture is complete. None unless given; null takes it away.
    void ShowProgressIn(std::shared_ptr<cwProgress> WindowProgress);
    // The rows of the picture being computed that have been copied into the surface.
    std::int64_t GetRowsDone() const { return RowsDone; }
    // The notice the view shows its texts in from now on. The view is hidden until its first picture,
    // and its children with it, so a window gives the view a notice of its own, over the view, to
    // show texts given before the first picture too. It lies at the view's top left.
    void ShowNoticesIn(std::shared_ptr<cwNotice> WindowNotice);

    // The last finished picture as the window shows it (every pixel opaque, the set black) and its
    // rectangle; none before the first picture is finished.
    std::shared_ptr<cPixelSurface> OpaqueFinishedPicture() const;
    const std::optional<cExactRect>& GetFinishedRect() const { return FinishedRect; }
    // The pixels across and down of the last finished picture.
    modNavigation::cPictureSize GetFinishedSize() const { return FinishedSize; }
    // The step limit the last finished picture was computed with.
    std::int32_t GetFinishedStepLimit() const { return FinishedStepLimit; }

    // The step limit the pictures are computed with: 1023 unless raised. It is a setting of the view,
    // not part of a history entry, so Undo and Redo keep it.
    std::int32_t GetStepLimit() const { return StepLimit; }
    // Sets the step limit, one of modStepLimit's (another value fails with std::invalid_argument
    // naming it, and nothing changes), and computes the current picture again.
    void SetStepLimit(std::int32_t Limit);

    // Whether the pictures are asked for on the deep path wherever the view is: by perturbation
    // against one reference orbit, whose counts hold where doubles drift. Off, the deep path starts
    // only where the doubles no longer tell the picture's pixels apart. A setting like the step
    // limit, not part of a history entry.
    bool GetDeepPath() const { return DeepPath; }
    // Sets it and computes the current picture again.
    void SetDeepPath(bool On);
    // The setting the last finished picture was computed with.
    bool GetFinishedDeepPath() const { return FinishedDeepPath; }
    // Whether the picture being computed (or the last one) is computed on the deep path.
    bool IsDeepPicture() const { return DeepPicture; }
    // The steps of the reference orbit that the deep picture is computed against (0 before one is kept).
    std::int32_t GetReferenceSteps() const { return OrbitSteps; }
    // The notice's texts of the deep path's setting.
    static constexpr std::string_view DeepPathOnText = "Deep path: on";
    static constexpr std::string_view DeepPathOffText =
        "Deep path: off (doubles where they resolve the view)";
    // The palette the pictures are coloured with (a number of modBandContract::PaletteNames): 0, the
    // default, unless another is chosen. A setting like the step limit, kept by Undo and Redo.
    std::int32_t GetPalette() const { return Palette; }
    // Sets the palette (another value than 0 to PaletteCount - 1 fails with std::invalid_argument
    // naming it, and nothing changes) and colours the picture in it from the escape counts kept, without
    // computing it again; a picture whose counts are not kept (no band has come yet, or its worker keeps
    // none) is computed again.
    void SetPalette(std::int32_t Index);
    // The palette the last finished picture was coloured with.
    std::int32_t GetFinishedPalette() const { return FinishedPalette; }
    // The shift of the palette's colours, 0 to 255: a pixel of count n shows the colour of count
    // n + offset (modBandContract::ColourOf). 0 unless shifted. A setting like the palette.
    std::int32_t GetColourOffset() const { return Offset; }
    // Sets the shift (taken modulo 256) and colours the picture again from the counts kept, as
    // SetPalette does.
    void SetColourOffset(std::int32_t NewOffset);
    // The shift the last finished picture was coloured with.
    std::int32_t GetFinishedColourOffset() const { return FinishedOffset; }
    // Whether the palette is cycling: every frame the shift moves on by one and the picture is coloured
    // again from the counts kept. Starting and stopping keep the shift where it is.
    bool IsCycling() const { return static_cast<bool>(CycleTimer); }
    void SetCycling(bool On);
    // Whether the pictures are coloured smoothly (modBandContract's SmoothColourOf) in place of by their
    // escape counts, the default. A setting like the palette; its values come from an iteration of its
    // own, so changing it computes the picture again. Deep pictures keep the counts' colours.
    bool GetSmooth() const { return Smooth; }
    void SetSmooth(bool On);
    // Whether the last finished picture was coloured smoothly.
    bool GetFinishedSmooth() const { return FinishedSmooth; }
    static constexpr std::string_view SmoothOnText = "Smooth colouring: on";
    static constexpr std::string_view SmoothOffText = "Smooth colouring: off";
    // The milliseconds from one step of the cycling to the next: a frame of a 60 Hz display.
    static constexpr std::int32_t CycleIntervalMs = 16;
    // The shift of one press of "," or ".".
    static constexpr std::int32_t ShiftStep = 8;

    // The clock by which the deep bands are dealt (cDeepBandSpread's time of a row and the bands put
    // off): steady_clock's unless set. A test sets one that moves only when it says, so that the
    // bands it sees dealt stay the same however slowly the machine runs it.
    using cDealClock = std::function<cDeepBandSpread::cClock::time_point()>;
    void SetDealClock(cDealClock Clock) { DealClock = std::move(Clock); }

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
    // Each notch zooms by 2 about the point under the pointer, as one history entry: up in, down out.
    void W_MouseWheel(std::int32_t Delta, std::int32_t Shift, float x, float y);
    // "W_Click" of a glow button: "Undo" and "Redo" step the history; every such click recomputes.
    void W_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                         std::span<const Variant> P);
    // Copies one delivered band into the surface, hands the same worker its next band (its chain's
    // next at the default limit, the next band not yet dealt at a raised one), and announces the
    // picture when the last worker's chain has ended.
    void ThreadPool_RowsFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::intptr_t pRow,
                                 std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowStride);
    // The deep picture's reference orbit is done: every worker gets its first deep band.
    void ThreadPool_OrbitFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, const Variant& Orbit);
    // The reference point (the pixel at the middle of the picture, or the pixel ReferenceColumn,
    // ReferenceRow that the middle's orbit named) and the wide steps of the deep picture of Coords;
    // drops the orbit kept unless it was made for the same point and limit and no pixel is named.
    void PrepareDeepPicture(std::int32_t ReferenceColumn = -1, std::int32_t ReferenceRow = -1);
    // The deep picture's pixel (0, 0) less the reference point, and the bound of its differences.
    void MeasureFromReference();
    // Whether the orbit kept serves the picture of R at Bits: the same step limit, at least Bits, and
    // its reference point inside R (so that no pixel lies further from it than the picture is wide).
    bool KeepsReference(const cExactRect& R, mpfr_prec_t Bits) const;
    // Hands Worker the deep band of RowCount rows that starts at image row RowStartIdx.
    void DealDeepBand(cOrvaneThreadWrapper& Worker, std::int32_t RowStartIdx,
                      std::int32_t RowCount = modBandContract::DeepBandRows);
    // Worker WorkerIdx's first deep band dealt to it: image row WorkerIdx.
    void DealFirstDeepBand(cOrvaneThreadWrapper& Worker, std::int32_t WorkerIdx);
    // Deals the next deep band, at Row, to Sender, which handed its last in: now, or when
    // cDeepBandSpread says, by the timer.
    void DealNextDeepBand(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::int32_t Row);
    // Deals the bands put off that are due.
    void DealTimer_Timer();

    // Starts the picture of Coords from row 0 on every worker; may interrupt one being computed.
    void Recalculate();
    // The "Undo" and "Redo" buttons' Enabled follow the history, once the buttons are there.
    void UpdateHistoryButtons();
    // The core of the history button under Key; null until the window has added the buttons.
    std::shared_ptr<cWidgetCore> HistoryButton(std::string_view Key) const;
    // Where the notice may lie: the view's width, clear of the history buttons.
    cwNotice::cArea NoticeArea() const;
    // The plane point of the view point (x, y), in the units of the mouse coordinates.
    double PlaneX(float x) const;
    double PlaneY(float y) const;
    // The release's y of a drag to x that keeps the view's proportions (Shift held), or y itself.
    float SelectionBottom(std::int32_t Shift, float x, float y) const;
    modNavigation::cPlaneRect Rect() const;
    // The request of the band of the picture being computed that starts at image row RowStartIdx.
    modBandContract::cBandRequest Band(std::int32_t RowStartIdx, std::int32_t RowCount) const;
    // The picture's pixels across and down; none before the first resize.
    modNavigation::cPictureSize PictureSize() const;
    // Keeps the finished surface's rectangle for saving, and its pixels as they are now.
    void KeepFinishedPicture();
    // Takes the surface's pixels as the finished picture kept for saving. They are copied row by row
    // only when a row is about to change (KeepFinishedRows) or the picture is read, so that neither
    // the picture's end nor a colour cycle's frame waits for a copy of the whole surface.
    void CopyFinishedPixels();
    // Copies into the finished picture the rows First to Last that it still shares with the surface.
    void KeepFinishedRows(std::int32_t First, std::int32_t Last) const;
    // Colours the surface's rows First to Last from the counts kept, in the palette and shift chosen.
    void ColourRows(cPixelView& Pixels, std::int32_t First, std::int32_t Last) const;
    // Colours the whole surface again from the counts kept and repaints it; false, doing nothing, when
    // the counts of the rows shown are not all kept.
    bool ColourAgain();
    // Keeps the counts of the band just copied into rows First to Last of the surface, from the
    // worker's band result.
    void KeepCounts(const modBandContract::cBandResult& Band, std::int32_t First, std::int32_t Last);
    // One step of the cycling.
    void CycleTimer_Timer();
    // Asks for a repaint of the rows copied since the last such request, and only of them.
    void RefreshFreshRows();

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
    // The press of the drag in view units, and its plane point.
    float PressX = 0, PressY = 0;
    double DownX = 0, DownY = 0;
    double UpX = 0, UpY = 0;
    double xStep = 0, yStep = 0;
    std::int32_t BandToggle = 0;
    // The rows copied into the surface since their last repaint was asked for, from the first to
    // the last; none while FreshLast < FreshFirst.
    std::int32_t FreshFirst = 0, FreshLast = -1;
    // Escape ended the drag: the coming release zooms nothing.
    bool SelectionCancelled = false;
    std::shared_ptr<cwNotice> Notice;
    std::shared_ptr<cwProgress> Progress;
    std::int64_t RowsDone = 0;
    // Whether the view has added a notice of its own to its children (with no window notice given).
    bool NoticeIsChild = false;
    std::shared_ptr<cPixelSurface> FinishedPicture;
    // The rows of the finished picture that are not copied yet, since the surface still holds them:
    // one flag per row, all clear when the finished picture holds its own pixels.
    mutable std::vector<std::uint8_t> FinishedRowsShared;
    std::optional<cExactRect> FinishedRect;
    modNavigation::cPictureSize FinishedSize;
    std::int32_t FinishedStepLimit = modStepLimit::Default;
    std::int32_t StepLimit = modStepLimit::Default;
    // The step limit of the picture being computed: every band of one picture has the same.
    std::int32_t PictureStepLimit = modStepLimit::Default;
    // The palette chosen, that of the picture being computed and that of the last finished one.
    std::int32_t Palette = 0, PicturePalette = 0, FinishedPalette = 0;
    // The shift chosen and that of the last finished picture.
    std::int32_t Offset = 0, FinishedOffset = 0;
    // The escape count of every pixel of the surface, row by row (0 for rows no band has reached), and
    // whether the counts of every row the surface shows were kept; the workers' palettes, once a band
    // has brought them.
    std::vector<std::uint32_t> KeptCounts;
    bool CountsKept = false;
    // The smooth values of the rows that a smooth band brought, laid out as KeptCounts, and which rows
    // those are.
    std::vector<double> KeptSmooth;
    std::vector<std::uint8_t> RowIsSmooth;
    // The setting, whether the picture being computed is smooth, and whether the last finished one was.
    bool Smooth = false, PictureSmooth = false, FinishedSmooth = false;
    std::vector<modBandContract::cPaletteTable> Tables;
    // Ticks while the palette cycles.
    std::shared_ptr<cTickTimer> CycleTimer;
    cSubscription CycleTick;
    // At a raised limit, the first row of the band that the next free worker is given.
    std::int64_t NextFreeBandRow = 0;
    // The deep bands put off to spread the workers' deliveries, and the timer that deals them.
    struct cPutOff {
        cDeepBandSpread::cClock::time_point Due;
        std::shared_ptr<cOrvaneThreadWrapper> Worker;
        std::int32_t Row, Rows;
    };
    cDeepBandSpread Spread;
    cDealClock DealClock = [] { return cDeepBandSpread::cClock::now(); };
    std::vector<cPutOff> PutOff;
    std::shared_ptr<cTickTimer> DealTimer;
    cSubscription DealTick;
    bool DeepPath = false;
    bool FinishedDeepPath = false;
    // The deep picture: its reference point as exact text and as a number, the bits of its orbit, the
    // point of pixel (0, 0) less the reference and the steps; the orbit once it is there and the same
    // orbit with its skip table for differences up to TableBound (both kept for the next picture that
    // they serve, see KeepsReference), and which of the two is still being computed.
    bool DeepPicture = false;
    std::string OrbitX, OrbitY;
    cMpfrFloat OrbitCx, OrbitCy;
    std::int32_t OrbitBits = 0;
    std::int32_t OrbitStepLimit = 0;
    // The kept orbit's steps, and whether it serves every limit from its last step on (it escaped,
    // stopped at the step budget or keeps a period); one that does not is computed on at a raised
    // limit (OrbitLonger) rather than again.
    std::int32_t OrbitSteps = 0;
    bool OrbitAnyLimit = false, OrbitLonger = false;
    Variant PlainOrbit, Orbit;
    cMpfrFloat TableBound, PictureBound;
    bool OrbitPending = false, TablePending = false;
    cOrvaneThreadWrapper::cWide DeepDx0, DeepDy0, DeepxStep, DeepyStep;
    // Last, so the handlers are unsubscribed before anything they use goes.
    cSubscriptions Subscriptions;
};
