// The tilt of a sampled field's frame (CSYS T by THETA about Y) taken exactly, apart from the
// engine's samplers: the field is the band-limited one its samples define on an unbounded plane
// (nothing beyond its mesh), each plane wave of its spectrum is turned into the tilted frame with
// its vector components (the longitudinal one from transversality), weighted by the obliquity
// w/w1 of the plane's area, and the tilted field is summed back on the mesh kept. Direct sums in
// double over a spectrum eight times as fine along X' and Y (scripts/band_limited_reference.py's
// tilt, four times along X' and periodic along Y; here light the tilt's distance spreads beyond
// the lower or upper edge is lost there too). The ringing falls only as the distance, so its
// images a coarser spectrum brings round weigh: a disc of radius 9.9 whose rim lies 7 pixels of
// 0.6 from the lower edge, tilted by 11.9 degrees, its twin moved by (-14.4, 15.6): the twin's
// centroid moves along Y by 15.58892 on a spectrum 4 x 2 times as fine, 15.59313 on 4 x 4,
// 15.59554 on 8 x 8, 15.59568 on 16 x 8, 15.59579 on 8 x 16; the engine 15.59606.
//
// Why the moved-twin check wants it: the band-limited field of a sharp disc rings between its
// samples far from its rim (falling as the distance), and the tilt, which carries every point of
// the plane over its own distance x' sin(THETA), lays that ringing on the tilted mesh's samples.
// What lands beyond the mesh's edge is lost, the more the nearer the rim, so a disc near the edge
// and its twin moved along it lose different shares: a disc of radius 9.6 whose rim lies 5.3
// pixels of 0.6 from the lower edge, tilted by 11.9 degrees and moved 6 pixels towards the left
// edge keeps 1.139e-3 less in the twin by this sum (the engine 1.125e-3), and a disc of radius
// 12.8 on 0.8 tilted by 12.6 degrees and moved by 19 pixels moves its centroid by 15.56281 (the
// engine 15.56281) where the footprint's stretch 1/cos(THETA) says 15.57288.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

#include "common/numbers.h"
#include "tests/support/band_limited_sums.h"
#include "tests/support/generated_scenes.h"

namespace lumavert::testing {

// The moments of the field tilted by `degrees` about Y, on the mesh it was sampled on.
inline SceneMoments BandLimitedTiltMoments(const SampledField& f, double degrees, int finerX = 8,
                                           int finerY = 8) {
  const std::vector<double> intensity = BandLimitedTiltIntensity(f, degrees, finerX, finerY);
  return MomentsOfIntensity(f.nx, f.ny, f.dx, f.dy, f.index,
                            [&](int j, int k) { return intensity[std::size_t(k) * f.nx + j]; });
}

// The intensity (both transverse components, or 'p' X' or 's' Y' alone) that a plane-wave element
// leaves on its emergent mesh (nxOut x nyOut points of pixel dxOut, dyOut in the emergent
// medium's wavelengths), carried z of them, from the band-limited field of the samples: each
// incident plane wave (a spectrum eight times as fine each way) that meets the plane through the
// origin whose normal is turned by THETA about Y is refracted or reflected there (phase-matched),
// its s and p parts by Fresnel's t or r (or sqrt(cos/cos_t): a grating's zeroth order passing
// each wave's whole power), and read on the emergent plane through the origin normal to the
// emergent axis, within the emergent mesh's band. A direct sum in double over the incident
// spectrum, separable because the element keeps each wave's Y component. The incident waves
// beyond the light cone (a disc's band on a mesh finer than 0.71 wavelength reaches them) are
// left out. For refraction it reproduces the engine (rows of tests/sessions/
// generated_scene_run_test.cpp); for reflection it does not yet: a disc near the edge through
// MIRR at 11 degrees gives a second moment 23.53 where the engine gives 24.38, so the moved-twin
// check does not take it there.
inline SceneMoments BandLimitedPlaneWaveMoments(const SampledField& f, const PlaneWaveLaw& law,
                                                int nxOut, int nyOut, double dxOut, double dyOut,
                                                double z, char component = 0, int finerX = 8,
                                                int finerY = 8) {
  const std::vector<double> intensity = BandLimitedPlaneWaveIntensity(
      f, law, nxOut, nyOut, dxOut, dyOut, z, component, finerX, finerY);
  const double n =
      law.kind == PlaneWaveLaw::kRefractFresnel || law.kind == PlaneWaveLaw::kRefractWhole
          ? law.index
          : 1;
  return MomentsOfIntensity(nxOut, nyOut, dxOut, dyOut, n,
                            [&](int j, int k) { return intensity[std::size_t(k) * nxOut + j]; });
}

// The law of the scene's option, where it maps plane waves.
inline std::optional<PlaneWaveLaw> PlaneWaveLawOf(const GeneratedScene& s) {
  PlaneWaveLaw law{.theta = s.theta, .index = kSceneGlass, .polarization = s.polarization};
  switch (s.option) {
    case SceneOption::kCsysT:
      law.kind = PlaneWaveLaw::kTilt;
      return law;
    case SceneOption::kMlyrT:
      law.kind = PlaneWaveLaw::kRefractFresnel;
      return law;
    case SceneOption::kGrat:
      law.kind = PlaneWaveLaw::kRefractWhole;
      return law;
    case SceneOption::kMlyrR:
      law.kind = PlaneWaveLaw::kReflect;
      law.mirror = kSceneGlass;
      return law;
    case SceneOption::kMirr:
      law.kind = PlaneWaveLaw::kReflect;
      law.mirror = kSceneMirrorIndex;
      return law;
    case SceneOption::kGratR:
      law.kind = PlaneWaveLaw::kReflect;
      law.mirror = kScenePerfectMirrorIndex;
      return law;
    default:
      return std::nullopt;
  }
}

// Whether the moved-twin check takes the exact reference for the scene: a tilt of a beam the
// mesh's edge does not cut, a refraction (MLYR T, GRAT T) of a uniform disc. A cut beam's
// spectrum holds light up to the band's edge, and where that band reaches the directions that
// graze the tilted plane (w1 -> 0) the turned spectrum's obliquity w/w1 grows without bound: the
// sum over samples of its intensity then depends on the spectral grid (the cut Gaussian w 4 at
// (-20.6, -4) on 115 x 96 points of 0.4 tilted by 4.6 degrees: 1.07 of the engine's power by this
// sum), and the closed form with the tilt's own allowances judges it. A refracted Gaussian has
// its closed forms (SceneRefractedCentroidSlope, SceneRefractedWidthGrowth), which this sum
// reproduces (MLYR T at 18 degrees carried 30 wavelengths: centroids and second moments within
// 1e-5 of the engine's).
// A smooth beam's spectrum is as small there as the sampled aperture's cut leaves it, but a
// band that reaches those directions weights that floor up as well: a Gaussian w 5 at
// (-10.24, -10.25) on 97 x 97 points of 0.5 tilted by 1.9 degrees and moved by 0.1025 along Y
// keeps the engine's power (1.00055 in both) while this sum parts them by more than 1e-3. So a
// Gaussian is judged by the sum only where the band stays within 0.98 of the tilted plane's
// cosine (as the engine's own landing rule draws that line); elsewhere its closed form
// (SceneTiltedBeamSpread) judges it.
// A beam the mesh's upper or lower edge cuts, moved along X, through a tilt or a refraction about
// Y: each x meets the tilted plane over its own distance, so the cut edge's light that lands
// beyond that edge, and its centroid across the cut, change with the move, which no closed form
// here gives; its spectrum's tail lies along v, at u near 0, where the tilt's obliquity stays
// 1/cos(THETA), and the sum converges there: CSYS T by 6.38 degrees of the beam w 5 at
// (-5.625, 21.5) on 97 x 97 points of 0.5, s, moved by 0.7875: the twin's power over the scene's
// 1.0010407, 1.0010400, 1.0010398 on spectra 4, 8, 12 times as fine (the engine 1.0010395), the
// second moment across the cut 1.002560, 1.002537, 1.002528 (the engine 1.002544).
inline bool ExactTwinHolds(const GeneratedScene& s) {
  const bool cutAlongY = s.beam == BeamKind::kCutGaussian && std::abs(s.by) > std::abs(s.bx);
  if (s.option == SceneOption::kCsysT) {
    if (s.beam == BeamKind::kDisc || cutAlongY) return true;
    return s.beam == BeamKind::kGaussian && 0.5 / s.dx <= 0.98 * std::cos(Radians(s.theta));
  }
  if (s.option != SceneOption::kMlyrT && s.option != SceneOption::kGrat) return false;
  return s.beam == BeamKind::kDisc || cutAlongY;
}

// The exact band-limited scene and twin, for the moved-twin check, on the emergent meshes the
// engine left (sceneOut, twinOut): a tilt by the vectorial turned spectrum, a refraction by the
// sum over the incident spectrum. A disc near the edge through GRAT T at 24 degrees on 0.8,
// moved by 4 pixels: the twin keeps 1.001021 of the scene's power by this sum (the engine
// 1.000990; the closed form's 1 within 1e-3 refused it), its centroid moves by 5.03230 (the
// engine 5.03295); MLYR T at 28 degrees moved by (2.4, 3.2): 1.001012 (engine 1.000984), (3.84877,
// 4.79656) (engine (3.84912, 4.79670)).
inline SceneExactTwin BandLimitedTwin(const GeneratedScene& s, const SampledField& scene,
                                      const SampledField& twin, const SceneMoments& sceneOut,
                                      const SceneMoments& twinOut) {
  if (s.option == SceneOption::kCsysT) {
    return {BandLimitedTiltMoments(scene, s.theta), BandLimitedTiltMoments(twin, s.theta)};
  }
  const PlaneWaveLaw law = *PlaneWaveLawOf(s);
  const auto on = [&](const SampledField& f, const SceneMoments& out) {
    return BandLimitedPlaneWaveMoments(f, law, out.nx, out.ny, out.pixelX, out.pixelY, s.z);
  };
  return {on(scene, sceneOut), on(twin, twinOut)};
}

}  // namespace lumavert::testing
