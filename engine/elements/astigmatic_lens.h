// The astigmatic lens (ASTG): a focusing lens with two focal lengths and an elliptical clear
// aperture, for nearly collimated beams with large astigmatism; the field is computed in a plane
// ZPROP behind the lens, near or between its two focal planes.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles; THETA in degrees.
// The beam is first moved into the lens frame: centre at the origin, the major axis of the
// ellipse (focal length F1, the longer one) along X, the minor axis (F2) along Y. Stationary
// phase maps the pupil onto direction cosines with a scale of its own per axis: the output pixel
// of directions (u, v) takes the pupil point (-F1 u, -F2 v). The propagation kernels carry the
// spectrum to ZPROP with the lens term FL0 sqrt(1 - q1 u^2 - q2 v^2), FL0 = 2 F1 F2/(F1 + F2),
// q1 = F1/FL0, q2 = F2/FL0; the result is moved back to the lens centre and orientation.
// Samples the mapping reads off the mesh count as zero.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

struct AstigmaticLens {
  float lcx = 0, lcy = 0;  // lens centre
  float theta = 0;         // major axis to X, -90..90 degrees
  float na = 0;            // numerical aperture, 0 < NA < 1
  float fl1 = 0, fl2 = 0;  // focal lengths, > 0, in either order
  // The line of COMMAND.DAT that held the centre, for a refusal after the lens has computed.
  std::optional<std::string> centreLine;
};

// The values that follow from the lens: F1 >= F2, FL0, q1, q2 and the semi-axes RA1, RA2 of the
// elliptical aperture, sqrt(F FL0) tan(asin NA).
struct AstigmaticGeometry {
  double f1 = 0, f2 = 0, fl0 = 0, q1 = 0, q2 = 0, ra1 = 0, ra2 = 0;
};
AstigmaticGeometry GeometryOf(const AstigmaticLens& lens);

// In the lens frame: AX, AY (where present) become sqrt(F1 F2) times the field at the point
// reflected through the origin, inside the ellipse; the stored curvature is folded in and
// cleared. The mesh is left as it was.
void AstigmaticLensKernel(EngineContext& context, const AstigmaticGeometry& g);

// The computation once PROPSTEP ZPROP and QUASIV are set: guide values, frame, kernel, the
// propagation to ZPROP and the move back. Sets FL = FL0 and the lens flags and weights of
// PROPSTEP.
void FocusAstigmaticLens(EngineContext& context, const AstigmaticLens& lens);

// The LENS type ASTG: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplyAstigmaticLens(EngineContext& context);

}  // namespace lumavert
