#pragma once
// The band contract between the viewer and the worker library, in one place: the size of a band,
// the step limits a band may be computed with, what a band request holds and in which order its
// values travel, the methods that compute a band, and what a finished band returns. The worker
// library, the viewer's dispatch of bands to the workers and the view all read it here.

#include "LibraryInterface.h"
#include "Variant.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace modBandContract {

// A band is up to BandRows image rows; a worker's buffer holds RowPixels pixels for each of them,
// whatever the width of the request, so a band row starts RowStride bytes after the one before.
inline constexpr std::int32_t BandRows = 8;
inline constexpr std::int32_t RowPixels = 4096;
inline constexpr std::int32_t RowStride = RowPixels * 4;

// A deep band (a picture past the doubles' resolution) is DeepBandRows rows: its pixels cost about
// the same, row after row, so each band's rows are all a view waits for between two deliveries of a
// worker, and half a band shows new rows twice as often for a cost per band that is small beside
// the steps of its rows.
inline constexpr std::int32_t DeepBandRows = BandRows / 2;
static_assert(DeepBandRows >= 1 && DeepBandRows <= BandRows);

// The step limits a band may be computed with: 2^k - 1 from DefaultStepLimit, the limit of
// CalcOrvanePart, to MaxStepLimit (deep places need millions of steps; a count of steps still fits an
// int32 with room to spare). A caller may offer fewer of them: up to its own Top.
inline constexpr std::int32_t DefaultStepLimit = 1023;
inline constexpr std::int32_t MaxStepLimit = (1 << 30) - 1;

constexpr bool IsStepLimit(std::int64_t Limit, std::int64_t Top = MaxStepLimit) {
    return Limit >= DefaultStepLimit && Limit <= Top && ((Limit + 1) & Limit) == 0;
}
// "2^k - 1 from 1023 to Top", for messages that refuse another limit.
inline std::string StepLimitRule(std::int64_t Top = MaxStepLimit) {
    return "2^k - 1 from " + std::to_string(DefaultStepLimit) + " to " + std::to_string(Top);
}
// "the step limit Limit is not 2^k - 1 from 1023 to Top".
inline std::string StepLimitRefusal(std::int64_t Limit, std::int64_t Top = MaxStepLimit) {
    return "the step limit " + std::to_string(Limit) + " is not " + StepLimitRule(Top);
}

// The palettes a band may be coloured with, by their names: 0 is the default, the seven ramps of
// the viewer's own pictures; the others cycle through colour stops, a few times over the 256 counts.
inline constexpr const char* PaletteNames[] = {"Classic", "Fire",    "Ice", "Ocean",
                                               "Sunset",  "Rainbow", "Grey"};
inline constexpr std::int32_t PaletteCount = static_cast<std::int32_t>(std::size(PaletteNames));

// How a band's pixels are coloured: from the escape count and the palette (the default), or smoothly,
// from the continuous count of an iteration that runs on to a larger circle (see SmoothValue).
inline constexpr std::int32_t CountColouring = 0;
inline constexpr std::int32_t SmoothColouring = 1;

// One band: image rows RowStartIdx to RowStartIdx + RowCount - 1 (RowCount 1 to BandRows), columns
// ColStartIdx to ColStartIdx + RowWidth - 1 (RowWidth at most RowPixels), the pixel of column c and
// row r at the plane point (c * xStep + MX, r * yStep + MY), computed with StepLimit steps; band
// column k holds the image's column ColStartIdx + k. Only a tile of a picture wider than a band row
// starts past column 0 (ColStartIdx is 0 or more); its points keep the x of their column in the whole
// row, so the tiles of a row are the row computed at once.
struct cBandRequest {
    std::int32_t RowStartIdx = 0;
    std::int32_t RowCount = BandRows;
    std::int32_t RowWidth = 0;
    double MX = 0, MY = 0;
    double xStep = 0, yStep = 0;
    std::int32_t StepLimit = DefaultStepLimit;
    std::int32_t ColStartIdx = 0;
    // The palette the counts are coloured with: 0, the default, to PaletteCount - 1.
    std::int32_t Palette = 0;
    // CountColouring, the default, or SmoothColouring.
    std::int32_t Colouring = CountColouring;

    // Every value of the request, with its name, in the order in which the values travel: the one
    // place that lists them. A band method takes the first few of them. A request of another kind
    // (another struct) lists its own values the same way and serves its own methods.
    template <class cVisit> static constexpr void ForEachValue(cVisit&& Visit) {
        Visit("RowStartIdx", &cBandRequest::RowStartIdx);
        Visit("RowCount", &cBandRequest::RowCount);
        Visit("RowWidth", &cBandRequest::RowWidth);
        Visit("MX", &cBandRequest::MX);
        Visit("MY", &cBandRequest::MY);
        Visit("xStep", &cBandRequest::xStep);
        Visit("yStep", &cBandRequest::yStep);
        Visit("StepLimit", &cBandRequest::StepLimit);
        Visit("ColStartIdx", &cBandRequest::ColStartIdx);
        Visit("Palette", &cBandRequest::Palette);
        Visit("Colouring", &cBandRequest::Colouring);
    }
};

// The type a request's value travels as, and the conversion the receiving side applies to it.
template <class cValue> constexpr Variant::cType TypeOf() {
    if constexpr (std::is_same_v<cValue, std::int32_t>)
        return Variant::cType::Int32;
    else if constexpr (std::is_same_v<cValue, double>)
        return Variant::cType::Double;
    else if constexpr (std::is_same_v<cValue, std::string>)
        return Variant::cType::Text;
    else if constexpr (std::is_same_v<cValue, Variant::Object>)
        return Variant::cType::Object;
    else
        static_assert(std::is_same_v<cValue, void>,
                      "a request value of a new type needs its conversion here");
}
template <class cValue> cValue Converted(const Variant& Value) {
    if constexpr (std::is_same_v<cValue, std::int32_t>)
        return Value.ToInt32();
    else if constexpr (std::is_same_v<cValue, double>)
        return Value.ToDouble();
    else if constexpr (std::is_same_v<cValue, std::string>)
        return Value.ToText();
    else
        return Value.ToObject();
}

template <class cRequest>
inline constexpr std::size_t ValueCountOf = [] {
    std::size_t Count = 0;
    cRequest::ForEachValue([&](const char*, auto) { ++Count; });
    return Count;
}();

// The values of a request as the worker library describes them.
template <class cMember> struct cMemberType;
template <class cRequest, class cValue> struct cMemberType<cValue cRequest::*> { using Type = cValue; };
template <class cRequest>
inline constexpr std::array<Kit::cParameterInfo, ValueCountOf<cRequest>> ParametersOf = [] {
    std::array<Kit::cParameterInfo, ValueCountOf<cRequest>> Parameters{};
    std::size_t I = 0;
    cRequest::ForEachValue([&](const char* Name, auto Member) {
        Parameters[I++] = {Name, TypeOf<typename cMemberType<decltype(Member)>::Type>()};
    });
    return Parameters;
}();

// A method of the worker (and of its wrapper in the viewer) that computes one band: its name, which
// the system reaches it by, and the values of the request it takes, the first ValueCount of its
// request's.
struct cBandMethod {
    const char* Name;
    const Kit::cParameterInfo* Parameters;
    std::size_t ValueCount;
};

// The band at the default step limit: the first seven values, StepLimit left out.
inline constexpr cBandMethod CalcOrvanePart{"CalcOrvanePart", ParametersOf<cBandRequest>.data(), 7};
// The band at any step limit: the first eight values. At the default limit it gives CalcOrvanePart's
// band.
inline constexpr cBandMethod CalcOrvanePartAtLimit{"CalcOrvanePartAtLimit", ParametersOf<cBandRequest>.data(),
                                                   8};
// A tile of a picture wider than a band row, or a band in another palette: ten values, ColStartIdx
// the ninth, Palette the tenth. At column 0 in palette 0 it gives CalcOrvanePartAtLimit's band.
inline constexpr cBandMethod CalcOrvaneTile{"CalcOrvaneTile", ParametersOf<cBandRequest>.data(), 10};
// A tile coloured smoothly: all eleven values, Colouring the eleventh (SmoothColouring). Its result
// carries the smooth values (pSmooth) beside the counts of that iteration.
inline constexpr cBandMethod CalcOrvaneSmoothTile{"CalcOrvaneSmoothTile", ParametersOf<cBandRequest>.data(),
                                                  ValueCountOf<cBandRequest>};
// Every band method; the wrapper and the worker serve each one listed here by its name.
inline constexpr const cBandMethod* BandMethods[] = {&CalcOrvanePart, &CalcOrvanePartAtLimit, &CalcOrvaneTile,
                                                     &CalcOrvaneSmoothTile};

// The band method called Name, or null.
inline const cBandMethod* FindBandMethod(std::string_view Name) {
    for (const cBandMethod* Method : BandMethods)
        if (Name == Method->Name) return Method;
    return nullptr;
}

// The method a request is sent with: CalcOrvaneSmoothTile coloured smoothly, CalcOrvaneTile past column 0
// or in another palette than the default, else CalcOrvanePart at the default step limit and
// CalcOrvanePartAtLimit at another.
inline const cBandMethod& MethodFor(const cBandRequest& Request) {
    if (Request.Colouring != CountColouring) return CalcOrvaneSmoothTile;
    if (Request.ColStartIdx != 0 || Request.Palette != 0) return CalcOrvaneTile;
    return Request.StepLimit == DefaultStepLimit ? CalcOrvanePart : CalcOrvanePartAtLimit;
}

// The worker library's description of Method.
constexpr Kit::cMethodInfo MethodInfo(const cBandMethod& Method) {
    return {Method.Name, Method.Parameters, Method.ValueCount, Variant::cType::Array};
}

// The values a call of Method passes for Request, in their order.
template <class cRequest> class cBandValues {
public:
    cBandValues(const cBandMethod& Method, const cRequest& Request) : Count(Method.ValueCount) {
        std::size_t I = 0;
        cRequest::ForEachValue([&](const char*, auto Member) {
            if (I < Count) Values[I] = Variant(Request.*Member);
            ++I;
        });
    }
    operator std::span<const Variant>() const { return {Values.data(), Count}; }

private:
    std::array<Variant, ValueCountOf<cRequest>> Values;
    std::size_t Count;
};

// The request that the values of a call of Method give, each converted to its type; a value the
// method does not take keeps its default. The caller has checked that there are Method.ValueCount.
template <class cRequest = cBandRequest>
cRequest RequestOf(const cBandMethod& Method, std::span<const Variant> Values) {
    cRequest Request;
    std::size_t I = 0;
    cRequest::ForEachValue([&](const char*, auto Member) {
        using cValue = typename cMemberType<decltype(Member)>::Type;
        if (I < Method.ValueCount && I < Values.size()) Request.*Member = Converted<cValue>(Values[I]);
        ++I;
    });
    return Request;
}

// A palette's 256 colours, one for each escape count modulo 256.
using cPaletteTable = std::array<std::uint32_t, 256>;

// What every band method returns, as an array of four to six: the address of the band's first row,
// its first image row, its row count (the request's, clamped to 1 to BandRows) and the bytes from one
// row to the next; then, where the worker keeps them, the address of the band's escape counts (one
// 32-bit count per pixel, 0 for a point of the set or outside the circle, laid out as the rows, RowStride
// bytes from one row to the next) and the address of its palettes (PaletteCount tables of 256 colours,
// one after the other in the order of PaletteNames). The rows and counts stay readable at their
// addresses until the worker's next band; the palettes are built once and stay for the worker's life.
// A result of four leaves pCounts and pPalettes 0: its rows can be shown but not coloured again.
// A smooth band (CalcOrvaneSmoothTile) adds a seventh, the address of its smooth values (one double per
// pixel, SmoothStride bytes from one row to the next); 0 for every other band.
struct cBandResult {
    std::intptr_t pRow = 0;
    std::int32_t RowStartIdx = 0;
    std::int32_t RowCount = 0;
    std::int32_t RowStride = 0;
    std::intptr_t pCounts = 0;
    std::intptr_t pPalettes = 0;
    std::intptr_t pSmooth = 0;
};
inline constexpr std::int32_t SmoothStride = RowPixels * 8;

inline Variant ToVariant(const cBandResult& Result) {
    if (Result.pSmooth == 0)
        return Variant(Variant::Array{Variant(Result.pRow), Variant(Result.RowStartIdx),
                                      Variant(Result.RowCount), Variant(Result.RowStride),
                                      Variant(Result.pCounts), Variant(Result.pPalettes)});
    return Variant(Variant::Array{Variant(Result.pRow), Variant(Result.RowStartIdx), Variant(Result.RowCount),
                                  Variant(Result.RowStride), Variant(Result.pCounts),
                                  Variant(Result.pPalettes), Variant(Result.pSmooth)});
}
// Fails as Variant's conversions do when Result is not such an array of at least four.
inline cBandResult ResultOf(const Variant& Result) {
    cBandResult Band{Result.Element(0).ToIntPtr(), Result.Element(1).ToInt32(), Result.Element(2).ToInt32(),
                     Result.Element(3).ToInt32()};
    if (Result.ToArray().size() >= 6) {
        Band.pCounts = Result.Element(4).ToIntPtr();
        Band.pPalettes = Result.Element(5).ToIntPtr();
    }
    if (Result.ToArray().size() >= 7) Band.pSmooth = Result.Element(6).ToIntPtr();
    return Band;
}

// The colour of the escape count Count in Table with the colours shifted by Offset (0 to 255): the
// colour that the count Count + Offset has unshifted. A point of the set (count 0) keeps entry 0 at
// every offset. At offset 0 it is Table[Count mod 256], the colour a band is computed with.
constexpr std::uint32_t ColourOf(const cPaletteTable& Table, std::uint32_t Count, std::int32_t Offset) {
    return Count == 0 ? Table[0] : Table[(Count + static_cast<std::uint32_t>(Offset)) & 255u];
}

// Smooth colouring. The iteration is EscapeCount's, z0 = c, but it runs until |z_n|^2 >= SmoothRadius2
// (a circle of radius 256, so that the continuous count below varies smoothly) or past the step limit.
// A point that escapes at step n has the smooth value mu = n + 1 - log2(log|z_n|), with
// log|z_n| = 0.5 * log(|z_n|^2), every operation a double one (std::log, std::log2); a value below 0,
// or no number, is 0. A point that never escapes has NoSmoothValue.
inline constexpr double SmoothRadius2 = 65536.0;
inline constexpr double NoSmoothValue = -1.0;

// The colour of the smooth value Mu in Table, shifted by Offset: t = Mu + Offset runs through the
// table's opaque entries 1 to 255 and round again, blending entry 1 + (floor(t) mod 255) into the next
// by the fraction of t, each channel rounded to nearest, ties to even. NoSmoothValue (the set) takes
// entry 0.
inline std::uint32_t SmoothColourOf(const cPaletteTable& Table, double Mu, std::int32_t Offset) {
    if (!(Mu >= 0.0)) return Table[0];
    const double t = Mu + Offset;
    const double Whole = std::floor(t);
    const double Fraction = t - Whole;
    const auto Index = static_cast<std::uint32_t>(std::fmod(Whole, 255.0));
    const std::uint32_t A = Table[1 + Index], B = Table[1 + (Index + 1) % 255];
    std::uint32_t Colour = 0xFF000000u;
    for (const int Shift : {16, 8, 0}) {
        const double From = static_cast<double>((A >> Shift) & 255u),
                     To = static_cast<double>((B >> Shift) & 255u);
        Colour |= static_cast<std::uint32_t>(std::nearbyint(From + (To - From) * Fraction)) << Shift;
    }
    return Colour;
}

} // namespace modBandContract

// The deep band request: what a caller passes to the worker object to compute a picture whose pixels
// doubles cannot tell apart. One reference orbit per picture is computed in binary numbers of any
// precision on a worker thread; every band then iterates each pixel's difference from it in hardware
// floats. This part of the contract is the whole of what the caller needs to know.
//
// Step limits: every band method (CalcOrvanePartAtLimit, CalcOrvaneDeepPart) and CalcReferenceOrbit
// take a StepLimit of 2^k - 1 from 1023 to 2^30 - 1 (DeepBand::MaxStepLimit); any other value fails
// the call with an error naming it.
//
// Method "CalcReferenceOrbit", four values:
//   CentreX        Text   real part of the reference point, as binary floating point text in base 0
//                         notation (hexadecimal "-0x1.4b8p-3" as printf's %a or MPFR's %Ra
//                         write it, or decimal); read exactly at PrecisionBits
//   CentreY        Text   imaginary part of the reference point, the same way
//   PrecisionBits  Int32  bits of the binary numbers the orbit is computed in, 53 to 1 << 24
//   StepLimit      Int32  the picture's step limit, as above
//   Result         Object the reference orbit (class "cDeepOrbit"): Z_0 = C, Z_(n+1) = Z_n^2 + C,
//                         computed until |Z_n|^2 >= 4 or StepLimit + 1 steps; read-only once made, so
//                         one object may be passed to the bands of every worker at once; it keeps at
//                         most 64 bytes per step. Its properties, read by name:
//                           "Steps"        Int32   points of the orbit kept (Z_0 to Z_(Steps-1))
//                           "Escaped"      Boolean whether the reference itself reached |Z|^2 >= 4
//                           "Truncated"    Boolean whether it stopped at the step budget (an eighth of
//                                                  the memory) before StepLimit
//                           "Period"       Int32   p > 0 where the orbit keeps one period of a nucleus
//                           "StepLimit"    Int32   the limit it was computed for
//                           "BytesPerStep" Int32   memory kept per step
//                         Cancelling the worker's calls stops the computation within 50 ms (the call's
//                         outcome is then never delivered).
//
// Method "CalcLongerOrbit", two values:
//   Orbit          Object a cDeepOrbit that stopped at its step limit, neither escaped nor truncated
//   StepLimit      Int32  a higher step limit
//   Result         Object the orbit computed on from its last exact point: the very orbit that
//                         CalcReferenceOrbit makes for the same point at StepLimit.
//
// A cDeepOrbit serves the bands at its own step limit and every lower one, and at any limit once it
// escaped, was truncated or keeps a period: a pixel that reaches its last point goes on from 0.
//
// Method "CalcSkipTable", three values:
//   Orbit          Object a cDeepOrbit made by CalcReferenceOrbit
//   DcBoundMantissa, DcBoundExponent   Double, Int32: a bound B = Mantissa * 2^Exponent > 0 of
//                         |Re dc| + |Im dc| over the pixels of the pictures the table is to serve
//                         (dc: a pixel's point minus the reference point)
//   Result         Object a cDeepOrbit of the same points that carries their bilinear approximation
//                         table for B (at most 32 bytes per step, built on all cores): deep bands given
//                         it skip the steps of every stretch over which a pixel's difference is linear,
//                         to the same counts (pixels beyond B step one by one). Its property
//                         "SkipTable" is true, "TableBytes" (Double) the table's memory. Cancelling the
//                         worker's calls stops the computation within 50 ms.
//
// Method "CalcOrvaneDeepPart", thirteen values; a wide number below is two values, Mantissa (Double,
//   any finite value) and Exponent (Int32), and stands for Mantissa * 2^Exponent exactly:
//   RowStartIdx    Int32  first row of the band, as for CalcOrvanePart
//   RowCount       Int32  rows of the band, clamped to 1..8 as for CalcOrvanePart
//   RowWidth       Int32  columns, at most 4096 computed, as for CalcOrvanePart
//   Orbit          Object a cDeepOrbit made by CalcReferenceOrbit or CalcSkipTable (on any worker)
//                         for this StepLimit
//   Dx0, Dy0       wide   point of pixel (0, 0) minus the reference point C, real and imaginary part
//   xStep, yStep   wide   distance from one column, one row, to the next
//   StepLimit      Int32  the step limit; one the orbit serves
//   Result         Array  as CalcOrvanePart's: buffer address, RowStartIdx, clamped RowCount, stride
// Pixel (col, row) of the picture has the point c = C + (Dx0 + col * xStep) + (Dy0 + row * yStep) i;
// the row is the picture's row (RowStartIdx + k for band row k). As in the double picture, y grows with
// the row: row 0 is the top of the screen and holds the smallest imaginary part when yStep > 0.
// Its colour is the palette's entry for the escape count of c modulo 256, the count defined as for the
// double picture: z_0 = c, z_(n+1) = z_n^2 + c, the count is the first n with |z_n|^2 >= 4, 0 when
// there is none up to StepLimit. Cancelling the worker's calls stops a running band within 50 ms.

namespace DeepBand {

inline constexpr const char* ReferenceOrbitMethod = "CalcReferenceOrbit";
// The reference orbit of a picture's middle pixel with the picture (the deep band's values after the
// orbit, and the rows): its orbit names, where it escapes before the picture's deepest pixels, the
// pixel to take as the reference instead (BetterColumn, BetterRow). Where the picture holds a
// minibrot's nucleus, the orbit is the nucleus's instead, of one period ("Period" above 0), and its
// point ("CentreX", "CentreY", hexadecimal text in the orbit's bits) is the picture's reference.
inline constexpr const char* PictureOrbitMethod = "CalcPictureOrbit";
inline constexpr const char* DeepPartMethod = "CalcOrvaneDeepPart";
inline constexpr const char* SkipTableMethod = "CalcSkipTable";
inline constexpr const char* LongerOrbitMethod = "CalcLongerOrbit";
inline constexpr const char* OrbitClass = "cDeepOrbit";

inline constexpr std::int32_t MaxStepLimit = modBandContract::MaxStepLimit;
static_assert(MaxStepLimit == (1 << 30) - 1);

// Bits the reference orbit may be computed in.
inline constexpr std::int32_t MinPrecisionBits = 53;
inline constexpr std::int32_t MaxPrecisionBits = 1 << 24;

// The positions of CalcOrvaneDeepPart's values.
enum eDeepPartValue : std::int32_t {
    RowStartIdx = 0,
    RowCount,
    RowWidth,
    Orbit,
    Dx0Mantissa,
    Dx0Exponent,
    Dy0Mantissa,
    Dy0Exponent,
    xStepMantissa,
    xStepExponent,
    yStepMantissa,
    yStepExponent,
    StepLimit,
    DeepPartValues // how many there are
};

// A number of the deep methods' values: Mantissa * 2^Exponent exactly, far beyond doubles' range.
struct cWide {
    double Mantissa = 0;
    std::int32_t Exponent = 0;
};

// CalcOrvaneDeepPart's values in their positions: rows First.. (Count of them) of Width columns, pixel
// (col, row) at Orbit's point plus (Dx0 + col * xStep, Dy0 + row * yStep).
inline std::array<Variant, DeepPartValues> DeepPartValuesOf(std::int32_t First, std::int32_t Count,
                                                            std::int32_t Width, const Variant& OrbitValue,
                                                            cWide Dx0, cWide Dy0, cWide xStep, cWide yStep,
                                                            std::int32_t Limit) {
    std::array<Variant, DeepPartValues> Values;
    Values[eDeepPartValue::RowStartIdx] = Variant(First);
    Values[eDeepPartValue::RowCount] = Variant(Count);
    Values[eDeepPartValue::RowWidth] = Variant(Width);
    Values[eDeepPartValue::Orbit] = OrbitValue;
    Values[Dx0Mantissa] = Variant(Dx0.Mantissa);
    Values[Dx0Exponent] = Variant(Dx0.Exponent);
    Values[Dy0Mantissa] = Variant(Dy0.Mantissa);
    Values[Dy0Exponent] = Variant(Dy0.Exponent);
    Values[xStepMantissa] = Variant(xStep.Mantissa);
    Values[xStepExponent] = Variant(xStep.Exponent);
    Values[yStepMantissa] = Variant(yStep.Mantissa);
    Values[yStepExponent] = Variant(yStep.Exponent);
    Values[eDeepPartValue::StepLimit] = Variant(Limit);
    return Values;
}

// CalcPictureOrbit's values: the point (CentreX, CentreY) in the binary library's text, the orbit's
// bits and step limit, then the picture of Columns x Rows as a deep band places its pixels.
inline std::array<Variant, 14> PictureOrbitValuesOf(const std::string& CentreX, const std::string& CentreY,
                                                    std::int32_t PrecisionBits, std::int32_t Limit, cWide Dx0,
                                                    cWide Dy0, cWide xStep, cWide yStep, std::int32_t Columns,
                                                    std::int32_t Rows) {
    return {Variant(CentreX),        Variant(CentreY),
            Variant(PrecisionBits),  Variant(Limit),
            Variant(Dx0.Mantissa),   Variant(Dx0.Exponent),
            Variant(Dy0.Mantissa),   Variant(Dy0.Exponent),
            Variant(xStep.Mantissa), Variant(xStep.Exponent),
            Variant(yStep.Mantissa), Variant(yStep.Exponent),
            Variant(Columns),        Variant(Rows)};
}

} // namespace DeepBand
