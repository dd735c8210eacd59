// Where the light of a mesh's corners lands on a tilted or refracted plane, against the closed
// forms of the footprint's stretch: a tilt by theta stretches it by 1/cos(theta) across the tilt's
// axis, a refraction from theta_i into theta_t by cos(theta_t)/cos(theta_i); along the axis of
// either, nothing changes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/numbers.h"
#include "engine/waveoptics/band_limited_sampler.h"

namespace lumavert {
namespace {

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

}  // namespace
}  // namespace lumavert
