/*
 * Maps mesh pixels to the display window and turns relief heights into phase factors for the
 * reflected light.
 */
#include "engine/elements/disk_surface.h"

#include <cmath>

#include "engine/waveoptics/mesh_geometry.h"

namespace lumavert {

int WindowOffset(float centre, float spacing, int meshPoints, int ndsp0) {
  const float offset = centre / spacing + static_cast<float>((meshPoints - ndsp0) / 2);
  // Converting a non-finite or huge float to int is undefined, so 0 replaces the former and a
  // clamp bounds the latter.
  if (!std::isfinite(offset)) return 0;
  return static_cast<int>(std::trunc(std::fmax(std::fmin(offset, 1e9f), -1e9f)));
}

std::optional<WindowPixel> WindowPixelOf(const DiskSurface& surface, int ndsp0, int j, int k) {
  const int c = j - surface.ix0;
  const int r = k - surface.iy0;
  if (c < 1 || c > ndsp0 || r < 1 || r > ndsp0) return std::nullopt;
  return WindowPixel{c, r};
}

Complex HeightFactor(float ninc, float height) {
  return CyclePhaseFactor(-2.0 * double{ninc} * double{height});
}

}  // namespace lumavert
