// GRAT: the beam falls on a diffraction grating, in reflection or in transmission, described by
// a file of coefficients computed elsewhere (XXXX.DAT) or by trapezoidal grooves. On its way it
// may cross the top surface of a denser medium of incidence and, in transmission, the bottom of
// the substrate; the emergent environment becomes the environment of the beam. The grating
// frame X'Y'Z' (grooves along X', Z' the normal) and the emergent frame X''Y''Z'' are Euler
// frames in the incident XYZ frame. The computation works on the plane-wave spectrum (see
// order_recombination.h).
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// 1 done, 2 cancelled.
int ApplyDiffractionGrating(EngineContext& context);

}  // namespace lumavert
