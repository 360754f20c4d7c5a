#include "cOrvaneThread.h"

#include "modRowKernel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

cOrvaneThread::cOrvaneThread() {
    modOrvane::BuildPalette(Palette);
}

Variant cOrvaneThread::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    const modBandContract::cBandMethod* Method = modBandContract::FindBandMethod(Name);
    if (Method == nullptr) UnknownMember("method", Name);
    ExpectArguments(Name, Args, Method->ValueCount);
    return CalcBand(*Method, modBandContract::RequestOf(*Method, Args));
}

Variant cOrvaneThread::CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                      double MX, double MY, double xStep, double yStep) {
    return CalcBand(modBandContract::CalcOrvanePart, {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep});
}

Variant cOrvaneThread::CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount,
                                             std::int32_t RowWidth, double MX, double MY, double xStep,
                                             double yStep, std::int32_t StepLimit) {
    return CalcBand(modBandContract::CalcOrvanePartAtLimit,
                    {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit});
}

Variant cOrvaneThread::CalcBand(const modBandContract::cBandMethod& Method,
                                const modBandContract::cBandRequest& Request) {
    if (!modBandContract::IsStepLimit(Request.StepLimit))
        throw std::invalid_argument("cOrvaneThread." + std::string(Method.Name) + ": " +
                                    modBandContract::StepLimitRefusal(Request.StepLimit));
    const std::int32_t RowCount = std::clamp(Request.RowCount, 1, MaxRows);
    // A band row has room for RowPixels pixels only; a wider request gets its first RowPixels columns.
    const std::int32_t Width = std::min(Request.RowWidth, RowPixels);
    for (std::int32_t k = 0; k < RowCount; ++k) {
        // The row index is summed in 64 bits: a band starting near the largest 32-bit row would overflow.
        const double y =
            static_cast<double>(std::int64_t{Request.RowStartIdx} + k) * Request.yStep + Request.MY;
        modRowKernel::CalcRowPixels(Palette.data(), Request.MX, Request.xStep, y, Width,
                                    &RowBuffer[k * RowPixels], Request.StepLimit);
    }
    const auto Address = reinterpret_cast<std::intptr_t>(RowBuffer.data());
    return modBandContract::ToVariant({Address, Request.RowStartIdx, RowCount, RowStride});
}
