/*
 * Compares the reduced Laguerre and Hermite polynomials with textbook forms evaluated in double
 * precision. Each reference is divided by its own value at zero, or by its slope there for odd
 * Hermite orders, whose value at zero vanishes. The Laguerre sum also returns the size of its
 * terms, which sets the tolerance where they cancel. Separate tests cover orders and indices
 * outside the usual range.
 */
#include "engine/waveoptics/polynomials.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

double Binomial(int n, int k) {
  double c = 1;
  // Multiplying before dividing keeps each intermediate a whole binomial: C(5, 2) runs through 4
  // and then 4 * 5 / 2 = 10.
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

double Factorial(int n) { return n <= 1 ? 1.0 : n * Factorial(n - 1); }

// L_n^a(t) = sum_i (-1)^i C(n+a, n-i) t^i / i!; returns the sum and the sum of the magnitudes of
// its terms (the scale of the rounding error).
std::pair<double, double> Laguerre(int n, int a, double t) {
  double sum = 0, scale = 0;
  for (int i = 0; i <= n; ++i) {
    // Positive for the t >= 0 used here, so the plain sum of terms is the sum of magnitudes. At t
    // = 0 pow(0, 0) is 1, which keeps the constant term.
    const double term = Binomial(n + a, n - i) * std::pow(t, i) / Factorial(i);
    sum += i % 2 == 0 ? term : -term;
    scale += term;
  }
  return {sum, scale};
}

// Physicists' Hermite polynomial by its three-term recurrence.
double Hermite(int n, double x) {
  double previous = 1, current = 2 * x;
  if (n == 0) return previous;
  for (int k = 1; k < n; ++k) {
    // H_k+1 = 2x H_k - 2k H_k-1; the first pass gives H_2 = 4x^2 - 2.
    const double next = 2 * x * current - 2 * k * previous;
    previous = current;
    current = next;
  }
  return current;
}

struct LaguerreCase {
  int n, alpha;
};
class ReducedLaguerreValues : public ::testing::TestWithParam<LaguerreCase> {};

TEST_P(ReducedLaguerreValues, EqualGeneralizedLaguerreOverItsValueAtZero) {
  const auto [n, alpha] = GetParam();
  // L_n^alpha(0) = C(n + alpha, n). For n = 2, alpha = 1 it is 3, and 3 - 3t + t^2/2 reduces to 1
  // - t + t^2/6.
  const double atZero = Binomial(n + alpha, n);
  for (const double t : {0.0, 0.35, 1.0, 2.7, 6.0, 11.5}) {
    const auto [value, scale] = Laguerre(n, alpha, t);
    EXPECT_NEAR(ReducedLaguerre(n, alpha, float(t)), value / atZero, 3e-6 * scale / atZero + 1e-7)
        << "t=" << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, ReducedLaguerreValues,
                         ::testing::Values(LaguerreCase{0, 0}, LaguerreCase{1, 0},
                                           LaguerreCase{1, 3}, LaguerreCase{2, 1},
                                           LaguerreCase{3, 0}, LaguerreCase{4, 2},
                                           LaguerreCase{6, 5}, LaguerreCase{8, 1}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("n", info.param.n, "alpha",
                                                                info.param.alpha);
                         });

TEST(ReducedLaguerre, NonPositiveOrderIsOneAndNegativeIndexIsItsMagnitude) {
  EXPECT_EQ(ReducedLaguerre(0, 4, 3.0f), 1.0f);
  EXPECT_EQ(ReducedLaguerre(-2, 1, 3.0f), 1.0f);
  EXPECT_EQ(ReducedLaguerre(3, -2, 1.7f), ReducedLaguerre(3, 2, 1.7f));
  EXPECT_TRUE(std::isfinite(ReducedLaguerre(2, -1, 0.5f)));
}

class ReducedHermiteValues : public ::testing::TestWithParam<int> {};

TEST_P(ReducedHermiteValues, EqualHermiteScaledToUnitValueOrSlope) {
  const int n = GetParam();
  const int m = n / 2;
  const double sign = m % 2 == 0 ? 1.0 : -1.0;
  // H_2m(0) = (-1)^m (2m)!/m!; d/dw H_2m+1(sqrt2 w) at 0 = sqrt2 (-1)^m 2 (2m+1)!/m!.
  const double unit = n % 2 == 0 ? sign * Factorial(n) / Factorial(m)
                                 : std::sqrt(2.0) * sign * 2 * Factorial(n) / Factorial(m);
  for (const double w : {0.0, 0.3, -0.7, 1.2, 2.0, -2.6}) {
    const double expected = Hermite(n, std::sqrt(2.0) * w) / unit;
    EXPECT_NEAR(ReducedHermite(n, float(w)), expected, 3e-6 * (1 + std::fabs(expected)) * (n + 1))
        << "w=" << w;
  }
}

// The end of the range is excluded: orders 0 to 9.
INSTANTIATE_TEST_SUITE_P(Orders, ReducedHermiteValues, ::testing::Range(0, 10));

// The factorials of the reference overflow at such orders, but at w = 0 the scaling alone fixes
// the results: 1 for even, 0 for odd.
TEST(ReducedHermite, NegativeOrderIsOneAndHugeOrdersStayDefined) {
  EXPECT_EQ(ReducedHermite(-1, 0.4f), 1.0f);
  EXPECT_EQ(ReducedHermite(200001, 0.0f), 0.0f);  // odd: w times the nested form
  EXPECT_EQ(ReducedHermite(200000, 0.0f), 1.0f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
