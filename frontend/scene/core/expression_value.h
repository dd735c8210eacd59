// The value of every model-language expression: a scalar and a vector carried side by side. A
// number is a scalar with a zero vector; Vertex(a,b,c) is a vector with a zero scalar. Whoever
// consumes a value takes the part it needs.
#pragma once

#include <cstdint>

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class ExpressionValue {
 public:
  ExpressionValue() = default;
  explicit ExpressionValue(double scalar) : scalar_(scalar) {}
  ExpressionValue(double scalar, const CVertex& vector) : scalar_(scalar), vector_(vector) {}

  double AsDouble() const { return scalar_; }
  CVertex AsVertex() const { return vector_; }
  // Not 0.0; a NaN counts as false. The vector is not looked at.
  bool IsTrue() const;
  // Truncated toward zero to 64 bits, low 32 bits kept as a signed integer; an infinite, NaN or
  // out-of-64-bit-range scalar gives 0.
  std::int32_t AsInt() const;

  void SetDouble(double d) { scalar_ = d; }
  void SetVertex(const CVertex& v) { vector_ = v; }

  // Sum and difference work on both parts; product and quotient only on the scalar and keep the
  // left vector, so a vector is never scaled by "*" or "/". Division by zero follows IEEE.
  friend ExpressionValue operator+(const ExpressionValue& l, const ExpressionValue& r);
  friend ExpressionValue operator-(const ExpressionValue& l, const ExpressionValue& r);
  friend ExpressionValue operator*(const ExpressionValue& l, const ExpressionValue& r);
  friend ExpressionValue operator/(const ExpressionValue& l, const ExpressionValue& r);
  friend ExpressionValue operator-(const ExpressionValue& v);

 private:
  double scalar_ = 0.0;
  CVertex vector_;
};

}  // namespace lumavert::fe
