// Effective wavefront errors (the WAVE option): for each polarization component one number, in
// waves, that measures how far its wavefront departs from a plane. With Sr, Si the sums of the
// real and imaginary parts of the component over the mesh and Sa the sum of its magnitudes,
// An = (Sr + i Si)/Sa has magnitude 0 to 1 and WFE = sqrt(1 - |An|^2) / 2 pi. For small
// aberrations WFE approaches the rms wavefront error, and 1 - (2 pi WFE)^2 the Strehl ratio.
// The curvature factor CR kept beside the mesh does not enter. Sums in double.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// The WFE of one component over the NMAX by NMAY mesh; 0 when its magnitudes sum to 0.
float WavefrontError(const ComplexArray& a, const MESH& mesh);

// The WAVE option. Returns 1; the beam is unchanged.
int MeasureWavefrontErrors(EngineContext& context);

}  // namespace lumavert
