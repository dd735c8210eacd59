// Where a new child window goes: two thirds of the MDI area, cut to the area and moved inside it.
#include "frontend/framework/core/child_frame_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// The rectangles read as left, top, width, height. The area is given by its size alone, so its own
// corner counts as 0, 0.
struct PlacementCase {
  std::string name;
  FrameRect placed;
  int areaWidth;
  int areaHeight;
  FrameRect expected;
};

class FitChildFrameTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FitChildFrameTest, KeepsTheWindowInsideTheArea) {
  const PlacementCase& c = GetParam();
  EXPECT_EQ(FitChildFrame(c.placed, c.areaWidth, c.areaHeight), c.expected);
}

// Past the right, 376 + 426 = 802 exceeds 640, so left becomes 640 - 426 = 214; past the bottom,
// 128 + 300 exceeds 348, so top becomes 48. A 900 by 700 window is first cut to 640 by 400, after
// which only 0, 0 fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitChildFrameTest,
    ::testing::Values(
        PlacementCase{"InsideStays", {10, 20, 300, 200}, 640, 400, {10, 20, 300, 200}},
        PlacementCase{"PastTheRightMovesLeft", {376, 0, 426, 300}, 640, 400, {214, 0, 426, 300}},
        PlacementCase{"PastTheBottomMovesUp", {0, 128, 426, 300}, 640, 348, {0, 48, 426, 300}},
        PlacementCase{"LargerThanTheAreaIsCut", {50, 50, 900, 700}, 640, 400, {0, 0, 640, 400}},
        PlacementCase{"AboveAndLeftComesIn", {-30, -5, 200, 100}, 640, 400, {0, 0, 200, 100}},
        PlacementCase{"AreaNotLaidOutLeavesIt", {376, 0, 426, 300}, -1, -1, {376, 0, 426, 300}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// 640 gives 426 because the fraction is dropped, and 348 gives 232, raised to 300. The cut to the
// area comes after the minimum, so 350 by 200 wins over 400 by 300.
TEST(ChildFrameSize, TwoThirdsAtLeast400By300WhereTheAreaHasRoom) {
  EXPECT_EQ(ChildFrameSize(1200, 900), (FrameRect{0, 0, 800, 600}));
  EXPECT_EQ(ChildFrameSize(640, 348), (FrameRect{0, 0, 426, 300}));
  EXPECT_EQ(ChildFrameSize(350, 200), (FrameRect{0, 0, 350, 200})) << "never more than the area";
  EXPECT_EQ(ChildFrameSize(-1, -1), (FrameRect{0, 0, 400, 300})) << "an area not laid out";
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
