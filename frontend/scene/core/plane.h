// The plane through three vertices, with which the mesh drawing hides and shades facets.
#pragma once

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

// A·x + B·y + C·z + D = 0 with (A, B, C) = (P2 − P1) × (P3 − P1), not normalised; nz is the z
// component of the unit normal, 0 when the points are collinear (or the normal is not a number).
struct PlaneCoefficients {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;
  double nz = 0.0;
};

PlaneCoefficients PlaneFromPoints(const CVertex& p1, const CVertex& p2, const CVertex& p3);

}  // namespace lumavert::fe
