// A refraction at a tilted plane (MLYR T, GRAT T's zeroth order) taken exactly by a sum over the
// emergent directions, apart from the engine's samplers: each direction (kx', v) of a grid
// finerX times as fine as the emergent mesh's spectrum along X' (the rows of v as
// BandLimitedPlaneWaveMoments takes them) fetches the incident plane wave whose part along the
// plane it keeps, from the band-limited spectrum of the samples (within their band), weighted by
// |du/dkx'|, and is read on the emergent plane. The same integral as BandLimitedPlaneWaveMoments,
// which sums over the incident directions; but where the band reaches the air's light cone, the
// incident waves near grazing crowd the emergent directions near the glass cone's edge onto a
// root-like map, and a uniform grid of incident directions then leaves a floor over the whole
// mesh that falls only slowly as the grid grows finer (MLYR T at 21 degrees on a mesh of 0.4
// wavelength: 7.7e-4, 2.1e-4, 5.3e-5 per column of the far side 8, 16 and 64 times as fine),
// while over the emergent directions the integrand stays bounded: 1.85e-4 and 1.84e-4 of the
// power on the far side 8 and 16 times as fine. Where both converge they agree (MLYR T at 6
// degrees on a mesh of a wavelength: 1.087e-5 over the incident directions 64 times as fine,
// 1.09e-5 over the emergent ones).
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

// The intensity the refraction `law` (kRefractFresnel or kRefractWhole) leaves on its emergent mesh
// (nxOut x nyOut points of pixel dxOut, dyOut in the glass's wavelengths), carried z of them.
inline SceneMoments EmergentGridMoments(const SampledField& f, const PlaneWaveLaw& law, int nxOut,
                                        int nyOut, double dxOut, double dyOut, double z, int finerX,
                                        int finerY) {
  using C = std::complex<double>;
  using V = std::array<C, 3>;
  using R = std::array<double, 3>;
  const int my = finerY * f.ny;
  const double n = law.index, t = law.theta * kPi / 180, st = std::sin(t), ct = std::cos(t);
  const double d = t - std::asin(st / n);
  const R normal = {st, 0, ct}, ex = {std::cos(d), 0, -std::sin(d)},
          ez = {std::sin(d), 0, std::cos(d)};
  const auto g = SpectralRows(f, my);
  const double band = 0.5 * n / dxOut;  // the emergent mesh's band: |kx'| below it
  const int mk = finerX * nxOut;
  const double dk = 2 * band / mk;
  const double x0 = -(nxOut / 2) * dxOut / n, step = dxOut / n;
  std::vector<C> rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
  const auto cross = [](const R& p, const R& q) {
    return R{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  };
  const auto dot = [](const V& p, const R& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
  // The incident (u, w) that feeds the emergent wave (kx', v) (its wave vector kOut in the incident
  // frame), or none: the part along the plane kept, the rest along the normal towards the glass.
  const auto incident = [&](double kx, double v, double& u, double& w, R& kOut) {
    const double kz2 = n * n - kx * kx - v * v;
    if (kz2 <= 0) return false;
    const double kz = std::sqrt(kz2);
    for (int c = 0; c < 3; ++c) kOut[c] = kx * ex[c] + kz * ez[c];
    kOut[1] = v;
    const double kn = kOut[0] * normal[0] + kOut[2] * normal[2];
    const R along = {kOut[0] - kn * normal[0], v, kOut[2] - kn * normal[2]};
    const double a2 = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
    if (a2 >= 1 || kn <= 0) return false;
    const double kni = std::sqrt(1 - a2);
    u = along[0] + kni * normal[0];
    w = along[2] + kni * normal[2];
    return w > 0;
  };
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) / (my * f.dy);
    if (std::abs(v / n) >= 0.5 / dyOut) continue;
    for (int i = 0; i < mk; ++i) {
      const double kx = -band + (i + 0.5) * dk;
      double u, w, uHigh, uLow, unused;
      R kOut, kUnused;
      // Only the samples' own band, and |du/dkx'| by a central difference.
      if (!incident(kx, v, u, w, kOut) || std::abs(u) >= 0.5 / f.dx) continue;
      const double h = 1e-6 * dk;
      if (!incident(kx + h, v, uHigh, unused, kUnused) ||
          !incident(kx - h, v, uLow, unused, kUnused)) {
        continue;
      }
      const double jacobian = std::abs(uHigh - uLow) / (2 * h);
      const auto [e1, e2] = SpectrumAt(f, g, q, u);
      const V field = {e1, e2, -(u * e1 + v * e2) / w};
      const R k = {u, v, w};
      const double kn = u * st + w * ct;
      R sHat = cross(k, normal);
      const double sn = std::sqrt(sHat[0] * sHat[0] + sHat[1] * sHat[1] + sHat[2] * sHat[2]);
      if (sn < 1e-12) {
        sHat = {0, 1, 0};
      } else {
        for (double& c : sHat) c /= sn;
      }
      const double knt = std::sqrt(n * n - 1 + kn * kn);
      C ts, tp;
      if (law.kind == PlaneWaveLaw::kRefractWhole) {
        ts = tp = std::sqrt(kn / knt);
      } else {
        ts = 2 * kn / (kn + knt);
        tp = 2 * n * kn / (n * n * kn + knt);
      }
      const R kHatOut = {kOut[0] / n, kOut[1] / n, kOut[2] / n};
      const R pIn = cross(sHat, k), pOut = cross(sHat, kHatOut);
      const C es = dot(field, sHat) * ts, ep = dot(field, pIn) * tp;
      V out;
      for (int c = 0; c < 3; ++c) out[c] = es * sHat[c] + ep * pOut[c];
      const double kzOut = kOut[0] * ez[0] + kOut[2] * ez[2];
      const C start = std::polar(jacobian, kTwoPi * (kzOut * z / n + kx * x0));
      C ax = dot(out, ex) * start, ay = dot(out, R{0, 1, 0}) * start;
      const C stepOut = std::polar(1.0, kTwoPi * kx * step);
      for (int j = 0; j < nxOut; ++j, ax *= stepOut, ay *= stepOut) {
        rowsX[std::size_t(q) * nxOut + j] += ax;
        rowsY[std::size_t(q) * nxOut + j] += ay;
      }
    }
  }
  const std::vector<double> intensity = IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * dyOut / n; },
      1.0);
  return MomentsOfIntensity(nxOut, nyOut, dxOut, dyOut, n,
                            [&](int j, int k) { return intensity[std::size_t(k) * nxOut + j]; });
}

}  // namespace lumavert::testing
