#include "common/numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "common/vec3.h"

namespace lumavert {
namespace {

TEST(Pi, EachPrecisionHoldsTheValueItsFormulasWereWrittenWith) {
  EXPECT_EQ(kPiF, 3.1415927f);
  EXPECT_EQ(kPi, 3.141592653589793);
  EXPECT_EQ(kPiFAsDouble, static_cast<double>(3.1415927f));
  EXPECT_NE(kPiFAsDouble, kPi);
  EXPECT_NEAR(kPiFAsDouble, kPi, 1e-7);
  EXPECT_EQ(std::cos(kPi), -1.0);
}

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

}  // namespace
}  // namespace lumavert
