/*
 * Checks vertex arithmetic and the conversion of a coordinate to a 32-bit screen value. Operators
 * build results with zero screen fields, whereas a copy keeps them.
 */
#include "frontend/scene/core/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(VertexTest, ArithmeticGivesFreshScreenFields) {
  CVertex a(1.0, 2.0, 3.0);
  // Nonzero values, so that an operator passing them on to its result would be caught.
  a.sx = 7;
  a.sy = -4;
  const CVertex b(0.5, -1.0, 2.0);
  for (const CVertex& r : {a + b, a - b, -a, a * 2.0}) {
    EXPECT_EQ(r.sx, 0);
    EXPECT_EQ(r.sy, 0);
  }
  const CVertex sum = a + b;
  EXPECT_DOUBLE_EQ(sum.x, 1.5);
  EXPECT_DOUBLE_EQ(sum.y, 1.0);
  EXPECT_DOUBLE_EQ(sum.z, 5.0);
  const CVertex diff = a - b;
  EXPECT_DOUBLE_EQ(diff.z, 1.0);
  EXPECT_DOUBLE_EQ((-a).y, -2.0);
  EXPECT_DOUBLE_EQ((a * -3.0).z, -9.0);
  // The root of 4 + 9 + 36 is exactly 7.
  EXPECT_DOUBLE_EQ(CVertex(2.0, 3.0, 6.0).Length(), 7.0);
  const CVertex copy = a;
  EXPECT_EQ(copy.sx, 7);
  EXPECT_EQ(copy.sy, -4);
}

struct TruncateCase {
  double value;
  std::int32_t expected;
};

class TruncateToScreenTest : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateToScreenTest, SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncateToScreen(GetParam().value), GetParam().expected);
}

// Fractions are cut toward zero, so -3.7 gives -3, not -4. Casting NaN or an out-of-range double
// to an integer is undefined in C++, hence the fixed results: 0 for NaN and the nearest limit for
// the rest.
INSTANTIATE_TEST_SUITE_P(
    Values, TruncateToScreenTest,
    ::testing::Values(TruncateCase{12.5, 12}, TruncateCase{-3.7, -3},
                      TruncateCase{std::numeric_limits<double>::quiet_NaN(), 0},
                      TruncateCase{1e300, std::numeric_limits<std::int32_t>::max()},
                      TruncateCase{-std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<std::int32_t>::min()}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.value); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
