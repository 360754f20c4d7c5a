#pragma once
// The worker object: one lives on each worker thread and computes bands of up to eight pixel rows
// into its own row buffer, which the viewer then reads in place through the address in the result.

#include "Dispatch.h"
#include "cCallStop.h"
#include "cFloat53Exp32.h"
#include "modBandContract.h"
#include "modDeepReference.h"
#include "modOrvane.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class cOrvaneThread : public cDispatch {
public:
    // The band's size, as the band contract sets it.
    static constexpr std::int32_t MaxRows = modBandContract::BandRows;
    static constexpr std::int32_t RowPixels = modBandContract::RowPixels;
    static constexpr std::int32_t RowStride = modBandContract::RowStride;

    // Builds the colour table; the row buffer starts all zero.
    cOrvaneThread();

    std::string_view ClassName() const override { return "cOrvaneThread"; }
    // Each band method of the band contract ("CalcOrvanePart" with its seven values,
    // "CalcOrvanePartAtLimit" with its eight, "CalcOrvaneTile" with its ten, "CalcOrvaneSmoothTile" with
    // its eleven), and the deep ones
    // ("CalcReferenceOrbit" with its four, "CalcOrvaneDeepPart" with its thirteen), the values converted
    // to their declared types.
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override;

    // Computes rows RowStartIdx to RowStartIdx + RowCount - 1 (RowCount clamped to 1..8), columns 0 to
    // RowWidth - 1 (at most RowPixels), into band rows 0.. of RowBuffer; other pixels keep their values.
    // Returns an array of four: the buffer's address (address-sized), RowStartIdx, the clamped
    // RowCount and RowStride.
    Variant CalcOrvanePart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth, double MX,
                           double MY, double xStep, double yStep);

    // CalcOrvanePart with the step limit StepLimit in place of 1023, which gives the same band as
    // CalcOrvanePart. A StepLimit that modBandContract::IsStepLimit refuses fails the call with an error
    // naming it, and no pixel is written.
    Variant CalcOrvanePartAtLimit(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                                  double MX, double MY, double xStep, double yStep, std::int32_t StepLimit);

    // One tile of a picture wider than a band row: CalcOrvanePartAtLimit's band of the picture's columns
    // ColStartIdx to ColStartIdx + RowWidth - 1, band column k holding the picture's column
    // ColStartIdx + k at x = (ColStartIdx + k) * xStep + MX, so the tiles of a row are the pixels of
    // the whole row. A negative ColStartIdx fails the call naming it, as a refused step limit does.
    Variant CalcOrvaneTile(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth, double MX,
                           double MY, double xStep, double yStep, std::int32_t StepLimit,
                           std::int32_t ColStartIdx);

    // The orbit of the reference point CentreX + CentreY i (texts of binary floating point numbers),
    // computed at PrecisionBits bits for StepLimit, as a cDeepOrbit object (see the band contract).
    Variant CalcReferenceOrbit(const std::string& CentreX, const std::string& CentreY,
                               std::int32_t PrecisionBits, std::int32_t StepLimit);

    // The orbit of the reference point CentreX + CentreY i as CalcReferenceOrbit, for the picture of
    // Picture.Columns x Picture.Rows whose pixels lie at that point plus Dx0 + col * xStep, Dy0 + row *
    // yStep: where it escapes before the picture's deepest pixels, it names the pixel to take instead
    // (BetterColumn, BetterRow; see modDeepReference); where the picture holds the nucleus of a
    // minibrot that the middle's orbit finds before it escapes, the orbit is the nucleus's, of one
    // period (Period, CentreX, CentreY; see modDeepNucleus).
    Variant CalcPictureOrbit(const std::string& CentreX, const std::string& CentreY,
                             std::int32_t PrecisionBits, std::int32_t StepLimit,
                             const modDeepReference::cPicture& Picture);

    // Orbit (a cDeepOrbit that stopped at its step limit) computed on to StepLimit from its last exact
    // point, as a new cDeepOrbit without a table: the orbit CalcReferenceOrbit makes at StepLimit.
    Variant CalcLongerOrbit(const Variant& Orbit, std::int32_t StepLimit);
    // Orbit's points with their bilinear approximation table for pictures whose |Re dc| + |Im dc|
    // stays below DcBound, as a new cDeepOrbit; fails for an Orbit that is none or a DcBound that is not
    // above 0.
    Variant CalcSkipTable(const Variant& Orbit, cFloat53Exp32 DcBound);

    // A deep band: like CalcOrvanePartAtLimit, with pixel (col, row) at the reference point of Orbit
    // plus (Dx0 + col * xStep, Dy0 + row * yStep). Orbit must be a cDeepOrbit made for StepLimit.
    Variant CalcOrvaneDeepPart(std::int32_t RowStartIdx, std::int32_t RowCount, std::int32_t RowWidth,
                               const Variant& Orbit, cFloat53Exp32 Dx0, cFloat53Exp32 Dy0,
                               cFloat53Exp32 xStep, cFloat53Exp32 yStep, std::int32_t StepLimit);

    // What a running call polls to stop early; never requested unless the host gives one.
    const cCallStop* Stop = &NeverStop;
    void SetCallStop(const cCallStop* HostStop) override {
        Stop = HostStop != nullptr ? HostStop : &NeverStop;
    }

    // Colour of each escape count modulo 256; built once, only read afterwards.
    modOrvane::cPalette Palette;
    // Every palette of the band contract, by its number (0 is Palette again); built once.
    std::array<modOrvane::cPalette, modBandContract::PaletteCount> Palettes{};
    // The escape counts of the last band, laid out as RowBuffer; the band's colours are taken from them,
    // and the viewer keeps them to colour the picture again without computing it.
    alignas(64) std::array<std::uint32_t, MaxRows * RowPixels> CountBuffer{};
    // The smooth values of the last smooth band, laid out as RowBuffer (modBandContract::SmoothStride).
    alignas(64) std::array<double, MaxRows * RowPixels> SmoothBuffer{};
    // Band row k occupies pixels k * RowPixels to k * RowPixels + RowPixels - 1. It is the last member
    // and keeps one address for the object's life, so the viewer may read it after each call.
    alignas(64) std::array<std::uint32_t, MaxRows * RowPixels> RowBuffer{};

private:
    static inline const cCallStop NeverStop{};

    // The smooth band of Request (see modBandContract's SmoothColourOf), coloured with Colours.
    Variant CalcSmoothBand(const modBandContract::cBandRequest& Request, const modOrvane::cPalette& Colours,
                           std::int32_t RowCount, std::int32_t Width);
    // Band row k's first Width colours, from its counts in CountBuffer.
    void ColourRow(const modOrvane::cPalette& Colours, std::int32_t k, std::int32_t Width);
    // The band result of the rows RowStartIdx.. (RowCount of them) just computed.
    Variant BandResult(std::int32_t RowStartIdx, std::int32_t RowCount) const;
    // The band of Request, called as Method; a step limit that is not allowed fails naming Method.
    Variant CalcBand(const modBandContract::cBandMethod& Method,
                     const modBandContract::cBandRequest& Request);
};
