// The emergent wavefront's sphere: the centre of curvature (Xc, Yc, Zc) that best fits the
// optical paths of the kept rays in the Destination plane, found by a downhill simplex search.
//
// Lengths are in vacuum wavelengths; the user types and reads them in the unit of LAMBDA, and the
// final report gives them in wavelengths of the emergent medium (index NVIRON). Zc > 0 is a beam
// converging towards a point ahead of the plane, Zc < 0 one diverging from a point behind it.
// A ray's path deviation from the sphere is
//   D = p + NVIRON Zc (sqrt(1 + ((x' - Xc)/Zc)^2 + ((y' - Yc)/Zc)^2) - 1),
// p its optical path relative to the mean; a perfect spherical wave makes every D equal.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/rayoptics/incident_ray_trace.h"

namespace lumavert {

using SphereCentre = std::array<double, 3>;

// The rms deviation of the rays' paths from the sphere of centre `centre`; the deviations are
// left in `deviations`. A |Zc| below 1e-5 is taken as 1e-5.
double EvaluateSphereFit(const SphereCentre& centre, std::span<const EmergentRay> rays,
                         float nviron, std::vector<double>& deviations);

struct SphereFit {
  SphereCentre centre{};
  double rms = 0;
  int evaluations = 0;
};

// The downhill simplex search from `start` (the other vertices 10 wavelengths away along each
// axis). It stops when the worst and best vertices agree to 1e-6 of their sum, or to 1e-12
// absolutely (a perfect fit), or after about 1000 evaluations.
SphereFit SearchSphereCentre(const SphereCentre& start, std::span<const EmergentRay> rays,
                             float nviron);

// The extra optical path from a ray's point to the sphere's vertex plane.
double SpherePath(const SphereCentre& centre, float x, float y, float nviron);

// The whole analysis: the starting point, the search (repeated at the keyboard until accepted),
// the report, the strip question, each ray's field turned by the phase of its path, and the
// curvature factor CR, XC, YC that the beam carries afterwards.
void AnalyzeEmergentWavefront(EngineContext& context, std::vector<EmergentRay>& rays);

}  // namespace lumavert
