#include "engine/waveoptics/propagation_regime.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/case_names.h"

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

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
