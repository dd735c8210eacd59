// The ray hits dialog's rules without a display: the nearest hit, the fields' format and texts,
// the title and when the range is symmetric.
#include "frontend/scene/core/ray_hits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/ray.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// The search compares hitX and hitY; x merely tells the hits of a test apart.
RayHit Hit(double hitX, double hitY, double x = 0) {
  RayHit hit;
  hit.x = x;
  hit.hitX = hitX;
  hit.hitY = hitY;
  return hit;
}

// A value and its exact field text, blanks included.
struct FormatCase {
  const char* name;
  double value;
  const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class HitValueFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(HitValueFormat, EightCharactersFourDecimalsBlankForPlus) {
  EXPECT_EQ(FormatHitValue(GetParam().value), GetParam().text);
}

// The first character is the sign, a blank for plus, then zeros fill up to eight characters. Eight
// is a minimum: 123.456 needs nine and is not cut.
INSTANTIATE_TEST_SUITE_P(Values, HitValueFormat,
                         ::testing::Values(FormatCase{"Positive", 1.5, " 01.5000"},
                                           FormatCase{"Negative", -1.5, "-01.5000"},
                                           FormatCase{"Wider", 123.456, " 123.4560"},
                                           FormatCase{"Zero", 0.0, " 00.0000"},
                                           FormatCase{"Rounded", 0.123456, " 00.1235"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The result points into the vector passed in, so hits must outlive it. From (-0.9, 0.1) the hit
// at (-1, 0) is about 0.14 away. There is no distance limit: a cursor at 1e6 still gets a hit, and
// just an empty list gives null.
TEST(FindNearestHit, SmallestDistanceWinsAndATieKeepsTheFirst) {
  const std::vector<RayHit> hits = {Hit(1, 0, 10), Hit(0, 1, 20), Hit(-1, 0, 30), Hit(3, 3, 40)};
  EXPECT_EQ(FindNearestHit(hits, 0, 0), &hits[0]) << "three at distance 1";
  EXPECT_EQ(FindNearestHit(hits, -0.9, 0.1), &hits[2]);
  EXPECT_EQ(FindNearestHit(hits, 1e6, 1e6), &hits[3]);
  EXPECT_EQ(FindNearestHit({}, 0, 0), nullptr);
}

// Without a hit the seven ray fields hold a bare "0", not the formatted " 00.0000", while the
// cursor fields are formatted as usual.
TEST(RayHitsReadout, WithoutHitsTheRayFieldsShowZero) {
  const RayHitsTexts texts = RayHitsReadout({}, 1.5, -1.5);
  for (int field = kHitRayX; field <= kHitSurfaceY; ++field) EXPECT_EQ(texts[field], "0");
  EXPECT_EQ(texts[kHitCursorX], " 01.5000");
  EXPECT_EQ(texts[kHitCursorY], "-01.5000");
}

TEST(RayHitsReadout, TheNearestHitFillsTheSevenRayFields) {
  CRay ray(1.5, -1.5, 123.456, 2, 270);
  ray.hitX = 0.25;
  ray.hitY = -0.5;
  CRay far(9, 9, 9, 9, 9);
  far.hitX = 5;
  // With the cursor at (0, 0), far is 5 away and ray about 0.56, so ray wins although it comes
  // second. The null entry is passed over. The last two texts are the cursor's own position.
  const RayHitsTexts texts = RayHitsReadout(HitsOf({&far, &ray, nullptr}), 0, 0);
  const RayHitsTexts expected = {" 01.5000", "-01.5000", " 123.4560", " 02.0000", " 270.0000",
                                 " 00.2500", "-00.5000", " 00.0000",  " 00.0000"};
  EXPECT_EQ(texts, expected);
}

// A count of 0 is still shown; -1 leaves out the count and the blank that ends the title.
TEST(RayHitsTitle, NamesTheSurfaceAndCountsThePointsOfTheHitCurve) {
  EXPECT_EQ(RayHitsTitle("Glass_2", 12), "Surface: Glass_2 Hits: 12 ");
  EXPECT_EQ(RayHitsTitle("Glass_2", 0), "Surface: Glass_2 Hits: 0 ");
  EXPECT_EQ(RayHitsTitle("Glass_2", -1), "Surface: Glass_2");
}

// "Dest" has to be found at index 1 or later, so "xDest" counts and "Destination_1", which has it
// at index 0, does not. Passing true as the second argument overrides the name.
TEST(HasSymmetricHitRange, OnlyForDestAfterTheFirstCharacter) {
  EXPECT_FALSE(HasSymmetricHitRange("Destination_1"));
  EXPECT_TRUE(HasSymmetricHitRange("Final_Destination"));
  EXPECT_TRUE(HasSymmetricHitRange("xDest"));
  EXPECT_FALSE(HasSymmetricHitRange("Glass_1"));
  EXPECT_FALSE(HasSymmetricHitRange(""));
  // An outlined aperture is centred on the axes: its graph is symmetric whatever the name.
  EXPECT_TRUE(HasSymmetricHitRange("Glass_1", true));
  EXPECT_TRUE(HasSymmetricHitRange("Destination_1", true));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
