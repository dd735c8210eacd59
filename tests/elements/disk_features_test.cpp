// The shapes of the disk features against their closed forms: the trapezoidal groove profile
// with its reflectivity, the round and flat mark profiles, regular and chevron domains, and the
// pixel range that must hold a feature at any angle.
#include "engine/elements/disk_features.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kDegree = 3.14159265358979 / 180.0;

// Grooves A = 0.2, B = 0.4, C = 0.6, D = 1.6, ZETA = 0.1 with RL = 0.9, RG = 0.5 along X.
const GrooveProfile kGroove{0.2f, 0.4f, 0.6f, 1.6f, 0.1f, 0.9f, 0.5f};

struct GrooveCase {
  const char* name;
  float y;
  float height, reflection;
};

void PrintTo(const GrooveCase& c, std::ostream* os) { *os << c.name; }

class GrooveProfileTest : public ::testing::TestWithParam<GrooveCase> {};

TEST_P(GrooveProfileTest, DepthAndReflectivityFollowTheTrapezoid) {
  const GrooveCase& c = GetParam();
  const GrooveSample at = GrooveAt(kGroove, GroovePhase(c.y, kGroove.d));
  EXPECT_NEAR(at.height, c.height, 1e-6);
  EXPECT_NEAR(at.reflection, c.reflection, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Points, GrooveProfileTest,
                         ::testing::Values(GrooveCase{"FallingWall", 0.1f, 0.05f, 0.7f},
                                           GrooveCase{"Floor", 0.3f, 0.1f, 0.5f},
                                           GrooveCase{"FloorEndIsFloor", 0.4f, 0.1f, 0.5f},
                                           GrooveCase{"RisingWall", 0.5f, 0.05f, 0.7f},
                                           GrooveCase{"TopOfWallIsLand", 0.6f, 0.0f, 0.9f},
                                           GrooveCase{"Land", 1.0f, 0.0f, 0.9f},
                                           GrooveCase{"NegativeSideLand", -0.3f, 0.0f, 0.9f},
                                           GrooveCase{"NextPeriodFloor", 1.9f, 0.1f, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroovePhaseTest, NegativeCoordinatesFoldIntoThePeriod) {
  EXPECT_NEAR(GroovePhase(-0.3f, 1.6f), 1.3f, 1e-6);
  EXPECT_NEAR(GroovePhase(3.3f, 1.6f), 0.1f, 1e-5);
  EXPECT_EQ(GroovePhase(0.0f, 1.6f), 0.0f);
}

struct MarkCase {
  const char* name;
  MarkShape shape;
  float u, v;
  std::optional<float> weight;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class MarkWeightTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkWeightTest, WeightIsTheProfile) {
  const MarkCase& c = GetParam();
  const std::optional<float> p = MarkWeight(c.shape, c.u, c.v);
  ASSERT_EQ(p.has_value(), c.weight.has_value());
  if (p) {
    EXPECT_NEAR(*p, *c.weight, 1e-6);
  }
}

// A round bump L = 4, W = 2, H = 1: a half cylinder of radius 1 with hemispherical ends.
const MarkShape kHalfCylinder{4, 2, 1, true, 0};
// A flat pit H = -0.1, W = 1, L = 3 whose floor is half the rim's width.
const MarkShape kFlatPit{3, 1, -0.1f, false, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Points, MarkWeightTest,
    ::testing::Values(
        MarkCase{"RoundCentre", kHalfCylinder, 0, 0, 1.0f},
        MarkCase{"RoundSide", kHalfCylinder, 0.5f, 0.6f, 0.8f},
        MarkCase{"RoundRim", kHalfCylinder, 0, 1.0f, std::nullopt},
        // On the hemispherical end, at distance 0.6 from the end centre (u = 1): sqrt(1 - 0.36).
        MarkCase{"RoundCap", kHalfCylinder, 1.6f, 0, 0.8f},
        MarkCase{"RoundBeyondTip", kHalfCylinder, 2.0f, 0, std::nullopt},
        MarkCase{"FlatFloor", kFlatPit, 1.0f, 0.25f, 1.0f},
        MarkCase{"FlatWall", kFlatPit, 0, 0.375f, 0.5f},
        MarkCase{"FlatRim", kFlatPit, 0, 0.5f, std::nullopt},
        // On the round end, 0.375 from the end centre (u = 1): the wall's middle.
        MarkCase{"FlatEndWall", kFlatPit, 1.375f, 0, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

struct DomainCase {
  const char* name;
  float length, width;
  bool chevron;
  float u, v;
  bool inside;
};

void PrintTo(const DomainCase& c, std::ostream* os) { *os << c.name; }

class DomainShapeTest : public ::testing::TestWithParam<DomainCase> {};

TEST_P(DomainShapeTest, InsideIsTheOutline) {
  const DomainCase& c = GetParam();
  EXPECT_EQ(DomainContains(c.length, c.width, c.chevron, c.u, c.v), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Points, DomainShapeTest,
                         ::testing::Values(
                             // L = W: a disc of diameter 2 ...
                             DomainCase{"DiscCentre", 2, 2, false, 0, 0, true},
                             DomainCase{"DiscEdge", 2, 2, false, -0.5f, 0.8f, true},
                             DomainCase{"DiscOutside", 2, 2, false, -1.2f, 0.8f, false},
                             // ... or a crescent: the leading arc and the same arc moved back by L.
                             DomainCase{"CrescentCentre", 2, 2, true, 0, 0, true},
                             DomainCase{"CrescentBehindTheDisc", 2, 2, true, -1.2f, 0.8f, true},
                             DomainCase{"CrescentHollow", 2, 2, true, -1.5f, 0, false},
                             DomainCase{"CrescentAhead", 2, 2, true, 1.1f, 0, false},
                             DomainCase{"StadiumStraightPart", 6, 2, false, 1.5f, 0.9f, true},
                             DomainCase{"StadiumBeyondCap", 6, 2, false, 2.9f, 0.5f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every pixel of a domain lies in its pixel range, whatever its angle (even beyond +-90 degrees
// as a command file may give it).
class FeatureRangeTest : public ::testing::TestWithParam<float> {};

TEST_P(FeatureRangeTest, HoldsEveryPixelOfTheDomain) {
  MESH mesh;
  mesh.Set(128, 128, 64, 64);
  const float theta = GetParam();
  const auto c = static_cast<float>(std::cos(theta * kDegree));
  const auto s = static_cast<float>(std::sin(theta * kDegree));
  for (const bool chevron : {false, true}) {
    const float length = 20, width = 6, mcx = 3.3f, mcy = -4.1f;
    const float hl = length / 2, hw = width / 2;
    const PixelRange r = FeaturePixelRange(mesh, mcx, mcy, c, s, chevron ? -hl - hw : -hl, hl, hw);
    int inside = 0;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      for (int j = 1; j <= mesh.NMAX; ++j) {
        const float xr = mesh.X(j) - mcx, yr = mesh.Y(k) - mcy;
        if (!DomainContains(length, width, chevron, c * xr + s * yr, std::fabs(s * xr - c * yr))) {
          continue;
        }
        ++inside;
        EXPECT_TRUE(j >= r.j1 && j <= r.j2 && k >= r.k1 && k <= r.k2)
            << "chevron " << chevron << " pixel " << j << "," << k;
      }
    }
    EXPECT_GT(inside, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, FeatureRangeTest,
                         ::testing::Values(0.0f, 30.0f, -60.0f, 90.0f, 150.0f, -120.0f, 270.0f),
                         [](const auto& info) {
                           const int degrees = static_cast<int>(info.param);
                           return (degrees < 0 ? "Minus" : "") + std::to_string(std::abs(degrees));
                         });

TEST(FeatureRangeTest, FeatureOffTheMeshExaminesNothing) {
  MESH mesh;
  mesh.Set(64, 64, 32, 32);
  const PixelRange r = FeaturePixelRange(mesh, 1e12f, 0, 1, 0, -1, 1, 1);
  EXPECT_GT(r.j1, r.j2);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
