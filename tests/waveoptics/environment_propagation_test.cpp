#include "engine/waveoptics/environment_propagation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

#include "tests/support/gaussian_beam.h"
#include "tests/waveoptics/propagation_test_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Beam;
using testing::FillGaussianWaist;
using testing::GaussianRadius;
using testing::RayleighRange;

TEST(DivergingBeamTest, UnitMagnificationStepDoublesTheMeshAndHalvesTheField) {
  Beam b(16, 32);
  b.beamst.AXON = true;
  b.beamst.CR = 0.01;
  // The field doubles about the curvature centre, x -> XC + 2 (x - XC): pixel 5 (x = -8) lands
  // at -20, pixel 4 of the new mesh, one new pixel short of where doubling about the origin
  // would put it.
  b.beamst.XC = 4;
  b.ax(5, 6) = Complex(2, -4);
  b.ay(5, 6) = Complex(8, 8);  // absent: untouched
  b.step.ZPROP = 100;
  ASSERT_TRUE(MagnifyDivergingBeam(b.Records(), {b.ax, b.ay, b.bx, b.by}));
  EXPECT_FLOAT_EQ(b.mesh.LMAX, 64);
  EXPECT_FLOAT_EQ(b.mesh.DY, 4);
  EXPECT_EQ(b.ax(4, 6), Complex(1, -2));
  EXPECT_EQ(b.ax(5, 6), Complex(0, 0));
  EXPECT_EQ(b.ay(5, 6), Complex(8, 8));
  EXPECT_DOUBLE_EQ(b.beamst.CR, 0.005);
  EXPECT_EQ(b.beamst.XC, 4.0f);
}

TEST(StandardPathTest, RepositionedFarFieldReturnsToTheCentroidWithItsCurvatureCentre) {
  const double w0 = 8, x0 = 40, z = 50 * RayleighRange(w0);
  Beam b(256, 256);
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, w0, x0);
  const BSTATS before = b.Stats();
  b.Choose(PropagationRegime::kFraunhofer, static_cast<float>(z));
  const StandardPathChoice choice{true, false, before.CENX, before.CENY, before.DIAM};
  ASSERT_TRUE(CarryStandardPath(b.Records(), {b.ax, b.ay, b.bx, b.by}, choice));
  const BSTATS after = b.Stats();
  EXPECT_NEAR(after.CENX, x0, 0.5);
  EXPECT_NEAR(after.DIAM, 2 * GaussianRadius(w0, z), 0.01 * after.DIAM);
  EXPECT_NEAR(after.XPOWER / before.XPOWER, 1, 2e-3);
  EXPECT_FLOAT_EQ(b.beamst.XC, before.CENX);
  EXPECT_NEAR(b.beamst.CR, 1 / z, 1e-6 / z);
}

// A beam far from the origin whose curvature is folded in without moving it: the cut at 3 DIAM
// is about its centroid, so it keeps its power and its place.
TEST(StandardPathTest, FoldedCurvatureWithoutMovingKeepsAnOffAxisBeam) {
  const double w0 = 8, x0 = 60, y0 = -20;
  Beam b(256, 256);
  b.beamst.AXON = true;
  b.beamst.CR = 1e-4;
  b.beamst.XC = static_cast<float>(x0);
  b.beamst.YC = static_cast<float>(y0);
  FillGaussianWaist(b.mesh, b.ax, w0, x0, y0);
  const BSTATS before = b.Stats();
  b.Choose(PropagationRegime::kDirectFresnel, 10);
  const StandardPathChoice choice{false, true, before.CENX, before.CENY, before.DIAM};
  ASSERT_TRUE(CarryStandardPath(b.Records(), {b.ax, b.ay, b.bx, b.by}, choice));
  const BSTATS after = b.Stats();
  EXPECT_NEAR(after.XPOWER / before.XPOWER, 1, 1e-5);
  EXPECT_NEAR(after.CENX, x0, 0.05);
  EXPECT_NEAR(after.CENY, y0, 0.05);
  EXPECT_EQ(b.beamst.CR, 0.0);
}

// A waist of radius w0 behind a thin lens of focal length f, whose curvature is kept beside the
// mesh, folded in and carried f on: the radius there follows from the complex beam parameter
// q (1/q = 1/R - i/(pi w^2)) through the lens and over the distance.
TEST(StandardPathTest, FoldedLensCurvatureFocusesLikeAGaussianBeam) {
  const double w0 = 20, f = 600, zR = RayleighRange(w0);
  Beam b(256, 256);
  b.beamst.AXON = true;
  b.beamst.CR = -1 / f;
  FillGaussianWaist(b.mesh, b.ax, w0);
  const BSTATS before = b.Stats();
  b.Choose(PropagationRegime::kDirectFresnel, static_cast<float>(f));
  const StandardPathChoice choice{false, true, before.CENX, before.CENY, before.DIAM};
  ASSERT_TRUE(CarryStandardPath(b.Records(), {b.ax, b.ay, b.bx, b.by}, choice));
  const std::complex<double> q0(0, zR);
  const std::complex<double> qLens = q0 / (1.0 - q0 / f);
  const std::complex<double> qf = qLens + f;
  const double wf = std::sqrt(-1 / (kPi * (1.0 / qf).imag()));
  EXPECT_NEAR(b.Stats().DIAM, 2 * wf, 0.01 * 2 * wf);
  EXPECT_EQ(b.beamst.CR, 0.0);
}

// Both components through the folded curvature, with the beam moved to the mesh centre and back
// or left in place: each takes the same factor at each pixel, so a Y component that is a fixed
// multiple of X stays that multiple after the step.
class FoldedCurvatureBothComponents : public ::testing::TestWithParam<bool> {};

TEST_P(FoldedCurvatureBothComponents, TreatsBothAlike) {
  const double w0 = 20, f = 600;
  Beam b(128, 256);
  b.beamst.AXON = b.beamst.AYON = true;
  b.beamst.CR = -1 / f;
  FillGaussianWaist(b.mesh, b.ax, w0, GetParam() ? 12 : 0);
  const Complex ratio(0.0f, 0.5f);
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) b.ay(j, k) = ratio * b.ax(j, k);
  }
  const BSTATS before = b.Stats();
  b.Choose(PropagationRegime::kDirectFresnel, static_cast<float>(f));
  const StandardPathChoice choice{GetParam(), true, before.CENX, before.CENY, before.DIAM};
  ASSERT_TRUE(CarryStandardPath(b.Records(), {b.ax, b.ay, b.bx, b.by}, choice));
  float largest = 0;
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) largest = std::max(largest, std::abs(b.ax(j, k)));
  }
  ASSERT_GT(largest, 0.0f);
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) {
      ASSERT_LE(std::abs(b.ay(j, k) - ratio * b.ax(j, k)), 1e-5f * largest) << j << "," << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MovedOrInPlace, FoldedCurvatureBothComponents, ::testing::Bool());

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
