// The stored curvature of the beam as the lenses see it: the coarse-mesh check a lens makes
// before it samples the spherical phase factor kept beside the mesh (BEAMST CR, XC, YC), and the
// sag of that sphere at a lens point.
//
// Lengths are in wavelengths of the medium; CR is the curvature in 1/wavelengths; phases are in
// cycles (waves). Slopes g are tangents of ray angles.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/propagation_steps.h"  // AllowedSpacing, CurvatureSag, CurvatureCycles

namespace lumavert {

enum class SamplingVerdict { kContinue, kCancel };

// When max(DX, DY) exceeds AllowedSpacing(g): message 940 (a Yes/No box for an attending user).
// On No the lens's abort message `abortMessageId` is shown; Interactive mode then cancels and
// Step mode ends the run. Zoom mode sees no box and goes on.
SamplingVerdict CheckCurvatureSampling(EngineContext& context, double g, int abortMessageId);

// The check for a lens whose aperture reaches `reach` from the curvature centre: g = |CR| reach.
// Nothing to check when the beam has no stored curvature.
SamplingVerdict CheckLensSampling(EngineContext& context, double reach, int abortMessageId);

// The distance of the lens centre from the centre of the stored curvature.
double DistanceFromCurvatureCentre(const BEAMST& beamst, double lcx, double lcy);

}  // namespace lumavert
