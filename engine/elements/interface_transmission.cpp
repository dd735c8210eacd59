/*
 * Splits the incident field into a part normal to the plane of incidence and one within it, scales
 * each, and rebuilds the vector on axes perpendicular to v, overwriting the caller's components.
 */
#include "engine/elements/interface_transmission.h"

#include <cmath>

#include "common/vec3.h"
#include "engine/platform/complex_product.h"

namespace lumavert {
namespace {

constexpr float kNormalLimit = 0.0001f;

Direction3 Scaled(const Direction3& a, float f) { return {a[0] * f, a[1] * f, a[2] * f}; }

}  // namespace

void TransmitFieldThroughInterface(const Direction3& u, const Direction3& v, Complex& ex,
                                   Complex& ey, Complex& ez, float n1, float n2, float c1, float c2,
                                   InterfaceKind kind) {
  const float d = Dot(u, v);
  const Direction3 s = Cross(u, v);
  // Both in-plane vectors point the same way as v nears u, so ep keeps its sign; for unit u and v,
  // each has length sin(angle between them), like s.
  const Direction3 pin = {v[0] - d * u[0], v[1] - d * u[1], v[2] - d * u[2]};
  const Direction3 pout = {d * v[0] - u[0], d * v[1] - u[1], d * v[2] - u[2]};
  const float sLength = Length(s), pinLength = Length(pin), poutLength = Length(pout);

  if (sLength > kNormalLimit && pinLength > kNormalLimit && poutLength > kNormalLimit) {
    const Direction3 sHat = Scaled(s, 1.0f / sLength);
    const Direction3 pinHat = Scaled(pin, 1.0f / pinLength);
    const Direction3 poutHat = Scaled(pout, 1.0f / poutLength);
    Complex es = DotField(sHat, ex, ey, ez);
    Complex ep = DotField(pinHat, ex, ey, ez);
    if (kind == InterfaceKind::kBare) {
      es *= 2.0f * c1 / (c1 + n2 * c2 / n1);
      ep *= 2.0f * c1 / (c2 + n2 * c1 / n1);
    } else {
      // Squared, t cancels the flux ratio n2 c2 / (n1 c1), so power is conserved.
      const float t = std::sqrt(n1 * c1 / (n2 * c2));
      es *= t;
      ep *= t;
    }
    ex = es * sHat[0] + ep * poutHat[0];
    ey = es * sHat[1] + ep * poutHat[1];
    ez = es * sHat[2] + ep * poutHat[2];
  } else {
    // From index 1 to 1.5, bare gives 0.8, and the final ratio makes it 1.2.
    const float t = kind == InterfaceKind::kBare ? 2.0f * n1 / (n1 + n2) : std::sqrt(n1 / n2);
    ex *= t;
    ey *= t;
    ez *= t;
  }
  const float ratio = n2 / n1;
  ex *= ratio;
  ey *= ratio;
  ez *= ratio;
}

}  // namespace lumavert
