// The general lens (GENL): a thin lens, positive or negative by the sign of FL, that turns a cone
// of numerical aperture NA1 into one of NA2 at any conjugate ratio, in place on the same mesh. A
// numerical aperture is positive when the apex of its cone is real, negative when it is
// virtual. The emergent converging or diverging phase is multiplied into AX, AY or kept beside
// the mesh as a new curvature CR about (XC, YC).
//
// Lengths are in wavelengths of the medium; phases in cycles. With S = NA1 + NA2, a1 = NA1/S
// and a2 = NA2/S, FL/a1 and FL/a2 are the object and image distances.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

struct GeneralLens {
  float lcx = 0, lcy = 0;  // lens centre
  float na1 = 0, na2 = 0;  // signed numerical apertures, |NA| < 1, (NA1 + NA2) FL > 0
  float fl = 0;            // signed focal length
  bool quasiVector = false;
  bool multiply = false;  // fold the emergent curvature into AX, AY
};

// The lens's derived numbers: T1 the entrance radius and T2 the largest emergent offset, both in
// units of |FL| (T1 infinite for NA1 = 0), and K = a2 - a1.
struct GeneralLensGeometry {
  double a1 = 0, a2 = 0, t1 = 0, t2 = 0, k = 0;
};
GeneralLensGeometry GeometryOf(const GeneralLens& lens);

// True when the emergent beam is collimated (|CR - 1/FL| < 1e-10, or FL CR is 1 in double
// precision): its phase is always folded in.
bool EmergesCollimated(const BEAMST& beamst, float fl);

// The emergent field in AX, AY, the curvature bookkeeping and RA, DGUIDE, SMAX of PROPSTEP. A
// collimated emergent beam is folded in whatever `multiply` says.
void ApplyGeneralLensMapping(EngineContext& context, const GeneralLens& lens);

// The LENS type GENL: dialogue and computation; it cannot be cancelled and returns 0.
int ApplyGeneralLens(EngineContext& context);

}  // namespace lumavert
