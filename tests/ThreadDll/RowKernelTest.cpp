// The vectorised row kernel against the scalar EscapeCount, pixel for pixel, on every instruction
// set the kernel was compiled for that this processor runs, with and without the cycle check.

#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using modRowKernel::eCycleCheck;

// The identity palette shows the low 8 bits of every count, which is all that a pixel carries.
const std::uint32_t* IdentityPalette() {
    static const std::vector<std::uint32_t> Palette = [] {
        std::vector<std::uint32_t> P(256);
        for (std::uint32_t i = 0; i < 256; ++i)
            P[i] = i;
        return P;
    }();
    return Palette.data();
}

std::uint32_t ReferencePixel(double x, double y) {
    return static_cast<std::uint32_t>(modOrvane::EscapeCount(x, y)) & 255u;
}

constexpr std::int32_t DefaultLimit = modBandContract::DefaultStepLimit;

// The instruction sets to force, 0 meaning "as dispatched".
struct cTargetMode {
    std::int64_t Target;
    eCycleCheck CycleCheck;
};

std::vector<cTargetMode> TargetModes() {
    std::vector<cTargetMode> Modes{{0, eCycleCheck::Adaptive}};
    for (const std::int64_t Target : hwy::SupportedAndGeneratedTargets()) {
        if (!(Target & modRowKernel::CompiledTargets())) continue;
        Modes.push_back({Target, eCycleCheck::Never});
        Modes.push_back({Target, eCycleCheck::Always});
    }
    return Modes;
}

std::string ModeName(const cTargetMode& Mode) {
    if (Mode.Target == 0) return "Dispatched";
    return std::string(hwy::TargetName(Mode.Target)) +
           (Mode.CycleCheck == eCycleCheck::Always ? "_Cycles" : "_NoCycles");
}

// Forces the target for the life of the object and checks that the kernel really runs on it.
class cForcedTarget {
public:
    explicit cForcedTarget(std::int64_t Target) : Forced(Target != 0) {
        if (!Forced) return;
        hwy::SetSupportedTargetsForTest(Target);
        EXPECT_EQ(modRowKernel::DispatchedTarget(), Target) << "forcing " << hwy::TargetName(Target);
    }
    ~cForcedTarget() {
        if (Forced) hwy::SetSupportedTargetsForTest(0);
    }
    cForcedTarget(const cForcedTarget&) = delete;
    cForcedTarget& operator=(const cForcedTarget&) = delete;

private:
    bool Forced;
};

// A picture as the view asks for it: row r has y = r * yStep + MY, column col x = col * xStep + MX.
struct cView {
    const char* Name;
    double MX, MY, xStep, yStep;
    std::int32_t Width, Height;
};

void PrintTo(const cView& View, std::ostream* Out) {
    *Out << View.Name << " MX " << View.MX << " MY " << View.MY << " steps " << View.xStep << " x "
         << View.yStep << ", " << View.Width << " x " << View.Height;
}

void PrintTo(const cTargetMode& Mode, std::ostream* Out) {
    *Out << ModeName(Mode);
}

cView Sized(const char* Name, double MX, double MY, double SpanX, double SpanY, std::int32_t Width,
            std::int32_t Height) {
    return {Name, MX, MY, SpanX / Width, SpanY / Height, Width, Height};
}

const std::vector<cView>& Views() {
    static const std::vector<cView> List{
        Sized("Start", -2.0, -1.21, 3.2, 2.4, 256, 192),
        Sized("Boundary", -0.7485, 0.0995, 0.003, 0.00225, 256, 192),
        Sized("InsideSet", -0.5, -0.3, 0.4, 0.3, 256, 192),
        // Deep zooms, steps near 1e-15: a spiral of the seahorse valley and the cusp of the cardioid,
        // where orbits converge so slowly that neither shortcut may fire wrongly.
        // Smaller, as nearly every pixel there runs to the limit.
        {"DeepSeahorse", -0.743643887037151, 0.131825904205330, 1e-15, 1e-15, 128, 64},
        {"DeepCusp", 0.25 - 64e-15, -32e-15, 1e-15, 1e-15, 128, 64},
        {"DeepBulbEdge", -1.25 - 64e-15, -32e-15, 1e-15, 1e-15, 128, 64},
        // Steps of 1/64 put x = -2 and x = 2 exactly on row 16 (y = 0): |c|^2 = 4 exactly.
        {"RadiusTwo", -2.5, -0.25, 1.0 / 64, 1.0 / 64, 320, 32},
    };
    return List;
}

// Views where counts reach every limit of the table below. Two on the rim of the main cardioid,
// around its boundary point of multiplier e^i: outside, counts run from a few to past the limit;
// inside, orbits converge so slowly that the trapping disks and the cycle check fire only after
// thousands of steps, or not at all before the limit. One around a small copy of the set near the
// tip of the antenna, where |c| is near 2 and every pixel takes the scalar iteration.
const std::vector<cView>& LimitViews() {
    static const std::vector<cView> List{
        Sized("CardioidRim", 0.3746232474542219 - 1e-3, 0.19348316839380574 - 0.75e-3, 2e-3, 1.5e-3, 48, 32),
        Sized("CardioidEdge", 0.37418786207085547 - 5e-6, 0.1934111356975278 - 3.75e-6, 1e-5, 7.5e-6, 48, 32),
        Sized("AntennaCopy", -1.996375 - 5e-9, 1.56e-7 - 3.75e-9, 1e-8, 7.5e-9, 48, 32),
    };
    return List;
}

// The step limits of the limit table.
constexpr std::int32_t TableLimits[] = {1023, 4095, 65535};

// The escape count of every pixel of View at Limit, as the scalar iteration gives it.
const std::vector<std::int32_t>& ReferenceCounts(const cView& View, std::int32_t Limit) {
    static std::map<std::pair<std::string, std::int32_t>, std::vector<std::int32_t>> Cache;
    auto& Counts = Cache[{View.Name, Limit}];
    if (Counts.empty()) {
        Counts.resize(static_cast<std::size_t>(View.Width) * View.Height);
        for (std::int32_t r = 0; r < View.Height; ++r) {
            const double y = static_cast<double>(r) * View.yStep + View.MY;
            for (std::int32_t col = 0; col < View.Width; ++col)
                Counts[static_cast<std::size_t>(r) * View.Width + col] =
                    modOrvane::EscapeCount(static_cast<double>(col) * View.xStep + View.MX, y, Limit);
        }
    }
    return Counts;
}

class RowKernelPicture : public ::testing::TestWithParam<std::tuple<cView, cTargetMode, std::int32_t>> {};

TEST_P(RowKernelPicture, EveryPixelMatchesTheScalarReference) {
    const auto& [View, Mode, Limit] = GetParam();
    const std::vector<std::int32_t>& Expected = ReferenceCounts(View, Limit);
    std::vector<std::uint32_t> Actual(Expected.size(), 0xDEADBEEFu);
    {
        cForcedTarget Force(Mode.Target);
        for (std::int32_t r = 0; r < View.Height; ++r) {
            const double y = static_cast<double>(r) * View.yStep + View.MY;
            modRowKernel::CalcRowPixelsWith(IdentityPalette(), View.MX, View.xStep, y, View.Width,
                                            Actual.data() + static_cast<std::size_t>(r) * View.Width, Limit,
                                            Mode.CycleCheck);
        }
    }
    int Differing = 0;
    for (std::int32_t r = 0; r < View.Height; ++r)
        for (std::int32_t col = 0; col < View.Width; ++col) {
            const std::size_t i = static_cast<std::size_t>(r) * View.Width + col;
            const std::uint32_t Want = static_cast<std::uint32_t>(Expected[i]) & 255u;
            if (Want == Actual[i]) continue;
            if (++Differing <= 5)
                ADD_FAILURE() << "row " << r << " col " << col << " x " << std::hexfloat
                              << static_cast<double>(col) * View.xStep + View.MX << " y "
                              << static_cast<double>(r) * View.yStep + View.MY << std::defaultfloat
                              << ": expected count " << Expected[i] << " (mod 256 " << Want << "), kernel "
                              << Actual[i];
        }
    EXPECT_EQ(Differing, 0) << "differing pixels in view " << View.Name << " at step limit " << Limit;
}

std::string PictureName(const ::testing::TestParamInfo<RowKernelPicture::ParamType>& Info) {
    const auto& [View, Mode, Limit] = Info.param;
    return std::string(View.Name) + "_" + ModeName(Mode) +
           (Limit == DefaultLimit ? std::string() : "_Limit" + std::to_string(Limit));
}

INSTANTIATE_TEST_SUITE_P(Views, RowKernelPicture,
                         ::testing::Combine(::testing::ValuesIn(Views()), ::testing::ValuesIn(TargetModes()),
                                            ::testing::Values(DefaultLimit)),
                         PictureName);

// One picture at the viewer's size, as dispatched.
INSTANTIATE_TEST_SUITE_P(FullSize, RowKernelPicture,
                         ::testing::Combine(::testing::Values(Sized("Start800", -2.0, -1.21, 3.2, 2.4, 800,
                                                                    600)),
                                            ::testing::Values(cTargetMode{0, eCycleCheck::Adaptive}),
                                            ::testing::Values(DefaultLimit)),
                         PictureName);

// The table of limits: the rim views at every limit, on every target.
INSTANTIATE_TEST_SUITE_P(Limits, RowKernelPicture,
                         ::testing::Combine(::testing::ValuesIn(LimitViews()),
                                            ::testing::ValuesIn(TargetModes()),
                                            ::testing::ValuesIn(TableLimits)),
                         PictureName);

class RowKernelLimitView : public ::testing::TestWithParam<std::tuple<cView, std::int32_t>> {};

// The limit table proves something only if its views reach each limit: some pixels escape after
// more steps than the next lower limit allows, and some points inside the circle count 0.
TEST_P(RowKernelLimitView, CountsReachTheLimit) {
    const auto& [View, Limit] = GetParam();
    const std::vector<std::int32_t>& Counts = ReferenceCounts(View, Limit);
    EXPECT_GT(*std::max_element(Counts.begin(), Counts.end()), Limit / 2)
        << View.Name << " at step limit " << Limit;
    EXPECT_GT(std::count(Counts.begin(), Counts.end(), 0), 0) << View.Name << " at step limit " << Limit;
}

INSTANTIATE_TEST_SUITE_P(Limits, RowKernelLimitView,
                         ::testing::Combine(::testing::ValuesIn(LimitViews()),
                                            ::testing::ValuesIn(TableLimits)),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) + "_Limit" +
                                    std::to_string(std::get<1>(Info.param));
                         });

class RowKernelTarget : public ::testing::TestWithParam<cTargetMode> {};

// Every width from 0 to more than two full rounds of the widest vectors (8 lanes, 4 in flight),
// so that every way a row can end against the lanes occurs; nothing beyond Width is written.
TEST_P(RowKernelTarget, EveryWidthAndTailMatchesAndStaysInside) {
    const cTargetMode Mode = GetParam();
    cForcedTarget Force(Mode.Target);
    constexpr std::int32_t MaxWidth = 2 * 8 * 4 + 3;
    constexpr std::uint32_t Untouched = 0xDEADBEEFu;
    // A row across the cardioid's edge: counts from 1 to the limit side by side.
    const double MX = -0.8, xStep = 0.3 / MaxWidth, y = 0.15;
    for (std::int32_t Width = 0; Width <= MaxWidth; ++Width) {
        std::vector<std::uint32_t> Row(MaxWidth + 8, Untouched);
        modRowKernel::CalcRowPixelsWith(IdentityPalette(), MX, xStep, y, Width, Row.data(), DefaultLimit,
                                        Mode.CycleCheck);
        for (std::int32_t col = 0; col < Width; ++col)
            ASSERT_EQ(Row[col], ReferencePixel(static_cast<double>(col) * xStep + MX, y))
                << "width " << Width << " col " << col;
        for (std::size_t col = static_cast<std::size_t>(Width); col < Row.size(); ++col)
            ASSERT_EQ(Row[col], Untouched) << "width " << Width << " wrote col " << col;
    }
}

// Steps and origins that are not finite reach the kernel unchecked: it must end and agree.
TEST_P(RowKernelTarget, NonFiniteInputsEndAndMatch) {
    const cTargetMode Mode = GetParam();
    cForcedTarget Force(Mode.Target);
    constexpr double Inf = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct cCase {
        double MX, xStep, y;
    };
    const cCase Cases[] = {{-0.5, NaN, 0.1}, {-0.5, Inf, 0.1},  {-0.5, -Inf, 0.0}, {NaN, 0.01, 0.1},
                           {Inf, 0.01, 0.0}, {-0.5, 0.01, NaN}, {-0.5, 0.01, Inf}, {-0.5, 1e308, 0.0}};
    constexpr std::int32_t Width = 37;
    for (const cCase& Case : Cases) {
        std::vector<std::uint32_t> Row(Width, 0xDEADBEEFu);
        modRowKernel::CalcRowPixelsWith(IdentityPalette(), Case.MX, Case.xStep, Case.y, Width, Row.data(),
                                        DefaultLimit, Mode.CycleCheck);
        for (std::int32_t col = 0; col < Width; ++col)
            ASSERT_EQ(Row[col], ReferencePixel(static_cast<double>(col) * Case.xStep + Case.MX, Case.y))
                << "MX " << Case.MX << " xStep " << Case.xStep << " y " << Case.y << " col " << col;
    }
}

// Points on both sides of the edges of the cardioid and the period-2 bulb, where the interior
// proofs and the cycle check are closest to being wrong, and random points near the boundary.
TEST_P(RowKernelTarget, PointsNearTheEdgesMatch) {
    const cTargetMode Mode = GetParam();
    cForcedTarget Force(Mode.Target);
    std::mt19937_64 Random(7);
    std::uniform_real_distribution<double> Angle(0.0, 2.0 * std::numbers::pi);
    const double Radii[] = {0.5,  0.8,   0.82,       0.828, 0.83,       0.9,
                            0.99, 0.999, 1.0 - 1e-6, 1.0,   1.0 + 1e-6, 1.001};
    std::vector<std::pair<double, double>> Points;
    for (const double Rho : Radii)
        for (int k = 0; k < 24; ++k) {
            const double t = Angle(Random);
            // Cardioid: c = mu/2 - mu^2/4 for the multiplier mu = Rho e^(it); bulb: c = -1 + Rho/4 e^(it).
            const double mr = Rho * std::cos(t), mi = Rho * std::sin(t);
            Points.emplace_back(mr / 2 - (mr * mr - mi * mi) / 4, mi / 2 - mr * mi / 2);
            Points.emplace_back(-1.0 + Rho / 4 * std::cos(t), Rho / 4 * std::sin(t));
        }
    // Random points of the plane near the boundary: those whose count is high or that never escape.
    std::uniform_real_distribution<double> X(-2.0, 0.5), Y(-1.2, 1.2);
    while (Points.size() < 900) {
        const double x = X(Random), y = Y(Random);
        const std::int32_t n = modOrvane::EscapeCount(x, y);
        if (n == 0 || n > 40) Points.emplace_back(x, y);
    }
    // Each point as a row of its own and as the middle of a short row with a tiny step.
    for (const auto& [x, y] : Points) {
        std::uint32_t One = 0xDEADBEEFu;
        modRowKernel::CalcRowPixelsWith(IdentityPalette(), x, 0.0, y, 1, &One, DefaultLimit, Mode.CycleCheck);
        ASSERT_EQ(One, ReferencePixel(x, y)) << std::hexfloat << "x " << x << " y " << y;
        constexpr std::int32_t Width = 11;
        const double MX = x - 5e-13, xStep = 1e-13;
        std::uint32_t Row[Width];
        modRowKernel::CalcRowPixelsWith(IdentityPalette(), MX, xStep, y, Width, Row, DefaultLimit,
                                        Mode.CycleCheck);
        for (std::int32_t col = 0; col < Width; ++col)
            ASSERT_EQ(Row[col], ReferencePixel(static_cast<double>(col) * xStep + MX, y))
                << std::hexfloat << "MX " << MX << " xStep " << xStep << " y " << y << " col " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, RowKernelTarget, ::testing::ValuesIn(TargetModes()),
                         [](const auto& Info) { return ModeName(Info.param); });

// The palette is applied as given: the kernel passes counts through the caller's table.
TEST(RowKernel, WritesThePalettesColours) {
    modOrvane::cPalette Palette;
    modOrvane::BuildPalette(Palette);
    // c = 0.5 escapes after 4 steps, c = 0.26 after 29, c = 1 after 1; c = 0 and c = 2 give 0.
    const double Xs[] = {0.5, 0.26, 1.0, 0.0, 2.0};
    for (const double x : Xs) {
        std::uint32_t Pixel = 0xDEADBEEFu;
        modRowKernel::CalcRowPixels(Palette.data(), x, 0.0, 0.0, 1, &Pixel, DefaultLimit);
        EXPECT_EQ(Pixel, Palette[ReferencePixel(x, 0.0)]) << "x " << x;
    }
}

} // namespace
