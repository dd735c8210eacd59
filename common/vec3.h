// Small three-component vectors as plain arrays, in single (Vec3f) or double (Vec3d) precision.
// The operations keep the precision of their arguments and sum in component order, so a formula
// gives the same bits as when it was written out by hand.
#pragma once

#include <array>
#include <cmath>

namespace lumavert {

using Vec3f = std::array<float, 3>;
using Vec3d = std::array<double, 3>;

template <typename T>
constexpr T Dot(const std::array<T, 3>& a, const std::array<T, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

template <typename T>
constexpr std::array<T, 3> Cross(const std::array<T, 3>& a, const std::array<T, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <typename T>
T Length(const std::array<T, 3>& a) {
  return std::sqrt(Dot(a, a));
}

}  // namespace lumavert
