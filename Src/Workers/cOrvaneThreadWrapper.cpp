#include "Workers/cOrvaneThreadWrapper.h"

#include "App/modMain.h"
#include "Workers/cOrvaneThreadPool.h"

#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace {

// The most rows a band has: a worker's buffer holds no more.
constexpr std::int32_t MaxBandRows = 8;

} // namespace

cOrvaneThreadWrapper::~cOrvaneThreadWrapper() {
    if (TH) TH->Shutdown(3.0);
    SetTH(nullptr);
    ParentPool.reset();
}

std::string cOrvaneThreadWrapper::ThreadKey(const void* Address) {
    // The address at its full width: a 32-bit text would repeat across the address space.
    return "OrvaneThread_" + std::to_string(static_cast<std::int64_t>(gettid())) +
           std::to_string(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(Address)));
}

void cOrvaneThreadWrapper::CreateThread(const std::shared_ptr<cOrvaneThreadPool>& ThreadPool,
                                        std::int32_t ThreadIdxZeroBased) {
    Index = ThreadIdxZeroBased;
    ParentPool = ThreadPool;
    const std::string LibraryPath = BasePath() + "OrvaneThread.so";
    const std::string ClassName = "cOrvaneThread";
    try {
        SetTH(KitThreads->CreateWorker(ThreadKey(this), LibraryPath, ClassName, 0));
    } catch (const std::exception& Failure) {
        // The kit names the library; which of the view's workers it was is known only here.
        throw std::runtime_error("worker " + std::to_string(Index) + ": " + Failure.what());
    }
}

void cOrvaneThreadWrapper::CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount,
                                          std::int32_t RowWidth, double MX, double MY, double xStep,
                                          double yStep) {
    if (!TH) return;
    RequestedRowWidth = RowWidth;
    const Variant Args[] = {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep};
    TH->CallAsync("CalcOrvanePart", Args);
}

void cOrvaneThreadWrapper::CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount,
                                                 std::int32_t RowWidth, double MX, double MY, double xStep,
                                                 double yStep, std::int32_t StepLimit) {
    if (!TH) return;
    RequestedRowWidth = RowWidth;
    const Variant Args[] = {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit};
    TH->CallAsync("CalcOrvanePartAtLimit", Args);
}

void cOrvaneThreadWrapper::SetTH(std::shared_ptr<cWorkerHandle> Handle) {
    TH = std::move(Handle);
    THMethodFinished = TH ? TH->Events.MethodFinished.Subscribe(
                                std::bind_front(&cOrvaneThreadWrapper::TH_MethodFinished, this))
                          : cSubscription();
}

void cOrvaneThreadWrapper::TH_MethodFinished(const std::string& MethodName, const Variant& Result,
                                             const std::string& ErrString, const std::string& ErrSource,
                                             std::int32_t ErrNumber) {
    if (MethodName != "CalcOrvanePart" && MethodName != "CalcOrvanePartAtLimit") return;
    // A failed band carries no rows; its failure goes back to the kit's event delivery, which reports
    // it once, in the worker's own words rather than as an unreadable result.
    if (ErrNumber != 0)
        throw std::runtime_error("the band of worker " + std::to_string(Index) + " failed in " + ErrSource +
                                 ": " + ErrString);
    const std::intptr_t pRow = Result.Element(0).ToIntPtr();
    const std::int32_t RowStartIdx = Result.Element(1).ToInt32();
    const std::int32_t RowCount = Result.Element(2).ToInt32();
    const std::int32_t RowStride = Result.Element(3).ToInt32();
    // The view copies the rows from these values alone: a band outside the contract is failed as a
    // band of a failing worker is, before anything reads or writes by it.
    if (const std::string Breach = BandContractBreach(pRow, RowStartIdx, RowCount, RowStride);
        !Breach.empty())
        throw std::runtime_error("the band of worker " + std::to_string(Index) + " is refused: " + Breach);
    // A subscriber may drop the last list that holds this wrapper (a new view list) while it runs.
    auto Self = std::static_pointer_cast<cOrvaneThreadWrapper>(shared_from_this());
    auto Pool = ParentPool;
    if (Pool) Pool->RaiseRowsFinished(Self, pRow, RowStartIdx, RowCount, RowStride);
}

std::string cOrvaneThreadWrapper::BandContractBreach(std::intptr_t pRow, std::int32_t RowStartIdx,
                                                     std::int32_t RowCount, std::int32_t RowStride) const {
    if (pRow == 0) return "its address is null";
    if (RowStartIdx < 0) return "its first row " + std::to_string(RowStartIdx) + " is negative";
    if (RowCount < 1 || RowCount > MaxBandRows)
        return "its row count " + std::to_string(RowCount) + " is outside 1 to " +
               std::to_string(MaxBandRows);
    const std::int64_t RowBytes = std::int64_t{4} * RequestedRowWidth;
    if (RowStride < RowBytes)
        return "its rows are " + std::to_string(RowStride) + " bytes apart, fewer than the " +
               std::to_string(RowBytes) + " of a row of " + std::to_string(RequestedRowWidth) + " pixels";
    return {};
}

Variant cOrvaneThreadWrapper::GetProperty(std::string_view Name) {
    if (Name == "TH") return Variant(TH);
    return cDispatch::GetProperty(Name);
}

Variant cOrvaneThreadWrapper::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    if (Name == "CalcOrvanePart") {
        ExpectArguments(Name, Args, 7);
        CalcOrvanePart(Args[0].ToInt32(), Args[1].ToInt32(), Args[2].ToInt32(), Args[3].ToDouble(),
                       Args[4].ToDouble(), Args[5].ToDouble(), Args[6].ToDouble());
        return {};
    }
    if (Name == "CalcOrvanePartAtLimit") {
        ExpectArguments(Name, Args, 8);
        CalcOrvanePartAtLimit(Args[0].ToInt32(), Args[1].ToInt32(), Args[2].ToInt32(), Args[3].ToDouble(),
                              Args[4].ToDouble(), Args[5].ToDouble(), Args[6].ToDouble(), Args[7].ToInt32());
        return {};
    }
    return cDispatch::CallMethod(Name, Args);
}
