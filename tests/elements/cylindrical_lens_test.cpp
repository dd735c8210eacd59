// The cylindrical lens against the Gaussian beam closed forms: across the cylinder axis the
// waist FL/(pi w0) in the focal plane, along it the free spread w0 sqrt(1 + (Z/(pi w0^2))^2)
// over the distance Z; the line focus on the lens axis, at the angle of the cylinder.
#include "engine/elements/cylindrical_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/elements/lens_fields.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kW0 = 50;  // 1/e amplitude radius of the incident beam
constexpr float kFl = 5000;
constexpr float kRa = 300;

struct CylinderCase {
  const char* name;
  int n;  // points along each axis of the 1200 x 1200 mesh
  float lcx, lcy, theta;
  bool powerAlongY;  // the cylinder axis lies along X
};

class CylindricalFocusTest : public ::testing::TestWithParam<CylinderCase> {};

TEST_P(CylindricalFocusTest, WaistAcrossTheAxisFreeSpreadAlongIt) {
  const CylinderCase c = GetParam();
  auto context = GaussianBeam(c.n, 1200, kW0);
  context->propstep.ZPROP = kFl;
  context->propstep.PROPZ = true;
  FocusCylindricalLens(*context, {c.lcx, c.lcy, c.theta, kRa, kFl});
  const double focused = kFl / (kPi * kW0);                              // 31.83
  const double spread = kW0 * std::hypot(1.0, kFl / (kPi * kW0 * kW0));  // 59.27
  const IntensityMoments m = MomentsOf(*context);
  const double across = c.powerAlongY ? m.radiusY : m.radiusX;
  const double along = c.powerAlongY ? m.radiusX : m.radiusY;
  EXPECT_NEAR(across, focused, 0.01 * focused);
  EXPECT_NEAR(along, spread, 0.01 * spread);
  // The line focus passes through the lens centre across the axis; along the axis the beam
  // stays where it was.
  if (c.powerAlongY) {
    EXPECT_NEAR(m.meanY, c.lcy, context->mesh.DY);
    EXPECT_NEAR(m.meanX, 0, context->mesh.DX);
  } else {
    EXPECT_NEAR(m.meanX, c.lcx, context->mesh.DX);
    EXPECT_NEAR(m.meanY, 0, context->mesh.DY);
  }
  EXPECT_EQ(context->beamst.CR, 0.0);
  EXPECT_TRUE(context->propstep.LENSON && context->propstep.LENSFL);
}

INSTANTIATE_TEST_SUITE_P(Orientations, CylindricalFocusTest,
                         ::testing::Values(CylinderCase{"AxisX", 256, 0, 0, 0, true},
                                           CylinderCase{"AxisY", 256, 0, 0, 90, false},
                                           CylinderCase{"AxisYFromBelow", 256, 0, 0, -90, false},
                                           CylinderCase{"OddCount", 255, 0, 0, 0, true},
                                           CylinderCase{"OddCountAxisY", 255, 0, 0, 90, false},
                                           CylinderCase{"LensAboveTheAxis", 256, 0, 20, 0, true},
                                           CylinderCase{"LensBesideTheAxis", 256, -30, 0, 90,
                                                        false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cylinder at 45 degrees focuses along the diagonal: the beam is narrow across it and wide
// along it, so the moments about X and Y agree and the X-Y covariance is large.
TEST(CylindricalFocusTest, TurnedCylinderFocusesAcrossItsOwnAxis) {
  auto context = GaussianBeam(256, 1200, kW0);
  context->propstep.ZPROP = kFl;
  context->propstep.PROPZ = true;
  FocusCylindricalLens(*context, {0, 0, 45, kRa, kFl});
  const MESH& mesh = context->mesh;
  double p = 0, along = 0, across = 0;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double i = std::norm(context->arrays.AX(j, k)) + std::norm(context->arrays.AY(j, k));
      const double s = (mesh.X(j) + mesh.Y(k)) / std::sqrt(2.0);
      const double t = (mesh.Y(k) - mesh.X(j)) / std::sqrt(2.0);
      p += i;
      along += i * s * s;
      across += i * t * t;
    }
  }
  const double focused = kFl / (kPi * kW0);
  const double spread = kW0 * std::hypot(1.0, kFl / (kPi * kW0 * kW0));
  EXPECT_NEAR(2 * std::sqrt(across / p), focused, 0.03 * focused);
  EXPECT_NEAR(2 * std::sqrt(along / p), spread, 0.03 * spread);
}

TEST(CylinderFrameTest, ThetaGivesTheAxisAndTheFrameAngle) {
  struct Row {
    float theta;
    CylinderAxis axis;
    float degrees;
  };
  for (const Row& r :
       {Row{-90, CylinderAxis::kY, 0}, Row{-60, CylinderAxis::kY, 30},
        Row{-45, CylinderAxis::kX, -45}, Row{0, CylinderAxis::kX, 0}, Row{45, CylinderAxis::kX, 45},
        Row{50, CylinderAxis::kY, -40}, Row{90, CylinderAxis::kY, 0}}) {
    const CylinderFrame frame = CylinderFrameOf(r.theta);
    EXPECT_EQ(frame.axis, r.axis) << r.theta;
    EXPECT_FLOAT_EQ(frame.degrees, r.degrees) << r.theta;
  }
}

// Lines beyond the aperture's direction cosine, and pixels whose source lies outside the
// aperture circle, are zero after the mapping; the mesh becomes the mixed one.
TEST(CylindricalKernelTest, MappingKeepsToTheApertureAndMixesTheMesh) {
  auto context = UniformDisc(128, 1200, 2000);  // the whole mesh is lit
  const MESH before = context->mesh;
  CylindricalLensKernel(*context, kRa, kFl, CylinderAxis::kX);
  const MESH& mesh = context->mesh;
  EXPECT_FLOAT_EQ(mesh.LMAX, 128 / before.LMAX);
  EXPECT_FLOAT_EQ(mesh.LMAY, before.LMAY / kFl);
  EXPECT_FLOAT_EQ(mesh.DY, mesh.LMAY / 128);
  const double na = std::sin(std::atan(kRa / kFl));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const bool lit = std::fabs(mesh.Y(k)) <= na;
    double rowPower = 0;
    for (int j = 1; j <= mesh.NMAX; ++j) rowPower += std::norm(context->arrays.AX(j, k));
    if (!lit) {
      EXPECT_EQ(rowPower, 0.0) << k;
    } else {
      EXPECT_GT(rowPower, 0.0) << k;
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
