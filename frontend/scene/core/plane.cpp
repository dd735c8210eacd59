/*
 * Crosses the two edges that leave p1 to get the normal, then solves the plane equation at p1 for
 * d.
 */
#include "frontend/scene/core/plane.h"

#include <cmath>

namespace lumavert::fe {

// Swapping p2 and p3 negates every result.
PlaneCoefficients PlaneFromPoints(const CVertex& p1, const CVertex& p2, const CVertex& p3) {
  const CVertex u = p2 - p1;
  const CVertex v = p3 - p1;
  PlaneCoefficients plane;
  plane.a = u.y * v.z - v.y * u.z;
  plane.b = v.x * u.z - u.x * v.z;
  plane.c = u.x * v.y - v.x * u.y;
  plane.d = -plane.a * p1.x - plane.b * p1.y - plane.c * p1.z;
  const double n = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
  plane.nz = n > 0.0 ? plane.c / n : 0.0;
  return plane;
}

}  // namespace lumavert::fe
