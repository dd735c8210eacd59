// A point or vector in model space that also carries where the projection put it on the screen.
// Model coordinates are doubles; the screen position is written only by the projection
// (CMatrix::Scale). Every arithmetic result is a fresh vertex whose screen position is (0, 0).
#pragma once

#include <cstdint>

namespace lumavert::fe {

class CVertex {
 public:
  CVertex() = default;
  CVertex(double x, double y, double z) : x(x), y(y), z(z) {}

  CVertex operator+(const CVertex& other) const;
  CVertex operator-(const CVertex& other) const;
  CVertex operator-() const;
  CVertex operator*(double s) const;

  double Length() const;

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  std::int32_t sx = 0;
  std::int32_t sy = 0;
};

// Truncates toward zero into a screen coordinate without undefined behaviour: NaN gives 0 and
// values beyond the 32-bit range saturate.
std::int32_t TruncateToScreen(double value);

}  // namespace lumavert::fe
