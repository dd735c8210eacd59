// The cylindrical lens (CYLN): a nearly collimated beam brought to a line focus, the field
// computed in a plane ZPROP behind the lens.
//
// Conventions. Lengths are in wavelengths of the medium; phases in cycles; THETA in degrees.
// The beam is first moved into the lens frame (centre at the origin, cylinder axis along a mesh
// axis). Across the cylinder axis, the direction with power, the pupil is mapped onto direction
// cosines by one-dimensional stationary phase: the line of direction cosine v takes the pupil
// line at height -FL tan(asin v). Along the cylinder axis the field gets the one-dimensional
// forward transform (kernel exp(-2 pi i u x), weight the spacing). The mixed spectrum is carried
// to ZPROP by the propagation kernels (the lens term only in the power direction) and back to
// space, then moved back so that the line focus passes through (LCX, LCY) at the angle THETA.
// Samples the mapping reads off the mesh count as zero.
#pragma once

#include <optional>
#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

struct CylindricalLens {
  float lcx = 0, lcy = 0;  // lens centre
  float theta = 0;         // cylinder axis to X, -90..90 degrees
  float ra = 0;            // aperture radius, > 0
  float fl = 0;            // focal length, > 0
  // The line of COMMAND.DAT that held the centre, for a refusal after the lens has computed.
  std::optional<std::string> centreLine;
};

// Along which mesh axis of the lens frame the cylinder axis lies, and the frame's angle.
enum class CylinderAxis { kX, kY };
struct CylinderFrame {
  CylinderAxis axis = CylinderAxis::kX;
  float degrees = 0;
};

// THETA below -45: axis Y at THETA + 90; -45..45: axis X at THETA; above 45: axis Y at THETA - 90.
CylinderFrame CylinderFrameOf(float theta);

// In the lens frame: the stationary-phase mapping across the axis (AX, AY from the pupil, the
// stored curvature folded in and cleared), then the transform along it and the mixed mesh
// (spatial frequencies along the axis, direction cosines across it).
void CylindricalLensKernel(EngineContext& context, float ra, float fl, CylinderAxis axis);

// The computation once PROPSTEP ZPROP and QUASIV are set: guide values, frame, kernel, the
// propagation to ZPROP and the move back. Sets RA, FL, DGUIDE and the lens flags of PROPSTEP.
void FocusCylindricalLens(EngineContext& context, const CylindricalLens& lens);

// The LENS type CYLN: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplyCylindricalLens(EngineContext& context);

}  // namespace lumavert
