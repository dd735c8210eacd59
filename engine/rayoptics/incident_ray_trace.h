// TRAY, the GEOP action that sends every ray of the beam through the resident system and
// replaces the beam by the emergent one in the Destination plane.
//
// The rays come from RAYS: BX = RX + i RY and BY = RZ + i R0 at each pixel of the mesh in use.
// A ray qualifies when R0 is at least 1e-4 of the brightest ray of the mesh and it travels
// forwards. Mesh positions are in wavelengths of the environment (index NVIRON) and are divided
// by NVIRON on the way into the system, which works in vacuum wavelengths; the optical path that
// a ray starts with is the one of the curvature factor carried beside the mesh. Kept rays are
// numbered in scan order (k outer, j inner) and the walk stops at the ray limit NDSP0^2/2.
#pragma once

#include <vector>

#include "engine/core/engine_state.h"
#include "engine/rayoptics/ray_tracer.h"

namespace lumavert {

// A ray that reached the Destination plane, as the emergent wavefront is built from it.
struct EmergentRay {
  int j = 0, k = 0;    // its incident mesh point
  float x = 0, y = 0;  // emergent position (x', y') in the Destination frame, vacuum wavelengths
  float path = 0;      // optical path minus the mean optical path of all kept rays
  float ratio = 0;     // incident z direction over emergent z direction
  Complex ex, ey, ez;  // emergent field, in the Destination frame
};

struct MeshPoint {
  int j = 0, k = 0;
};

struct QualifiedRays {
  float brightest = 0;              // Rmax over the mesh in use
  float weakest = 3.4028235e38f;    // the smallest qualified R0 (this value when none)
  int qualified = 0;                // rays at or above the threshold
  std::vector<MeshPoint> forwards;  // the qualified rays that travel forwards, in scan order
};

struct IncidentRayTrace {
  std::vector<EmergentRay> rays;     // the kept rays, at most `limit`
  std::vector<double> opticalPaths;  // each kept ray's optical path before the mean is taken
  double flux = 0;                   // sum of |E'|^2 uz over the kept rays (uz incident)
};

// The ray limit: NDSP0^2/2.
int IncidentRayLimit(const EngineSizes& sizes);

// The rays of the mesh in use at or above 1e-4 of its brightest. A pixel without light never
// qualifies (an empty beam has no ray).
QualifiedRays QualifyIncidentRays(const MESH& mesh, const EngineArrays& arrays);

// Traces the qualified rays in order and keeps those that reach the Destination plane travelling
// forwards, up to `limit` (paths relative to their mean). The rays are traced on the kernel
// threads; the result does not depend on their number.
IncidentRayTrace TraceQualifiedRays(const QualifiedRays& qualified, const MESH& mesh,
                                    const BEAMST& beamst, const EngineArrays& arrays,
                                    const TracedSystem& system, int limit);

// The index of the last homogeneous medium entered before the Destination row of SYSTAB, or
// `current` when there is none.
float EmergentEnvironmentIndex(const Array2D<double>& systab, int items, float current);

// The GEOP action. Result 1 when the beam is unchanged (no ray crossed, at the keyboard), 0
// when it was replaced by the emergent beam or, in a command file, cleared.
int TraceAllIncidentRays(EngineContext& context);

}  // namespace lumavert
