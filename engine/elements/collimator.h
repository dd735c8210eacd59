// The collimator (COLL): a thin lens of signed focal length FL that turns a beam converging or
// diverging about its stored curvature into one with little or none, in place on the same mesh.
// A ray meeting the lens at height FL tan(alpha) from its centre leaves it at FL sin(alpha).
//
// Lengths are in wavelengths of the medium; phases in cycles.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

struct Collimator {
  float lcx = 0, lcy = 0;  // lens centre
  float na = 0;            // numerical aperture, 0 < NA < 1
  float fl = 0;            // signed focal length, not 0
  bool quasiVector = false;
};

// The emergent field in AX, AY with the stored curvature folded in and cleared, and RA, DGUIDE,
// SMAX of PROPSTEP set for a later propagation.
void CollimateBeam(EngineContext& context, const Collimator& lens);

// The LENS type COLL: dialogue and computation. 1 when cancelled at the coarse-mesh box, before
// anything of the lens is recorded; 0 when done.
int ApplyCollimator(EngineContext& context);

}  // namespace lumavert
