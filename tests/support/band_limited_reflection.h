// The reflection of a sampled field (MIRR, MLYR R off a bare substrate, GRAT R of grooves of no
// depth, a perfect conductor) taken exactly, apart from
// the engine's samplers: the field is the band-limited one its samples define on an unbounded
// plane (nothing beyond its mesh); each plane wave of its spectrum within the light cone, its field
// made transverse (the longitudinal part from u Ex + v Ey + w Ez = 0), meets the plane through the
// origin of the element's normal and leaves along its mirror image, its s part (along k x N)
// multiplied by Fresnel's r_s and its p part (along s x k, carried onto s x k') by r_p; read on
// the emergent frame's plane through the origin, carried the scene's distance, within the
// emergent mesh's band (its Nyquist lines in), summed in double on the emergent mesh's samples
// over a spectrum `finer` times as fine each way (4: the twin's move within 2.2e-4 pixel of the sum
// on a spectrum 16 times as fine, at a sixteenth of its cost). The longitudinal part grows as 1/w
// at the light cone, where a sample does not stand for its cell: each takes the mean of 1/w over
// the radii its cell spans (the part past the cone holding no wave), so that the sum converges to
// the integral. scripts/reflected_beam_reference.py is the same sum in numpy.
//
// Checked against closed forms: a Gaussian w 12 on 96 x 96 points of a wavelength reflected by the
// scenes' mirror (1.2 + 7i) at normal incidence keeps 0.910847 of its power, Fresnel's R to 1e-7;
// by glass at 30 degrees, p, 0.0252495 (R 0.025249), and its centroid and second moments agree
// with the engine's to 1e-5 pixel, the other polarization's share (3.5e-6 of the power) to 3e-6
// of it. A uniform disc of radius 9.6 16 pixels from the mesh's lower edge reflected by glass at
// normal incidence, carried 0.3 wavelength, moved 24 pixels away from the edge: the twin's
// centroid moves by 14.39529 (the engine 14.39442, the closed form's 14.4), the other
// polarization's (1 % of the power) by 13.946 (engine 13.863); on a spectrum 4 times as fine
// 14.39521 (13.938), 16 times 14.39534 (13.951).
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "common/numbers.h"
#include "tests/support/band_limited_sums.h"
#include "tests/support/band_limited_tilt.h"
#include "tests/support/generated_scenes.h"

namespace lumavert::testing {

using Axis = std::array<double, 3>;

// The axes of the frame (Theta, Phi, Psi), degrees: Z' at polar angle Theta and azimuth Phi,
// reached from Z by the one rotation at constant azimuth after a turn of XY through Psi.
inline std::array<Axis, 3> EulerAxes(double theta, double phi, double psi) {
  const double t = Radians(theta), p = Radians(phi), a = Radians(phi - psi);
  const double ca = std::cos(a), sa = std::sin(a), cp = std::cos(p), sp = std::sin(p);
  const double ct = std::cos(t), st = std::sin(t);
  return {Axis{ca * cp * ct + sa * sp, ca * sp * ct - sa * cp, -ca * st},
          Axis{sa * cp * ct - ca * sp, sa * sp * ct + ca * cp, -sa * st},
          Axis{st * cp, st * sp, ct}};
}

// The reflecting plane as the scene writes MIRR (normal (180 - THETA, 0), emergent
// (180 - 2 THETA, 0, 0)) and MLYR R and GRAT R (stack or grating (THETA, 0, 0), emergent
// (180 - 2 THETA, 180, 0), Phi 0 at normal incidence).
inline ReflectingPlane ReflectingPlaneOf(const GeneratedScene& s) {
  if (s.option == SceneOption::kMirr) {
    const double t0 = Radians(180 - s.theta);
    return {{std::sin(t0), 0, std::cos(t0)}, EulerAxes(180 - 2 * s.theta, 0, 0), kSceneMirrorIndex};
  }
  // GRAT R's grooves of no depth, reflecting whole, are a perfect conductor.
  const std::complex<double> index =
      s.option == SceneOption::kGratR ? kScenePerfectMirrorIndex : kSceneGlass;
  return {EulerAxes(s.theta, 0, 0)[2], EulerAxes(180 - 2 * s.theta, s.theta != 0 ? 180 : 0, 0),
          index};
}

// The moments of the reflected field on the emergent mesh `out` (its points and pixels).
inline SceneMoments BandLimitedReflectionMoments(const SampledField& f, const GeneratedScene& s,
                                                 const SceneMoments& out, int finer = 4) {
  const std::vector<double> intensity = BandLimitedReflectionIntensity(
      f, ReflectingPlaneOf(s), out.nx, out.ny, out.pixelX, out.pixelY, s.z, finer, finer);
  return MomentsOfIntensity(out.nx, out.ny, out.pixelX, out.pixelY, 1.0,
                            [&](int j, int k) { return intensity[std::size_t(k) * out.nx + j]; });
}

// Whether the moved-twin check takes this reference for the scene: a uniform disc reflected by
// MLYR R or GRAT R. The reflection turns a little of a sharp field's light at the band's edge into
// the other polarization (1 % of a disc's reflected power off glass), where its spectrum ends
// sharply and falls off slowly across the mesh: the mesh's edge keeps a different part of it in the
// scene and its twin, and the twin's centroid moves by other than the closed form's vector (the row
// DiscSixteenPixelsFromTheEdgeReflectedInTheOtherPolarization: 14.39442 for 14.4, the exact sum
// 14.39529; off normal incidence DiscNearTwoEdgesReflectedByMultilayerAtFiveDegrees: the exact
// sum -17.39361 for -17.4).
inline bool ReflectionTwinHolds(const GeneratedScene& s) {
  return (s.option == SceneOption::kMlyrR || s.option == SceneOption::kGratR) &&
         s.beam == BeamKind::kDisc;
}

inline SceneExactTwin BandLimitedReflectionTwin(const GeneratedScene& s, const SampledField& scene,
                                                const SampledField& twin,
                                                const SceneMoments& sceneOut,
                                                const SceneMoments& twinOut) {
  return {BandLimitedReflectionMoments(scene, s, sceneOut),
          BandLimitedReflectionMoments(twin, s, twinOut)};
}

}  // namespace lumavert::testing
