/*
 * Checks a value that carries a scalar and a vertex side by side: how the scalar converts to an
 * integer or a truth value, and how arithmetic and the setters treat the two parts. Integer
 * conversion runs from a table of cases, the rest as plain tests. Products and quotients treat the
 * vertex differently from sums, differences and negation, so the two groups are tested apart.
 */
#include "frontend/scene/core/expression_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/case_names.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct AsIntCase {
  double scalar;
  std::int32_t expected;
};

class ExpressionValueAsInt : public ::testing::TestWithParam<AsIntCase> {};

TEST_P(ExpressionValueAsInt, TruncatesTowardZeroKeepingTheLow32Bits) {
  EXPECT_EQ(ExpressionValue(GetParam().scalar).AsInt(), GetParam().expected);
}

// 2^32 + 5 keeps its low 32 bits and gives 5, and 2^31 wraps to the smallest int32. 1e19 lies
// beyond the int64 range and gives 0, although its low 32 bits are not zero; infinities and NaN
// give 0 as well.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionValueAsInt,
    ::testing::Values(AsIntCase{2.9, 2}, AsIntCase{-2.9, -2}, AsIntCase{4294967296.0 + 5, 5},
                      AsIntCase{2147483648.0, std::numeric_limits<std::int32_t>::min()},
                      AsIntCase{-4294967296.0 - 1, -1}, AsIntCase{1e19, 0}, AsIntCase{-1e19, 0},
                      AsIntCase{std::numeric_limits<double>::infinity(), 0},
                      AsIntCase{-std::numeric_limits<double>::infinity(), 0},
                      AsIntCase{std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const auto& info) { return ::lumavert::testing::CaseName(info.index, info.param.scalar); });

// NaN != 0 holds in C++, so a bare comparison with zero would call NaN true.
TEST(ExpressionValue, TruthLooksOnlyAtTheScalarAndNaNIsFalse) {
  EXPECT_FALSE(ExpressionValue(0.0, CVertex(1, 2, 3)).IsTrue());
  EXPECT_TRUE(ExpressionValue(-0.5).IsTrue());
  EXPECT_FALSE(ExpressionValue(std::numeric_limits<double>::quiet_NaN()).IsTrue());
}

// Here 2 · 3 = 6, while the right operand's (9, 9, 9) leaves no trace in the product.
TEST(ExpressionValue, ProductAndQuotientKeepTheLeftVectorWithItsScreenPosition) {
  CVertex left(1, 2, 3);
  left.sx = 7;
  const ExpressionValue product =
      ExpressionValue(2.0, left) * ExpressionValue(3.0, CVertex(9, 9, 9));
  EXPECT_EQ(product.AsDouble(), 6.0);
  EXPECT_EQ(product.AsVertex().x, 1.0);
  EXPECT_EQ(product.AsVertex().sx, 7);
  // Division by zero follows IEEE arithmetic and yields infinity; it is not trapped or replaced.
  const ExpressionValue quotient = ExpressionValue(1.0) / ExpressionValue(0.0);
  EXPECT_TRUE(std::isinf(quotient.AsDouble()));
}

// The scalars give 1 + 2 = 3 and the vectors 1 + 1 = 2 in x. The operand's sx of 5 must not
// survive, since a newly computed point has not been projected yet.
TEST(ExpressionValue, SumDifferenceAndNegationWorkOnBothPartsWithFreshScreenPosition) {
  CVertex a(1, 2, 3);
  a.sx = 5;
  const ExpressionValue sum = ExpressionValue(1.0, a) + ExpressionValue(2.0, CVertex(1, 0, 0));
  const ExpressionValue difference = ExpressionValue(1.0, a) - ExpressionValue(2.0, a);
  const ExpressionValue negated = -ExpressionValue(4.0, a);
  EXPECT_EQ(sum.AsDouble(), 3.0);
  EXPECT_EQ(sum.AsVertex().x, 2.0);
  EXPECT_EQ(sum.AsVertex().sx, 0);
  EXPECT_EQ(difference.AsDouble(), -1.0);
  EXPECT_EQ(difference.AsVertex().z, 0.0);
  EXPECT_EQ(negated.AsDouble(), -4.0);
  EXPECT_EQ(negated.AsVertex().y, -2.0);
  EXPECT_EQ(negated.AsVertex().sx, 0);
}

TEST(ExpressionValue, SettersChangeOnlyTheirPart) {
  ExpressionValue value(2.0, CVertex(1, 2, 3));
  value.SetDouble(5.0);
  EXPECT_EQ(value.AsVertex().z, 3.0);
  value.SetVertex(CVertex(4, 5, 6));
  EXPECT_EQ(value.AsDouble(), 5.0);
  EXPECT_EQ(value.AsVertex().x, 4.0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
