// The tilt of a sampled field's frame (CSYS T by THETA about Y) taken exactly, apart from the
// engine's samplers: the field is the band-limited one its samples define on an unbounded plane
// (nothing beyond its mesh), each plane wave of its spectrum is turned into the tilted frame with
// its vector components (the longitudinal one from transversality), weighted by the obliquity
// w/w1 of the plane's area, and the tilted field is summed back on the mesh kept. Direct sums in
// double over a spectrum four times as fine along X' and twice along Y (scripts/
// band_limited_reference.py's tilt, which takes Y periodically; here light the tilt's distance
// spreads beyond the lower or upper edge is lost there too).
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

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "common/numbers.h"
#include "tests/support/generated_scenes.h"

namespace lumavert::testing {

// A field as its samples on the mesh: x fastest, pixel (j, k) at ((j - nx/2) dx, (k - ny/2) dy).
struct SampledField {
  int nx = 0, ny = 0;
  double dx = 1, dy = 1, index = 1;
  std::vector<std::complex<double>> ax, ay;
};

// The moments of the field tilted by `degrees` about Y, on the mesh it was sampled on.
inline SceneMoments BandLimitedTiltMoments(const SampledField& f, double degrees, int finerX = 4,
                                           int finerY = 2) {
  using C = std::complex<double>;
  const int nx = f.nx, ny = f.ny, m = finerX * nx, my = finerY * ny;
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  const auto x = [&](int j) { return (j - nx / 2) * f.dx; };
  const auto y = [&](int k) { return (k - ny / 2) * f.dy; };
  const auto u1 = [&](int i) { return (i - m / 2) / (m * f.dx); };
  const auto v1 = [&](int k) { return (k - my / 2) / (my * f.dy); };
  const bool hasX = !f.ax.empty(), hasY = !f.ay.empty();
  // Along Y on the finer spectral rows: g(v, x) = sum over y of a(y, x) exp(-2 pi i v y) dy.
  std::vector<C> gx(hasX ? std::size_t(my) * nx : 0), gy(hasY ? std::size_t(my) * nx : 0);
  for (int q = 0; q < my; ++q) {
    for (int k = 0; k < ny; ++k) {
      const C e = std::polar(f.dy, -kTwoPi * v1(q) * y(k));
      for (int j = 0; j < nx; ++j) {
        const std::size_t in = std::size_t(k) * nx + j, out = std::size_t(q) * nx + j;
        if (hasX) gx[out] += e * f.ax[in];
        if (hasY) gy[out] += e * f.ay[in];
      }
    }
  }
  // The turned spectrum on each row, its two transverse components.
  std::vector<C> t0(std::size_t(my) * m), t1(std::size_t(my) * m);
  for (int q = 0; q < my; ++q) {
    const double v = v1(q);
    for (int i = 0; i < m; ++i) {
      const double w1sq = 1 - u1(i) * u1(i) - v * v;
      if (w1sq <= 0) continue;
      const double w1 = std::sqrt(w1sq);
      const double u = c * u1(i) + s * w1, w = -s * u1(i) + c * w1;
      if (w <= 0 || std::abs(u) >= 0.5 / f.dx) continue;
      // exp(-2 pi i u x) dx along the row, by its step.
      C phase = std::polar(f.dx, -kTwoPi * u * x(0));
      const C step = std::polar(1.0, -kTwoPi * u * f.dx);
      C e1, e2;
      for (int j = 0; j < nx; ++j, phase *= step) {
        if (hasX) e1 += phase * gx[std::size_t(q) * nx + j];
        if (hasY) e2 += phase * gy[std::size_t(q) * nx + j];
      }
      const C ez = -(u * e1 + v * e2) / w;
      const double scale = w / w1;
      t0[std::size_t(q) * m + i] = scale * (c * e1 - s * ez);
      t1[std::size_t(q) * m + i] = scale * e2;
    }
  }
  // Back to the tilted plane, on the mesh's samples only.
  std::vector<C> alongX(std::size_t(m) * nx);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < nx; ++j)
      alongX[std::size_t(i) * nx + j] = std::polar(1.0, kTwoPi * u1(i) * x(j));
  }
  std::vector<C> r0(std::size_t(my) * nx), r1(std::size_t(my) * nx);
  for (int q = 0; q < my; ++q) {
    for (int i = 0; i < m; ++i) {
      const C a0 = t0[std::size_t(q) * m + i], a1 = t1[std::size_t(q) * m + i];
      if (a0 == C{} && a1 == C{}) continue;
      for (int j = 0; j < nx; ++j) {
        const C e = alongX[std::size_t(i) * nx + j];
        r0[std::size_t(q) * nx + j] += a0 * e;
        r1[std::size_t(q) * nx + j] += a1 * e;
      }
    }
  }
  std::vector<double> intensity(std::size_t(nx) * ny);
  const double norm = 1 / (m * f.dx * my * f.dy);
  for (int k = 0; k < ny; ++k) {
    std::vector<C> f0(nx), f1(nx);
    for (int q = 0; q < my; ++q) {
      const C e = std::polar(norm, kTwoPi * v1(q) * y(k));
      for (int j = 0; j < nx; ++j) {
        f0[j] += e * r0[std::size_t(q) * nx + j];
        f1[j] += e * r1[std::size_t(q) * nx + j];
      }
    }
    for (int j = 0; j < nx; ++j)
      intensity[std::size_t(k) * nx + j] = std::norm(f0[j]) + std::norm(f1[j]);
  }
  return MomentsOfIntensity(nx, ny, f.dx, f.dy, f.index,
                            [&](int j, int k) { return intensity[std::size_t(k) * nx + j]; });
}

// The exact band-limited scene and twin of a tilt, for the moved-twin check.
inline SceneExactTwin BandLimitedTiltTwin(const GeneratedScene& s, const SampledField& scene,
                                          const SampledField& twin) {
  return {BandLimitedTiltMoments(scene, s.theta), BandLimitedTiltMoments(twin, s.theta)};
}

}  // namespace lumavert::testing
