#include "engine/waveoptics/propagation_regime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/support/case_names.h"
#include "tests/support/property.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct BisectCase {
  float s, q, p, tolerance;
};

class BisectTest : public ::testing::TestWithParam<BisectCase> {};

TEST_P(BisectTest, MeetsTheLineAndTheCurve) {
  const RegimeParameter r = BisectRegimeParameter(GetParam().s);
  EXPECT_NEAR(r.q, GetParam().q, GetParam().tolerance);
  EXPECT_NEAR(r.p, GetParam().p, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Smax, BisectTest,
                         ::testing::Values(BisectCase{0, 1, 0, 0},
                                           BisectCase{0.5f, 1.114f, 0.0204f, 1e-3f},
                                           BisectCase{0.99f, 4.665f, 2.399f, 2e-3f},
                                           // Outside (0, 1) there is no root: the neutral pair.
                                           BisectCase{1.5f, 1, 0, 0}, BisectCase{-0.2f, 1, 0, 0}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("s", info.param.s, "q",
                                                                info.param.q, "p", info.param.p);
                         });

TEST(RegimeSuggestionTest, BoundariesBelongToTheNearerRegime) {
  const float ra = 10;
  EXPECT_EQ(SuggestRegime(300, ra), PropagationRegime::kDirectFresnel);
  EXPECT_EQ(SuggestRegime(-300, ra), PropagationRegime::kDirectFresnel);
  EXPECT_EQ(SuggestRegime(301, ra), PropagationRegime::kExtendedFresnel);
  EXPECT_EQ(SuggestRegime(500, ra), PropagationRegime::kExtendedFresnel);
  EXPECT_EQ(SuggestRegime(501, ra), PropagationRegime::kFraunhofer);
}

TEST(RegimeWordTest, OnlyTheThreeWordsAreRegimes) {
  for (const auto regime : {PropagationRegime::kFraunhofer, PropagationRegime::kDirectFresnel,
                            PropagationRegime::kExtendedFresnel}) {
    EXPECT_EQ(RegimeOfWord(RegimeWord(regime)), regime);
  }
  EXPECT_FALSE(RegimeOfWord("XFRN"));
  EXPECT_FALSE(RegimeOfWord("frnhf"));
  PROPSTEP step;
  SetRegimeFlags(step, PropagationRegime::kExtendedFresnel);
  EXPECT_TRUE(!step.FRAUNHOFER && step.FRESNEL && step.XFRESNEL);
}

TEST(RegimeGuideTest, ExtendedRowUsesTheFinerOfTheTwoSpacings) {
  PROPSTEP step;
  step.RA = 10;
  step.ZPROP = 400;
  step.SMAX = 0.5f;
  step.DGUIDE = 100;  // far coarser than q Z / (2 (p Z + RA))
  const RegimeGuides g = ComputeRegimeGuides(step);
  EXPECT_FLOAT_EQ(g.fraunhofer.l, 100);
  EXPECT_EQ(g.fraunhofer.n, 1);
  EXPECT_FLOAT_EQ(g.direct.l, 2 * 400 * 0.5f / std::sqrt(0.75f));
  EXPECT_GT(g.extended.n, static_cast<int>(g.extended.l / step.DGUIDE));
  const float spacing = g.parameter.q * 400 / (2 * (g.parameter.p * 400 + 10));
  EXPECT_EQ(g.extended.n, static_cast<int>(g.extended.l / spacing));
}

TEST(RegimeGuideTest, ZeroSpacingGivesAnInfiniteCountForTheRunToRefuse) {
  PROPSTEP step;
  step.RA = 10;
  step.ZPROP = 400;
  const RegimeGuides g = ComputeRegimeGuides(step);
  EXPECT_EQ(g.fraunhofer.n, std::numeric_limits<double>::infinity());
}

// The reference's beam (radius 50 on a mesh of 1280, half 640): the Smax XFRNL's residual step
// keeps on the mesh, or whose widening q - 1 is at most kCarriedStretch.
TEST(CarriedSmaxTest, LargestIsCarriedAndAnyAboveIsNot) {
  for (const float z : {1e5f, 1e6f, 1e7f, 1e9f, 1e11f}) {
    const float carried = LargestCarriedSmax(z, 50, 640);
    EXPECT_TRUE(SmaxCarried(carried, z, 50, 640)) << z;
    EXPECT_FALSE(SmaxCarried(carried * 1.01f, z, 50, 640)) << z;
    const RegimeParameter at = BisectRegimeParameter(carried);
    EXPECT_TRUE(at.q - 1 <= kCarriedStretch || 50 + double{z} * at.p <= 640) << z;
  }
  EXPECT_NEAR(LargestCarriedSmax(1e6f, 50, 640), 0.166, 1e-3);
  // The mesh's reach alone, then the stretch alone, at long distances.
  EXPECT_NEAR(LargestCarriedSmax(1e11f, 50, 640), LargestCarriedSmax(1e15f, 50, 640), 1e-6);
  EXPECT_FLOAT_EQ(LargestCarriedSmax(1.0f, 50, 640), 0.99f);
}

// The extended step lands the beam on the mesh QWX/DX: the reference's beam (radius 50, DX 5)
// carried with Smax 0.5 (q = 1.114) lands on 66.8 at Z = 300, where it needs 4 of its reaches
// (w(Z) for a Gaussian), and is held from Z = 903.6 on; it is held at 1e11 too.
TEST(LandingMeshTest, HoldsTheBeamFromTheShortestDistanceOn) {
  const float q = BisectRegimeParameter(0.5f).q;
  const double shortest = ShortestLandingDistance(q, 5, 50);
  EXPECT_NEAR(shortest, 903.6, 0.5);
  const auto holds = [q](double z) { return LandingMeshHolds(z * q, 5, BeamReach(50, z, 0)); };
  EXPECT_FALSE(holds(300));
  EXPECT_FALSE(holds(shortest * (1 - 1e-6)));
  EXPECT_TRUE(holds(shortest * (1 + 1e-6)));
  EXPECT_TRUE(holds(1e11));
  // The reach of a Gaussian beam of 1/e^2 radius 50 is its w(Z).
  EXPECT_NEAR(BeamReach(50, 1e4, 0), 50 * std::hypot(1.0, 1e4 / (std::numbers::pi * 2500)), 1e-9);
  // A beam of about a pixel spreads faster than the landing mesh grows: no distance holds it.
  EXPECT_TRUE(std::isinf(ShortestLandingDistance(1, 5, 6)));
}

// A beam converging with curvature -1/4000 (a lens of FL 4000 before it) closes onto its focus:
// at Z = 4000 it reaches its spot, Z/(pi r), and a landing mesh of Z/DX holds it; a diverging one
// grows by 1 + Z/R.
TEST(LandingMeshTest, ACurvatureCarriedForwardScalesTheReach) {
  EXPECT_NEAR(BeamReach(400, 4000, -1.0 / 4000), 4000 / (std::numbers::pi * 400), 1e-9);
  EXPECT_TRUE(LandingMeshHolds(4000, 10, BeamReach(400, 4000, -1.0 / 4000)));
  EXPECT_FALSE(LandingMeshHolds(4000, 10, BeamReach(400, 4000, 0)));
  EXPECT_NEAR(BeamReach(400, 4000, 1.0 / 4000), std::hypot(800.0, 4000 / (std::numbers::pi * 400)),
              1e-9);
}

TEST(CarriedSmaxProperties, CarriedSmaxAreAnIntervalFromZero) {
  lumavert::test::CheckProperty(100, [] {
    const float z = std::pow(10.0f, *rc::gen::inRange(0, 1200) / 100.0f);
    const float radius = std::pow(10.0f, *rc::gen::inRange(0, 400) / 100.0f);
    const float half = radius * (1 + *rc::gen::inRange(1, 1000) / 10.0f);
    const float smax = *rc::gen::inRange(1, 990) / 1000.0f;
    RC_LOG() << "Z=" << z << " radius=" << radius << " half=" << half << " Smax=" << smax;
    const float carried = LargestCarriedSmax(z, radius, half);
    RC_ASSERT(SmaxCarried(smax, z, radius, half) == (smax <= carried));
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
