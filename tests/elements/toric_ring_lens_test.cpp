// The toric ring lens: a flat beam brought to a bright circle of radius RING by both methods,
// and the quadratic reference of the extended method where the zone bounds meet.
#include "engine/elements/toric_ring_lens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/elements/lens_fields.h"

namespace lumavert::testing {
namespace {

// --- The reference scale P: where the outer and the inner zone bounds meet. ---

struct ZoneCase {
  const char* name;
  double r0, rg, ra;
};

class ToricRingBisectionTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(ToricRingBisectionTest, BoundsMeetAtTheScaleOrTheCrossingHolds) {
  const ZoneCase c = GetParam();
  const ToricRingZones zones(c.r0, c.rg, c.ra);
  ASSERT_GT(zones.StartingScale(), 0.0);
  const double crossing = zones.FindOuterZoneCrossing();
  const ToricRingParameter pq = BisectToricRingParameter(c.r0, c.rg, c.ra);
  const double f = zones.OuterZoneBound(pq.p, crossing);
  const double g = zones.InnerZoneBound(pq.p);
  if (zones.InnerZoneBound(crossing) <= zones.OuterZoneBound(crossing, crossing)) {
    EXPECT_EQ(pq.p, crossing);
    EXPECT_EQ(pq.q, f);
  } else {
    EXPECT_NEAR(f, g, 1e-6);
    EXPECT_NEAR(pq.q, (f + g) / 2, 1e-6);
    EXPECT_GT(pq.p, 0.0);
    EXPECT_LE(pq.p, crossing);
  }
}

INSTANTIATE_TEST_SUITE_P(Lenses, ToricRingBisectionTest,
                         ::testing::Values(ZoneCase{"SmallHole", 0.02, 0.05, 0.2},
                                           ZoneCase{"NoHole", 0.0, 0.02, 0.2},
                                           ZoneCase{"WideRing", 0.05, 0.1, 0.4},
                                           ZoneCase{"LargeAperture", 0.1, 0.3, 1.5},
                                           ZoneCase{"RingInsideTheHole", 0.2, 0.05, 0.6}),
                         [](const auto& info) { return std::string(info.param.name); });

// sin B2 <= sin B1: the ring lies nearer the rim than the hole; P0 and its Q come back at once.
TEST(ToricRingBisectionTest, NonPositiveStartingScaleReturnsAtOnce) {
  const double r0 = 0.0, rg = 0.15, ra = 0.2;
  const ToricRingParameter pq = BisectToricRingParameter(r0, rg, ra);
  const double sinB1 = std::sin(std::atan(rg - r0)), sinB2 = std::sin(std::atan(ra - rg));
  EXPECT_DOUBLE_EQ(pq.p, (sinB2 - sinB1) / (r0 + ra));
  EXPECT_LE(pq.p, 0.0);
  EXPECT_DOUBLE_EQ(pq.q, (sinB1 * ra + sinB2 * r0) / (r0 + ra));
}

// --- A flat beam focused to the ring. ---

// Mean intensity over rings one pixel wide about the mesh centre.
std::vector<double> RadialProfile(const EngineContext& context) {
  const MESH& mesh = context.mesh;
  const double dr = mesh.DX;
  std::vector<double> sum(static_cast<std::size_t>(mesh.NMAXH) + 1), count(sum.size());
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const auto bin = static_cast<std::size_t>(std::lround(std::hypot(mesh.X(j), mesh.Y(k)) / dr));
      if (bin >= sum.size()) continue;
      sum[bin] += std::norm(context.arrays.AX(j, k));
      count[bin] += 1;
    }
  }
  for (std::size_t b = 0; b < sum.size(); ++b) sum[b] /= std::max(count[b], 1.0);
  return sum;
}

struct RingCase {
  const char* name;
  RingLensMethod method;
  ToricRingLens lens;
  int n;
  float length;
};

class RingFocusTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingFocusTest, BrightestOnTheRingDarkInsideIt) {
  const RingCase c = GetParam();
  auto context = BeamOf(c.n, c.length, [](double) { return 1.0; });
  PROPSTEP& step = context->propstep;
  step.ZPROP = c.lens.fl;
  step.PROPZ = true;
  if (c.method == RingLensMethod::kDirect) {
    step.FRESNEL = true;
    PropagateRingLensDirect(*context, c.lens);
  } else {
    FocusRingLensExtended(*context, c.lens);
  }
  const std::vector<double> profile = RadialProfile(*context);
  const double dr = context->mesh.DX;
  const auto peak = std::max_element(profile.begin(), profile.end()) - profile.begin();

  EXPECT_NEAR(peak * dr, c.lens.ring, dr) << "spacing " << dr;
  const double top = profile[peak];
  // Between the axis and the ring the focal plane stays dark: no pupil point sends light there.
  // The hard edges of the hole and the rim still diffract into a small spot on the axis, where
  // every azimuth adds in phase, so the band left out is two diffraction widths FL/(RA - R0)
  // about the axis and about the ring.
  const double width = c.lens.fl / (c.lens.ra - c.lens.r0);
  for (std::size_t b = 0; b * dr < c.lens.ring - 2 * width; ++b) {
    if (b * dr < 2 * width) continue;
    EXPECT_LT(profile[b], 0.03 * top) << "radius " << b * dr;
  }
  EXPECT_EQ(context->beamst.CR, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, RingFocusTest,
    ::testing::Values(
        RingCase{"Direct", RingLensMethod::kDirect, {0, 0, 100, 150, 400, 5000}, 256, 1024},
        RingCase{"Extended", RingLensMethod::kExtended, {0, 0, 100, 60, 400, 2000}, 256, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumavert::testing
