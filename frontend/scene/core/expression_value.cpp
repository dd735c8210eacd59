/*
 * Holds the arithmetic and the truth and integer readings of a value whose scalar and vector parts
 * travel side by side.
 */
#include "frontend/scene/core/expression_value.h"

#include <cmath>

namespace lumavert::fe {

bool ExpressionValue::IsTrue() const { return !std::isnan(scalar_) && scalar_ != 0.0; }

std::int32_t ExpressionValue::AsInt() const {
  // 2^63 is exact in a double; anything from there on (or NaN) has no 64-bit integer.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // A NaN fails both comparisons, so the negated test sends it to 0 as well; casting it or an
  // out-of-range scalar would be undefined.
  if (!(scalar_ >= -kTwoTo63 && scalar_ < kTwoTo63)) return 0;
  const auto wide = static_cast<std::int64_t>(scalar_);
  // The unsigned step keeps the value modulo 2^32: 4294967301.7 truncates to 4294967301 and gives
  // 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

ExpressionValue operator+(const ExpressionValue& l, const ExpressionValue& r) {
  return {l.scalar_ + r.scalar_, l.vector_ + r.vector_};
}

ExpressionValue operator-(const ExpressionValue& l, const ExpressionValue& r) {
  return {l.scalar_ - r.scalar_, l.vector_ - r.vector_};
}

ExpressionValue operator*(const ExpressionValue& l, const ExpressionValue& r) {
  return {l.scalar_ * r.scalar_, l.vector_};
}

ExpressionValue operator/(const ExpressionValue& l, const ExpressionValue& r) {
  return {l.scalar_ / r.scalar_, l.vector_};
}

ExpressionValue operator-(const ExpressionValue& v) { return {-v.scalar_, -v.vector_}; }

}  // namespace lumavert::fe
