#include "engine/waveoptics/mesh_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "common/numbers.h"
#include "engine/waveoptics/fourier_transform.h"
#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(PhaseAngle, IsTheAzimuthAndZeroAtTheOrigin) {
  EXPECT_EQ(PhaseAngle(0, 0), 0.0f);
  EXPECT_FLOAT_EQ(PhaseAngle(-1, 0), kPiF);
  EXPECT_FLOAT_EQ(PhaseAngle(-1, -0.0f), kPiF);  // never -pi
  EXPECT_EQ(PhaseAngle(2, -0.0f), 0.0f);
  EXPECT_FLOAT_EQ(PhaseAngle(0, -1), -kPiF / 2);
  EXPECT_FLOAT_EQ(PhaseAngle(1, 1), kPiF / 4);
  EXPECT_FLOAT_EQ(PhaseAngle(-2, -2), -3 * kPiF / 4);
}

struct AxisCase {
  float x;
  bool onMesh;
  int i, i1;
  float fx;
};

class LocateOnEightPixels : public ::testing::TestWithParam<AxisCase> {};

// NMAX = NMAY = 8, DX = DY = 1: pixels at -4 .. 3, periodic across the edge.
TEST_P(LocateOnEightPixels, GivesPixelNeighbourAndFraction) {
  const AxisCase c = GetParam();
  MESH mesh;
  mesh.Set(8, 8, 8.0f, 8.0f);
  for (const bool alongX : {true, false}) {
    const auto at = alongX ? LocateOnMesh(mesh, c.x, 0.25f) : LocateOnMesh(mesh, 0.25f, c.x);
    ASSERT_EQ(at.has_value(), c.onMesh) << c.x;
    if (!c.onMesh) continue;
    EXPECT_EQ(alongX ? at->I : at->J, c.i);
    EXPECT_EQ(alongX ? at->I1 : at->J1, c.i1);
    EXPECT_FLOAT_EQ(alongX ? at->FX : at->FY, c.fx);
    EXPECT_EQ(alongX ? at->J : at->I, 5);
    EXPECT_FLOAT_EQ(alongX ? at->FY : at->FX, 0.25f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, LocateOnEightPixels,
    ::testing::Values(AxisCase{-4.0f, true, 8, 1, 1.0f}, AxisCase{0.25f, true, 5, 6, 0.25f},
                      AxisCase{3.5f, true, 8, 1, 0.5f}, AxisCase{-4.5f, true, 8, 1, 0.5f},
                      AxisCase{-0.5f, true, 4, 5, 0.5f}, AxisCase{0.0f, true, 5, 6, 0.0f},
                      AxisCase{4.0f, false, 0, 0, 0}, AxisCase{-5.0f, false, 0, 0, 0},
                      AxisCase{1e30f, false, 0, 0, 0}, AxisCase{-1e30f, false, 0, 0, 0},
                      AxisCase{std::nanf(""), false, 0, 0, 0}),
    [](const auto& info) { return ::lumavert::testing::CaseName("x", info.param.x); });

TEST(LocateOnMesh, MeshWithoutSpacingHoldsNoPoint) {
  MESH mesh;
  mesh.Set(8, 8, 0.0f, 8.0f);
  EXPECT_FALSE(LocateOnMesh(mesh, 0, 0).has_value());
  mesh.Set(0, 0, 8.0f, 8.0f);
  EXPECT_FALSE(LocateOnMesh(mesh, 0, 0).has_value());
}

// Bilinear interpolation reproduces a field that is linear in x and y exactly between pixels,
// and the pixel value where the fractions are 0 or 1.
TEST(InterpolateOnMesh, ReproducesBilinearFieldsAndPixels) {
  MESH mesh;
  mesh.Set(6, 5, 3.0f, 5.0f);
  ComplexArray b;
  ASSERT_TRUE(b.Allocate(6, 5));
  for (int k = 1; k <= 5; ++k)
    for (int j = 1; j <= 6; ++j)
      b(j, k) = Complex(2 * mesh.X(j) - mesh.Y(k), mesh.X(j) * mesh.Y(k));
  for (const auto& [x, y] :
       {std::pair{0.2f, -1.3f}, std::pair{-1.4f, 0.7f}, std::pair{1.0f, 1.0f}}) {
    const auto at = LocateOnMesh(mesh, x, y);
    ASSERT_TRUE(at.has_value());
    const Complex value = InterpolateOnMesh(b, *at);
    EXPECT_NEAR(value.real(), 2 * x - y, 1e-5);
    EXPECT_NEAR(value.imag(), x * y, 1e-5);
  }
  const auto corner =
      LocateOnMesh(mesh, -1.5f, -2.0f);  // from the last pixel, wrapped, to the first
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(InterpolateOnMesh(b, *corner), b(1, 1));
}

TEST(PhaseReduction, KeepsTheFractionWithItsSign) {
  EXPECT_DOUBLE_EQ(ReduceToOneCycle(1234.25), 0.25);
  EXPECT_DOUBLE_EQ(ReduceToOneCycle(-1234.25), -0.25);
  EXPECT_DOUBLE_EQ(ReduceToOneCycle(0.75), 0.75);
  // 1e6 + 1/8 cycles: a single-precision phase would have lost the eighth.
  const Complex z = CyclePhaseFactor(1.0e6 + 0.125);
  EXPECT_NEAR(z.real(), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(z.imag(), std::sqrt(0.5), 1e-6);
  const Complex w = CyclePhaseFactor(-3.25);
  EXPECT_NEAR(w.real(), 0.0, 1e-6);
  EXPECT_NEAR(w.imag(), -1.0, 1e-6);
}

// A field on 96 x 96 points of one unit: a uniform disc or a Gaussian of amplitude radius w, at
// (cx, cy) in pixels from the centre.
struct SharpFieldCase {
  const char* name;
  bool disc;
  double w, cx, cy;
  bool sharp;
};

class SharpFieldTest : public ::testing::TestWithParam<SharpFieldCase> {};

// Whether a field is sharp (its spectrum reaches the band's outer quarter) does not depend on
// where it lies: a disc is sharp at the centre as beside the edge, a Gaussian of ten pixels'
// radius is not, even beside the edge; the bound that spares a smooth field its transform gives
// the transform's answer.
TEST_P(SharpFieldTest, DependsOnTheFieldNotOnWhereItLies) {
  const SharpFieldCase c = GetParam();
  MESH mesh;
  mesh.Set(96, 96, 96.0f, 96.0f);
  BEAMST beam;
  beam.AXON = true;
  beam.AYON = false;
  ComplexArray x, y;
  ASSERT_TRUE(x.Allocate(96, 96));
  ASSERT_TRUE(y.Allocate(96, 96));
  for (int k = 1; k <= 96; ++k) {
    for (int j = 1; j <= 96; ++j) {
      const double dx = j - 49 - c.cx, dy = k - 49 - c.cy;
      const double r2 = dx * dx + dy * dy;
      const double a = c.disc ? (r2 <= c.w * c.w ? 1.0 : 0.0) : std::exp(-r2 / (c.w * c.w));
      x(j, k) = Complex(static_cast<float>(a), 0.0f);
    }
  }
  EXPECT_EQ(FieldNearBandEdge(mesh, beam, x, y), c.sharp);
  ASSERT_TRUE(FourierTransformBeam(mesh, beam, x, y, 1));
  EXPECT_EQ(SpectrumNearBandEdge(mesh, &x, nullptr), c.sharp);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SharpFieldTest,
    ::testing::Values(SharpFieldCase{"DiscAtTheCentre", true, 16, 0, 0, true},
                      SharpFieldCase{"DiscBesideTheEdge", true, 16, -27, -26, true},
                      SharpFieldCase{"WideDisc", true, 40, 2.5, 0, true},
                      SharpFieldCase{"GaussianAtTheCentre", false, 10, 0, 0, false},
                      SharpFieldCase{"GaussianBesideTheEdge", false, 10, -20, 18, false},
                      SharpFieldCase{"GaussianOfThreePixels", false, 3, 0.5, 0, false},
                      SharpFieldCase{"GaussianOfTwoPixels", false, 2, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
