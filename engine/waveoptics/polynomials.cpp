#include "engine/waveoptics/polynomials.h"

#include <cstdlib>

namespace lumavert {

float ReducedLaguerre(int n, int alpha, float t) {
  const float a = static_cast<float>(std::abs(alpha));
  float value = 1.0f;
  for (int m = 1; m <= n; ++m) {
    const float i = static_cast<float>(n + 1 - m);
    value = 1.0f - t * static_cast<float>(m) * value / (i * (a + i));
  }
  return value;
}

float ReducedHermite(int n, float w) {
  if (n <= 0) return 1.0f;
  if (n == 1) return w;
  const int m = n / 2;
  // 2m - 2k + 1 for even orders, 2m - 2k + 3 for odd ones.
  const int offset = n % 2 == 0 ? 1 : 3;
  const float w2 = 4.0f * w * w;
  float value = 1.0f;
  for (int k = 1; k <= m; ++k) {
    // The factors multiplied as floats: as integers they overflow for orders in the tens of
    // thousands, which a command file can bring.
    const float divisor =
        static_cast<float>(2 * m - 2 * k + offset) * static_cast<float>(m - k + 1);
    value = 1.0f - w2 * static_cast<float>(k) * value / divisor;
  }
  return n % 2 == 0 ? value : w * value;
}

}  // namespace lumavert
