// INSP, the GEOP action that inspects the resident system one ray at a time: a reference ray and
// test rays are typed in the incident space, traced with the tracer's report, and for each new
// pair the closest encounter of the test ray with the reference ray is reported among the
// incident and among the emergent rays. The Destination plane may be moved (for the rest of the
// session, not in COMMAND.DAT). INSP reads the keyboard only and records nothing.
#pragma once

#include <string>

#include "engine/core/engine_state.h"
#include "engine/rayoptics/surface_geometry.h"

namespace lumavert {

// Result 1 when the system has no Destination plane that can be inspected; 0 when the user quits.
int InspectGeoSystem(EngineContext& context);

// Reports how close the test ray (point, unit direction; lengths in LAMBDA) comes to the reference
// ray, in the user's unit, on the dialogue window and in SESSION.DAT. `label` is "incident" or
// "emergent".
void FindClosestEncounter(EngineContext& context, const Vector3& testPoint,
                          const Vector3& testDirection, const Vector3& referencePoint,
                          const Vector3& referenceDirection, const std::string& label);

// The field vector of a ray along (theta, phi) whose polarization ellipse has its major axis at
// rho and the ellipticity angle eta (degrees): E = cos(eta) A - i sin(eta) B.
ComplexVector3 PolarizationField(float theta, float phi, float rho, float eta);

}  // namespace lumavert
