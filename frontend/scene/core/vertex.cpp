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

double CVertex::GetComponent(int i) const {
  switch (i) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return z;
    case 3:
      return 1.0;
    default:
      return 0.0;
  }
}

void CVertex::SetComponent(int i, double value) {
  switch (i) {
    case 0:
      x = value;
      break;
    case 1:
      y = value;
      break;
    case 2:
      z = value;
      break;
    case 4:
      sx = TruncateToScreen(value);
      break;
    case 5:
      sy = TruncateToScreen(value);
      break;
    default:
      break;
  }
}

std::int32_t TruncateToScreen(double value) {
  using Limits = std::numeric_limits<std::int32_t>;
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(Limits::max())) return Limits::max();
  if (value <= static_cast<double>(Limits::min())) return Limits::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace lumavert::fe
