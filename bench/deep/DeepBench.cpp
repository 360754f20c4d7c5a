// Deep pictures of 1920 x 1080 pixels on all cores, headless, through the worker object's methods
// as the viewer calls them: one reference orbit (CalcReferenceOrbit) and bands of 4 rows
// (CalcOrvaneDeepPart, the band contract's deep band), each worker thread with its own worker object taking
// the next free band. Where the centre's orbit ends before the picture's deepest pixels, the worker's first
// pass over a 64 x 36 grid (CalcPictureOrbit, as the view asks) names the deepest of them as the reference;
// its time is counted.
//
// Every picture is checked on a sample of pixels against the direct count (tests/Support/
// DirectCount.h: z <- z^2 + c in 64 bits more than the picture needs): a pixel agrees when its colour
// is the palette's colour of the direct count. The direct count's cost for the whole picture is its
// time for the sample on the same cores, scaled to the picture's pixels.
//
// Each picture is computed twice: with every step taken one by one, and with the orbit's bilinear
// approximation table (CalcSkipTable, for the picture's bound of |dc|), whose build counts in its
// time.
//
// Printed per place: the reference orbit's steps, bits and bytes per step, the table's bytes per step,
// the picture's time without and with skips, the direct count's estimated time, the ratio of each to
// it, the samples' agreement, and the resident size (now and at its peak).
// Run: build/release/bench_deep [place name ...] [--sample N] [--skips on|off|both] [--window]; the
// minibrot of period 1537380 runs only when named.
//
// bench_deep --open N [--errors K] [place name ...] samples N pixels of each place's picture (with
// skips) through the band alone, its recounts put off, instead of the whole picture: the bands' time,
// the share the bound of doubles leaves open, and for K of those the direct count's z at the step left
// open against the band's z and bound, with the direct recounts' cost for the whole picture. The
// minibrot of period 1537380, whose open pixels would hold the whole picture for hours, is measured so.
//
// With --window each place is shown besides by the real view in a shown window of 1920 x 1080, as the
// user opens it (the step limit, then the rectangle), under an X server (xvfb-run with a screen of at
// least that size): printed are the view's own time for the picture (its caption's "Time needed"), the
// time from asking for the place until the finished picture is painted, and how many sampled pixels of
// the window's picture have the headless picture's colour and the direct count's.
//
// bench_deep --drift measures instead how far today's double pictures are from the direct count:
// 800 x 600 pictures in the seahorse valley at L = 4095, widths 1e-3 to 1e-13, each pixel's count by
// the double iteration (modOrvane::EscapeCount at the double point the view computes) against the
// direct count of the very same point, on a sample of pixels.

#include "BenchPaints.h"
#include "BenchPictureHost.h"
#include "Support/DirectCount.h"
#include "Support/KitFixture.h"
#include "Support/Nucleus.h"
#include "View/cwOrvaneView.h"
#include "cBlaTable.h"
#include "cDeepOrbit.h"
#include "cKitForm.h"
#include "cOrvaneThread.h"
#include "modBandContract.h"
#include "modDeepBand.h"
#include "modDeepRecount.h"
#include "modDeepWideCount.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using cClock = std::chrono::steady_clock;

// Bands of the view's deep band rows, dealt to the free worker as the view deals them.
constexpr std::int32_t Width = 1920, Height = 1080, BandRows = modBandContract::DeepBandRows;

double Seconds(cClock::time_point Since) {
    return std::chrono::duration<double>(cClock::now() - Since).count();
}

// VmRSS or VmHWM of this process in MiB.
double ResidentMiB(const char* Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind(Field, 0) == 0) return std::atof(Line.c_str() + std::strlen(Field) + 1) / 1024.0;
    return -1.0;
}

Variant WideValue(double V) {
    return Variant(V);
}

// The values of CalcOrvaneDeepPart for one band of Picture.
std::vector<Variant> BandValues(const DirectCount::cDeepPicture& Picture, const Variant& Orbit,
                                std::int32_t Row) {
    const DirectCount::cWide Dx0 = Picture.Dx0(), Dy0 = Picture.Dy0(), Step = Picture.PixelStep();
    return {Variant(Row),
            Variant(BandRows),
            Variant(Width),
            Orbit,
            WideValue(Dx0.Mantissa),
            Variant(Dx0.Exponent),
            WideValue(Dy0.Mantissa),
            Variant(Dy0.Exponent),
            WideValue(Step.Mantissa),
            Variant(Step.Exponent),
            WideValue(Step.Mantissa),
            Variant(Step.Exponent),
            Variant(Picture.Place.Limit)};
}

struct cRun {
    double OrbitSeconds = 0, TableSeconds = 0, PictureSeconds = 0, OracleSeconds = 0, TableBytesPerStep = 0;
    std::int32_t OrbitSteps = 0, BytesPerStep = 0;
    std::int64_t Agree = 0, Sampled = 0, Interior = 0;
    // Pixels whose counts the bands left to the direct recount (first pass included).
    std::int64_t Recounts = 0, DirectRecounts = 0;
    double FinerSeconds = 0, DirectSeconds = 0; // the recounts' processor time
    bool Moved = false;
    // The picture, the sampled pixels and their direct counts.
    std::vector<std::uint32_t> Pixels;
    std::vector<std::pair<std::int32_t, std::int32_t>> Sample;
    std::vector<std::int32_t> Direct;
    // Per sampled pixel, as the scalar code runs it with the picture's orbit and table: the steps of
    // its count (the limit and one for a pixel inside), the table's skips and the single steps.
    double MeanSteps = 0, MeanSkips = 0, MeanSingles = 0;
};

// The sampled pixels of Run's picture run again by the scalar code, on every core, for their steps,
// skips and single steps (untimed: the vector code takes the same steps where there is no table).
void Profile(cRun& Run, const DirectCount::cDeepPicture& Picture, const Variant& Orbit) {
    const auto Held = Orbit.As<cDeepOrbit>();
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cBlaTable* Table = Held->SkipTable();
    modDeepBand::cBand Band(Held->Points(), Wide(Picture.Dx0()), Wide(Picture.Dy0()),
                            Wide(Picture.PixelStep()), Wide(Picture.PixelStep()),
                            Table && Table->SkipsAny() ? Table : nullptr);
    Band.Limit = Picture.Place.Limit;
    std::atomic<std::size_t> Next{0};
    std::atomic<std::int64_t> Steps{0}, Skips{0}, Singles{0};
    std::vector<std::thread> Threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        Threads.emplace_back([&] {
            const cCallStop Never;
            modDeepBand::cStopPoll Poll(Never);
            for (std::size_t i; (i = Next.fetch_add(1)) < Run.Sample.size();) {
                modDeepBand::cPixel P = modDeepBand::StartOf(
                    Band, modDeepBand::OffsetOf(Band, Run.Sample[i].first, Run.Sample[i].second));
                const std::int32_t Count = modDeepBand::Finish(Band, P, Poll);
                Steps += Count == 0 ? std::int64_t{Band.Limit} + 1 : Count;
                Skips += P.Skipped;
                Singles += P.Stepped;
            }
        });
    for (std::thread& T : Threads)
        T.join();
    const double N = static_cast<double>(std::max<std::size_t>(1, Run.Sample.size()));
    Run.MeanSteps = static_cast<double>(Steps.load()) / N;
    Run.MeanSkips = static_cast<double>(Skips.load()) / N;
    Run.MeanSingles = static_cast<double>(Singles.load()) / N;
}

// The reference orbit of Picture as the view asks for it, with its skip table where Skips (moving the
// picture's reference where the orbit names a better pixel or a nucleus); its time since Start, and the
// table's, into Run.
Variant ReferenceOf(DirectCount::cDeepPicture& Picture, bool Skips, cClock::time_point Start, cRun& Run) {
    const DirectCount::cPlace& Place = Picture.Place;
    auto Reference = std::make_unique<cOrvaneThread>();
    // The orbit of the middle pixel with the picture, as the view asks for it; where it names a deeper
    // pixel, that pixel's orbit.
    const auto OrbitOf = [&](const char* Method) {
        // The picture's wide numbers, in the order of the band's values after its orbit.
        const std::vector<Variant> Band = BandValues(Picture, Variant(), 0);
        std::vector<Variant> Values = {Variant(Picture.ReferenceX()), Variant(Picture.ReferenceY()),
                                       Variant(Picture.ViewBits), Variant(Place.Limit)};
        if (std::string(Method) == "CalcPictureOrbit") {
            Values.insert(Values.end(), Band.begin() + 4, Band.begin() + 12);
            Values.insert(Values.end(), {Variant(Width), Variant(Height)});
        }
        return Reference->CallMethod(Method, Values);
    };
    Variant Orbit = OrbitOf("CalcPictureOrbit");
    const std::int32_t BetterColumn = Orbit.As<cDeepOrbit>()->GetProperty("BetterColumn").ToInt32();
    Run.Moved = BetterColumn >= 0;
    if (Run.Moved) {
        Picture.MoveReference(BetterColumn, Orbit.As<cDeepOrbit>()->GetProperty("BetterRow").ToInt32());
        Orbit = OrbitOf("CalcReferenceOrbit");
    } else if (Orbit.As<cDeepOrbit>()->GetProperty("Period").ToInt32() > 0) {
        // The orbit of a minibrot's nucleus in the picture: the bands' differences are from its point.
        Picture.SetReference(Orbit.As<cDeepOrbit>()->GetProperty("CentreX").ToText(),
                             Orbit.As<cDeepOrbit>()->GetProperty("CentreY").ToText());
    }
    Run.OrbitSeconds = Seconds(Start);
    Run.OrbitSteps = Orbit.As<cDeepOrbit>()->GetProperty("Steps").ToInt32();
    Run.BytesPerStep = Orbit.As<cDeepOrbit>()->GetProperty("BytesPerStep").ToInt32();
    if (Skips) {
        const auto TableStart = cClock::now();
        const auto Wide = [](DirectCount::cWide W) {
            return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent);
        };
        const cFloat53Exp32 Step = Wide(Picture.PixelStep());
        const cFloat53Exp32 Bound =
            modDeepBand::DcBoundOf(Wide(Picture.Dx0()), Wide(Picture.Dy0()), Step, Step, Width, Height);
        const std::vector<Variant> Values = {Orbit, Variant(Bound.Mantissa()), Variant(Bound.Exponent())};
        Orbit = Reference->CallMethod("CalcSkipTable", Values);
        Run.TableBytesPerStep =
            Orbit.As<cDeepOrbit>()->GetProperty("TableBytes").ToDouble() / std::max(1, Run.OrbitSteps);
        Run.TableSeconds = Seconds(TableStart);
    }
    return Orbit;
}

// The picture of Place, with the skip table or without.
cRun RunPlace(const DirectCount::cPlace& Place, std::size_t SampleSize, bool Skips) {
    cRun Run;
    const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
    DirectCount::cDeepPicture Picture(Place, Width, Height);
    std::vector<std::uint32_t>& Pixels = Run.Pixels;
    Pixels.assign(static_cast<std::size_t>(Width) * Height, 0);

    const std::int64_t RecountsBefore = modDeepRecount::Begun(), DirectBefore = modDeepRecount::Direct();
    const double FinerBefore = modDeepRecount::FinerSeconds(),
                 DirectSecondsBefore = modDeepRecount::DirectSeconds();
    const auto Start = cClock::now();
    Variant Orbit = ReferenceOf(Picture, Skips, Start, Run);

    std::atomic<std::int32_t> NextRow{0};
    std::vector<std::thread> Threads;
    for (unsigned t = 0; t < Cores; ++t)
        Threads.emplace_back([&] {
            auto Worker = std::make_unique<cOrvaneThread>();
            for (std::int32_t Row; (Row = NextRow.fetch_add(BandRows)) < Height;) {
                const std::vector<Variant> Values = BandValues(Picture, Orbit, Row);
                const Variant Result = Worker->CallMethod("CalcOrvaneDeepPart", Values);
                const auto* Base = static_cast<const std::uint32_t*>(Result.Element(0).ToAddress());
                const std::int32_t Rows = std::min(Result.Element(2).ToInt32(), Height - Row);
                for (std::int32_t k = 0; k < Rows; ++k)
                    std::copy(Base + k * cOrvaneThread::RowPixels,
                              Base + k * cOrvaneThread::RowPixels + Width,
                              Pixels.begin() + static_cast<std::ptrdiff_t>(Row + k) * Width);
            }
        });
    for (std::thread& T : Threads)
        T.join();
    Run.PictureSeconds = Seconds(Start);
    Run.Recounts = modDeepRecount::Begun() - RecountsBefore;
    Run.DirectRecounts = modDeepRecount::Direct() - DirectBefore;
    Run.FinerSeconds = modDeepRecount::FinerSeconds() - FinerBefore;
    Run.DirectSeconds = modDeepRecount::DirectSeconds() - DirectSecondsBefore;

    std::mt19937 Random(22);
    std::vector<std::pair<std::int32_t, std::int32_t>>& Sample = Run.Sample;
    for (std::size_t i = 0; i < SampleSize; ++i)
        Sample.emplace_back(static_cast<std::int32_t>(Random() % Width),
                            static_cast<std::int32_t>(Random() % Height));
    const auto OracleStart = cClock::now();
    Run.Direct = Picture.Counts(Sample);
    const std::vector<std::int32_t>& Direct = Run.Direct;
    Run.OracleSeconds =
        Seconds(OracleStart) * (static_cast<double>(Width) * Height / static_cast<double>(SampleSize));
    modOrvane::cPalette Palette;
    modOrvane::BuildPalette(Palette);
    for (std::size_t i = 0; i < Sample.size(); ++i) {
        ++Run.Sampled;
        Run.Interior += Direct[i] == 0;
        Run.Agree += Pixels[static_cast<std::size_t>(Sample[i].second) * Width + Sample[i].first] ==
                     Palette[static_cast<std::uint32_t>(Direct[i]) & 255u];
    }
    Profile(Run, Picture, Orbit);
    return Run;
}

// The place's picture in the real view, in a shown window of the picture's size.
class cDeepWindow {
public:
    struct cShown {
        double CaptionSeconds = 0, ShownSeconds = 0;
        std::int64_t AsHeadless = 0, AsDirect = 0, Sampled = 0;
        std::size_t Colours = 0;
    };

    cDeepWindow() {
        Form = KitGraphics->FormSet()->CreateForm(2, "bench_deep", false, Width, Height, 0);
        Form->Widgets()->Add(Host, "Host", 0, 0, 0, 0, true, 0);
        Host->Core->Move(0, 0, Width, Height);
        Form->Show();
        View = std::make_shared<cwOrvaneView>();
        Host->Core->Widgets()->Add(View, "OrvaneView", 0, 0, 0, 0, false, 0);
        View->Widget()->Move(0, 0, Width, Height);
        AwaitPicture(0);
        AwaitShown();
    }
    ~cDeepWindow() { Form->Close(); }
    cDeepWindow(const cDeepWindow&) = delete;
    cDeepWindow& operator=(const cDeepWindow&) = delete;

    // Place at its step limit, timed from the request until the finished picture is on the screen, its
    // sampled pixels compared with Headless's picture and direct counts.
    cShown Show(const DirectCount::cPlace& Place, const cRun& Headless) {
        const std::size_t Before = Host->Seconds.size();
        const auto Start = cClock::now();
        // The limit's picture of the place before is stopped at once by the new place's.
        View->SetStepLimit(Place.Limit);
        if (!View->GoToText(RectangleText(Place)))
            throw std::runtime_error(std::string("the view refused ") + Place.Name);
        AwaitPicture(Before);
        AwaitShown();
        cShown Shown;
        Shown.ShownSeconds = Seconds(Start);
        Shown.CaptionSeconds = Host->Seconds.back();
        if (!View->IsDeepPicture()) throw std::runtime_error(std::string(Place.Name) + " is no deep picture");
        cPixelSurface& Surface = *View->GetImageSurface();
        cPixelView Picture;
        if (!Surface.MapPixels(Picture)) throw std::runtime_error("cannot read the window's picture");
        if (Picture.Width != Width || Picture.Height != Height) {
            Surface.UnmapPixels(Picture);
            throw std::runtime_error("the window's picture is not 1920 x 1080");
        }
        modOrvane::cPalette Palette;
        modOrvane::BuildPalette(Palette);
        std::set<std::uint32_t> Colours;
        for (std::size_t i = 0; i < Headless.Sample.size(); ++i) {
            const auto [Col, Row] = Headless.Sample[i];
            const std::uint32_t Got =
                reinterpret_cast<const std::uint32_t*>(Picture.Row(Row))[Col] & 0xFFFFFFu;
            ++Shown.Sampled;
            Colours.insert(Got);
            Shown.AsHeadless +=
                Got == (Headless.Pixels[static_cast<std::size_t>(Row) * Width + Col] & 0xFFFFFFu);
            Shown.AsDirect +=
                Got == (Palette[static_cast<std::uint32_t>(Headless.Direct[i]) & 255u] & 0xFFFFFFu);
        }
        Surface.UnmapPixels(Picture);
        Shown.Colours = Colours.size();
        return Shown;
    }

private:
    // "x y width height" of the headless picture's pixels: pixel (0, 0) at the corner, one step of
    // width / 1920 between pixels.
    static std::string RectangleText(const DirectCount::cPlace& Place) {
        return DirectCount::cDeepPicture(Place, Width, Height).RectangleText();
    }
    void AwaitPicture(std::size_t Before) { Host->AwaitPicture(Before, 600); }
    static void AwaitShown() { cBenchPictureHost::AwaitShown(); }

    std::shared_ptr<cBenchPictureHost> Host = (EnsureKitLoaded(), std::make_shared<cBenchPictureHost>());
    std::shared_ptr<cKitForm> Form;
    std::shared_ptr<cwOrvaneView> View;
};

// The share of sampled pixels whose double count differs from the direct count of the same point,
// and the share off by more than one step.
void Drift(std::size_t SampleSize) {
    constexpr std::int32_t W = 800, H = 600, Limit = 4095;
    const double Cx = -0.743643887037151, Cy = 0.131825904205330;
    std::printf(
        "drift of the double picture, %d x %d in the seahorse valley (%.15g, %.15g), L = %d, %zu pixels\n", W,
        H, Cx, Cy, Limit, SampleSize);
    std::printf("%10s %10s %12s %12s\n", "width", "bits", "differ", "by > 1 step");
    for (int e = 3; e <= 13; ++e) {
        const double Width = std::pow(10.0, -e), Height = Width * H / W;
        const double MX = Cx - Width / 2, MY = Cy - Height / 2, xStep = Width / W, yStep = Height / H;
        // As deep as the direct count needs, whatever the place.
        const std::int32_t Bits = DirectCount::cDeepPicture::BitsFor("1e-" + std::to_string(e), W) + 64;
        std::mt19937 Random(7);
        std::vector<std::pair<double, double>> Points;
        for (std::size_t i = 0; i < SampleSize; ++i) {
            const double Col = static_cast<double>(Random() % W), Row = static_cast<double>(Random() % H);
            Points.emplace_back(Col * xStep + MX, Row * yStep + MY);
        }
        std::vector<std::int32_t> Direct(Points.size());
        std::atomic<std::size_t> Next{0};
        std::vector<std::thread> Threads;
        for (unsigned t = 0; t < std::thread::hardware_concurrency(); ++t)
            Threads.emplace_back([&] {
                DirectCount::cBig Cr(Bits), Ci(Bits), Zr(Bits), Zi(Bits), Zr2(Bits), Zi2(Bits), Norm(Bits);
                for (std::size_t i; (i = Next.fetch_add(1)) < Points.size();) {
                    mpfr_set_d(Cr.get(), Points[i].first, MPFR_RNDN);
                    mpfr_set_d(Ci.get(), Points[i].second, MPFR_RNDN);
                    mpfr_set(Zr.get(), Cr.get(), MPFR_RNDN);
                    mpfr_set(Zi.get(), Ci.get(), MPFR_RNDN);
                    std::int32_t Count = 0;
                    for (std::int32_t n = 0;;) {
                        mpfr_sqr(Zr2.get(), Zr.get(), MPFR_RNDN);
                        mpfr_sqr(Zi2.get(), Zi.get(), MPFR_RNDN);
                        mpfr_add(Norm.get(), Zr2.get(), Zi2.get(), MPFR_RNDN);
                        if (mpfr_cmp_ui(Norm.get(), 4) >= 0) {
                            Count = n;
                            break;
                        }
                        mpfr_mul(Zi.get(), Zi.get(), Zr.get(), MPFR_RNDN);
                        mpfr_mul_2ui(Zi.get(), Zi.get(), 1, MPFR_RNDN);
                        mpfr_add(Zi.get(), Zi.get(), Ci.get(), MPFR_RNDN);
                        mpfr_sub(Zr.get(), Zr2.get(), Zi2.get(), MPFR_RNDN);
                        mpfr_add(Zr.get(), Zr.get(), Cr.get(), MPFR_RNDN);
                        if (++n > Limit) break;
                    }
                    Direct[i] = Count;
                }
                mpfr_free_cache();
            });
        for (std::thread& T : Threads)
            T.join();
        std::size_t Differ = 0, Far = 0;
        for (std::size_t i = 0; i < Points.size(); ++i) {
            const std::int64_t Off = std::abs(
                std::int64_t{modOrvane::EscapeCount(Points[i].first, Points[i].second, Limit)} - Direct[i]);
            Differ += Off != 0;
            Far += Off > 1;
        }
        std::printf("%10.0e %10d %11.2f%% %11.2f%%\n", Width, Bits, 100.0 * Differ / Points.size(),
                    100.0 * Far / Points.size());
        std::fflush(stdout);
    }
}

// --open: Samples pixels of Place's picture (with its skip table) through the band's scalar code on
// every core, with their recounts put off, and prints the bands' time a pixel, how many the bound of
// doubles leaves open and how many never escape, and what the open ones' direct recounts would cost the
// whole picture. For the first Errors open ones it takes the direct count to the step the band left
// open, and prints the band's |z|^2 there beside the direct count's, the band's error in z (the larger
// part) and its bound on it: how far the bound lies from the error, and the error from 4.
void OpenPixels(const DirectCount::cPlace& Place, std::size_t SampleSize, std::size_t Errors) {
    const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
    DirectCount::cDeepPicture Picture(Place, Width, Height);
    cRun Run;
    const Variant Orbit = ReferenceOf(Picture, true, cClock::now(), Run);
    const auto Held = Orbit.As<cDeepOrbit>();
    const modDeepOrbit::cOrbit& Points = Held->Points();
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cBlaTable* Table = Held->SkipTable();
    modDeepBand::cBand Band(Points, Wide(Picture.Dx0()), Wide(Picture.Dy0()), Wide(Picture.PixelStep()),
                            Wide(Picture.PixelStep()), Table && Table->SkipsAny() ? Table : nullptr);
    Band.Limit = Place.Limit;
    std::mt19937 Random(22);
    std::vector<std::pair<std::int32_t, std::int32_t>> Sample;
    for (std::size_t i = 0; i < SampleSize; ++i)
        Sample.emplace_back(static_cast<std::int32_t>(Random() % Width),
                            static_cast<std::int32_t>(Random() % Height));
    // Each pixel's count (0 where open) and, where open, its state at the open test.
    std::vector<std::int32_t> Counts(Sample.size());
    std::vector<char> Open(Sample.size(), 0);
    std::vector<modDeepBand::cPixel> States(Sample.size());
    std::atomic<std::size_t> Next{0};
    std::vector<std::thread> Threads;
    const auto Start = cClock::now();
    for (unsigned t = 0; t < Cores; ++t)
        Threads.emplace_back([&] {
            const cCallStop Never;
            modDeepBand::cStopPoll Poll(Never);
            modDeepBand::cBand Own = Band;
            std::vector<modDeepBand::cWaiting> Waiting;
            Own.Waiting = &Waiting;
            for (std::size_t i; (i = Next.fetch_add(1)) < Sample.size();) {
                const std::size_t Before = Waiting.size();
                States[i] =
                    modDeepBand::StartOf(Own, modDeepBand::OffsetOf(Own, Sample[i].first, Sample[i].second));
                Counts[i] = modDeepBand::Finish(Own, States[i], Poll);
                Open[i] = Waiting.size() > Before;
            }
        });
    for (std::thread& T : Threads)
        T.join();
    const double BandSeconds = Seconds(Start);
    std::vector<std::size_t> Opened;
    std::int64_t Inside = 0;
    for (std::size_t i = 0; i < Sample.size(); ++i) {
        if (Open[i]) Opened.push_back(i);
        Inside += !Open[i] && Counts[i] == 0;
    }
    const double Scale =
        static_cast<double>(Width) * Height / static_cast<double>(std::max<std::size_t>(1, Sample.size()));
    std::printf(
        "%-18s open: orbit %d steps (period %d) %.2f s, table %.2f s; %zu pixels sampled in %.3f s on %u "
        "cores (the whole picture's bands about %.2f s); %zu open (%.2f%%), %lld never escape (%.1f%%)\n",
        Place.Name, Run.OrbitSteps, Held->GetProperty("Period").ToInt32(), Run.OrbitSeconds, Run.TableSeconds,
        Sample.size(), BandSeconds, Cores, BandSeconds * Scale, Opened.size(),
        100.0 * static_cast<double>(Opened.size()) /
            static_cast<double>(std::max<std::size_t>(1, Sample.size())),
        static_cast<long long>(Inside),
        100.0 * static_cast<double>(Inside) / static_cast<double>(std::max<std::size_t>(1, Sample.size())));
    std::fflush(stdout);
    // The wide count of every open pixel, as the recounts take it first.
    std::vector<std::int32_t> WideCounts(Opened.size(), modDeepWideCount::Open);
    if (modDeepWideCount::Serves(Band)) {
        const std::int64_t SkipsBefore = modDeepWideCount::Skips(), StepsBefore = modDeepWideCount::Steps();
        std::atomic<double> Processor{0.0};
        // The first alone: it builds the count's table, which the others then share.
        const auto TableStart = cClock::now();
        if (!Opened.empty()) {
            const cCallStop Never;
            modDeepBand::cStopPoll Poll(Never);
            WideCounts[0] =
                modDeepWideCount::Count(Band, Sample[Opened[0]].first, Sample[Opened[0]].second, Poll);
        }
        const double FirstSeconds = Seconds(TableStart);
        Next = 1;
        Threads.clear();
        const auto WideStart = cClock::now();
        for (unsigned t = 0; t < Cores; ++t)
            Threads.emplace_back([&] {
                const cCallStop Never;
                modDeepBand::cStopPoll Poll(Never);
                const auto Begin = cClock::now();
                for (std::size_t k; (k = Next.fetch_add(1)) < Opened.size();)
                    WideCounts[k] = modDeepWideCount::Count(Band, Sample[Opened[k]].first,
                                                            Sample[Opened[k]].second, Poll);
                double Was = Processor.load();
                while (!Processor.compare_exchange_weak(Was, Was + Seconds(Begin))) {
                }
                mpfr_free_cache();
            });
        for (std::thread& T : Threads)
            T.join();
        const std::int64_t Left = std::count(WideCounts.begin(), WideCounts.end(), modDeepWideCount::Open);
        const double Each =
            Processor.load() / static_cast<double>(std::max<std::size_t>(2, Opened.size()) - 1);
        std::printf(
            "%-18s open: the wide count of the %zu open pixels: the first with the count's table %.2f s, "
            "the others %.2f s (%.2f ms each on a core; %.0f skips and %.0f single steps a pixel), %lld left "
            "open for the "
            "direct count; the picture's would take about %.1f s on %u cores after its table\n",
            "", Opened.size(), FirstSeconds, Seconds(WideStart), 1e3 * Each,
            static_cast<double>(modDeepWideCount::Skips() - SkipsBefore) /
                static_cast<double>(std::max<std::size_t>(1, Opened.size())),
            static_cast<double>(modDeepWideCount::Steps() - StepsBefore) /
                static_cast<double>(std::max<std::size_t>(1, Opened.size())),
            static_cast<long long>(Left), static_cast<double>(Opened.size()) * Scale * Each / Cores, Cores);
        std::fflush(stdout);
    }
    const std::size_t Measured = std::min(Errors, Opened.size());
    if (Measured == 0) return;
    struct cError {
        DirectCount::cDeepPicture::cAtStep Direct;
        double Seconds = 0;
    };
    std::vector<cError> Found(Measured);
    Next = 0;
    Threads.clear();
    for (unsigned t = 0; t < Cores; ++t)
        Threads.emplace_back([&] {
            for (std::size_t k; (k = Next.fetch_add(1)) < Measured;) {
                const std::size_t i = Opened[k];
                const auto Begin = cClock::now();
                Found[k].Direct = Picture.AtStep(Sample[i].first, Sample[i].second, States[i].n);
                Found[k].Seconds = Seconds(Begin);
            }
            mpfr_free_cache();
        });
    for (std::thread& T : Threads)
        T.join();
    double DirectSeconds = 0, LeastRatio = INFINITY, MostRatio = 0;
    std::int64_t Equal = 0, WideEqual = 0, WideOpen = 0;
    for (std::size_t k = 0; k < Measured; ++k) {
        const std::size_t i = Opened[k];
        const modDeepBand::cPixel& P = States[i];
        const double Zr = Points.Re[static_cast<std::size_t>(P.m)] + P.DzRe,
                     Zi = Points.Im[static_cast<std::size_t>(P.m)] + P.DzIm;
        const cError& E = Found[k];
        const double Error = std::max(std::fabs(Zr - E.Direct.Re), std::fabs(Zi - E.Direct.Im));
        // The count of doubles alone: n where its |z|^2 >= 4, later otherwise (not run on here).
        Equal += (Zr * Zr + Zi * Zi >= 4.0) && E.Direct.Count == P.n;
        WideEqual += WideCounts[k] == E.Direct.Count;
        WideOpen += WideCounts[k] == modDeepWideCount::Open;
        DirectSeconds += E.Seconds;
        LeastRatio = std::min(LeastRatio, P.Bound / Error);
        MostRatio = std::max(MostRatio, P.Bound / Error);
        std::printf("%-18s   open (%d, %d) at step %lld: |z|^2 %.9f, the direct count's %.9f (its count %d); "
                    "error %.3g, bound %.3g (%.0fx); the wide count %d\n",
                    "", Sample[i].first, Sample[i].second, static_cast<long long>(P.n), Zr * Zr + Zi * Zi,
                    E.Direct.Re * E.Direct.Re + E.Direct.Im * E.Direct.Im, E.Direct.Count, Error, P.Bound,
                    P.Bound / Error, WideCounts[k]);
    }
    const double Each = DirectSeconds / static_cast<double>(Measured);
    std::printf(
        "%-18s open: %zu direct counts, %.2f s each; the bound %.0fx to %.0fx the error; %lld of them "
        "out at that step in doubles as directly; the picture's %.0f open pixels would take %.0f s of "
        "the cores directly (%.0f s on %u cores)\n",
        "", Measured, Each, LeastRatio, MostRatio, static_cast<long long>(Equal),
        static_cast<double>(Opened.size()) * Scale, static_cast<double>(Opened.size()) * Scale * Each,
        static_cast<double>(Opened.size()) * Scale * Each / Cores, Cores);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::size_t SampleSize = 2000;
    std::string SkipRuns = "both";
    std::vector<std::string> Wanted;
    bool DriftOnly = false, InWindow = false;
    std::size_t OpenSample = 0, OpenErrors = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--drift")
            DriftOnly = true;
        else if (std::string(argv[i]) == "--window")
            InWindow = true;
        else if (std::string(argv[i]) == "--sample" && i + 1 < argc)
            SampleSize = static_cast<std::size_t>(std::atol(argv[++i]));
        else if (std::string(argv[i]) == "--skips" && i + 1 < argc)
            SkipRuns = argv[++i];
        else if (std::string(argv[i]) == "--open" && i + 1 < argc)
            OpenSample = static_cast<std::size_t>(std::atol(argv[++i]));
        else if (std::string(argv[i]) == "--errors" && i + 1 < argc)
            OpenErrors = static_cast<std::size_t>(std::atol(argv[++i]));
        else
            Wanted.emplace_back(argv[i]);
    }
    if (DriftOnly) {
        Drift(SampleSize);
        return 0;
    }
    const bool Off = SkipRuns != "on", On = SkipRuns != "off";
    std::printf("bench_deep: %d x %d, %u threads, direct count on %zu sampled pixels per picture\n", Width,
                Height, std::thread::hardware_concurrency(), SampleSize);
    std::printf("%-18s %8s %6s %9s %5s %5s %9s %9s %10s %8s %8s %8s %8s %10s\n", "place", "L", "bits",
                "orbit", "B/st", "T/st", "steps s", "skips s", "direct s", "x steps", "x skips", "agree",
                "agree", "RSS/peak");
    bool AllAgree = true;
    std::unique_ptr<cDeepWindow> Window;
    if (InWindow) Window = std::make_unique<cDeepWindow>();
    // Beside the deep tests' places, a minibrot below 1e-390: the nucleus of period 527 by the point i
    // (tests/Support/Nucleus.h), a picture 1.5e-395 wide about it, a quarter of it inside.
    std::vector<DirectCount::cPlace> Places = DirectCount::Places();
    const std::pair<std::string, std::string> Minibrot = Nucleus::ByI527();
    Places.push_back({"Minibrot527", Minibrot.first, Minibrot.second, "1.5e-395", 65535});
    // A minibrot below 1e-400 at the step limit 2^24 - 1, whose inside the bands prove by the disc
    // arithmetic of modDeepInterior instead of running every pixel to the limit.
    const std::pair<std::string, std::string> Deeper = Nucleus::ByI540();
    Places.push_back({"Minibrot540", Deeper.first, Deeper.second, "1e-405", (1 << 24) - 1});
    // A minibrot below 1e-400 whose surroundings escape after 10^7 steps and more: the nucleus of period
    // 1537380 = 195 x 7884 by the tip of the minibrot of period 7884 by the centre of Width1_8e157 (the
    // copy of the period-195 minibrot nearest -2 in that copy, about 3.4e-402 across), a picture 2e-401
    // wide at the step limit 2^24 - 1. Its pictures recount so many pixels directly, each 16 million
    // steps in binary numbers, that it runs only when named.
    const DirectCount::cPlace Tip{
        "Minibrot1537380",
        "-1.999966194450370304184346885063505796755312415407248515117619229448015842423426843813761297788"
        "689138122870464065609498643538105757447721664856724960928039200953321766549157947326487146840909"
        "114453856673602688755539385639800530826823430801441311210189664982007733934315547037564753045237"
        "498373511566799236854187789017070507738064947471998617741554673179957601119960132425686242781832"
        "5759727853106884478827708286522342759161825049010629680838430e+00",
        "-3.001382436790938324072497303977592498734683119077333527017425728012047497561482358118564729928"
        "841407551922418650497818162547852894554814331685441119374423815143622604380982885761461774137343"
        "126586885371551617789636130489674106471510680112031606723815723183685254678265927831190098739656"
        "024400826894481427134884422581212863979220986604744964652506854181967065897226293864949471405940"
        "1530576188841007299108585276852997935019195849644911182744783e-34",
        "2e-401", (1 << 24) - 1};
    Places.push_back(Tip);
    for (const DirectCount::cPlace& Place : Places) {
        const bool Named = std::find(Wanted.begin(), Wanted.end(), Place.Name) != Wanted.end();
        if (!Wanted.empty() && !Named) continue;
        if (std::string(Place.Name) == Tip.Name && !Named) continue;
        if (OpenSample > 0) {
            OpenPixels(Place, OpenSample, OpenErrors);
            continue;
        }
        cRun Every, Skipping;
        if (Off) Every = RunPlace(Place, SampleSize, false);
        if (On) Skipping = RunPlace(Place, SampleSize, true);
        const cRun& Any = On ? Skipping : Every;
        const auto Share = [](const cRun& Run) {
            return Run.Sampled ? static_cast<double>(Run.Agree) / static_cast<double>(Run.Sampled) : 1.0;
        };
        AllAgree = AllAgree && Share(Every) >= 0.995 && Share(Skipping) >= 0.995;
        char Orbit[32];
        std::snprintf(Orbit, sizeof Orbit, "%d%s", Any.OrbitSteps, Any.Moved ? "*" : "");
        // A figure of one run, or "-" where it did not run.
        const auto Cell = [](bool Ran, const char* Format, double Value) {
            char Text[32] = "-";
            if (Ran) std::snprintf(Text, sizeof Text, Format, Value);
            return std::string(Text);
        };
        const double Direct = On ? Skipping.OracleSeconds : Every.OracleSeconds;
        std::printf("%-18s %8d %6d %9s %5d %5.1f %9s %9s %10.1f %8s %8s %8s %8s %4.0f/%4.0f MiB\n",
                    Place.Name, Place.Limit, DirectCount::cDeepPicture(Place, Width, Height).ViewBits, Orbit,
                    Any.BytesPerStep, Skipping.TableBytesPerStep,
                    Cell(Off, "%.2f", Every.PictureSeconds).c_str(),
                    Cell(On, "%.2f", Skipping.PictureSeconds).c_str(), Direct,
                    Cell(Off, "%.0fx", Direct / Every.PictureSeconds).c_str(),
                    Cell(On, "%.0fx", Direct / Skipping.PictureSeconds).c_str(),
                    Cell(Off, "%.2f%%", 100.0 * Share(Every)).c_str(),
                    Cell(On, "%.2f%%", 100.0 * Share(Skipping)).c_str(), ResidentMiB("VmRSS:"),
                    ResidentMiB("VmHWM:"));
        const auto Parts = [&](const char* Mode, const cRun& Run) {
            std::printf("%-18s %8s   %s: orbit %.2f s, table %.2f s, bands %.2f s; %.1f%% of the sample "
                        "never escapes; %lld pixels recounted (%.3f%%), %lld of them directly; the recounts "
                        "took %.2f s "
                        "of the cores finer and %.2f s directly\n",
                        "", "", Mode, Run.OrbitSeconds, Run.TableSeconds,
                        Run.PictureSeconds - Run.OrbitSeconds - Run.TableSeconds,
                        Run.Sampled
                            ? 100.0 * static_cast<double>(Run.Interior) / static_cast<double>(Run.Sampled)
                            : 0.0,
                        static_cast<long long>(Run.Recounts),
                        100.0 * static_cast<double>(Run.Recounts) / (static_cast<double>(Width) * Height),
                        static_cast<long long>(Run.DirectRecounts), Run.FinerSeconds, Run.DirectSeconds);
        };
        if (Off) Parts("steps", Every);
        if (On) Parts("skips", Skipping);
        // What bounds the speed-up: the bands' time and the direct count's per pixel on one core, and
        // where each goes; the single steps alone, at the fastest time a step measured here (the
        // vector code's, of the steps run, else the skips run's own), bound the ratio from above.
        const double PixelsPerCore =
            static_cast<double>(Width) * Height / std::max(1u, std::thread::hardware_concurrency());
        const auto BandMicros = [&](const cRun& Run) {
            return (Run.PictureSeconds - Run.OrbitSeconds - Run.TableSeconds) / PixelsPerCore * 1e6;
        };
        const double DirectMicros = Direct / PixelsPerCore * 1e6;
        const double StepNanos =
            Off ? BandMicros(Every) / std::max(1.0, Every.MeanSteps) * 1e3
                : BandMicros(Skipping) / std::max(1.0, Skipping.MeanSkips + Skipping.MeanSingles) * 1e3;
        const auto Bound = [&](const char* Mode, const cRun& Run) {
            const double Moves = Run.MeanSkips + Run.MeanSingles,
                         SinglesMicros = Run.MeanSingles * StepNanos * 1e-3;
            std::printf(
                "%-18s %8s   %s: a pixel %.0f steps, as %.1f skips and %.1f single steps; bands %.2f us a "
                "pixel on a core, %.1f ns a skip or step; the direct count %.0f us a pixel, %.0f ns a step\n",
                "", "", Mode, Run.MeanSteps, Run.MeanSkips, Run.MeanSingles, BandMicros(Run),
                BandMicros(Run) / std::max(1.0, Moves) * 1e3, DirectMicros,
                DirectMicros / std::max(1.0, Run.MeanSteps) * 1e3);
            std::printf(
                "%-18s %8s   %s: 10000x needs %.3f us a pixel; its single steps alone at %.2f ns a step (%s) "
                "take %.3f us: at most %.0fx; the orbit and table alone: at most %.0fx\n",
                "", "", Mode, DirectMicros / 1e4, StepNanos, Off ? "the steps run's" : "this run's",
                SinglesMicros, DirectMicros / std::max(1e-9, SinglesMicros),
                Direct / std::max(1e-9, Run.OrbitSeconds + Run.TableSeconds));
        };
        if (Off) Bound("steps", Every);
        if (On) Bound("skips", Skipping);
        if (Window) {
            const cDeepWindow::cShown Shown = Window->Show(Place, Any);
            const auto Percent = [&](std::int64_t N) {
                return Shown.Sampled ? 100.0 * static_cast<double>(N) / static_cast<double>(Shown.Sampled)
                                     : 100.0;
            };
            std::printf("%-18s %8s   window: caption %.2f s, shown %.2f s (headless %s %.2f s); sample as "
                        "headless %.2f%%, as the direct count %.2f%% (%zu colours)\n",
                        "", "", Shown.CaptionSeconds, Shown.ShownSeconds, On ? "skips" : "steps",
                        Any.PictureSeconds, Percent(Shown.AsHeadless), Percent(Shown.AsDirect),
                        Shown.Colours);
            AllAgree = AllAgree && Percent(Shown.AsDirect) >= 99.5;
        }
        std::fflush(stdout);
    }
    std::printf(
        "orbit: steps of the reference orbit (* the reference moved to the deepest pixel of a first "
        "pass); B/st, T/st: bytes per step of the orbit and of the skip table; steps s, skips s: orbit, "
        "first pass, table and bands, wall time, every step taken / stretches skipped by the table; "
        "direct s: the direct count's time for the sample scaled to the picture, on the same cores; "
        "x: the direct count's time over the picture's; agree: sampled pixels with the direct count's "
        "colour, without and with skips; window: the real view's picture in a shown window, the time its "
        "caption gives and the time until it was painted; a pixel: the sample's mean steps, skips and "
        "single steps as the scalar code takes them, the bands' time a pixel on one core and the direct "
        "count's, "
        "and what bounds the ratio to the direct count\n");
    return AllAgree ? 0 : 1;
}
