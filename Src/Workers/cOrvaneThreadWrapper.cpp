/*
 * Links one pool worker to its pool: requests go out as asynchronous calls by method name, and
 * answers come back through the MethodFinished subscription. CreateThread has to succeed first,
 * since the request methods return silently while there is no handle. A band request leaves its
 * row width behind, and the finished band is checked against that width before the pool hears of
 * it; orbit results have no such check. Failures are thrown out of the event handler with the
 * worker's index in the text.
 */
#include "Workers/cOrvaneThreadWrapper.h"

#include "KitHandles.h"
#include "Workers/cOrvaneThreadPool.h"

#include <unistd.h>

#include <array>
#include <functional>
#include <stdexcept>

cOrvaneThreadWrapper::~cOrvaneThreadWrapper() {
    if (TH) TH->Shutdown(3.0);
    // Also ends the subscription, whose callback holds a plain this pointer and must not outlive
    // the wrapper.
    SetTH(nullptr);
    ParentPool.reset();
}

// The thread id is that of the calling thread, not of the worker about to start. Thread 4242 with
// an object at 0x1000 gives "OrvaneThread_42424096".
std::string cOrvaneThreadWrapper::ThreadKey(const void* Address) {
    // The address at its full width: a 32-bit text would repeat across the address space.
    return "OrvaneThread_" + std::to_string(static_cast<std::int64_t>(gettid())) +
           std::to_string(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(Address)));
}

// KitThreads must be set before this runs. An error from BasePath leaves without the worker
// prefix, because the path is built outside the try block.
void cOrvaneThreadWrapper::CreateThread(const std::shared_ptr<cOrvaneThreadPool>& ThreadPool,
                                        std::int32_t ThreadIdxZeroBased) {
    Index = ThreadIdxZeroBased;
    ParentPool = ThreadPool;
    const std::string LibraryPath = BasePath() + "OrvaneThread.so";
    const std::string ClassName = "cOrvaneThread";
    try {
        // The worker is created before SetTH is entered, so a failed creation leaves TH as it was,
        // while Index and ParentPool already hold the new values.
        SetTH(KitThreads->CreateWorker(ThreadKey(this), LibraryPath, ClassName, 0));
    } catch (const std::exception& Failure) {
        // The kit names the library; which of the view's workers it was is known only here.
        throw std::runtime_error("worker " + std::to_string(Index) + ": " + Failure.what());
    }
}

void cOrvaneThreadWrapper::CalcBand(const modBandContract::cBandMethod& Method,
                                    const modBandContract::cBandRequest& Request) {
    if (!TH) return;
    // Kept for BandContractBreach, which measures the answer's row stride against it; it has to be
    // set before the call goes out.
    RequestedRowWidth = Request.RowWidth;
    TH->CallAsync(Method.Name, modBandContract::cBandValues(Method, Request));
}

// RequestedRowWidth stays untouched here and in the other orbit requests, as their results carry
// no rows to measure.
void cOrvaneThreadWrapper::CalcReferenceOrbit(const std::string& CentreX, const std::string& CentreY,
                                              std::int32_t PrecisionBits, std::int32_t StepLimit) {
    if (!TH) return;
    const Variant Values[] = {Variant(CentreX), Variant(CentreY), Variant(PrecisionBits), Variant(StepLimit)};
    TH->CallAsync(DeepBand::ReferenceOrbitMethod, Values);
}

void cOrvaneThreadWrapper::CalcPictureOrbit(const std::string& CentreX, const std::string& CentreY,
                                            std::int32_t PrecisionBits, std::int32_t StepLimit, cWide Dx0,
                                            cWide Dy0, cWide xStep, cWide yStep, std::int32_t Columns,
                                            std::int32_t Rows) {
    if (!TH) return;
    const auto Values = DeepBand::PictureOrbitValuesOf(CentreX, CentreY, PrecisionBits, StepLimit, Dx0, Dy0,
                                                       xStep, yStep, Columns, Rows);
    TH->CallAsync(DeepBand::PictureOrbitMethod, Values);
}

void cOrvaneThreadWrapper::CalcLongerOrbit(const Variant& Orbit, std::int32_t StepLimit) {
    if (!TH) return;
    const Variant Values[] = {Orbit, Variant(StepLimit)};
    TH->CallAsync(DeepBand::LongerOrbitMethod, Values);
}

void cOrvaneThreadWrapper::CalcSkipTable(const Variant& Orbit, cWide Bound) {
    if (!TH) return;
    // The bound travels as two values so that it keeps a range no double has: 1536 held as
    // mantissa 1.5 and exponent 10 is sent as 1.5 and 10.
    const Variant Values[] = {Orbit, Variant(Bound.Mantissa), Variant(Bound.Exponent)};
    TH->CallAsync(DeepBand::SkipTableMethod, Values);
}

void cOrvaneThreadWrapper::CalcOrvaneDeepPart(std::int32_t RowStartIdx, std::int32_t RowCount,
                                              std::int32_t RowWidth, const Variant& Orbit, cWide Dx0,
                                              cWide Dy0, cWide xStep, cWide yStep, std::int32_t StepLimit) {
    if (!TH) return;
    // Deep bands come back through the same check as plain ones, so they must record their width
    // too.
    RequestedRowWidth = RowWidth;
    const auto Values =
        DeepBand::DeepPartValuesOf(RowStartIdx, RowCount, RowWidth, Orbit, Dx0, Dy0, xStep, yStep, StepLimit);
    TH->CallAsync(DeepBand::DeepPartMethod, Values);
}

void cOrvaneThreadWrapper::SetTH(std::shared_ptr<cWorkerHandle> Handle) {
    TH = std::move(Handle);
    // An empty handle gets an empty subscription, which replaces and thereby ends the previous
    // one.
    THMethodFinished = TH ? TH->Events.MethodFinished.Subscribe(
                                std::bind_front(&cOrvaneThreadWrapper::TH_MethodFinished, this))
                          : cSubscription();
}

// Sorts the answer by method name into orbit, band or neither, then checks it and passes it to the
// pool.
void cOrvaneThreadWrapper::TH_MethodFinished(const std::string& MethodName, const Variant& Result,
                                             const std::string& ErrString, const std::string& ErrSource,
                                             std::int32_t ErrNumber) {
    const bool Orbit = MethodName == DeepBand::ReferenceOrbitMethod ||
                       MethodName == DeepBand::PictureOrbitMethod ||
                       MethodName == DeepBand::SkipTableMethod || MethodName == DeepBand::LongerOrbitMethod;
    // This test comes before the error check, so even a failure of an unrelated method is ignored
    // here.
    if (modBandContract::FindBandMethod(MethodName) == nullptr && MethodName != DeepBand::DeepPartMethod &&
        !Orbit)
        return;
    // A failed band carries no rows; its failure goes back to the kit's event delivery, which reports
    // it once, in the worker's own words rather than as an unreadable result.
    if (ErrNumber != 0)
        throw std::runtime_error(std::string(Orbit ? "the reference orbit" : "the band") + " of worker " +
                                 std::to_string(Index) + " failed in " + ErrSource + ": " + ErrString);
    if (Orbit) {
        // Only the presence of an object is tested; the pool receives the Variant itself.
        if (!Result.ToObject())
            throw std::runtime_error("the reference orbit of worker " + std::to_string(Index) +
                                     " is no object");
        auto Self = std::static_pointer_cast<cOrvaneThreadWrapper>(shared_from_this());
        // The local copy keeps the pool alive through its own call, even if a subscriber makes the
        // wrapper let go of it.
        auto Pool = ParentPool;
        if (Pool) Pool->RaiseOrbitFinished(Self, Result);
        return;
    }
    const modBandContract::cBandResult Band = modBandContract::ResultOf(Result);
    // The view copies the rows from these values alone: a band outside the contract is failed as a
    // band of a failing worker is, before anything reads or writes by it.
    if (const std::string Breach = BandContractBreach(Band); !Breach.empty())
        throw std::runtime_error("the band of worker " + std::to_string(Index) + " is refused: " + Breach);
    // A subscriber may drop the last list that holds this wrapper (a new view list) while it runs.
    Last = Band;
    auto Self = std::static_pointer_cast<cOrvaneThreadWrapper>(shared_from_this());
    auto Pool = ParentPool;
    if (Pool) Pool->RaiseRowsFinished(Self, Band.pRow, Band.RowStartIdx, Band.RowCount, Band.RowStride);
}

// Returns the first breach found, worded to follow "is refused: " in the caller's message.
std::string cOrvaneThreadWrapper::BandContractBreach(const modBandContract::cBandResult& Band) const {
    using modBandContract::BandRows;
    if (Band.pRow == 0) return "its address is null";
    if (Band.RowStartIdx < 0) return "its first row " + std::to_string(Band.RowStartIdx) + " is negative";
    if (Band.RowCount < 1 || Band.RowCount > BandRows)
        return "its row count " + std::to_string(Band.RowCount) + " is outside 1 to " +
               std::to_string(BandRows);
    // Four bytes a pixel, computed in 64 bits because a width of 536870912 would already overflow
    // 32. A width of 800 needs a stride of at least 3200; a larger one is accepted as padding.
    const std::int64_t RowBytes = std::int64_t{4} * RequestedRowWidth;
    if (Band.RowStride < RowBytes)
        return "its rows are " + std::to_string(Band.RowStride) + " bytes apart, fewer than the " +
               std::to_string(RowBytes) + " of a row of " + std::to_string(RequestedRowWidth) + " pixels";
    return {};
}

Variant cOrvaneThreadWrapper::GetProperty(std::string_view Name) {
    if (Name == "TH") return Variant(TH);
    return cDispatch::GetProperty(Name);
}

// Only names in the band contract are handled here; the rest, deep requests included, go to the
// base class.
Variant cOrvaneThreadWrapper::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    const modBandContract::cBandMethod* Method = modBandContract::FindBandMethod(Name);
    if (Method == nullptr) return cDispatch::CallMethod(Name, Args);
    // The count is checked before RequestOf reads the values by position.
    ExpectArguments(Name, Args, Method->ValueCount);
    CalcBand(*Method, modBandContract::RequestOf(*Method, Args));
    // Empty because the call is only queued; the rows arrive later through TH_MethodFinished.
    return {};
}
