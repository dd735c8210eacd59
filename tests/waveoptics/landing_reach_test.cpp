// Where the light of a mesh's corners lands on a tilted or refracted plane, against the closed
// forms of the footprint's stretch: a tilt by theta stretches it by 1/cos(theta) across the tilt's
// axis, a refraction from theta_i into theta_t by cos(theta_t)/cos(theta_i); along the axis of
// either, nothing changes. A propagation after the plane moves each plane wave of the spectrum on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/numbers.h"
#include "engine/waveoptics/band_limited_sampler.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct ReachCase {
  const char* name;
  double angle;  // degrees
  double ratio;  // NVIRON/nemerg of a refraction, 0 for a tilt
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class LandingReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(LandingReachTest, StretchesTheFootprintAsTheClosedForm) {
  const ReachCase& c = GetParam();
  const double a = c.angle * kPi / 180;
  Axis3 normal, direction;
  double stretch;
  if (c.ratio == 0) {
    normal = direction = {std::sin(a), 0, std::cos(a)};
    stretch = 1 / std::cos(a);
  } else {
    const double t = std::asin(c.ratio * std::sin(a));
    normal = {-std::sin(a), 0, std::cos(a)};
    // The tangential part of the axis (0, 0, 1), sin(a) long, scaled by the ratio.
    const Axis3 tangent = {std::sin(a) * std::cos(a), 0, std::sin(a) * std::sin(a)};
    for (int i = 0; i < 3; ++i) direction[i] = c.ratio * tangent[i] + std::cos(t) * normal[i];
    stretch = std::cos(t) / std::cos(a);
  }
  const std::array<Axis3, 3> axes = {Axis3{direction[2], 0, -direction[0]}, Axis3{0, 1, 0},
                                     direction};
  EXPECT_NEAR(LandingReach(100, 80, normal, direction, axes, 0), stretch, 1e-12);
  EXPECT_NEAR(LandingReach(100, 80, normal, direction, axes, 1), 1, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Planes, LandingReachTest,
                         ::testing::Values(ReachCase{"Tilt30", 30, 0}, ReachCase{"Tilt60", 60, 0},
                                           ReachCase{"AirIntoGlass30", 30, 1 / 1.5},
                                           ReachCase{"AirIntoGlass60", 60, 1 / 1.5},
                                           ReachCase{"GlassIntoAir30", 30, 1.5},
                                           ReachCase{"Normal", 0, 1 / 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// One plane wave of sine u = 0.1 along X from the corners of a mesh of side 100 in its own plane:
// carried on by a distance d it lands d u/w farther, less q u where a chirp takes the paraxial
// part q of the step; along Y (v = 0) it stays at the corners. The reach is given to the next
// twentieth of a half length above.
TEST(SpectrumReachTest, MovesEachPlaneWaveByTheCarriedStep) {
  MESH spectral;
  spectral.Set(64, 64, 0.64f, 0.64f);  // spacing 0.01 in direction sines
  ComplexArray sx, sy;
  ASSERT_TRUE(sx.Allocate(64, 64) && sy.Allocate(64, 64));
  sx(spectral.NMAXH + 1 + 10, spectral.NMAYH + 1) = Complex{1, 0};
  const std::array<Axis3, 3> axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const auto corners = CornersOnSurface(100, 100, {0, 0, 1}, axes);
  ASSERT_TRUE(corners.has_value());
  const double u = 0.1, t = u / std::sqrt(1 - u * u);
  struct Step {
    double distance, quadratic;
  };
  for (const Step s : {Step{0, 0}, Step{1000, 0}, Step{1000, 900}, Step{-3000, 0}}) {
    const auto reach =
        SpectrumReach(spectral, sx, sy, *corners, 100, 100, 0, {s.distance, s.quadratic});
    const double landed = (50 + std::fabs(s.distance * t - s.quadratic * u)) / 50;
    EXPECT_GT(reach[0], landed) << s.distance << " " << s.quadratic;
    EXPECT_LE(reach[0], landed + 0.05 + 1e-9) << s.distance << " " << s.quadratic;
    EXPECT_NEAR(reach[1], 1.05, 1e-9);
  }
  // Beyond the limit it tells only that the light lands farther.
  const auto far = SpectrumReach(spectral, sx, sy, *corners, 100, 100, 0, {1e6, 0});
  EXPECT_GT(far[0], kSpectrumReachLimit);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
