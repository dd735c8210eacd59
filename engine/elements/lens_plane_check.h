#pragma once

#include <limits>

#include "engine/core/engine_state.h"

namespace lumavert {

// The beam as it meets a lens, along the two axes of the lens frame: the 1/e radii 2·sqrt(<x²>)
// and 2·sqrt(<y²>) of its intensity about its centroid (a Gaussian's own w), and the curvature
// carried beside the samples.
struct IncidentWidths {
  double wx = 0.0;
  double wy = 0.0;
  double cr = 0.0;
};

IncidentWidths MeasureIncidentWidths(const EngineContext& context);

// What a lens did to the plane at Z: the focal length along each axis (infinite along an axis
// the lens leaves alone) and whether it mapped the pupil by stationary phase (APRX, CYLN, ASTG,
// SPLN), which drops the beam's own diffraction across the lens. `fl` is the number of the lens's
// line that a refusal names when the plane lies before the focus.
struct LensPlane {
  double fx = std::numeric_limits<double>::infinity();
  double fy = std::numeric_limits<double>::infinity();
  double z = 0.0;
  bool stationaryPhase = false;
  float fl = 0.0f;
  float zLine = 0.0f;
};

// After the lens has carried the beam to Z, on the mesh it left: the Gaussian beam of the incident
// radii, put through the lens and Z, must be sampled by that mesh (two pixels per 1/e radius at
// least) and held by it (five radii across at most), and a stationary-phase mapping must give
// its width within 10 %. Otherwise the run ends naming FL (a plane before the focus) or Z (past
// it) at its line, with the values: a wrong width with status 0 is never handed on.
void RefuseUnheldPlane(EngineContext& context, const IncidentWidths& in, const LensPlane& plane);

}  // namespace lumavert
