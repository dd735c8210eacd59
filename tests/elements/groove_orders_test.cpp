// Trapezoidal groove orders against midpoint quadrature of the grating function over one period.
#include "engine/elements/groove_orders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "common/numbers.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using ComplexD = std::complex<double>;
struct Groove {
  double ya, yb, yc, yd, phi, al, ag;
};

double Depth(const Groove& g, double y) {
  if (y < g.ya || y > g.yd) return 0;
  if (y < g.yb) return (y - g.ya) / (g.yb - g.ya);
  if (y <= g.yc) return 1;
  return (g.yd - y) / (g.yd - g.yc);
}

// The integral of f(y) exp(-i 2 pi m y) over [ya, ya + 1) by the midpoint rule.
ComplexD QuadratureOrder(const Groove& g, int m) {
  constexpr int kPoints = 400000;
  ComplexD sum = 0;
  for (int k = 0; k < kPoints; ++k) {
    const double y = g.ya + (k + 0.5) / kPoints;
    const double h = Depth(g, y);
    const double amplitude = g.al + (g.ag - g.al) * h;
    sum += amplitude * std::exp(ComplexD(0, -kTwoPi * (g.phi * h + m * y)));
  }
  return sum / double(kPoints);
}

struct GrooveCase {
  const char* name;
  Groove groove;
  int n;
};

class GrooveTable : public ::testing::TestWithParam<GrooveCase> {};

TEST_P(GrooveTable, OrdersAreTheFourierCoefficientsOfThePeriod) {
  const GrooveCase& c = GetParam();
  const Groove& g = c.groove;
  const GrooveOrders orders =
      ComputeGrooveOrders(float(g.ya), float(g.yb), float(g.yc), float(g.yd), float(g.phi),
                          float(g.al), float(g.ag), c.n);
  ASSERT_EQ(orders.N(), c.n);
  EXPECT_FALSE(orders.Contains(c.n + 1));
  EXPECT_FALSE(orders.Contains(-c.n - 1));
  for (int m = -c.n; m <= c.n; ++m) {
    const ComplexD expected = QuadratureOrder(g, m);
    const ComplexD actual(orders(m).real(), orders(m).imag());
    EXPECT_NEAR(std::abs(actual - expected), 0, 1e-5)
        << "order " << m << ": " << actual << " against " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trapezoids, GrooveTable,
    ::testing::Values(
        GrooveCase{"Trapezoid", {0.1, 0.2, 0.5, 0.7, 0.3, 0.9, 0.6}, 4},
        GrooveCase{"AmplitudeGrating", {0.1, 0.25, 0.5, 0.6, 0, 1, 0.2}, 4},
        // Zero-width sidewalls of an amplitude grating take the limit of their S term.
        GrooveCase{"AmplitudeRectangle", {0.2, 0.2, 0.6, 0.6, 0, 0.8, -0.5}, 4},
        GrooveCase{"PhaseRectangle", {0.3, 0.3, 0.7, 0.7, 0.25, 1, 1}, 4},
        // phi + m w1 = 0 for m = -2 and phi - m w2 = 0 for m = 5: both sidewall limits.
        GrooveCase{"SidewallPhaseCancels", {0.0, 0.25, 0.5, 0.6, 0.5, 0.7, 0.9}, 5},
        GrooveCase{"ReflectionPhase", {0.05, 0.15, 0.45, 0.8, -0.7, 1, 0.5}, 4},
        GrooveCase{"GrooveFillsThePeriod", {0.0, 0.3, 0.6, 1.0, 0.4, 0.5, 1}, 4},
        // A depth too small for the closed form of the zeroth order.
        GrooveCase{"TinyPhase", {0.1, 0.2, 0.5, 0.7, 1e-7, 0.9, 0.6}, 2},
        // phi - w1 = phi - 2 w2 = 3e-5, then 3e-4: orders -1 and 2 a hair off their sidewalls'
        // blaze, where the sidewall's closed form cancels its two terms (order -1 came out
        // 0.003 - 0.110i for 0.023 - 0.110i).
        GrooveCase{"SidewallPhaseNearlyCancels", {0.0, 0.2, 0.5, 0.6, 0.20003, 0.3, -0.1}, 3},
        GrooveCase{"BothSidewallsNearTheirBlaze", {0.1, 0.3, 0.45, 0.55, 0.2003, 0.8, 0.4}, 3},
        // A shallow groove between sloped sidewalls: the zeroth order's closed form cancels too.
        GrooveCase{"ShallowSlopedGroove", {0.1, 0.2, 0.5, 0.7, 5e-4, 0.9, 0.2}, 2},
        GrooveCase{"OnlyZerothOrder", {0.1, 0.2, 0.5, 0.7, 0.3, 0.9, 0.6}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GrooveOrders, TrapezoidGivesItsKnownOrders) {
  const GrooveOrders o = ComputeGrooveOrders(0.1f, 0.2f, 0.5f, 0.7f, 0.3f, 0.9f, 0.6f, 2);
  EXPECT_NEAR(o(0).real(), 0.42835, 1e-5);
  EXPECT_NEAR(o(0).imag(), -0.31985, 1e-5);
  EXPECT_NEAR(o(1).real(), 0.11404, 1e-5);
  EXPECT_NEAR(o(1).imag(), 0.37706, 1e-5);
  EXPECT_NEAR(o(-2).real(), 0.04310, 1e-5);
  EXPECT_NEAR(o(-2).imag(), 0.06336, 1e-5);
}

TEST(GrooveOrders, EqualAmplitudesWithoutPhaseLeaveOnlyTheZerothOrder) {
  const GrooveOrders o = ComputeGrooveOrders(0.1f, 0.3f, 0.4f, 0.8f, 0, 0.7f, 0.7f, 3);
  EXPECT_EQ(o(0), Complex(0.7f, 0));
  for (int m : {-3, -2, -1, 1, 2, 3}) EXPECT_NEAR(std::abs(o(m)), 0, 1e-7) << m;
}

TEST(GrooveOrders, RectangularPhaseGroovesAreTheTwoLevelGrating) {
  const float w = 0.35f, phi = 0.2f;
  const GrooveOrders o = ComputeGrooveOrders(0.2f, 0.2f, 0.2f + w, 0.2f + w, phi, 1, 1, 1);
  const ComplexD expected = (1.0 - w) + double(w) * std::exp(ComplexD(0, -kTwoPi * phi));
  EXPECT_NEAR(std::abs(ComplexD(o(0).real(), o(0).imag()) - expected), 0, 1e-6);
}

TEST(GrooveOrders, ANegativeHighestOrderGivesTheZerothOrderOnly) {
  const GrooveOrders o = ComputeGrooveOrders(0.1f, 0.2f, 0.5f, 0.7f, 0.3f, 0.9f, 0.6f, -2);
  EXPECT_EQ(o.N(), 0);
  EXPECT_TRUE(o.Contains(0));
  EXPECT_FALSE(o.Contains(1));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
