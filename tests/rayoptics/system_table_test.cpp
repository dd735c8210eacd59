// The geometry of the system table against closed forms: the emergent frame and the edge sags.
#include "engine/rayoptics/system_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// Compares the geometry behind the system table with values worked out by hand: the rotation into
// the emergent frame, the sag of a surface at its rim and the clearing of a row. The first two run
// as parameterized suites, in which a named case carries inputs and expected result through
// GetParam to one shared check. The row test works on a small table of its own.
struct FrameCase {
  const char* name;
  float theta, phi;
  // The nine elements go column after column: element 3 * a + k is component k of axis a. A
  // row-wise list would be the transpose.
  std::array<float, 9> columns;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class EmergentFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EmergentFrame, MatchesTheRotationOfZOntoTheNormal) {
  const FrameCase& c = GetParam();
  const std::array<float, 9> m = EmergentRotation(c.theta, c.phi);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], c.columns[k], 1e-6) << "element " << k;
  // Column 3 is the plane's normal, and the frame is orthonormal.
  const Vector3 n = DirectionOf(c.theta, c.phi);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[6 + k], n[k], 1e-6);
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += m[3 * a + k] * m[3 * b + k];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-6);
    }
  }
}

// In the middle case the last column is (sin 30 cos 60, sin 30 sin 60, cos 30) = (0.25, 0.433,
// 0.866). At THETA 180 the turning axis still depends on PHI; PHI 0 gives a half-turn about Y, so
// X flips and Y stays.
INSTANTIATE_TEST_SUITE_P(
    Destinations, EmergentFrame,
    ::testing::Values(FrameCase{"Axial", 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
                      FrameCase{"Theta30Phi60",
                                30,
                                60,
                                {0.966506f, -0.058013f, -0.25f, -0.058013f, 0.899519f, -0.433013f,
                                 0.25f, 0.433013f, 0.866025f}},
                      FrameCase{"Reversed", 180, 0, {-1, 0, 0, 0, 1, 0, 0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SagCase {
  const char* name;
  SurfaceProfile profile;
  double ra;
  double sag;
};

void PrintTo(const SagCase& c, std::ostream* os) { *os << c.name; }

class EdgeSagTest : public ::testing::TestWithParam<SagCase> {};

TEST_P(EdgeSagTest, IsTheSurfaceHeightAtTheRim) {
  EXPECT_NEAR(EdgeSag(GetParam().profile, GetParam().ra), GetParam().sag, 1e-6);
}

const double kSphereSag = 5000 - std::sqrt(5000.0 * 5000.0 - 450.0 * 450.0);

// The profile's second value sets the sign of the sag: -1 makes the paraboloid's -5.0625. The
// fourth is K for a conic but the tangent of the half-angle for an axicon. The asphere's extra
// term is about 0.041, far above the tolerance, so losing it would show.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EdgeSagTest,
    ::testing::Values(SagCase{"Flat", {kFlat, 0, 0, 0, {}}, 450, 0},
                      SagCase{"Sphere", {kSpherical, 1, 5000, 0, {}}, 450, kSphereSag},
                      SagCase{"ConcaveSphere", {kSpherical, -1, 5000, 0, {}}, 450, -kSphereSag},
                      // A paraboloid's sag is r^2 / 2R.
                      SagCase{
                          "Paraboloid", {kConical, -1, 20000, -1, {}}, 450, -450.0 * 450 / 40000},
                      // A conic with K = 0 is the sphere.
                      SagCase{"ConicSphere", {kConical, 1, 5000, 0, {}}, 450, kSphereSag},
                      SagCase{"Asphere",
                              {kAspherical, 1, 5000, 0, {1e-12, 0, 0, 0}},
                              450,
                              kSphereSag + std::pow(450.0, 4) * 1e-12},
                      // A cone of half-angle a rises r / tan a.
                      SagCase{"Axicon",
                              {kAxicon, 1, 0, std::tan(10 * M_PI / 180), {}},
                              450,
                              450 / std::tan(10 * M_PI / 180)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemRow, ClearingZeroesEveryColumnOfThatRowOnly) {
  Array2D<double> table;
  ASSERT_TRUE(table.Allocate(3, kSystemColumns));
  // Rows and columns count from 1. The 7s expose both a column missed in row 2 and a write
  // spilling into its neighbours.
  for (int row = 1; row <= 3; ++row) {
    for (int column = 1; column <= kSystemColumns; ++column) table(row, column) = 7;
  }
  ClearSystemRow(table, 2);
  for (int column = 1; column <= kSystemColumns; ++column) {
    EXPECT_EQ(table(1, column), 7);
    EXPECT_EQ(table(2, column), 0);
    EXPECT_EQ(table(3, column), 7);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
