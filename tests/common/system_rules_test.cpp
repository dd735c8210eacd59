#include "common/system_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

namespace rules = system_rules;

// The aperture of a conic surface against its rim RC/sqrt(K+1): a sphere's rim is its radius, a
// prolate ellipsoid's (K = -0.5) sqrt(2) times it; a paraboloid (K = -1) and a hyperboloid have
// none, a flat or an axicon takes any radius; none takes 0.
struct ApertureCase {
  const char* name;
  double ra, radius, conic;
  bool anyRadius;
  bool accepted;
};

class ApertureRule : public ::testing::TestWithParam<ApertureCase> {};

TEST_P(ApertureRule, FollowsTheRim) {
  const ApertureCase& c = GetParam();
  EXPECT_EQ(rules::ApertureRadiusAccepted(c.ra, c.radius, c.conic, c.anyRadius), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ApertureRule,
    ::testing::Values(ApertureCase{"SphereOnItsRim", 5000, 5000, 0, false, true},
                      ApertureCase{"SphereBeyondItsRim", 91000, 5000, 0, false, false},
                      ApertureCase{"EllipsoidWithinItsWiderRim", 7000, 5000, -0.5, false, true},
                      ApertureCase{"EllipsoidBeyondItsRim", 7100, 5000, -0.5, false, false},
                      ApertureCase{"ParaboloidAnyRadius", 1e6, 5000, -1, false, true},
                      ApertureCase{"HyperboloidAnyRadius", 1e6, 5000, -3, false, true},
                      ApertureCase{"OblateBeyondItsNarrowerRim", 3000, 5000, 2, false, false},
                      ApertureCase{"FlatAnyRadius", 1e6, 0, 0, true, true},
                      ApertureCase{"NoAperture", 0, 5000, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemRules, TheRimOfAConicIsRcOverTheRootOfKPlusOne) {
  EXPECT_DOUBLE_EQ(rules::RimRadius(5000, 0), 5000);
  EXPECT_DOUBLE_EQ(rules::RimRadius(5000, -0.5), 5000 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(rules::RimRadius(5000, 3), 2500);
  EXPECT_TRUE(rules::ApertureHasRim(false, 0));
  EXPECT_FALSE(rules::ApertureHasRim(false, -1));
  EXPECT_FALSE(rules::ApertureHasRim(true, 0));
}

// The chain of surfaces: a vertex may not lie behind the previous one along the light, which a
// mirror turns back; a normal may not face against the light; no destination plane right after
// a gradient-index medium.
TEST(SystemRules, TheChainFollowsTheLightThroughAMirror) {
  rules::SurfaceChain chain;
  EXPECT_TRUE(chain.VertexAccepted(0, 0, 0)) << "the first surface at the beam's plane";
  EXPECT_FALSE(chain.VertexAccepted(0, 0, -1));
  EXPECT_TRUE(chain.NormalAccepted(90, 0)) << "at right angles to the light";
  EXPECT_FALSE(chain.NormalAccepted(180, 0));
  chain.Pass({0, 0, 300}, rules::DirectionOf(0, 0), true, false);
  EXPECT_TRUE(chain.VertexAccepted(0, 0, 200)) << "the mirror sends the light back";
  EXPECT_FALSE(chain.VertexAccepted(0, 0, 301));
  EXPECT_TRUE(chain.NormalAccepted(180, 0));
  EXPECT_FALSE(chain.NormalAccepted(0, 0));
  EXPECT_TRUE(chain.DestinationAccepted());
  chain.Pass({0, 0, 100}, rules::DirectionOf(180, 0), false, true);
  EXPECT_FALSE(chain.DestinationAccepted()) << "after a gradient-index medium";
}

TEST(SystemRules, TheDirectionOfThetaAndPhi) {
  const Vec3d d = rules::DirectionOf(90, 90);
  EXPECT_NEAR(d[0], 0, 1e-7);
  EXPECT_NEAR(d[1], 1, 1e-7);
  EXPECT_NEAR(d[2], 0, 1e-7);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
