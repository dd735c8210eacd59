// The stored curvature of the beam as the lenses see it: the coarse-mesh check a lens makes
// before it samples the spherical phase factor kept beside the mesh (BEAMST CR, XC, YC), and the
// sag of that sphere at a lens point.
//
// Lengths are in wavelengths of the medium; CR is the curvature in 1/wavelengths; phases are in
// cycles (waves). Slopes g are tangents of ray angles.
#pragma once

#include "engine/core/engine_state.h"

namespace lumavert {

// The largest pixel spacing that samples a phase whose steepest ray has slope g:
// sqrt(1 + g^2)/(2 g), half a cycle per pixel. Unlimited (infinity) for g < 1e-10.
double AllowedSpacing(double g);

enum class SamplingVerdict { kContinue, kCancel };

// When max(DX, DY) exceeds AllowedSpacing(g): message 940 (a Yes/No box for an attending user).
// On No the lens's abort message `abortMessageId` is shown; Interactive mode then cancels and
// Step mode ends the run. Zoom mode sees no box and goes on.
SamplingVerdict CheckCurvatureSampling(EngineContext& context, double g, int abortMessageId);

// (sqrt(1 + CR^2 d^2) - 1)/CR for d the distance of (x, y) from (XC, YC), computed so that no
// precision is lost when CR d is small: the curvature phase without its constant 1/CR. 0 for
// CR = 0.
double CurvatureSag(const BEAMST& beamst, double x, double y);

// The whole curvature term of a lens point, in cycles: sqrt(1 + CR^2 d^2)/CR = 1/CR + sag, with
// 1/CR reduced to one cycle first. 0 for CR = 0.
double CurvatureCycles(const BEAMST& beamst, double x, double y);

// The distance of the lens centre from the centre of the stored curvature.
double DistanceFromCurvatureCentre(const BEAMST& beamst, double lcx, double lcy);

}  // namespace lumavert
