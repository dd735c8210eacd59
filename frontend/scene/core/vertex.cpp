/*
 * Componentwise arithmetic on model coordinates, plus a conversion to a 32-bit screen coordinate
 * that is defined for every double.
 */
#include "frontend/scene/core/vertex.h"

#include <cmath>
#include <limits>

namespace lumavert::fe {

CVertex CVertex::operator+(const CVertex& other) const {
  return {x + other.x, y + other.y, z + other.z};
}

CVertex CVertex::operator-(const CVertex& other) const {
  return {x - other.x, y - other.y, z - other.z};
}

CVertex CVertex::operator-() const { return {-x, -y, -z}; }

CVertex CVertex::operator*(double s) const { return {s * x, s * y, s * z}; }

double CVertex::Length() const { return std::sqrt(x * x + y * y + z * z); }

std::int32_t TruncateToScreen(double value) {
  using Limits = std::numeric_limits<std::int32_t>;
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, because casting an out-of-range double is undefined
  // behaviour. 7.9 gives 7 and −7.9 gives −7.
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace lumavert::fe
