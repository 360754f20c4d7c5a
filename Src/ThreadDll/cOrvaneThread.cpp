#include "cOrvaneThread.h"

#include "DeepBandContract.h"
#include "modRowKernel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

cOrvaneThread::cOrvaneThread() {
    modOrvane::BuildPalette(Palette);
}

Variant cOrvaneThread::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    if (Name == "CalcOrvanePart") {
        ExpectArguments(Name, Args, 7);
        return CalcOrvanePart(Args[0].ToInt32(), Args[1].ToInt32(), Args[2].ToInt32(), Args[3].ToDouble(),
                              Args[4].ToDouble(), Args[5].ToDouble(), Args[6].ToDouble());
    }
    if (Name == "CalcOrvanePartAtLimit") {
        ExpectArguments(Name, Args, 8);
        return CalcOrvanePartAtLimit(Args[0].ToInt32(), Args[1].ToInt32(), Args[2].ToInt32(),
                                     Args[3].ToDouble(), Args[4].ToDouble(), Args[5].ToDouble(),
                                     Args[6].ToDouble(), Args[7].ToInt32());
    }
    UnknownMember("method", Name);
}

Variant cOrvaneThread::CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                      double MX, double MY, double xStep, double yStep) {
    return CalcBand(RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, modOrvane::DefaultStepLimit);
}

Variant cOrvaneThread::CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount,
                                             std::int32_t RowWidth, double MX, double MY, double xStep,
                                             double yStep, std::int32_t StepLimit) {
    if (!modOrvane::IsStepLimit(StepLimit))
        throw std::invalid_argument("cOrvaneThread.CalcOrvanePartAtLimit: the step limit " +
                                    std::to_string(StepLimit) + " is not 2^k - 1 from 1023 to " +
                                    std::to_string(modOrvane::MaxStepLimit));
    return CalcBand(RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit);
}

Variant cOrvaneThread::CalcBand(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                double MX, double MY, double xStep, double yStep, std::int32_t StepLimit) {
    RowCount = std::clamp(RowCount, 1, MaxRows);
    // A band row has room for RowPixels pixels only; a wider request gets its first RowPixels columns.
    const std::int32_t Width = std::min(RowWidth, RowPixels);
    for (std::int32_t k = 0; k < RowCount; ++k) {
        // The row index is summed in 64 bits: a band starting near the largest 32-bit row would overflow.
        const double y = static_cast<double>(std::int64_t{RowStartIdx} + k) * yStep + MY;
        modRowKernel::CalcRowPixels(Palette.data(), MX, xStep, y, Width, &RowBuffer[k * RowPixels],
                                    StepLimit);
    }
    return Variant(Variant::Array{Variant::FromAddress(RowBuffer.data()), Variant(RowStartIdx),
                                  Variant(RowCount), Variant(RowStride)});
}
