// MIRR: the beam reflected by a flat mirror of complex refractive index (n, k) in the
// environment, described in an emergent frame X''Y''Z'' and optionally propagated on.
//
// The mirror normal N (polar angles Theta0, Phi0 in the incident XYZ frame) points back toward
// the incoming beam. The option works on the plane-wave spectrum: each emergent plane wave d is
// traced back to its mirror image, the incident plane wave that feeds it, whose s and p
// components are reflected with the Fresnel coefficients of the mirror. The mesh and the
// environment index stay as they were. Lengths are in wavelengths of the medium, angles in
// degrees.
#pragma once

#include <array>
#include <complex>

#include "engine/core/engine_state.h"
#include "engine/elements/euler_frame.h"

namespace lumavert {

struct FlatMirror {
  float n = 0, k = 0;               // taken as |n|, |k|
  float theta0 = 180, phi0 = 0;     // direction of the normal
  std::array<float, 3> emergent{};  // Theta1, Phi1, Psi1 of the emergent frame
};

// The unit normal (sin Theta0 cos Phi0, sin Theta0 sin Phi0, cos Theta0).
std::array<float, 3> MirrorNormal(const FlatMirror& mirror);

// Whether the mirror images of X'' and Y'' stay close enough to Z that their spectra fit the
// mesh: their Z components within 0.75 NMAXH/LMAX and 0.75 NMAYH/LMAY.
bool MirrorTiltAcceptable(const MESH& mesh, const std::array<float, 3>& normal,
                          const EulerFrame<float>& emergent);

// The beam's spectrum (AX, AY on the spectral mesh) reflected by the mirror into the emergent
// frame: AX, AY receive the emergent spectrum on the same mesh, both present. With inSpace and
// without PROPZ, the beam is left on the real emergent mesh instead, keeping the part of the
// reflected footprint that lands on it (true; no LeaveSpectrum wanted).
bool MapMirrorSpectrum(EngineContext& context, const FlatMirror& mirror, bool inSpace = false);

// 1 done, 2 cancelled at the coarse-mesh warning.
int ApplyFlatMirror(EngineContext& context);

}  // namespace lumavert
