// The far field (FRNHF) holds the directions up to those of its outermost pixels, tan = u_N: the
// light of a sharp edge in directions past u_N/sqrt(1 + u_N^2) (the Nyquist line's among them)
// lands beyond them. The share it reports is checked against the spectrum of the sampled disc
// worked out here by plain Fourier sums in double precision at the far field's own directions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "common/numbers.h"
#include "engine/waveoptics/environment_propagation.h"
#include "engine/waveoptics/propagation_steps.h"
#include "tests/waveoptics/propagation_test_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Beam;
using testing::FillGaussianWaist;
using C = std::complex<double>;

// A uniform disc of radius r about (cx, cy) on n points over `length`, x = (j - n/2 - 1) dx.
void FillDisc(Beam& b, double r, double cx, double cy) {
  const int n = b.mesh.NMAX;
  for (int k = 1; k <= n; ++k) {
    for (int j = 1; j <= n; ++j) {
      const double x = b.mesh.X(j) - cx, y = b.mesh.Y(k) - cy;
      b.ax(j, k) = x * x + y * y <= r * r ? Complex(1, 0) : Complex{};
    }
  }
  b.beamst.AXON = true;
}

// The share of the sampled disc's power that a far field on the spectral mesh's directions
// tan = (x, y) does not hold: its spectrum A(u, v) = sum over the lit samples of
// exp(-2 pi i (u x + v y)) taken at each far-field pixel's direction (u, v) = (x, y) w,
// w = 1/sqrt(1 + x^2 + y^2), weighted by the pixel's share of direction cosines, w^4 dx dy,
// against its power on the spectral samples (x, y) themselves.
double ShareBeyondByDirectSum(int n, double length, double r, double cx, double cy) {
  const double dx = length / n, du = 1 / length;
  std::vector<std::array<double, 2>> lit;
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      const double x = (j - n / 2) * dx, y = (k - n / 2) * dx;
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) lit.push_back({x, y});
    }
  }
  const auto power = [&](double u, double v) {
    C sum = 0;
    for (const auto& [x, y] : lit) sum += std::polar(1.0, -kTwoPi * (u * x + v * y));
    return std::norm(sum);
  };
  double held = 0, total = 0;
  for (int l = 0; l < n; ++l) {
    for (int m = 0; m < n; ++m) {
      const double tx = (m - n / 2) * du, ty = (l - n / 2) * du;
      total += power(tx, ty);
      const double w2 = 1 / (1 + tx * tx + ty * ty), w = std::sqrt(w2);
      held += power(tx * w, ty * w) * w2 * w2;
    }
  }
  return 1 - held / total;
}

struct DiscCase {
  const char* name;
  double cx, cy;
};

class FarFieldEdge : public ::testing::TestWithParam<DiscCase> {};

// A uniform disc of radius 40 on 100 points over 500 (8 pixels per radius): about a thousandth
// of its power lands beyond the far field's mesh (a third of it off a sample).
TEST_P(FarFieldEdge, MeasuresTheShareBeyondItsMeshAndKeepsTheRest) {
  const DiscCase& c = GetParam();
  constexpr int kPoints = 100;
  constexpr double kLength = 500, kRadius = 40;
  Beam b(kPoints, kLength);
  FillDisc(b, kRadius, c.cx, c.cy);
  const double before = b.Stats().XPOWER;
  b.Choose(PropagationRegime::kFraunhofer, 10000);
  double beyond = -1;
  PropagationRecords records = b.Records();
  records.beyondFarField = &beyond;
  ASSERT_TRUE(PropagateByRegime(records, b.ax, b.ay, b.bx, b.by));
  const double expected = ShareBeyondByDirectSum(kPoints, kLength, kRadius, c.cx, c.cy);
  EXPECT_GT(expected, 3e-4);
  EXPECT_NEAR(beyond, expected, 2e-2 * expected);
  EXPECT_NEAR(b.Stats().XPOWER / before, 1 - beyond, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Discs, FarFieldEdge,
                         ::testing::Values(DiscCase{"OnASample", 0, 0},
                                           DiscCase{"OffASample", 1.1, -2.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A smooth beam well inside the band sends nothing beyond the far field's mesh.
TEST(FarFieldEdgeSmooth, AGaussianLeavesNothingBeyond) {
  Beam b(128, 640);
  FillGaussianWaist(b.mesh, b.ax, 40, 13, -7);
  b.beamst.AXON = true;
  b.Choose(PropagationRegime::kFraunhofer, 20000);
  double beyond = -1;
  PropagationRecords records = b.Records();
  records.beyondFarField = &beyond;
  ASSERT_TRUE(PropagateByRegime(records, b.ax, b.ay, b.bx, b.by));
  EXPECT_LT(beyond, 1e-6);  // rounding
  EXPECT_GE(beyond, 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
