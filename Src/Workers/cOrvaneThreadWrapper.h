#pragma once
// One worker thread of the pool: it sends band requests to its worker by method name and turns
// each finished band into one RowsFinished of its pool, and each finished reference orbit of a deep
// picture into one OrbitFinished. Reached by name: "TH", "CalcOrvanePart" and
// "CalcOrvanePartAtLimit".

#include "Kit.h"
#include "modBandContract.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class cOrvaneThreadPool;

class cOrvaneThreadWrapper : public cDispatch {
public:
    cOrvaneThreadWrapper() = default;
    // Shuts the worker down (when there is one), then lets go of the handle and of the pool.
    ~cOrvaneThreadWrapper() override;

    std::string_view ClassName() const override { return "cOrvaneThreadWrapper"; }

    // Starts this wrapper's worker thread, hosting a cOrvaneThread of the worker library, and keeps
    // ThreadPool (counted) to report bands to.
    void CreateThread(const std::shared_ptr<cOrvaneThreadPool>& ThreadPool, std::int32_t ThreadIdxZeroBased);
    // The worker's handle ("TH"); empty until CreateThread has one.
    const std::shared_ptr<cWorkerHandle>& GetTH() const { return TH; }
    // The index given to CreateThread.
    std::int32_t ThreadIdx() const { return Index; }
    // Queues Request with the worker as the band method Method and returns at once; nothing when
    // there is no worker.
    void CalcBand(const modBandContract::cBandMethod& Method, const modBandContract::cBandRequest& Request);
    // Queues Request as the band method that the band contract sends it with.
    void CalcBand(const modBandContract::cBandRequest& Request) {
        CalcBand(modBandContract::MethodFor(Request), Request);
    }
    // The band request at the default step limit, sent as the worker's CalcOrvanePart.
    void CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth, double MX,
                        double MY, double xStep, double yStep) {
        CalcBand(modBandContract::CalcOrvanePart, {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep});
    }
    // The same band request at the step limit StepLimit, sent as the worker's CalcOrvanePartAtLimit.
    void CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                               double MX, double MY, double xStep, double yStep, std::int32_t StepLimit) {
        CalcBand(modBandContract::CalcOrvanePartAtLimit,
                 {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit});
    }

    // A number of the deep band request: Mantissa * 2^Exponent exactly, far beyond doubles' range.
    using cWide = DeepBand::cWide;
    // Queues the reference orbit of a deep picture with the worker ("CalcReferenceOrbit"): the point
    // (CentreX, CentreY) in MPFR's exact hexadecimal text, iterated in PrecisionBits bits up to
    // StepLimit steps. Nothing when there is no worker.
    void CalcReferenceOrbit(const std::string& CentreX, const std::string& CentreY,
                            std::int32_t PrecisionBits, std::int32_t StepLimit);
    // The same for the picture of Columns x Rows whose pixel (col, row) lies at the point plus (Dx0 +
    // col * xStep, Dy0 + row * yStep) ("CalcPictureOrbit"): the orbit names a pixel to take as the
    // reference instead where it escapes before the picture's deepest pixels.
    void CalcPictureOrbit(const std::string& CentreX, const std::string& CentreY, std::int32_t PrecisionBits,
                          std::int32_t StepLimit, cWide Dx0, cWide Dy0, cWide xStep, cWide yStep,
                          std::int32_t Columns, std::int32_t Rows);
    // Queues a reference orbit that stopped at its step limit computed on to StepLimit
    // ("CalcLongerOrbit"); its result comes as an OrbitFinished. Nothing when there is no worker.
    void CalcLongerOrbit(const Variant& Orbit, std::int32_t StepLimit);
    // Queues the skip table of a reference orbit ("CalcSkipTable") for pictures whose |Re dc| + |Im dc|
    // stays below Bound; its result, an orbit that carries the table, comes as an OrbitFinished too.
    // Nothing when there is no worker.
    void CalcSkipTable(const Variant& Orbit, cWide Bound);
    // Queues a deep band ("CalcOrvaneDeepPart"): rows RowStartIdx.. of RowWidth columns, pixel (col,
    // row) at the orbit's point plus (Dx0 + col * xStep, Dy0 + row * yStep). Nothing when there is no
    // worker.
    void CalcOrvaneDeepPart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                            const Variant& Orbit, cWide Dx0, cWide Dy0, cWide xStep, cWide yStep,
                            std::int32_t StepLimit);

    // The band that the latest RowsFinished of this wrapper announced, with its counts and palettes'
    // addresses (0 when the worker keeps none); readable, as its rows are, until the next band is asked for.
    const modBandContract::cBandResult& LastBand() const { return Last; }

    // "OrvaneThread_" followed by the thread id and Address as signed 64-bit decimals: unique among
    // the live objects of a process and among processes running at once.
    static std::string ThreadKey(const void* Address);

    // "TH": the handle, or an empty object.
    Variant GetProperty(std::string_view Name) override;
    // Each band method of the band contract ("CalcOrvanePart" with its seven values,
    // "CalcOrvanePartAtLimit" with its eight), converted as the direct calls take them.
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override;

private:
    // Replaces the handle, moving the MethodFinished subscription from the old one to the new one.
    void SetTH(std::shared_ptr<cWorkerHandle> Handle);
    // A finished band method (a deep band too) becomes one RowsFinished of the pool, a finished
    // reference orbit one OrbitFinished; other methods are ignored. A failed band or orbit, and a band
    // outside the band contract, fails the handler and raises nothing.
    void TH_MethodFinished(const std::string& MethodName, const Variant& Result, const std::string& ErrString,
                           const std::string& ErrSource, std::int32_t ErrNumber);
    // Why a band result breaks the band contract (a null address, a negative first row, a row count
    // outside 1 to 8, rows closer than a row of the requested width), or empty when it keeps it.
    std::string BandContractBreach(const modBandContract::cBandResult& Band) const;

    // The wrapper is subscribed to its MethodFinished while it holds it.
    std::shared_ptr<cWorkerHandle> TH;
    cSubscription THMethodFinished;
    std::int32_t Index = 0;
    // The row width of the latest request. In the view's chain a wrapper has one band outstanding, and
    // what was asked before a cancellation never arrives, so a band answers the latest request.
    std::int32_t RequestedRowWidth = 0;
    modBandContract::cBandResult Last;
    std::shared_ptr<cOrvaneThreadPool> ParentPool;
};
