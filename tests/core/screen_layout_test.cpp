#include "engine/core/screen_layout.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(ScreenLayout, DerivesTextGridAndPlotSizeFromFrame) {
  GRAPHIC graphic;
  SetScreenLayout(graphic, 1024, 768);
  EXPECT_EQ(graphic.TEXTROWS, 48);
  EXPECT_EQ(graphic.TEXTCOLS, 128);
  EXPECT_EQ(graphic.PLOTSIZE, 308);  // min(568, 308)
  SetScreenLayout(graphic, 1920, 700);
  EXPECT_EQ(graphic.PLOTSIZE, 500);  // min(500, 606)
}

TEST(Palettes, RampsHitTheirEndColoursAndLeaveTheTopEntriesBlack) {
  GRAPHIC graphic;
  BuildPalettes(graphic);
  auto rgb = [](int value) {
    return std::array<int, 3>{value & 255, (value >> 8) & 255, (value >> 16) & 255};
  };
  // i = 0: pure blue (red term 255*(1-3) < 0, green 0); i = 235: pure red.
  EXPECT_EQ(rgb(graphic.COLORPAL[0]), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rgb(graphic.COLORPAL[235]), (std::array<int, 3>{255, 0, 0}));
  // Middle of the ramp: green at its peak, t = 117/235 is just below one half.
  const auto middle = rgb(graphic.COLORPAL[117]);
  EXPECT_EQ(middle[1], 255);
  EXPECT_EQ(middle[0], 62);  // 255*(1 - 3*(t-1)^2) = 62.1
  EXPECT_EQ(middle[2], 65);  // 255*(1 - 3*t^2) = 65.4
  EXPECT_EQ(graphic.GRAYPAL[0], 0);
  EXPECT_EQ(graphic.GRAYPAL[235], 0xFFFFFF);
  EXPECT_EQ(rgb(graphic.GRAYPAL[47]), (std::array<int, 3>{51, 51, 51}));  // 255*0.2 = 51
  for (int i = 236; i < 256; ++i) {
    EXPECT_EQ(graphic.COLORPAL[i], 0);
    EXPECT_EQ(graphic.GRAYPAL[i], 0);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
