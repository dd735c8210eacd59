// Euler frames: known turns against their axes, and random angles give orthonormal right-handed
// frames in both precisions.
#include "engine/elements/euler_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

using Axis = std::array<double, 3>;

struct FrameCase {
  const char* name;
  double theta, phi, psi;
  Axis x, y, z;
};

class EulerFrameTable : public ::testing::TestWithParam<FrameCase> {};

template <typename Real>
void ExpectAxis(const std::array<Real, 3>& actual, const Axis& expected, double tolerance,
                const char* which) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << which << i;
}

TEST_P(EulerFrameTable, GivesTheAxesOfTheTurn) {
  const FrameCase& c = GetParam();
  const EulerFrame<double> frame = ComputeEulerFrame(c.theta, c.phi, c.psi);
  ExpectAxis(frame.x, c.x, 1e-12, "X'");
  ExpectAxis(frame.y, c.y, 1e-12, "Y'");
  ExpectAxis(frame.z, c.z, 1e-12, "Z'");
  const EulerFrame<float> single = ComputeEulerFrame(float(c.theta), float(c.phi), float(c.psi));
  ExpectAxis(single.x, c.x, 1e-6, "X' single");
  ExpectAxis(single.y, c.y, 1e-6, "Y' single");
  ExpectAxis(single.z, c.z, 1e-6, "Z' single");
}

INSTANTIATE_TEST_SUITE_P(
    Turns, EulerFrameTable,
    ::testing::Values(
        FrameCase{"Identity", 0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Z' tilted onto X: X' goes to -Z.
        FrameCase{"Theta90", 90, 0, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        // Turned over about Y: the emergent frame of a reflection.
        FrameCase{"Theta180", 180, 0, 0, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        // Phi alone only names the azimuth of a tilt that is not there.
        FrameCase{"PhiAloneIsIdentity", 0, 90, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        FrameCase{"Psi90TurnsXYPlane", 0, 0, 90, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        FrameCase{"TiltTowardY", 90, 90, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        // Angles of many turns, exact in both precisions: the whole turns are taken out before
        // radians, which would keep nothing of 2^40 turns.
        FrameCase{"ManyTurnsAreNoTurn",
                  360 * 0x1p40,
                  -360 * 0x1p40,
                  360 * 0x1p40,
                  {1, 0, 0},
                  {0, 1, 0},
                  {0, 0, 1}},
        // 180 degrees and 186412 turns, an odd multiple of 180 that a float holds exactly.
        FrameCase{"Theta180ManyTurnsOn", 67108500, 0, 0, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

double Dot(const Axis& a, const Axis& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Axis Cross(const Axis& a, const Axis& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

TEST(EulerFrameRandom, AnglesGiveOrthonormalRightHandedFramesWithZAtThetaPhi) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> theta(0, 180), turn(0, 360);
  constexpr double kDegree = 3.14159265359 / 180;
  for (int trial = 0; trial < 200; ++trial) {
    const double t = theta(random), p = turn(random), s = turn(random);
    const EulerFrame<double> f = ComputeEulerFrame(t, p, s);
    EXPECT_NEAR(Dot(f.x, f.x), 1, 1e-12);
    EXPECT_NEAR(Dot(f.y, f.y), 1, 1e-12);
    EXPECT_NEAR(Dot(f.z, f.z), 1, 1e-12);
    EXPECT_NEAR(Dot(f.x, f.y), 0, 1e-12);
    EXPECT_NEAR(Dot(f.y, f.z), 0, 1e-12);
    EXPECT_NEAR(Dot(f.z, f.x), 0, 1e-12);
    const Axis xy = Cross(f.x, f.y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xy[i], f.z[i], 1e-12);
    EXPECT_NEAR(f.z[2], std::cos(t * kDegree), 1e-12);
    EXPECT_NEAR(std::atan2(f.z[1], f.z[0]),
                std::atan2(std::sin(p * kDegree), std::cos(p * kDegree)),
                std::sin(t * kDegree) > 1e-6 ? 1e-9 : 10.0);

    const EulerFrame<float> g = ComputeEulerFrame(float(t), float(p), float(s));
    const Axis gx = {g.x[0], g.x[1], g.x[2]}, gy = {g.y[0], g.y[1], g.y[2]};
    const Axis gz = {g.z[0], g.z[1], g.z[2]};
    EXPECT_NEAR(Dot(gx, gy), 0, 1e-6);
    const Axis gxy = Cross(gx, gy);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gxy[i], gz[i], 1e-6);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
