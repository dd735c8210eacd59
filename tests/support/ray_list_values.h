// Rays of a list as plain value tuples, for comparing lists in the tests of the ray dialogs.
#pragma once

#include <ostream>
#include <vector>

#include "frontend/scene/core/ray.h"

namespace lumavert::testing {

struct RayValues {
  double x, y, z, theta, phi;
  bool operator==(const RayValues&) const = default;
};

inline void PrintTo(const RayValues& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.theta << ", " << v.phi << ")";
}

inline std::vector<RayValues> ValuesOf(const fe::CRayList& rays) {
  std::vector<RayValues> values;
  for (int i = 0; i < rays.GetCount(); ++i) {
    const fe::CRay& r = *rays.GetAt(i);
    values.push_back({r.x, r.y, r.z, r.theta, r.phi});
  }
  return values;
}

}  // namespace lumavert::testing
