// The three computations of a propagation through the homogeneous environment, once the
// questions are answered: the geometric magnification of a diverging spherical beam, the
// focusing of a converging one, and the standard path through the plane-wave spectrum.
//
// Lengths are in wavelengths of the medium; AX, AY hold the field on the real mesh before and
// after; AZ and WRKY are the working copies (whatever they held is overwritten). ZPROP and ZDIR
// of PROPSTEP give the distance and its direction; the curvature phase factor CR, XC, YC of
// BEAMST is read, folded in or carried, and cleared as each computation says.
#pragma once

#include "engine/core/engine_state.h"
#include "engine/waveoptics/phase_ramp_move.h"
#include "engine/waveoptics/propagation_steps.h"

namespace lumavert {

struct EnvironmentArrays {
  ComplexArray& ax;
  ComplexArray& ay;
  ComplexArray& az;
  ComplexArray& wrky;
};

EnvironmentArrays EnvironmentArraysOf(EngineContext& context);

// The share of the power a curvature kept beside the mesh may lose beyond the mesh's edge when
// the carried field goes to its place about the curvature centre, without ending the run. The
// light lost there lies half a mesh from the beam, and what the move keeps of it depends on where
// the scene stands: a share d of it moves the centroid by up to d LMAX/2 and the second moments by
// d (LMAX/2)^2, so d is held where both stay within a few thousandths of a pixel and of the
// moments (a uniform disc that dropped 3.3e-4 here moved its centroid by 0.01 of a pixel and its
// second moment by 0.6 % when the scene moved by one pixel).
inline constexpr double kCurvatureMoveDropLimit = 5e-5;

// A beam whose curvature points along the travel (ZDIR CR > 0) grows by M = 1 + ZPROP CR with
// the signed distance: the amplitudes are divided by M, the mesh lengths multiplied and CR
// divided by it, and the field is moved so that it grows about the curvature centre (XC, YC),
// which stays, not about the origin (AZ and WRKY serve as its working copies): the mesh grows
// about the origin, so the field moves by XC (M - 1), and `light`, when given, takes what that
// move kept and took beyond the mesh's edge, which is lost (MovedLight: the dropped light where
// it would stand on a mesh without edges). Returns false, touching nothing, when M is not
// positive, and false when the move's transforms refused the mesh.
bool MagnifyDivergingBeam(PropagationRecords records, EnvironmentArrays arrays,
                          MovedLight* light = nullptr);

// A beam converging towards the centre of its curvature (ZDIR CR < 0), read as the field in a
// lens's exit pupil and focused by one transform; `diam` is the beam diameter. Afterwards the
// curvature is cleared. The focal mesh spans NMAX/(LMAX |CR|) about the axis, and the focal
// pattern, formed about the curvature centre, then goes to that centre's place on it: `light`,
// when given, takes what this move kept and took beyond the mesh's edge, which is lost. Returns
// false when the transform refused the mesh.
bool FocusConvergingBeam(PropagationRecords records, EnvironmentArrays arrays, float diam,
                         MovedLight* light = nullptr);

// The standard path: the working copy is prepared (moved so that the centroid (cenx, ceny) lies
// at the origin when `reposition`; multiplied by the curvature phase factor when `multiply`; when
// either, cut off at 3 diam from the centroid), carried by the regime of the PROPSTEP flags and
// copied back (moved back to the centroid). Returns false when the regime step refused.
struct StandardPathChoice {
  bool reposition = false;
  bool multiply = false;
  float cenx = 0, ceny = 0, diam = 0;
};
bool CarryStandardPath(PropagationRecords records, EnvironmentArrays arrays,
                       const StandardPathChoice& choice);

}  // namespace lumavert
