#include "View/cwOrvaneView.h"

#include "GlowButton/cwGlowButton.h"
#include "KitHandles.h"
#include "View/cOrvaneCoords.h"
#include "View/cUndoRedo.h"
#include "View/cwNotice.h"
#include "View/cwProgress.h"
#include "View/cwSelectRect.h"
#include "View/modDeepPlace.h"
#include "Workers/cOrvaneThreadPool.h"
#include "Workers/cOrvaneThreadWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

using modDeepPlace::WideOf;

} // namespace

namespace {

using modBandContract::BandRows;

// Ends the access to a surface's pixels however the copy ends.
class cMappedPixels {
public:
    cMappedPixels(cPixelSurface& Surface) : Surface(Surface), Mapped(Surface.MapPixels(View)) {}
    ~cMappedPixels() {
        if (Mapped) Surface.UnmapPixels(View);
    }
    cMappedPixels(const cMappedPixels&) = delete;
    cMappedPixels& operator=(const cMappedPixels&) = delete;

    cPixelSurface& Surface;
    cPixelView View;
    const bool Mapped;
};

} // namespace

cwOrvaneView::cwOrvaneView(std::optional<std::int32_t> WorkerCount)
    : W(KitGraphics->NewWidgetCore()), Coords(std::make_shared<cOrvaneCoords>()),
      History(std::make_shared<cUndoRedo>()) {
    Subscriptions.Add(W->Events.Resize, this, &cwOrvaneView::W_Resize);
    Subscriptions.Add(W->Events.Paint, this, &cwOrvaneView::W_Paint);
    Subscriptions.Add(W->Events.DblClick, this, &cwOrvaneView::W_DblClick);
    Subscriptions.Add(W->Events.MouseDown, this, &cwOrvaneView::W_MouseDown);
    Subscriptions.Add(W->Events.MouseMove, this, &cwOrvaneView::W_MouseMove);
    Subscriptions.Add(W->Events.MouseUp, this, &cwOrvaneView::W_MouseUp);
    Subscriptions.Add(W->Events.MouseWheel, this, &cwOrvaneView::W_MouseWheel);
    Subscriptions.Add(W->Events.BubblingEvent, this, &cwOrvaneView::W_BubblingEvent);

    StartAt(cExactRect(modNavigation::StartRect()));

    ThreadPool = std::make_shared<cOrvaneThreadPool>();
    Subscriptions.Add(ThreadPool->Events.RowsFinished, this, &cwOrvaneView::ThreadPool_RowsFinished);
    Subscriptions.Add(ThreadPool->Events.OrbitFinished, this, &cwOrvaneView::ThreadPool_OrbitFinished);
    ThreadCount = WorkerCount ? *WorkerCount : KitRoot->CpuCoreCount();
    if (ThreadCount < 1)
        throw std::invalid_argument("the view needs at least one worker, not " + std::to_string(ThreadCount));

    // The wrappers hold the pool; if the view is never made, nothing else would break that cycle
    // and the workers already started would keep running.
    try {
        for (std::int32_t I = 0; I < ThreadCount; ++I)
            ThreadPool->AddThreadInstance(I);
        SelRect = std::dynamic_pointer_cast<cwSelectRect>(
            Widgets()->Add(std::make_shared<cwSelectRect>(), "SelRect", 0, 0, 0, 0, false, 0));
    } catch (...) {
        ThreadPool->ThreadInstances = KitRoot->NewKeyedList(false, 1, true);
        throw;
    }
}

cwOrvaneView::~cwOrvaneView() {
    // The reference orbit is an object of the worker library, whose code goes with the last worker:
    // it is let go of first.
    Orbit = Variant();
    PlainOrbit = Variant();
    // Dropping the old list releases the wrappers, and each shuts its worker down.
    ThreadPool->ThreadInstances = KitRoot->NewKeyedList(false, 1, true);
}

void cwOrvaneView::W_Resize() {
    // A worker's band row holds MaxSurfaceColumns pixels; a wider view is drawn stretched.
    const auto Columns = std::clamp<long>(std::lrint(W->PixelWidth()), 0, MaxSurfaceColumns);
    const auto Rows = std::max<long>(std::lrint(W->PixelHeight()), 0);
    // The finished picture takes the rows it still shares with the surface that goes.
    if (FinishedPicture) KeepFinishedRows(0, FinishedPicture->Height() - 1);
    ImageSurface = KitGraphics->NewSurface(static_cast<std::int32_t>(Columns),
                                           static_cast<std::int32_t>(Rows), 0, Variant(), 0, 0);
    // The new surface is blank, as are its counts: every row it shows is accounted for.
    KeptCounts.assign(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows), 0u);
    KeptSmooth.clear();
    RowIsSmooth.assign(static_cast<std::size_t>(Rows), 0u);
    CountsKept = true;
    // The new size repaints the whole view; rows of the old surface need no marks of their own.
    FreshFirst = 0;
    FreshLast = -1;
    if (Notice) Notice->Centre(NoticeArea());
    Recalculate();
}

void cwOrvaneView::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double /*dx_Aligned*/,
                           double /*dy_Aligned*/, const Variant& /*UserObj*/) {
    if (!ImageSurface || ImageSurface->Width() == 0 || ImageSurface->Height() == 0) return;
    // The surface has the view's pixels; narrower than them, it is stretched over the view, whose
    // extent the drawing takes in units. Its pixels are the palettes' opaque colours and the set's
    // clear black, so where the window's background is this very surface (the finished picture at
    // the window's size, whose rows the next picture overwrites in place) the kit need not draw it
    // again.
    if (ImageSurface->Width() == std::lrint(W->PixelWidth()))
        CC.DrawSurface(ImageSurface, 0, 0, 0, 0, 1, 1.0, cDrawContext::SurfaceOpaqueOrClear);
    else
        CC.DrawSurface(ImageSurface, 0, 0, W->UnitWidth(), W->UnitHeight(), 1, 1.0, 0);
}

void cwOrvaneView::W_DblClick() {
    Recalculate();
}

void cwOrvaneView::Recalculate() {
    UpdateHistoryButtons();
    StartTime = std::chrono::steady_clock::now();
    // Bands put off belong to the picture before.
    PutOff.clear();
    DealTick = {};
    DealTimer.reset();
    Spread.Start(DealClock(), ThreadCount, modBandContract::DeepBandRows);

    // An empty surface (a minimised window) has no rows to deal: the workers only drop what they
    // still have for the previous picture, and no picture is announced.
    const bool Empty = !ImageSurface || ImageSurface->Width() == 0 || ImageSurface->Height() == 0;
    if (!Empty) {
        xStep = Coords->Width / ImageSurface->Width();
        yStep = Coords->Height / ImageSurface->Height();
    }
    ActiveThreads = Empty ? 0 : ThreadCount;
    RowsDone = 0;
    if (Progress) {
        if (Empty)
            Progress->Stop();
        else
            Progress->Start(ImageSurface->Height(), W->UnitWidth(), W->UnitHeight());
    }
    PictureStepLimit = StepLimit;
    PicturePalette = Palette;
    // Where the doubles no longer tell the pixels apart, or where asked for, the picture is deep:
    // one reference orbit first, then the bands' differences from it.
    DeepPicture = !Empty && (DeepPath || !modNavigation::Resolvable(Coords->Exact(), PictureSize()));
    NextFreeBandRow = std::int64_t{DeepPicture ? 1 : BandRows} * ThreadCount;
    PictureSmooth = Smooth && !DeepPicture;
    OrbitPending = TablePending = false;
    if (DeepPicture)
        PrepareDeepPicture();
    else
        Orbit = PlainOrbit = Variant();

    // The pool's list holds its wrappers as dynamically typed items, so here each is a plain object
    // reached by the member names "TH", "CancelExecution" and "CalcOrvanePart" (or
    // "CalcOrvanePartAtLimit"); the band delivery gets its wrapper typed, as the Sender, and calls
    // the same method directly. Both reach the same operation.
    for (std::int32_t I = 0; I < ThreadCount; ++I) {
        const auto Wrapper = ThreadPool->ThreadInstances->Item(I).ToObject();
        const auto Handle = Wrapper->GetProperty("TH").ToObject();
        if (!Handle) throw std::runtime_error("worker " + std::to_string(I) + " of the view has no thread");
        Handle->CallMethod("CancelExecution", {});
        if (Empty) continue;
        if (DeepPicture) {
            auto& Worker = dynamic_cast<cOrvaneThreadWrapper&>(*Wrapper);
            // The orbit and then its skip table take the first worker, and all wait for them; those
            // kept from a picture before that serve this one serve again at once.
            if (!Orbit.IsEmpty())
                DealFirstDeepBand(Worker, I);
            else if (I == 0 && OrbitLonger) {
                Worker.CalcLongerOrbit(PlainOrbit, PictureStepLimit);
                OrbitPending = true;
            } else if (I == 0 && !PlainOrbit.IsEmpty()) {
                Worker.CalcSkipTable(PlainOrbit, WideOf(PictureBound * 2.0));
                TablePending = true;
            } else if (I == 0) {
                Worker.CalcPictureOrbit(OrbitX, OrbitY, OrbitBits, PictureStepLimit, DeepDx0, DeepDy0,
                                        DeepxStep, DeepyStep, ImageSurface->Width(), ImageSurface->Height());
                OrbitPending = true;
            }
            continue;
        }
        // The band contract sends the request as CalcOrvanePart at the default limit, with the limit
        // as an eighth value (CalcOrvanePartAtLimit) at a raised one.
        const modBandContract::cBandRequest Request = Band(BandRows * I, BandRows);
        const modBandContract::cBandMethod& Method = modBandContract::MethodFor(Request);
        Wrapper->CallMethod(Method.Name, modBandContract::cBandValues(Method, Request));
    }
}

modBandContract::cBandRequest cwOrvaneView::Band(std::int32_t RowStartIdx, std::int32_t RowCount) const {
    return {RowStartIdx,
            RowCount,
            ImageSurface->Width(),
            Coords->x,
            Coords->y,
            xStep,
            yStep,
            PictureStepLimit,
            0,
            PicturePalette,
            PictureSmooth ? modBandContract::SmoothColouring : modBandContract::CountColouring};
}

void cwOrvaneView::ThreadPool_RowsFinished(const std::shared_ptr<cOrvaneThreadWrapper>& Sender,
                                           std::intptr_t pRow, std::int32_t RowStartIdx,
                                           std::int32_t RowCount, std::int32_t RowStride) {
    BandToggle = ~BandToggle;

    {
        if (!ImageSurface) return;
        cMappedPixels Pixels(*ImageSurface);
        if (!Pixels.Mapped) return;
        // A surface row never holds more than a band row, but neither may be overrun.
        const auto RowBytes = static_cast<std::size_t>(std::max(0, std::min(Pixels.View.Stride, RowStride)));
        const auto* Source = reinterpret_cast<const std::uint8_t*>(pRow);
        // Rows are counted in 64 bits: a band that starts near the top of the 32-bit range lies past
        // the last row, and its end and the next band must not wrap round to rows before the first.
        std::int32_t LastRow = -1;
        KeepFinishedRows(RowStartIdx, static_cast<std::int32_t>(std::min<std::int64_t>(
                                          std::int64_t{RowStartIdx} + RowCount - 1, Pixels.View.Height - 1)));
        for (std::int64_t Row = RowStartIdx; Row < std::int64_t{RowStartIdx} + RowCount; ++Row) {
            if (Row >= Pixels.View.Height) break;
            const auto SurfaceRow = static_cast<std::int32_t>(Row);
            KitRoot->CopyMemory(Pixels.View.Row(SurfaceRow), Source, RowBytes);
            Source += RowStride;
            FreshFirst = FreshLast < FreshFirst ? SurfaceRow : std::min(FreshFirst, SurfaceRow);
            FreshLast = std::max(FreshLast, SurfaceRow);
            LastRow = SurfaceRow;
            ++RowsDone;
        }
        if (LastRow >= RowStartIdx) {
            KeepCounts(Sender->LastBand(), RowStartIdx, LastRow);
            // The worker colours a band in the palette asked for, unshifted (a deep band in the first
            // palette): other colours chosen are the view's to apply, from the counts.
            const std::int32_t BandPalette = DeepPicture ? 0 : PicturePalette;
            if (CountsKept && (Palette != BandPalette || Offset != 0))
                ColourRows(Pixels.View, RowStartIdx, LastRow);
        }
    }
    if (Progress) Progress->SetDone(RowsDone);

    if (PictureStepLimit == modStepLimit::Default && !DeepPicture) {
        // Each worker's chain takes every ThreadCount-th band, and every eighth round is shown.
        const std::int64_t NextRow = std::int64_t{RowStartIdx} + std::int64_t{RowCount} * ThreadCount;
        if (NextRow < ImageSurface->Height()) {
            const auto Next = static_cast<std::int32_t>(NextRow);
            Sender->CalcBand(Band(Next, RowCount));
            if (Next % (RowCount * ThreadCount * 8) == 0) RefreshFreshRows();
            return;
        }
    } else if (NextFreeBandRow < ImageSurface->Height()) {
        // At a raised limit one band can take many times as long as another, so fixed chains would leave
        // most workers idle behind the one that drew the deep rows: the worker that is free first
        // takes the next band. A band can take seconds, so its rows are shown as they come; the
        // loop's paint pacing keeps the paints from holding up the results.
        // So is every deep picture's, whatever its limit.
        const auto Next = static_cast<std::int32_t>(NextFreeBandRow);
        if (DeepPicture) {
            DealNextDeepBand(Sender, Next);
        } else {
            NextFreeBandRow += BandRows;
            Sender->CalcBand(Band(Next, BandRows));
        }
        RefreshFreshRows();
        return;
    }

    if (--ActiveThreads != 0) {
        // Where bands go to the free worker, the last band of a worker shows as it comes too, not
        // with the end of a picture that other workers may still take seconds over.
        if (PictureStepLimit != modStepLimit::Default || DeepPicture) RefreshFreshRows();
        return;
    }
    const std::string Key = "BackGnd" + std::to_string(std::abs(BandToggle));
    KitGraphics->ImageStore()->AddSurface(Key, ImageSurface);
    const auto Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - StartTime);
    if (Progress) Progress->Stop();
    // The copy kept for saving is no part of computing the picture, so its time is not counted.
    KeepFinishedPicture();
    const Variant Values[] = {Variant(Key), Variant(static_cast<float>(Elapsed.count())),
                              Variant(Coords->ToString())};
    if (W->Visible()) {
        // The last rows are on the screen before the picture is announced, so that its caption
        // never names a picture that the window does not show yet.
        RefreshFreshRows();
        if (const auto Root = W->Root()) Root->PaintNow();
    }
    W->RaiseBubblingEvent(shared_from_this(), "OrvaneSetDone", Values);
    if (!W->Visible()) {
        // Showing the view repaints all of it.
        W->SetVisible(true);
        FreshFirst = 0;
        FreshLast = -1;
    }
}

bool cwOrvaneView::KeepsReference(const cExactRect& R, mpfr_prec_t Bits) const {
    // An orbit that escaped (or stopped at the step budget, or keeps a period) holds the same points at
    // every limit from its last step on: a raised limit, or one lowered no further than that, computes
    // the very picture a new orbit would. One that stopped at its limit serves a raised limit once it
    // is computed on from its last point.
    const bool ServesLimit = PictureStepLimit == OrbitStepLimit || PictureStepLimit > OrbitStepLimit ||
                             (OrbitAnyLimit && OrbitSteps - 1 <= PictureStepLimit);
    if (PlainOrbit.IsEmpty() || !ServesLimit || Bits > OrbitBits) return false;
    const cMpfrFloat Right = R.x + R.Width, Bottom = R.y + R.Height;
    return !(OrbitCx < R.x) && !(Right < OrbitCx) && !(OrbitCy < R.y) && !(Bottom < OrbitCy);
}

void cwOrvaneView::PrepareDeepPicture(std::int32_t ReferenceColumn, std::int32_t ReferenceRow) {
    const cExactRect R = Coords->Exact();
    const std::int32_t Columns = ImageSurface->Width(), Rows = ImageSurface->Height();
    const mpfr_prec_t Bits = modDeepPlace::PictureBits(R);
    const modDeepPlace::cSteps Steps = modDeepPlace::StepsOf(R, Columns, Rows, Bits);
    if (ReferenceColumn >= 0 || !KeepsReference(R, Bits)) {
        // The reference is the pixel at the middle, so that no pixel lies far from it, unless the
        // middle's orbit named a deeper one; the orbit and table kept are of no use, and their memory
        // goes at once.
        const std::int32_t Column = ReferenceColumn >= 0 ? ReferenceColumn : Columns / 2;
        const std::int32_t Row = ReferenceColumn >= 0 ? ReferenceRow : Rows / 2;
        PlainOrbit = Orbit = Variant();
        OrbitBits = modDeepPlace::OrbitBitsOf(Bits);
        modDeepPlace::cPoint Centre = modDeepPlace::PointOf(R, Steps, Bits, Column, Row, OrbitBits);
        OrbitCx = std::move(Centre.x);
        OrbitCy = std::move(Centre.y);
        OrbitX = OrbitCx.ToHexText();
        OrbitY = OrbitCy.ToHexText();
        OrbitStepLimit = PictureStepLimit;
        OrbitSteps = 0;
        OrbitAnyLimit = OrbitLonger = false;
    } else {
        // A kept orbit that stopped at a lower limit is computed on from where it stopped, then its
        // table.
        OrbitLonger = !OrbitAnyLimit && PictureStepLimit > OrbitStepLimit;
        if (OrbitLonger) Orbit = Variant();
    }
    DeepxStep = WideOf(Steps.x);
    DeepyStep = WideOf(Steps.y);
    MeasureFromReference();
    if (!Orbit.IsEmpty() && TableBound < PictureBound) Orbit = Variant();
}

void cwOrvaneView::MeasureFromReference() {
    const modDeepPlace::cDifferences D = modDeepPlace::DifferencesOf(Coords->Exact(), {OrbitCx, OrbitCy});
    DeepDx0 = WideOf(D.Dx0);
    DeepDy0 = WideOf(D.Dy0);
    // The largest |Re dc| + |Im dc| of the picture, at one of its corners; a table made for twice it
    // also serves a wheel notch out and pans.
    PictureBound = D.Bound;
}

void cwOrvaneView::DealDeepBand(cOrvaneThreadWrapper& Worker, std::int32_t RowStartIdx,
                                std::int32_t RowCount) {
    Worker.CalcOrvaneDeepPart(RowStartIdx, RowCount, ImageSurface->Width(), Orbit, DeepDx0, DeepDy0,
                              DeepxStep, DeepyStep, PictureStepLimit);
}

void cwOrvaneView::DealNextDeepBand(const std::shared_ptr<cOrvaneThreadWrapper>& Sender, std::int32_t Row) {
    const auto Now = DealClock();
    std::int32_t Worker = 0;
    while (Worker < ThreadCount && ThreadPool->ThreadInstances->Item(Worker).ToObject().get() != Sender.get())
        ++Worker;
    const cDeepBandSpread::cNext Next = Spread.Next(Worker, Now);
    NextFreeBandRow += Next.Rows;
    if (Next.Delay <= std::chrono::milliseconds(0)) {
        DealDeepBand(*Sender, Row, Next.Rows);
        return;
    }
    PutOff.push_back({Now + Next.Delay, Sender, Row, Next.Rows});
    if (!DealTimer) {
        DealTimer = KitRoot->NewTimer(1, true, Variant());
        DealTick = DealTimer->Events.Timer.Subscribe(std::bind_front(&cwOrvaneView::DealTimer_Timer, this));
    }
}

void cwOrvaneView::DealTimer_Timer() {
    const auto Now = DealClock();
    // Dealing may not change the list: the due ones are taken out first.
    std::vector<cPutOff> Due;
    std::erase_if(PutOff, [&](cPutOff& P) {
        if (P.Due > Now) return false;
        Due.push_back(std::move(P));
        return true;
    });
    if (PutOff.empty()) {
        DealTick = {};
        DealTimer.reset();
    }
    for (const cPutOff& P : Due)
        DealDeepBand(*P.Worker, P.Row, P.Rows);
}

void cwOrvaneView::DealFirstDeepBand(cOrvaneThreadWrapper& Worker, std::int32_t WorkerIdx) {
    // Each worker's first band is one row, which tells the time of a row; cDeepBandSpread deals the
    // later bands by it, spread over their time.
    DealDeepBand(Worker, WorkerIdx, 1);
}

void cwOrvaneView::ThreadPool_OrbitFinished(const std::shared_ptr<cOrvaneThreadWrapper>& /*Sender*/,
                                            const Variant& Finished) {
    // Cancelling drops every orbit asked for before, so this is the current picture's; a picture of
    // doubles asks for none.
    if (!DeepPicture || !(OrbitPending || TablePending)) return;
    auto& First = dynamic_cast<cOrvaneThreadWrapper&>(*ThreadPool->ThreadInstances->Item(0).ToObject());
    if (OrbitPending) {
        const auto Points = Finished.ToObject();
        const std::int32_t BetterColumn = Points ? Points->GetProperty("BetterColumn").ToInt32() : -1;
        if (BetterColumn >= 0) {
            // The middle's orbit escapes before the picture's deepest pixels: the orbit of the deepest
            // instead, which names none.
            PrepareDeepPicture(BetterColumn, Points->GetProperty("BetterRow").ToInt32());
            First.CalcReferenceOrbit(OrbitX, OrbitY, OrbitBits, PictureStepLimit);
            return;
        }
        // The orbit: now its skip table, on the same worker.
        OrbitPending = OrbitLonger = false;
        PlainOrbit = Finished;
        if (Points && Points->GetProperty("Period").ToInt32() > 0) {
            // The nucleus of a minibrot in the picture: its point is the reference from now on.
            OrbitX = Points->GetProperty("CentreX").ToText();
            OrbitY = Points->GetProperty("CentreY").ToText();
            for (auto [Into, Text] : {std::pair(&OrbitCx, &OrbitX), std::pair(&OrbitCy, &OrbitY)}) {
                *Into = cMpfrFloat(OrbitBits);
                if (mpfr_set_str(Into->Get(), Text->c_str(), 0, MPFR_RNDN) != 0)
                    throw std::runtime_error("the nucleus '" + *Text +
                                             "' of the reference orbit is no number");
            }
            MeasureFromReference();
        }
        OrbitStepLimit = PictureStepLimit;
        OrbitSteps = Points ? Points->GetProperty("Steps").ToInt32() : 0;
        OrbitAnyLimit =
            Points && (Points->GetProperty("Escaped").ToBool() || Points->GetProperty("Truncated").ToBool() ||
                       Points->GetProperty("Period").ToInt32() > 0);
        First.CalcSkipTable(PlainOrbit, WideOf(PictureBound * 2.0));
        TablePending = true;
        return;
    }
    TablePending = false;
    Orbit = Finished;
    TableBound = PictureBound * 2.0;
    Spread.Start(DealClock(), ThreadCount, modBandContract::DeepBandRows);
    for (std::int32_t I = 0; I < ThreadCount; ++I)
        DealFirstDeepBand(
            dynamic_cast<cOrvaneThreadWrapper&>(*ThreadPool->ThreadInstances->Item(I).ToObject()), I);
}

void cwOrvaneView::SetDeepPath(bool On) {
    DeepPath = On;
    Recalculate();
}

void cwOrvaneView::RefreshFreshRows() {
    if (FreshLast < FreshFirst) return;
    // The surface's rows are the view's drawable pixels; the area is marked in the view's units, of
    // which a scaled display has fewer. A surface narrower than the view is stretched to its width.
    const float RowsPerUnit = W->UnitHeight() > 0 ? W->PixelHeight() / W->UnitHeight() : 1.0f;
    W->RefreshArea(0, static_cast<float>(FreshFirst) / RowsPerUnit, W->UnitWidth(),
                   static_cast<float>(FreshLast - FreshFirst + 1) / RowsPerUnit);
    FreshFirst = 0;
    FreshLast = -1;
}

void cwOrvaneView::SetStepLimit(std::int32_t Limit) {
    if (!modStepLimit::IsAllowed(Limit))
        throw std::invalid_argument(modBandContract::StepLimitRefusal(Limit, modStepLimit::Max));
    StepLimit = Limit;
    Recalculate();
}

void cwOrvaneView::SetPalette(std::int32_t Index) {
    if (Index < 0 || Index >= modBandContract::PaletteCount)
        throw std::invalid_argument("the palette " + std::to_string(Index) + " is not 0 to " +
                                    std::to_string(modBandContract::PaletteCount - 1));
    Palette = Index;
    if (!ColourAgain()) Recalculate();
}

void cwOrvaneView::SetColourOffset(std::int32_t NewOffset) {
    Offset = ((NewOffset % 256) + 256) % 256;
    if (!ColourAgain()) Recalculate();
}

void cwOrvaneView::SetSmooth(bool On) {
    Smooth = On;
    Recalculate();
}

void cwOrvaneView::SetCycling(bool On) {
    if (On == IsCycling()) return;
    if (!On) {
        CycleTick.End();
        CycleTimer.reset();
        return;
    }
    CycleTimer = KitRoot->NewTimer(CycleIntervalMs, true, Variant());
    CycleTick = CycleTimer->Events.Timer.Subscribe(std::bind_front(&cwOrvaneView::CycleTimer_Timer, this));
}

void cwOrvaneView::CycleTimer_Timer() {
    // Without counts to colour from, cycling would compute the picture every frame: it waits for them.
    Offset = (Offset + 1) % 256;
    ColourAgain();
}

void cwOrvaneView::KeepCounts(const modBandContract::cBandResult& Band, std::int32_t First,
                              std::int32_t Last) {
    if (Band.pCounts == 0 || Band.pPalettes == 0) {
        CountsKept = false;
        return;
    }
    if (Tables.empty()) {
        const auto* From = reinterpret_cast<const modBandContract::cPaletteTable*>(Band.pPalettes);
        Tables.assign(From, From + modBandContract::PaletteCount);
    }
    const std::int32_t Width = ImageSurface->Width();
    const auto* Source = reinterpret_cast<const std::uint8_t*>(Band.pCounts);
    const auto RowBytes = static_cast<std::size_t>(std::min(Width * 4, Band.RowStride));
    for (std::int32_t Row = First; Row <= Last; ++Row) {
        KitRoot->CopyMemory(&KeptCounts[static_cast<std::size_t>(Row) * static_cast<std::size_t>(Width)],
                            Source, RowBytes);
        Source += Band.RowStride;
        RowIsSmooth[static_cast<std::size_t>(Row)] = Band.pSmooth != 0;
    }
    if (Band.pSmooth == 0) return;
    if (KeptSmooth.empty()) KeptSmooth.assign(KeptCounts.size(), modBandContract::NoSmoothValue);
    const auto* Values = reinterpret_cast<const std::uint8_t*>(Band.pSmooth);
    const auto ValueBytes = static_cast<std::size_t>(std::min(Width * 8, modBandContract::SmoothStride));
    for (std::int32_t Row = First; Row <= Last; ++Row) {
        KitRoot->CopyMemory(&KeptSmooth[static_cast<std::size_t>(Row) * static_cast<std::size_t>(Width)],
                            Values, ValueBytes);
        Values += modBandContract::SmoothStride;
    }
}

void cwOrvaneView::ColourRows(cPixelView& Pixels, std::int32_t First, std::int32_t Last) const {
    const modBandContract::cPaletteTable& Table = Tables[static_cast<std::size_t>(Palette)];
    const auto CountStride = static_cast<std::size_t>(ImageSurface->Width());
    const auto Width = std::min(CountStride, static_cast<std::size_t>(Pixels.Stride / 4));
    for (std::int32_t Row = First; Row <= Last; ++Row) {
        const std::size_t Start = static_cast<std::size_t>(Row) * CountStride;
        auto* Target = reinterpret_cast<std::uint32_t*>(Pixels.Row(Row));
        if (RowIsSmooth[static_cast<std::size_t>(Row)] != 0) {
            const double* Values = &KeptSmooth[Start];
            for (std::size_t Column = 0; Column < Width; ++Column)
                Target[Column] = modBandContract::SmoothColourOf(Table, Values[Column], Offset);
            continue;
        }
        const std::uint32_t* Counts = &KeptCounts[Start];
        for (std::size_t Column = 0; Column < Width; ++Column)
            Target[Column] = modBandContract::ColourOf(Table, Counts[Column], Offset);
    }
}

bool cwOrvaneView::ColourAgain() {
    if (!ImageSurface || ImageSurface->Width() == 0 || ImageSurface->Height() == 0) return false;
    if (!CountsKept || Tables.empty()) return false;
    // The finished picture shown is the one saved: it takes the new colours too. Any other keeps its
    // own.
    const bool FinishedTakesColours = ActiveThreads == 0 && FinishedRect &&
                                      FinishedSize.Columns == PictureSize().Columns &&
                                      FinishedSize.Rows == PictureSize().Rows;
    if (FinishedPicture && !FinishedTakesColours) KeepFinishedRows(0, FinishedPicture->Height() - 1);
    {
        cMappedPixels Pixels(*ImageSurface);
        if (!Pixels.Mapped) return false;
        ColourRows(Pixels.View, 0, ImageSurface->Height() - 1);
    }
    if (FinishedTakesColours) {
        FinishedPalette = Palette;
        FinishedOffset = Offset;
        CopyFinishedPixels();
    }
    FreshFirst = 0;
    FreshLast = ImageSurface->Height() - 1;
    RefreshFreshRows();
    return true;
}

std::shared_ptr<cWidgetCore> cwOrvaneView::HistoryButton(std::string_view Key) const {
    const auto Children = Widgets();
    // "SelRect" is always there, the view's own notice once it has been shown; the buttons may not
    // be yet.
    if (Children->Count() <= (NoticeIsChild ? 2 : 1)) return nullptr;
    return std::dynamic_pointer_cast<cWidgetCore>(Children->Item(Key)->GetProperty("Widget").ToObject());
}

void cwOrvaneView::UpdateHistoryButtons() {
    const auto Redo = HistoryButton("Redo"), Undo = HistoryButton("Undo");
    if (!Redo || !Undo) return;
    Redo->SetProperty("Enabled", Variant(History->RedoEnabled()));
    Undo->SetProperty("Enabled", Variant(History->UndoEnabled()));
}

cwNotice::cArea cwOrvaneView::NoticeArea() const {
    cwNotice::cArea Area{W->UnitWidth(), 0, 0};
    for (const std::string_view Key : {"Undo", "Redo"}) {
        const auto Button = HistoryButton(Key);
        if (!Button) continue;
        Area.ClearRight = std::max(Area.ClearRight, Button->Left() + Button->UnitWidth());
        Area.ClearBottom = std::max(Area.ClearBottom, Button->Top() + Button->UnitHeight());
    }
    return Area;
}

double cwOrvaneView::PlaneX(float x) const {
    return static_cast<double>(x) * Coords->Width / static_cast<double>(W->UnitWidth()) + Coords->x;
}

double cwOrvaneView::PlaneY(float y) const {
    return static_cast<double>(y) * Coords->Height / static_cast<double>(W->UnitHeight()) + Coords->y;
}

void cwOrvaneView::W_MouseDown(std::int32_t /*Button*/, std::int32_t /*Shift*/, float x, float y) {
    const auto Selection = SelRect->Widget();
    Selection->Move(x + 1, y + 1, 1, 1);
    Selection->SetVisible(true);
    SelectionCancelled = false;
    PressX = x;
    PressY = y;
    DownX = PlaneX(x);
    DownY = PlaneY(y);
}

float cwOrvaneView::SelectionBottom(std::int32_t Shift, float x, float y) const {
    if ((Shift & KeyCodes::ShiftMask) == 0) return y;
    // The selection starts one unit past the press; the press point is the rectangle's corner.
    const auto Selection = SelRect->Widget();
    const float PressX = Selection->Left() - 1, PressY = Selection->Top() - 1;
    return PressY + modNavigation::ProportionalHeight(x - PressX, W->UnitWidth(), W->UnitHeight());
}

void cwOrvaneView::W_MouseMove(std::int32_t /*Button*/, std::int32_t Shift, float x, float y) {
    const auto Selection = SelRect->Widget();
    const float Left = Selection->Left();
    const float Top = Selection->Top();
    Selection->Move(Left, Top, x - Left, SelectionBottom(Shift, x, y) - Top);
    const auto Root = Selection->Root();
    if (!Root) throw std::runtime_error("the view's selection rectangle is in no window");
    Root->RootWidget()->Refresh();
}

void cwOrvaneView::W_MouseUp(std::int32_t /*Button*/, std::int32_t Shift, float x, float y) {
    const auto Selection = SelRect->Widget();
    Selection->SetVisible(false);
    if (std::exchange(SelectionCancelled, false)) return;
    const float Left = Selection->Left();
    const float Top = Selection->Top();
    y = SelectionBottom(Shift, x, y);
    // The selection starts one unit past the press, so this asks for a drag of at least 3 units.
    if (x - Left < 2 || y - Top < 2) return;
    // The selection shows where it lies over the picture of now: a wheel notch or a key during the
    // drag changed the view, and the press maps to the new one as the release does.
    DownX = PlaneX(PressX);
    DownY = PlaneY(PressY);
    const double NewUpX = PlaneX(x), NewUpY = PlaneY(y);
    if (!GoTo(modNavigation::Selection(Coords->Exact(), PressX, PressY, x, y, W->UnitWidth(), W->UnitHeight(),
                                       PictureSize())))
        return;
    UpX = NewUpX;
    UpY = NewUpY;
}

void cwOrvaneView::W_MouseWheel(std::int32_t Delta, std::int32_t /*Shift*/, float x, float y) {
    const double Factor = Delta > 0 ? 0.5 : 2.0;
    for (std::int32_t Notch = 0; Notch < std::abs(Delta); ++Notch)
        if (!GoTo(modNavigation::ZoomAbout(Coords->Exact(), x, y, W->UnitWidth(), W->UnitHeight(), Factor,
                                           PictureSize())))
            return;
}

void cwOrvaneView::W_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                                   std::span<const Variant> /*P*/) {
    if (!std::dynamic_pointer_cast<cwGlowButton>(Sender) || EventName != "W_Click") return;
    StepHistory(Sender->GetProperty("Widget").ToObject()->GetProperty("Key").ToText());
}

void cwOrvaneView::StepHistory(std::string_view Key) {
    std::shared_ptr<cDispatch> State;
    if (Key == "Redo")
        State = History->NextState();
    else if (Key == "Undo")
        State = History->PreviousState();
    // The history keeps its entry; the view works on a copy of it.
    if (State) Coords = Variant(State).As<cOrvaneCoords>()->Clone();
    Recalculate();
}

modNavigation::cPlaneRect cwOrvaneView::Rect() const {
    return {Coords->x, Coords->y, Coords->Width, Coords->Height};
}

modNavigation::cPictureSize cwOrvaneView::PictureSize() const {
    if (!ImageSurface) return {};
    return {ImageSurface->Width(), ImageSurface->Height()};
}

void cwOrvaneView::StartAt(const cExactRect& R) {
    Coords->SetExact(R);
    History->Clear();
    History->SaveState(Coords->Clone());
}

bool cwOrvaneView::GoTo(const cExactRect& R) {
    if (const std::string Fault = R.Fault(); !Fault.empty()) {
        Notify(Fault, cNoticeKind::Error);
        return false;
    }
    Coords->SetExact(R);
    History->SaveState(Coords->Clone());
    Recalculate();
    return true;
}

bool cwOrvaneView::ZoomAboutCentre(double Factor) {
    return GoTo(modNavigation::ZoomAboutCentre(Coords->Exact(), Factor, PictureSize()));
}

bool cwOrvaneView::PanBy(double Across, double Down) {
    return GoTo(modNavigation::Pan(Coords->Exact(), Across, Down, PictureSize()));
}

bool cwOrvaneView::GoHome() {
    // Already there: a second entry of the same rectangle would only be one more Undo to press.
    if (Rect() == modNavigation::StartRect()) return false;
    return GoTo(modNavigation::StartRect());
}

void cwOrvaneView::Recompute() {
    Recalculate();
}

void cwOrvaneView::CancelSelection() {
    const auto Selection = SelRect->Widget();
    if (!Selection->Visible()) return;
    Selection->SetVisible(false);
    SelectionCancelled = true;
    Selection->Refresh();
}

bool cwOrvaneView::KeyDown(std::int32_t KeyCode, std::int32_t Shift) {
    const modKeys::cKeyAction* Key = modKeys::Find(KeyCode, Shift);
    return Key != nullptr && Act(Key->Action);
}

bool cwOrvaneView::Act(modKeys::cAction Action) {
    using modKeys::cAction;
    constexpr double Quarter = 0.25;
    switch (Action) {
    // A key with nowhere to step does nothing, as the greyed button does: computing the same
    // picture again can take seconds at a raised step limit.
    case cAction::Undo:
        if (History->UndoEnabled()) StepHistory("Undo");
        return true;
    case cAction::Redo:
        if (History->RedoEnabled()) StepHistory("Redo");
        return true;
    case cAction::CancelSelection:
        CancelSelection();
        return true;
    case cAction::ZoomIn:
        ZoomAboutCentre(0.5);
        return true;
    case cAction::ZoomOut:
        ZoomAboutCentre(2.0);
        return true;
    case cAction::PanLeft:
        PanBy(-Quarter, 0);
        return true;
    case cAction::PanRight:
        PanBy(Quarter, 0);
        return true;
    case cAction::PanUp:
        PanBy(0, -Quarter);
        return true;
    case cAction::PanDown:
        PanBy(0, Quarter);
        return true;
    case cAction::GoHome:
        GoHome();
        return true;
    case cAction::Recompute:
        Recompute();
        return true;
    case cAction::ToggleDeepPath:
        SetDeepPath(!DeepPath);
        Notify(DeepPath ? DeepPathOnText : DeepPathOffText, cNoticeKind::Information);
        return true;
    case cAction::RaiseStepLimit:
    case cAction::LowerStepLimit:
        SetStepLimit(Action == cAction::RaiseStepLimit ? modStepLimit::Raised(StepLimit)
                                                       : modStepLimit::Lowered(StepLimit));
        Notify("Step limit: " + std::to_string(StepLimit), cNoticeKind::Information);
        return true;
    case cAction::ShiftColoursBack:
    case cAction::ShiftColoursOn:
        SetColourOffset(Offset + (Action == cAction::ShiftColoursOn ? ShiftStep : -ShiftStep));
        Notify("Colour shift: " + std::to_string(Offset), cNoticeKind::Information);
        return true;
    case cAction::ToggleSmooth:
        SetSmooth(!Smooth);
        Notify(Smooth ? SmoothOnText : SmoothOffText, cNoticeKind::Information);
        return true;
    case cAction::CycleColours:
        SetCycling(!IsCycling());
        Notify(IsCycling() ? "Colour cycling: on" : "Colour cycling: off", cNoticeKind::Information);
        return true;
    case cAction::NextPalette:
    case cAction::PreviousPalette: {
        const std::int32_t Count = modBandContract::PaletteCount;
        SetPalette((Palette + (Action == cAction::NextPalette ? 1 : Count - 1)) % Count);
        Notify(std::string("Palette: ") + modBandContract::PaletteNames[Palette], cNoticeKind::Information);
        return true;
    }
    default:
        return false;
    }
}

bool cwOrvaneView::GoToText(std::string_view Text) {
    const modNavigation::cParsedRect Parsed = modNavigation::ParseRect(Text, PictureSize());
    if (!Parsed.Rect) {
        Notify("not a rectangle: " + Parsed.Error, cNoticeKind::Error);
        return false;
    }
    return GoTo(*Parsed.Rect);
}

std::string cwOrvaneView::LocationText() const {
    return modNavigation::FormatRect(Coords->Exact(), PictureSize());
}

void cwOrvaneView::ShowProgressIn(std::shared_ptr<cwProgress> WindowProgress) {
    if (Progress) Progress->Stop();
    Progress = std::move(WindowProgress);
}

void cwOrvaneView::ShowNoticesIn(std::shared_ptr<cwNotice> WindowNotice) {
    if (!WindowNotice) throw std::invalid_argument("cwOrvaneView::ShowNoticesIn: no notice");
    Notice = std::move(WindowNotice);
}

void cwOrvaneView::Notify(std::string_view Text, cNoticeKind Kind) {
    if (!Notice) {
        Notice = std::dynamic_pointer_cast<cwNotice>(
            Widgets()->Add(std::make_shared<cwNotice>(), "Notice", 0, 0, 0, 0, false, 0));
        NoticeIsChild = true;
    }
    Notice->Show(Text, Kind, NoticeArea());
}

void cwOrvaneView::KeepFinishedPicture() {
    FinishedRect = Coords->Exact();
    FinishedSize = PictureSize();
    FinishedStepLimit = PictureStepLimit;
    FinishedDeepPath = DeepPath;
    // The view colours each band in the palette and shift chosen when it comes, so the picture shows
    // those.
    FinishedPalette = CountsKept ? Palette : PicturePalette;
    FinishedOffset = CountsKept ? Offset : 0;
    FinishedSmooth = PictureSmooth;
    CopyFinishedPixels();
}

void cwOrvaneView::CopyFinishedPixels() {
    const std::int32_t Width = ImageSurface->Width(), Height = ImageSurface->Height();
    if (!FinishedPicture || FinishedPicture->Width() != Width || FinishedPicture->Height() != Height)
        FinishedPicture = KitGraphics->NewSurface(Width, Height, 0, Variant(), 0, 0);
    FinishedRowsShared.assign(static_cast<std::size_t>(Height), 1u);
}

void cwOrvaneView::KeepFinishedRows(std::int32_t First, std::int32_t Last) const {
    First = std::max(First, 0);
    Last = std::min(Last, static_cast<std::int32_t>(FinishedRowsShared.size()) - 1);
    const auto Shared = [&](std::int32_t Row) {
        return FinishedRowsShared[static_cast<std::size_t>(Row)] != 0;
    };
    while (First <= Last && !Shared(First))
        ++First;
    if (First > Last) return;
    cMappedPixels From(*ImageSurface), To(*FinishedPicture);
    if (!From.Mapped || !To.Mapped) throw std::runtime_error("the finished picture's pixels cannot be kept");
    const auto RowBytes = static_cast<std::size_t>(std::min(From.View.Stride, To.View.Stride));
    for (std::int32_t Row = First; Row <= Last; ++Row) {
        if (!Shared(Row)) continue;
        KitRoot->CopyMemory(To.View.Row(Row), From.View.Row(Row), RowBytes);
        FinishedRowsShared[static_cast<std::size_t>(Row)] = 0;
    }
}

std::shared_ptr<cPixelSurface> cwOrvaneView::OpaqueFinishedPicture() const {
    if (!FinishedRect || !FinishedPicture) return nullptr;
    KeepFinishedRows(0, FinishedPicture->Height() - 1);
    const std::int32_t Width = FinishedPicture->Width(), Height = FinishedPicture->Height();
    auto Opaque = KitGraphics->NewSurface(Width, Height, 0, Variant(), 0, 0);
    cMappedPixels From(*FinishedPicture), To(*Opaque);
    if (!From.Mapped || !To.Mapped) return nullptr;
    // The window shows the picture over black: a premultiplied pixel over black keeps its colour
    // bytes and becomes opaque, so the set (transparent black) shows black.
    for (std::int32_t Row = 0; Row < Height; ++Row) {
        const auto* Source = reinterpret_cast<const std::uint32_t*>(From.View.Row(Row));
        auto* Target = reinterpret_cast<std::uint32_t*>(To.View.Row(Row));
        for (std::int32_t Column = 0; Column < Width; ++Column)
            Target[Column] = Source[Column] | 0xFF000000u;
    }
    return Opaque;
}
