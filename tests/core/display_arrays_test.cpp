#include "engine/core/display_arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct WidenCase {
  std::string name;
  int from;
  int to;
};

class DisplayArrayWidth : public ::testing::TestWithParam<WidenCase> {};

// What a plot left in TEMP stays at its (column, row) when FMAN or DISK widens the arrays to
// NDSP0; the new part reads zero, and an array already wide enough is left as it is.
TEST_P(DisplayArrayWidth, KeepsEveryValueAtItsPlace) {
  const WidenCase& c = GetParam();
  EngineContext context;
  ASSERT_TRUE(AllocateDisplayArrays(context.arrays, c.from));
  EXPECT_EQ(context.arrays.TEMP.rows(), c.from);
  EXPECT_EQ(context.arrays.ROWBUF.size(), 14 * c.from);
  for (int r = 1; r <= c.from; ++r) {
    for (int col = 1; col <= c.from; ++col) {
      context.arrays.TEMP(col, r) = static_cast<float>(1000 * col + r);
      context.arrays.TEMPY(col, r) = -static_cast<float>(1000 * col + r);
    }
  }
  WidenDisplayArrays(context, c.to);
  const int side = std::max(c.from, c.to);
  for (RealArray* array : {&context.arrays.TEMP, &context.arrays.TEMPY, &context.arrays.TEMPZ}) {
    EXPECT_EQ(array->rows(), side);
    EXPECT_EQ(array->cols(), side);
  }
  EXPECT_EQ(context.arrays.IMGBUF.rows(), side);
  EXPECT_GE(context.arrays.ROWBUF.size(), 14 * side);
  for (int r = 1; r <= side; ++r) {
    for (int col = 1; col <= side; ++col) {
      const bool written = col <= c.from && r <= c.from;
      const float value = written ? static_cast<float>(1000 * col + r) : 0.0f;
      ASSERT_EQ(context.arrays.TEMP(col, r), value) << col << "," << r;
      ASSERT_EQ(context.arrays.TEMPY(col, r), -value) << col << "," << r;
      ASSERT_EQ(context.arrays.TEMPZ(col, r), 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayArrayWidth,
                         ::testing::Values(WidenCase{"PlotToBound", 11, 150},
                                           WidenCase{"AlreadyAsWide", 150, 150},
                                           WidenCase{"WiderThanAsked", 40, 7}),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
