// The interior proofs: what they accept never escapes under the scalar iteration, and they accept
// the bulk of the cardioid and the period-2 bulb.

#include "modOrvane.h"
#include "modRowKernelTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

bool Accepted(double x, double y) {
    return modRowKernel::ProvablyInside(x, y);
}

struct cPoint {
    double x, y;
    bool Inside;
};

class InteriorPoint : public ::testing::TestWithParam<cPoint> {};

TEST_P(InteriorPoint, IsAcceptedOnlyWhereProvable) {
    const cPoint P = GetParam();
    EXPECT_EQ(Accepted(P.x, P.y), P.Inside) << "x " << P.x << " y " << P.y;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(Table, InteriorPoint,
                         ::testing::Values(
                             // Centres and the bulk of the cardioid and the bulb.
                             cPoint{0.0, 0.0, true}, cPoint{-0.3, -0.15, true}, cPoint{0.1, 0.2, true},
                             cPoint{-1.0, 0.0, true}, cPoint{-1.1, 0.05, true},
                             // Parabolic and edge points, where orbits converge too slowly for any margin.
                             cPoint{0.25, 0.0, false}, cPoint{-0.75, 0.0, false}, cPoint{-1.25, 0.0, false},
                             cPoint{-0.75, 0.1, false},
                             // Outside, and not numbers.
                             cPoint{0.5, 0.0, false}, cPoint{2.0, 0.0, false}, cPoint{NaN, 0.0, false},
                             cPoint{0.0, NaN, false}, cPoint{-Inf, 0.0, false}, cPoint{0.0, Inf, false}));

// Along random rays of the multiplier, the edge of what is accepted is found by bisection; points
// on and just inside that edge must never escape, and the edge must lie well out in the component.
TEST(InteriorProof, AcceptedEdgeNeverEscapes) {
    std::mt19937_64 Random(11);
    std::uniform_real_distribution<double> Angle(0.0, 2.0 * std::numbers::pi);
    for (int Component = 0; Component < 2; ++Component) {
        for (int k = 0; k < 400; ++k) {
            const double t = Angle(Random);
            // rho in 0..1 spans the component: the cardioid via its multiplier, the bulb via |c + 1| = rho/4.
            const auto Point = [&](double Rho) -> std::pair<double, double> {
                if (Component == 1) return {-1.0 + Rho / 4 * std::cos(t), Rho / 4 * std::sin(t)};
                const double mr = Rho * std::cos(t), mi = Rho * std::sin(t);
                return {mr / 2 - (mr * mr - mi * mi) / 4, mi / 2 - mr * mi / 2};
            };
            double Lo = 0.01, Hi = 1.0;
            ASSERT_TRUE(Accepted(Point(Lo).first, Point(Lo).second))
                << "component " << Component << " angle " << t;
            for (int i = 0; i < 60; ++i) {
                const double Mid = (Lo + Hi) / 2;
                (Accepted(Point(Mid).first, Point(Mid).second) ? Lo : Hi) = Mid;
            }
            EXPECT_GT(Lo, 0.7) << "component " << Component << " angle " << t;
            for (const double Rho : {Lo, Lo * (1 - 1e-12), Lo * (1 - 1e-6)}) {
                const auto [x, y] = Point(Rho);
                if (!Accepted(x, y)) continue;
                ASSERT_EQ(modOrvane::EscapeCount(x, y), 0) << std::hexfloat << "x " << x << " y " << y;
            }
        }
    }
}

} // namespace
