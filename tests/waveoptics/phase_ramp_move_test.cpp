// A Gaussian moved across its mesh by the phase ramp against the closed form of the moved
// Gaussian, and moved by parts of a pixel there and back a hundred times: the moves neither blur
// it nor lose its light, where bilinear moves would take (1/3)(dx/w)^2 of it each time.
#include "engine/waveoptics/phase_ramp_move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/waveoptics/propagation_test_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Beam;
using testing::FillGaussianWaist;

double Power(const MESH& mesh, const ComplexArray& a) {
  double sum = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) sum += std::norm(a(j, k));
  }
  return sum;
}

struct MoveCase {
  const char* name;
  double xs, ys;  // in pixels
};

class PhaseRampMove : public ::testing::TestWithParam<MoveCase> {};

// w = 4 pixels, the beam 10.3 pixels off the centre; the moved one sits at x0 - xs.
TEST_P(PhaseRampMove, GivesTheMovedGaussian) {
  const MoveCase& c = GetParam();
  Beam b(128, 64);
  b.beamst.AXON = b.beamst.AYON = true;
  const double w = 4 * b.mesh.DX, x0 = 10.3 * b.mesh.DX, y0 = -3.6 * b.mesh.DY;
  const double xs = c.xs * b.mesh.DX, ys = c.ys * b.mesh.DY;
  FillGaussianWaist(b.mesh, b.ax, w, x0, y0);
  FillGaussianWaist(b.mesh, b.ay, w, x0, y0, 0.05);
  const MESH before = b.mesh;
  ASSERT_TRUE(MoveFieldByPhaseRamp(b.mesh, b.beamst, b.ax, b.ay, xs, ys));
  EXPECT_EQ(b.mesh.LMAX, before.LMAX);
  EXPECT_EQ(b.mesh.DX, before.DX);
  MESH mesh = b.mesh;
  ComplexArray expectedX, expectedY;
  ASSERT_TRUE(expectedX.Allocate(128, 128));
  ASSERT_TRUE(expectedY.Allocate(128, 128));
  FillGaussianWaist(mesh, expectedX, w, x0 - xs, y0 - ys);
  // The tilted Y component keeps its phase exp(2 pi i u x) at the old place x + xs.
  FillGaussianWaist(mesh, expectedY, w, x0 - xs, y0 - ys, 0.05);
  const Complex ramp(std::cos(2 * kPi * 0.05 * xs), std::sin(2 * kPi * 0.05 * xs));
  float worst = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      worst = std::max(worst, std::abs(b.ax(j, k) - expectedX(j, k)));
      worst = std::max(worst, std::abs(b.ay(j, k) - ramp * expectedY(j, k)));
    }
  }
  EXPECT_LT(worst, 2e-5f);
}

INSTANTIATE_TEST_SUITE_P(Moves, PhaseRampMove,
                         ::testing::Values(MoveCase{"HalfAPixel", 0.5, 0},
                                           MoveCase{"PartsOfPixels", 0.3, -0.45},
                                           MoveCase{"ManyPixels", 10.3, -3.6},
                                           MoveCase{"Backwards", -7.71, 2.25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhaseRampMoveRepeated, HundredRoundTripsKeepTheBeam) {
  Beam b(128, 64);
  b.beamst.AXON = true;
  const double w = 4 * b.mesh.DX;
  FillGaussianWaist(b.mesh, b.ax, w, 10.3 * b.mesh.DX);
  const ComplexArray start = b.ax;
  const double power = Power(b.mesh, b.ax);
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(MoveFieldByPhaseRamp(b.mesh, b.beamst, b.ax, b.ay, 10.3 * b.mesh.DX, 0));
    ASSERT_TRUE(MoveFieldByPhaseRamp(b.mesh, b.beamst, b.ax, b.ay, -10.3 * b.mesh.DX, 0));
  }
  EXPECT_NEAR(Power(b.mesh, b.ax) / power, 1, 1e-4);
  float worst = 0;
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) {
      worst = std::max(worst, std::abs(b.ax(j, k) - start(j, k)));
    }
  }
  EXPECT_LT(worst, 1e-4f);
}

// What a move brings in from beyond the mesh's edge is cleared, as interpolation finds nothing
// there; whole pixels are told apart up to the rounding of the move's own arithmetic: a move a
// thousandth of a pixel off them, copied, was read bilinearly at that fraction (a focus met off
// its lens lost 1.3e-3 of its power moved 0.002 and 0.005 pixel off whole ones).
TEST(PhaseRampMoveEdges, LightFromBeyondTheEdgeIsClearedAndWholePixelsAreKnown) {
  Beam b(64, 64);
  b.beamst.AXON = true;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) b.ax(j, k) = Complex(1, 0);
  }
  ASSERT_TRUE(MoveFieldByPhaseRamp(b.mesh, b.beamst, b.ax, b.ay, 5.5, 0));
  // Pixel j takes the field at X(j) + 5.5 = j - 27.5, which lies off the mesh (at or beyond 32,
  // where interpolation would no longer fold the last pixel onto the first) from j = 60 on.
  EXPECT_EQ(b.ax(64, 10), Complex{});
  EXPECT_EQ(b.ax(60, 10), Complex{});
  EXPECT_NEAR(std::abs(b.ax(59, 10)), 1, 1e-5);
  EXPECT_NEAR(std::abs(b.ax(1, 10)), 1, 1e-5);
  EXPECT_TRUE(MovesByWholePixels(b.mesh, 3, -2));
  EXPECT_TRUE(MovesByWholePixels(b.mesh, 3 + 1e-8, 0));
  EXPECT_FALSE(MovesByWholePixels(b.mesh, 3.001, 0));
  EXPECT_FALSE(MovesByWholePixels(b.mesh, 3.5, 0));
  EXPECT_FALSE(MovesByWholePixels(b.mesh, 0, 0.1));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
