/*
 * Answers calls by name on a worker: it checks the arguments, computes a band of pixel rows or
 * makes a reference orbit, and returns the result as a Variant. Plain bands go through CalcBand,
 * which fills CountBuffer and then colours RowBuffer from it, or hands over to CalcSmoothBand,
 * which fills SmoothBuffer as well. Deep bands need an orbit object first, made by
 * CalcReferenceOrbit or CalcPictureOrbit and optionally passed on through CalcLongerOrbit or
 * CalcSkipTable. A band result carries addresses of this object's own buffers, not copies, so it
 * must be read before the next band overwrites them. Long work is handed Stop, so the host can end
 * it early.
 */
#include "cOrvaneThread.h"

#include "cDeepOrbit.h"
#include "modDeepBand.h"
#include "modDeepNucleus.h"
#include "modDeepOrbit.h"
#include "modDeepRecount.h"
#include "modPalettes.h"
#include "modRowKernel.h"

#include <algorithm>
#include <stdexcept>
#include <string>

// Palettes are built before the first call because BandResult hands out the address of Palettes
// with each band; their contents must not change afterwards.
cOrvaneThread::cOrvaneThread() {
    modOrvane::BuildPalette(Palette);
    for (std::int32_t Index = 0; Index < modBandContract::PaletteCount; ++Index)
        modPalettes::BuildPalette(Index, Palettes[Index]);
}

// Deep methods are matched by name first, and whatever is left is looked up in the band contract's
// table. Each branch checks the argument count before it indexes Args.
Variant cOrvaneThread::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    if (Name == DeepBand::ReferenceOrbitMethod) {
        ExpectArguments(Name, Args, 4);
        return CalcReferenceOrbit(Args[0].ToText(), Args[1].ToText(), Args[2].ToInt32(), Args[3].ToInt32());
    }
    if (Name == DeepBand::PictureOrbitMethod) {
        ExpectArguments(Name, Args, 14);
        // A wide number travels as two neighbouring arguments, mantissa then exponent, so Wide(4)
        // reads 4 and 5 and the four numbers take 4 to 11. FromParts throws for a mantissa that is
        // not finite or an exponent out of range, before any orbit is computed.
        const auto Wide = [&Args](std::size_t Mantissa) {
            return cFloat53Exp32::FromParts(Args[Mantissa].ToDouble(), Args[Mantissa + 1].ToInt32());
        };
        return CalcPictureOrbit(
            Args[0].ToText(), Args[1].ToText(), Args[2].ToInt32(), Args[3].ToInt32(),
            {Wide(4), Wide(6), Wide(8), Wide(10), Args[12].ToInt32(), Args[13].ToInt32()});
    }
    if (Name == DeepBand::LongerOrbitMethod) {
        ExpectArguments(Name, Args, 2);
        return CalcLongerOrbit(Args[0], Args[1].ToInt32());
    }
    if (Name == DeepBand::SkipTableMethod) {
        ExpectArguments(Name, Args, 3);
        return CalcSkipTable(Args[0], cFloat53Exp32::FromParts(Args[1].ToDouble(), Args[2].ToInt32()));
    }
    if (Name == DeepBand::DeepPartMethod) {
        using namespace DeepBand;
        ExpectArguments(Name, Args, DeepPartValues);
        // Here both positions come from the DeepBand constants, so the two halves of a number need
        // not be neighbours.
        const auto Wide = [&Args](std::int32_t Mantissa, std::int32_t Exponent) {
            return cFloat53Exp32::FromParts(Args[Mantissa].ToDouble(), Args[Exponent].ToInt32());
        };
        return CalcOrvaneDeepPart(Args[DeepBand::RowStartIdx].ToInt32(), Args[DeepBand::RowCount].ToInt32(),
                                  Args[DeepBand::RowWidth].ToInt32(), Args[DeepBand::Orbit],
                                  Wide(Dx0Mantissa, Dx0Exponent), Wide(Dy0Mantissa, Dy0Exponent),
                                  Wide(xStepMantissa, xStepExponent), Wide(yStepMantissa, yStepExponent),
                                  Args[DeepBand::StepLimit].ToInt32());
    }
    const modBandContract::cBandMethod* Method = modBandContract::FindBandMethod(Name);
    // UnknownMember must not return, since Method is dereferenced right after it.
    if (Method == nullptr) UnknownMember("method", Name);
    ExpectArguments(Name, Args, Method->ValueCount);
    return CalcBand(*Method, modBandContract::RequestOf(*Method, Args));
}

Variant cOrvaneThread::CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                      double MX, double MY, double xStep, double yStep) {
    // The values not listed (step limit, first column, palette, colouring) keep the defaults of
    // cBandRequest, and CalcBand checks them like given ones.
    return CalcBand(modBandContract::CalcOrvanePart, {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep});
}

Variant cOrvaneThread::CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount,
                                             std::int32_t RowWidth, double MX, double MY, double xStep,
                                             double yStep, std::int32_t StepLimit) {
    return CalcBand(modBandContract::CalcOrvanePartAtLimit,
                    {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit});
}

Variant cOrvaneThread::CalcOrvaneTile(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                      double MX, double MY, double xStep, double yStep,
                                      std::int32_t StepLimit, std::int32_t ColStartIdx) {
    return CalcBand(modBandContract::CalcOrvaneTile,
                    {RowStartIdx, RowCount, RowWidth, MX, MY, xStep, yStep, StepLimit, ColStartIdx});
}

// Every plain band ends up here, whether called by name or through the typed methods. The checks
// come before the first write, so a refused request leaves the buffers as the last band left them;
// Method serves only to name the call in the errors.
Variant cOrvaneThread::CalcBand(const modBandContract::cBandMethod& Method,
                                const modBandContract::cBandRequest& Request) {
    if (!modBandContract::IsStepLimit(Request.StepLimit))
        throw std::invalid_argument("cOrvaneThread." + std::string(Method.Name) + ": " +
                                    modBandContract::StepLimitRefusal(Request.StepLimit));
    if (Request.ColStartIdx < 0)
        throw std::invalid_argument("cOrvaneThread." + std::string(Method.Name) + ": the first column " +
                                    std::to_string(Request.ColStartIdx) + " is negative");
    if (Request.Palette < 0 || Request.Palette >= modBandContract::PaletteCount)
        throw std::invalid_argument("cOrvaneThread." + std::string(Method.Name) + ": the palette " +
                                    std::to_string(Request.Palette) + " is not 0 to " +
                                    std::to_string(modBandContract::PaletteCount - 1));
    if (Request.Colouring != modBandContract::CountColouring &&
        Request.Colouring != modBandContract::SmoothColouring)
        throw std::invalid_argument("cOrvaneThread." + std::string(Method.Name) + ": the colouring " +
                                    std::to_string(Request.Colouring) + " is neither 0 nor 1");
    const modOrvane::cPalette& Colours = Request.Palette == 0 ? Palette : Palettes[Request.Palette];
    // A count outside the band is adjusted, not refused: 0 becomes 1 and anything above MaxRows
    // becomes MaxRows. The result reports the adjusted count, so the caller must go by that one.
    const std::int32_t RowCount = std::clamp(Request.RowCount, 1, MaxRows);
    // A band row has room for RowPixels pixels only; a wider request gets its first RowPixels columns.
    const std::int32_t Width = std::min(Request.RowWidth, RowPixels);
    if (Request.Colouring == modBandContract::SmoothColouring)
        return CalcSmoothBand(Request, Colours, RowCount, Width);
    for (std::int32_t k = 0; k < RowCount; ++k) {
        // The row index is summed in 64 bits: a band starting near the largest 32-bit row would overflow.
        const double y =
            static_cast<double>(std::int64_t{Request.RowStartIdx} + k) * Request.yStep + Request.MY;
        // Rows lie RowPixels apart in the buffer even when Width is smaller, so row 2 starts at 2
        // * RowPixels and the pixels past Width keep their old values.
        modRowKernel::CalcRowPixelsFrom(nullptr, Request.MX, Request.xStep, y, Request.ColStartIdx, Width,
                                        &CountBuffer[k * RowPixels], Request.StepLimit, Stop);
        ColourRow(Colours, k, Width);
    }
    return BandResult(Request.RowStartIdx, RowCount);
}

// Relies on CalcBand having checked Request and limited RowCount and Width. Counts are stored
// beside the smooth values, but the colour comes from the smooth value alone.
Variant cOrvaneThread::CalcSmoothBand(const modBandContract::cBandRequest& Request,
                                      const modOrvane::cPalette& Colours, std::int32_t RowCount,
                                      std::int32_t Width) {
    for (std::int32_t k = 0; k < RowCount; ++k) {
        const double y =
            static_cast<double>(std::int64_t{Request.RowStartIdx} + k) * Request.yStep + Request.MY;
        for (std::int32_t Col = 0; Col < Width; ++Col) {
            // Polled before each pixel; a requested stop leaves by exception, with the band partly
            // written and no result returned.
            Stop->ThrowIfRequested();
            // The same x as the row kernel's: the column of the whole row times the step, then the sum.
            const double x =
                static_cast<double>(std::int64_t{Request.ColStartIdx} + Col) * Request.xStep + Request.MX;
            // A point proven never to leave the circle of radius 2 never reaches the larger one either.
            const modOrvane::cSmoothCount Smooth =
                modRowKernel::ProvablyInside(x, y)
                    ? modOrvane::cSmoothCount{0, modBandContract::NoSmoothValue}
                    : modOrvane::SmoothCount(x, y, Request.StepLimit);
            const std::size_t At = static_cast<std::size_t>(k) * RowPixels + static_cast<std::size_t>(Col);
            CountBuffer[At] = static_cast<std::uint32_t>(Smooth.Count);
            SmoothBuffer[At] = Smooth.Value;
            RowBuffer[At] = modBandContract::SmoothColourOf(Colours, Smooth.Value, 0);
        }
    }
    // BandResult packs the six values that both kinds of band share; they are unpacked here to add
    // the address of the smooth values, then packed again.
    modBandContract::cBandResult Result =
        modBandContract::ResultOf(BandResult(Request.RowStartIdx, RowCount));
    Result.pSmooth = reinterpret_cast<std::intptr_t>(SmoothBuffer.data());
    return modBandContract::ToVariant(Result);
}

void cOrvaneThread::ColourRow(const modOrvane::cPalette& Colours, std::int32_t k, std::int32_t Width) {
    const std::uint32_t* Counts = &CountBuffer[k * RowPixels];
    std::uint32_t* Row = &RowBuffer[k * RowPixels];
    // Masking with 255 wraps the count into the palette: 255 and 1023 both take entry 255, and 256
    // takes entry 0.
    for (std::int32_t Col = 0; Col < Width; ++Col)
        Row[Col] = Colours[Counts[Col] & 255u];
}

Variant cOrvaneThread::BandResult(std::int32_t RowStartIdx, std::int32_t RowCount) const {
    return modBandContract::ToVariant({reinterpret_cast<std::intptr_t>(RowBuffer.data()), RowStartIdx,
                                       RowCount, RowStride,
                                       reinterpret_cast<std::intptr_t>(CountBuffer.data()),
                                       reinterpret_cast<std::intptr_t>(Palettes.data())});
}

Variant cOrvaneThread::CalcReferenceOrbit(const std::string& CentreX, const std::string& CentreY,
                                          std::int32_t PrecisionBits, std::int32_t StepLimit) {
    return Variant(std::make_shared<cDeepOrbit>(
        modDeepOrbit::Compute(CentreX, CentreY, PrecisionBits, StepLimit, *Stop)));
}

Variant cOrvaneThread::CalcPictureOrbit(const std::string& CentreX, const std::string& CentreY,
                                        std::int32_t PrecisionBits, std::int32_t StepLimit,
                                        const modDeepReference::cPicture& Picture) {
    auto Orbit = modDeepNucleus::PictureOrbit(CentreX, CentreY, PrecisionBits, StepLimit, Picture, *Stop);
    // Choose must run before the next line moves Orbit away. It judges the orbit that PictureOrbit
    // returned, which may belong to a nucleus and not to the given centre.
    const modDeepReference::cChoice Better = modDeepReference::Choose(*Orbit, Picture, *Stop);
    return Variant(std::make_shared<cDeepOrbit>(std::move(Orbit), nullptr, Better));
}

// The held orbit is only read, so workers still using it are not disturbed. The new object starts
// without a skip table, so one has to be made again with CalcSkipTable.
Variant cOrvaneThread::CalcLongerOrbit(const Variant& Orbit, std::int32_t StepLimit) {
    const auto Held = Orbit.As<cDeepOrbit>();
    if (!Held) throw std::invalid_argument("cOrvaneThread.CalcLongerOrbit: no reference orbit was given");
    return Variant(std::make_shared<cDeepOrbit>(modDeepOrbit::Extend(Held->Points(), StepLimit, *Stop)));
}

Variant cOrvaneThread::CalcSkipTable(const Variant& Orbit, cFloat53Exp32 DcBound) {
    const auto Held = Orbit.As<cDeepOrbit>();
    if (!Held) throw std::invalid_argument("cOrvaneThread.CalcSkipTable: no reference orbit was given");
    if (!(DcBound.Mantissa() > 0.0))
        throw std::invalid_argument(
            "cOrvaneThread.CalcSkipTable: the bound of the differences is not above 0");
    // The new object shares the points with the old one and adds only the table. The better pixel
    // is not carried over; it is read from the object CalcPictureOrbit returned.
    return Variant(std::make_shared<cDeepOrbit>(
        Held->SharedPoints(),
        std::make_shared<const cBlaTable>(modDeepBand::TableOf(Held->Points(), DcBound, *Stop))));
}

Variant cOrvaneThread::CalcOrvaneDeepPart(std::int32_t RowStartIdx, std::int32_t RowCount,
                                          std::int32_t RowWidth, const Variant& Orbit, cFloat53Exp32 Dx0,
                                          cFloat53Exp32 Dy0, cFloat53Exp32 xStep, cFloat53Exp32 yStep,
                                          std::int32_t StepLimit) {
    const auto Held = Orbit.As<cDeepOrbit>();
    if (!Held) throw std::invalid_argument("cOrvaneThread.CalcOrvaneDeepPart: no reference orbit was given");
    const modDeepOrbit::cOrbit& Points = Held->Points();
    // Checked before any pixel is written: an orbit too short for the limit is refused, and the
    // caller can lengthen it with CalcLongerOrbit.
    if (!Points.Serves(StepLimit))
        throw std::invalid_argument("cOrvaneThread.CalcOrvaneDeepPart: the step limit " +
                                    std::to_string(StepLimit) + " needs more points than the orbit's " +
                                    std::to_string(Points.Points()) + " (its limit " +
                                    std::to_string(Points.StepLimit) + ")");
    RowCount = std::clamp(RowCount, 1, MaxRows);
    // A band row has room for RowPixels pixels only; a wider request gets its first RowPixels columns.
    const std::int32_t Width = std::min(RowWidth, RowPixels);
    const cBlaTable* Table = Held->SkipTable();
    // A table that skips nothing is treated like none at all: the band gets null in both cases.
    modDeepBand::cBand Band(Points, Dx0, Dy0, xStep, yStep, Table && Table->SkipsAny() ? Table : nullptr);
    Band.Limit = StepLimit;
    // A periodic orbit lets the band prove pixels inside, and end the pixels about them at once.
    modDeepInterior::cProven Proven;
    // Proven outlives the row loop, so what one row proves is at hand for the later rows of this
    // band, but not for the next call.
    if (Points.Period > 0) Band.Proven = &Proven;
    // The band's recounts wait for its other pixels and then take every core, so that a row of them
    // does not hold this worker alone while the others are idle.
    std::vector<modDeepBand::cWaiting> Waiting;
    Band.Waiting = &Waiting;
    modDeepBand::cStopPoll Poll(*Stop);
    for (std::int32_t k = 0; k < RowCount; ++k)
        modDeepBand::CalcRow(nullptr, Band, std::int64_t{RowStartIdx} + k, Width, &CountBuffer[k * RowPixels],
                             Poll);
    // CountAll's result is matched to Waiting by index. Waiting holds picture rows, so the first
    // row is subtracted: with RowStartIdx 16, row 18 and column 5 go to 2 * RowPixels + 5.
    const std::vector<std::int32_t> Recounted = modDeepRecount::CountAll(Band, Waiting, *Stop);
    for (std::size_t i = 0; i < Waiting.size(); ++i)
        CountBuffer[static_cast<std::size_t>(Waiting[i].Row - RowStartIdx) * RowPixels +
                    static_cast<std::size_t>(Waiting[i].Col)] = static_cast<std::uint32_t>(Recounted[i]);
    // Colouring needs its own loop after the recounts, since a row coloured earlier would show
    // stale counts at its waiting pixels. Deep bands use Palette, number 0; the viewer can
    // recolour from the counts.
    for (std::int32_t k = 0; k < RowCount; ++k)
        ColourRow(Palette, k, Width);
    return BandResult(RowStartIdx, RowCount);
}
