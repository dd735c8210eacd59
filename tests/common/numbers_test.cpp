#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "common/vec3.h"
#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr double kTruePi = std::numbers::pi;

// Whether `spelled`, written with `figures` significant figures, is `exact` rounded to them.
bool RoundsTo(double spelled, double exact, int figures) {
  const double unit = std::pow(10.0, std::floor(std::log10(std::abs(exact))) - figures + 1);
  return std::abs(spelled - exact) <= unit / 2;
}

TEST(Pi, EachPrecisionIsPiRoundedOnceToIt) {
  EXPECT_EQ(kPi, kTruePi);
  EXPECT_EQ(kPiF, static_cast<float>(kTruePi));
  EXPECT_EQ(kPiF, std::numbers::pi_v<float>);
  EXPECT_EQ(std::cos(kPi), -1.0);
  // The float lies above pi by less than half a unit in its last place.
  EXPECT_GT(kPiFAsDouble, kPi);
  EXPECT_LT(kPiFAsDouble - kPi, (std::nextafter(kPiF, 4.0f) - kPiF) / 2);
  EXPECT_EQ(kPiFAsDouble, double{kPiF});
}

TEST(Pi, TwoPiIsAnExactDoubling) {
  EXPECT_EQ(kTwoPiF, static_cast<float>(2 * kTruePi));
  EXPECT_EQ(kTwoPiF / 2, kPiF);
  EXPECT_EQ(kTwoPi, 2 * kTruePi);
  EXPECT_EQ(kTwoPi / 2, kPi);
}

TEST(Degrees, HalfATurnIsPiInEachPrecision) {
  EXPECT_EQ(DegreesToRadiansF(180.0f), kPiF);
  EXPECT_EQ(DegreesToRadians(180.0), kPi);
  EXPECT_EQ(2 * DegreesToRadiansF(90.0f), kPiF);
  EXPECT_EQ(2 * DegreesToRadians(90.0), kPi);
  EXPECT_EQ(DegreesToRadiansF(0.0f), 0.0f);
}

TEST(Degrees, ConstantsAreTheQuotientsRoundedOnce) {
  EXPECT_EQ(kRadiansPerDegreeF, static_cast<float>(kTruePi / 180));
  EXPECT_EQ(kRadiansPerDegree, kTruePi / 180);
  EXPECT_EQ(kDegreesPerRadian, 180 / kTruePi);
  EXPECT_EQ(kDegreesPerRadian * kRadiansPerDegree, 1.0);
  EXPECT_EQ(kDegreesPerRadianF, static_cast<float>(180 / kTruePi));
  // From the float pi, which lies above pi, the quotient comes one unit lower.
  EXPECT_EQ(kDegreesPerRadianOfPiF, 180.0f / kPiF);
  EXPECT_EQ(kDegreesPerRadianOfPiF, std::nextafter(kDegreesPerRadianF, 0.0f));
}

// The functions round after the product and again after the quotient, as the formulas they stand
// for did; multiplying by the rounded quotient gives other bits for some angles, so the two forms
// are not interchangeable.
TEST(Degrees, FunctionsKeepTheProductBeforeTheQuotient) {
  int differing = 0;
  for (int tenths = -3600; tenths <= 3600; ++tenths) {
    const float f = static_cast<float>(tenths) / 10.0f;
    const double d = tenths / 10.0;
    ASSERT_EQ(DegreesToRadiansF(f), f * kPiF / 180.0f) << f;
    ASSERT_EQ(DegreesToRadians(d), d * kPi / 180.0) << d;
    if (DegreesToRadiansF(f) != f * kRadiansPerDegreeF) ++differing;
  }
  EXPECT_GT(differing, 0);
  EXPECT_NE(DegreesToRadians(3.0), 3.0 * kRadiansPerDegree);
}

// Each short decimal is what its name says it is, rounded to its figures, and is none of the
// other spellings: were two equal, one name would do.
TEST(ShortDecimals, EachIsItsValueToItsFigures) {
  EXPECT_TRUE(RoundsTo(kPiFDecimal, kTruePi, 8));
  EXPECT_EQ(static_cast<float>(kPiFDecimal), kPiF);
  EXPECT_EQ(static_cast<float>(kRadiansPerDegreeFDecimal), kRadiansPerDegreeF);
  EXPECT_TRUE(RoundsTo(kTwoPiFDecimal, double{kTwoPiF}, 8));
  EXPECT_EQ(static_cast<float>(kTwoPiFDecimal), kTwoPiF);
  EXPECT_TRUE(RoundsTo(kPiTwelveFigures, kTruePi, 12));
  EXPECT_EQ(kTwoPiTwelveFigures, 2 * kPiTwelveFigures);
  EXPECT_TRUE(RoundsTo(kTwoPiTwelveFigures, 2 * kTruePi, 12));
  EXPECT_TRUE(RoundsTo(kRadiansPerDegreeTwelveFigures, kTruePi / 180, 12));
  EXPECT_TRUE(RoundsTo(kTwoPiSevenFiguresF, 2 * kTruePi, 7));
  EXPECT_EQ(kTwoPiSevenFiguresF, std::nextafter(kTwoPiF, 0.0f));
  EXPECT_TRUE(RoundsTo(kDegreesPerRadianOfPiFTenFigures, double{kDegreesPerRadianOfPiF}, 10));
  EXPECT_EQ(static_cast<float>(kDegreesPerRadianOfPiFTenFigures), kDegreesPerRadianOfPiF);
  EXPECT_TRUE(RoundsTo(kHalfDegreesPerRadianOfPiFTenFigures, double{90.0f / kPiF}, 10));
  EXPECT_TRUE(RoundsTo(kDegreesPerRadianSixFiguresF, 180 / kTruePi, 6));

  EXPECT_EQ((std::set<double>{kPi, kPiFAsDouble, kPiFDecimal, kPiTwelveFigures}.size()), 4u);
  EXPECT_EQ((std::set<double>{kTwoPi, double{kTwoPiF}, kTwoPiFDecimal, kTwoPiTwelveFigures,
                              double{kTwoPiSevenFiguresF}}
                 .size()),
            5u);
  EXPECT_EQ((std::set<double>{kDegreesPerRadian, double{kDegreesPerRadianF},
                              double{kDegreesPerRadianOfPiF}, kDegreesPerRadianOfPiFTenFigures,
                              double{kDegreesPerRadianSixFiguresF}}
                 .size()),
            5u);
}

// Spellings that formulas carried before they used the names: each has the bits of its name, so
// the results of those formulas did not change. Float spellings are widened, which is exact.
struct Spelling {
  const char* name;
  double spelled;
  double named;
};

class SpellingTest : public ::testing::TestWithParam<Spelling> {};

TEST_P(SpellingTest, HasTheBitsOfItsName) { EXPECT_EQ(GetParam().spelled, GetParam().named); }

INSTANTIATE_TEST_SUITE_P(
    Former, SpellingTest,
    ::testing::Values(
        Spelling{"PiF", 3.1415927f, kPiF}, Spelling{"FloatTwoPiWrittenF", 6.2831855f, kTwoPiF},
        Spelling{"TwoPiEightFiguresF", 6.2831853f, kTwoPiF},
        Spelling{"TwoPiSevenFiguresF", 6.283185f, kTwoPiSevenFiguresF},
        Spelling{"RadiansPerDegreeF", kPiF / 180.0f, kRadiansPerDegreeF},
        Spelling{"RadiansPerDegreeFromDoubleF", static_cast<float>(kTruePi / 180),
                 kRadiansPerDegreeF},
        Spelling{"DegreesPerRadianF", 57.29578f, kDegreesPerRadianF},
        Spelling{"DegreesPerRadianFromDoubleF", static_cast<float>(180 / kTruePi),
                 kDegreesPerRadianF},
        Spelling{"DegreesPerFloatPiRadianF", 180 / 3.1415927f, kDegreesPerRadianOfPiF},
        Spelling{"DegreesPerRadianSixFiguresF", 57.2958f, kDegreesPerRadianSixFiguresF},
        Spelling{"TwoPi", 6.283185307179586, kTwoPi},
        Spelling{"RadiansPerDegree", 0.017453292519943295, kRadiansPerDegree},
        Spelling{"DegreesPerRadian", 57.29577951308232, kDegreesPerRadian},
        Spelling{"FloatPiWritten", 3.1415927, kPiFDecimal},
        Spelling{"FloatPiWrittenPerDegree", 3.1415927 / 180.0, kRadiansPerDegreeFDecimal},
        Spelling{"FloatTwoPiWritten", 6.2831855, kTwoPiFDecimal},
        Spelling{"PiTwelveFigures", 3.14159265359, kPiTwelveFigures},
        Spelling{"PiTwelveFiguresPerDegree", 3.14159265359 / 180.0, kRadiansPerDegreeTwelveFigures},
        Spelling{"TwoPiTwelveFigures", 6.28318530718, kTwoPiTwelveFigures},
        Spelling{"DegreesPerFloatPiRadianWidened", 57.2957763671875, kDegreesPerRadianOfPiF},
        Spelling{"DegreesPerFloatPiRadianTenFigures", 57.29577637,
                 kDegreesPerRadianOfPiFTenFigures},
        Spelling{"HalfDegreesPerFloatPiRadianTenFigures", 28.64788818,
                 kHalfDegreesPerRadianOfPiFTenFigures}),
    testing::CaseNameField());

TEST(Vec3, OperationsFollowTheirClosedForms) {
  const Vec3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  EXPECT_EQ(Cross(x, y), z);
  EXPECT_EQ(Cross(y, z), x);
  EXPECT_EQ(Dot(x, y), 0.0);
  EXPECT_EQ(Length(Vec3d{3, 4, 12}), 13.0);
  const Vec3f a{1.5f, -2.0f, 0.25f}, b{4.0f, 0.5f, -8.0f};
  EXPECT_EQ(Dot(a, b), 1.5f * 4.0f + -2.0f * 0.5f + 0.25f * -8.0f);
  EXPECT_EQ(Length(Vec3f{2, 3, 6}), 7.0f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
