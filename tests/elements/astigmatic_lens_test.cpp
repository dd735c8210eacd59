// The astigmatic lens against the focusing lens it becomes with equal focal lengths, and against
// the Gaussian beam closed forms of its two line foci.
#include "engine/elements/astigmatic_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/elements/perfect_focusing_lens.h"
#include "tests/elements/lens_fields.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kW0 = 50;  // 1/e amplitude radius of the incident beam

std::unique_ptr<EngineContext> Focused(const AstigmaticLens& lens, float z) {
  auto context = GaussianBeam(256, 1200, kW0);
  context->propstep.ZPROP = z;
  context->propstep.PROPZ = true;
  FocusAstigmaticLens(*context, lens);
  return context;
}

double LargestAmplitude(const EngineContext& context) { return std::sqrt(PeakIntensity(context)); }

TEST(AstigmaticLensTest, EqualFocalLengthsMakeTheFocusingLens) {
  constexpr float kFl = 2000, kNa = 0.1f, kZ = 2100;
  const auto astigmatic = Focused({0, 0, 0, kNa, kFl, kFl}, kZ);
  auto focusing = GaussianBeam(256, 1200, kW0);
  focusing->propstep.FL = kFl;
  focusing->propstep.ZPROP = kZ;
  focusing->propstep.PROPZ = true;
  FocusBeam(*focusing, {0, 0, kNa, kFl}, FocusingMethod::kApproximate);
  const MESH& mesh = astigmatic->mesh;
  ASSERT_FLOAT_EQ(mesh.LMAX, focusing->mesh.LMAX);
  ASSERT_FLOAT_EQ(mesh.LMAY, focusing->mesh.LMAY);
  const double tolerance = 1e-5 * LargestAmplitude(*focusing);
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      ASSERT_LE(std::abs(astigmatic->arrays.AX(j, k) - focusing->arrays.AX(j, k)), tolerance)
          << j << "," << k;
    }
  }
  EXPECT_FLOAT_EQ(astigmatic->propstep.FL, kFl);
  EXPECT_FLOAT_EQ(astigmatic->propstep.QWX, 1.0f);
  EXPECT_FLOAT_EQ(astigmatic->propstep.QWY, 1.0f);
}

TEST(AstigmaticLensTest, FocalLengthsInEitherOrderGiveTheSameField) {
  const auto one = Focused({0, 0, 0, 0.05f, 5000, 4000}, 5000);
  const auto other = Focused({0, 0, 0, 0.05f, 4000, 5000}, 5000);
  const MESH& mesh = one->mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      ASSERT_EQ(one->arrays.AX(j, k), other->arrays.AX(j, k)) << j << "," << k;
    }
  }
}

// At Z = F1 = 5000 the major axis is in focus, FL/(pi w0) = 31.83 wide; the minor axis focused
// at F2 = 4000 to F2/(pi w0) = 25.46 is seen 1000 past its waist, 28.37 wide. Turned by THETA,
// the two line foci turn with it. The lens centre off the beam's axis moves the spot.
struct AstigmatCase {
  const char* name;
  float theta;
  float lcx, lcy;
};

class AstigmaticFocusTest : public ::testing::TestWithParam<AstigmatCase> {};

TEST_P(AstigmaticFocusTest, LineFociFollowTheGaussianBeam) {
  const AstigmatCase c = GetParam();
  const auto context = Focused({c.lcx, c.lcy, c.theta, 0.05f, 5000, 4000}, 5000);
  const double major = 5000 / (kPi * kW0);
  const double minorWaist = 4000 / (kPi * kW0);
  const double minor = GaussianRadius(minorWaist, 1000);
  EXPECT_NEAR(minor, 28.37, 0.01);
  const IntensityMoments m = MomentsOf(*context);
  const bool turned = c.theta == 90.0f;
  EXPECT_NEAR(turned ? m.radiusY : m.radiusX, major, 0.01 * major);
  EXPECT_NEAR(turned ? m.radiusX : m.radiusY, minor, 0.01 * minor);
  // The beam's axis, (-LCX, -LCY) from the lens axis, crosses it at F1 along the major axis and
  // at F2 along the minor one: at Z it lies at (LCX, LCY) - (LCX, LCY) (1 - Z/F).
  EXPECT_NEAR(m.meanX, c.lcx * 5000.0 / 5000, context->mesh.DX);
  EXPECT_NEAR(m.meanY, c.lcy * 5000.0 / 4000, context->mesh.DY);
  EXPECT_EQ(context->beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Orientations, AstigmaticFocusTest,
                         ::testing::Values(AstigmatCase{"MajorAxisAlongX", 0, 0, 0},
                                           AstigmatCase{"MajorAxisAlongY", 90, 0, 0},
                                           AstigmatCase{"Decentred", 0, 10, -15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AstigmaticGeometryTest, EqualFocalLengthsGiveACircularAperture) {
  const AstigmaticGeometry g = GeometryOf({0, 0, 0, 0.1f, 2000, 2000});
  EXPECT_DOUBLE_EQ(g.fl0, 2000);
  EXPECT_DOUBLE_EQ(g.q1, 1);
  EXPECT_DOUBLE_EQ(g.q2, 1);
  const double ra = 2000 * std::tan(std::asin(double{0.1f}));
  EXPECT_NEAR(g.ra1, ra, 1e-9 * ra);
  EXPECT_NEAR(g.ra2, ra, 1e-9 * ra);
}

TEST(AstigmaticGeometryTest, LongerFocalLengthLiesAlongTheMajorAxis) {
  const AstigmaticGeometry g = GeometryOf({0, 0, 0, 0.05f, 4000, 5000});
  EXPECT_DOUBLE_EQ(g.f1, 5000);
  EXPECT_DOUBLE_EQ(g.f2, 4000);
  EXPECT_NEAR(g.fl0, 40000.0 / 9, 1e-9);
  EXPECT_NEAR(g.q1 * g.fl0, 5000, 1e-9);
  EXPECT_GT(g.ra1, g.ra2);
}

// Pixels whose reflected point lies outside the ellipse are zero before the propagation.
TEST(AstigmaticKernelTest, OnlyTheEllipseIsMapped) {
  auto context = UniformDisc(128, 1200, 2000);  // the whole mesh is lit
  const AstigmaticGeometry g = GeometryOf({0, 0, 0, 0.05f, 5000, 2500});
  AstigmaticLensKernel(*context, g);
  const MESH& mesh = context->mesh;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double ex = mesh.X(j) / g.ra1, ey = mesh.Y(k) / g.ra2;
      const bool inside = ex * ex + ey * ey <= 1.0;
      const Complex value = context->arrays.AX(j, k);
      if (inside) {
        EXPECT_NEAR(std::abs(value), std::sqrt(g.f1 * g.f2), 1e-3 * g.f1) << j << "," << k;
      } else {
        EXPECT_EQ(value, Complex{}) << j << "," << k;
      }
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
