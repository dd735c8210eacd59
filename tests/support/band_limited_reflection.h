// The reflection of a sampled field (MIRR, MLYR R off a bare substrate) taken exactly, apart from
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

// The reflecting plane's normal, the emergent frame and the reflecting medium's index, as the
// scene writes MIRR (normal (180 - THETA, 0), emergent (180 - 2 THETA, 0, 0)) and MLYR R (stack
// (THETA, 0, 0), emergent (180 - 2 THETA, 180, 0), Phi 0 at normal incidence).
struct ReflectionGeometry {
  Axis normal;
  std::array<Axis, 3> emergent;
  std::complex<double> index;
};

inline ReflectionGeometry ReflectionGeometryOf(const GeneratedScene& s) {
  if (s.option == SceneOption::kMirr) {
    const double t0 = Radians(180 - s.theta);
    return {{std::sin(t0), 0, std::cos(t0)}, EulerAxes(180 - 2 * s.theta, 0, 0), kSceneMirrorIndex};
  }
  return {EulerAxes(s.theta, 0, 0)[2], EulerAxes(180 - 2 * s.theta, s.theta != 0 ? 180 : 0, 0),
          kSceneGlass};
}

// The moments of the reflected field on the emergent mesh `out` (its points and pixels).
inline SceneMoments BandLimitedReflectionMoments(const SampledField& f, const GeneratedScene& s,
                                                 const SceneMoments& out, int finer = 4) {
  using C = std::complex<double>;
  const ReflectionGeometry g = ReflectionGeometryOf(s);
  const Axis& n = g.normal;
  const Axis &ex = g.emergent[0], &ey = g.emergent[1], &ez = g.emergent[2];
  const int nx = f.nx, m = finer * f.nx, my = finer * f.ny;
  const int nxOut = out.nx, nyOut = out.ny;
  const double du = 1 / (m * f.dx), dv = 1 / (my * f.dy);
  const double bandX = 0.5 / out.pixelX * (1 + 1e-9), bandY = 0.5 / out.pixelY * (1 + 1e-9);
  const auto rows = SpectralRows(f, my);
  // Each emergent spectral row (its Y' direction cosine ky) summed along X' on the mesh's points.
  // ky is v on both options' frames (Y' = Y); rows hold the X' and Y' components.
  std::vector<C> rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
  const auto cross = [](const Axis& a, const Axis& b) {
    return Axis{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const Axis& a, const Axis& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const double x0 = -(nxOut / 2) * out.pixelX;
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) * dv;
    for (int i = 0; i < m; ++i) {
      const double u = (i - m / 2) * du, rho2 = u * u + v * v;
      if (rho2 >= 1) continue;
      const double w = std::sqrt(1 - rho2), rho = std::sqrt(rho2);
      const Axis k = {u, v, w};
      const double kn = dot(k, n);
      // Only the waves that meet the plane from the beam's side.
      if (kn * (n[2] < 0 ? -1 : 1) <= 0) continue;
      const Axis kOut = {k[0] - 2 * kn * n[0], k[1] - 2 * kn * n[1], k[2] - 2 * kn * n[2]};
      const double kx = dot(kOut, ex), ky = dot(kOut, ey), kz = dot(kOut, ez);
      if (kz <= 0 || std::abs(kx) > bandX || std::abs(ky) > bandY) continue;
      const auto [e1, e2] = SpectrumAt(f, rows, q, u);
      if (e1 == C{} && e2 == C{}) continue;
      const double h = rho > 0 ? 0.5 * (std::abs(u) * du + std::abs(v) * dv) / rho : 0;
      const double inverse =
          h > 0 ? (std::asin(std::min(rho + h, 1.0)) - std::asin(std::max(rho - h, 0.0))) / (2 * h)
                : 1 / w;
      const std::array<C, 3> field = {e1, e2, -(u * e1 + v * e2) * inverse};
      Axis sHat = cross(k, n);
      const double sNorm = std::sqrt(dot(sHat, sHat));
      if (sNorm < 1e-12) {
        sHat = {0, 1, 0};
      } else {
        for (double& c : sHat) c /= sNorm;
      }
      const Axis pIn = cross(sHat, k), pOut = cross(sHat, kOut);
      const double c = std::abs(kn);
      const C index = g.index, cn = std::sqrt(1.0 - (1 - c * c) / (index * index));
      const C rs = (c - index * cn) / (c + index * cn), rp = (index * c - cn) / (index * c + cn);
      const auto along = [&](const Axis& a) {
        return field[0] * a[0] + field[1] * a[1] + field[2] * a[2];
      };
      const C es = along(sHat) * rs, ep = along(pIn) * rp;
      std::array<C, 3> reflected;
      for (int j = 0; j < 3; ++j) reflected[j] = es * sHat[j] + ep * pOut[j];
      const C start = std::polar(1.0, kTwoPi * (kz * s.z + kx * x0));
      const C step = std::polar(1.0, kTwoPi * kx * out.pixelX);
      C ax = (reflected[0] * ex[0] + reflected[1] * ex[1] + reflected[2] * ex[2]) * start;
      C ay = (reflected[0] * ey[0] + reflected[1] * ey[1] + reflected[2] * ey[2]) * start;
      for (int j = 0; j < nxOut; ++j, ax *= step, ay *= step) {
        rowsX[std::size_t(q) * nxOut + j] += ax;
        rowsY[std::size_t(q) * nxOut + j] += ay;
      }
    }
  }
  const std::vector<double> intensity = IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * out.pixelY; },
      1.0);
  return MomentsOfIntensity(nxOut, nyOut, out.pixelX, out.pixelY, 1.0,
                            [&](int j, int k) { return intensity[std::size_t(k) * nxOut + j]; });
}

// Whether the moved-twin check takes this reference for the scene: a uniform disc reflected by
// MLYR R at normal incidence. The reflection turns a little of a sharp field's light at the band's
// edge into the other polarization (1 % of a disc's reflected power off glass), where its spectrum
// ends sharply and falls off slowly across the mesh: the mesh's edge keeps a different part of it
// in the scene and its twin, and the twin's centroid moves by other than the closed form's vector
// (the row DiscSixteenPixelsFromTheEdgeReflectedInTheOtherPolarization: 14.39442 for 14.4, the
// exact sum 14.39529). Off normal incidence the engine's glass reflection of a disc does not yet
// follow this sum (kOpenMultilayerDiscReflectionOffNormal).
inline bool ReflectionTwinHolds(const GeneratedScene& s) {
  return s.option == SceneOption::kMlyrR && s.theta == 0 && s.beam == BeamKind::kDisc;
}

inline SceneExactTwin BandLimitedReflectionTwin(const GeneratedScene& s, const SampledField& scene,
                                                const SampledField& twin,
                                                const SceneMoments& sceneOut,
                                                const SceneMoments& twinOut) {
  return {BandLimitedReflectionMoments(scene, s, sceneOut),
          BandLimitedReflectionMoments(twin, s, twinOut)};
}

}  // namespace lumavert::testing
