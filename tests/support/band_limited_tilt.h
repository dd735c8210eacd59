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
#include "tests/support/generated_scenes.h"

namespace lumavert::testing {

// A field as its samples on the mesh: x fastest, pixel (j, k) at ((j - nx/2) dx, (k - ny/2) dy).
struct SampledField {
  int nx = 0, ny = 0;
  double dx = 1, dy = 1, index = 1;
  std::vector<std::complex<double>> ax, ay;
};

// The field's samples summed along Y on `my` spectral rows v = (q - my/2)/(my dy):
// g(v, x) = sum over y of a(y, x) exp(-2 pi i v y) dy, for each component the field holds.
inline std::array<std::vector<std::complex<double>>, 2> SpectralRows(const SampledField& f,
                                                                     int my) {
  using C = std::complex<double>;
  const int nx = f.nx, ny = f.ny;
  const bool hasX = !f.ax.empty(), hasY = !f.ay.empty();
  std::array<std::vector<C>, 2> g = {std::vector<C>(hasX ? std::size_t(my) * nx : 0),
                                     std::vector<C>(hasY ? std::size_t(my) * nx : 0)};
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) / (my * f.dy);
    for (int k = 0; k < ny; ++k) {
      const C e = std::polar(f.dy, -kTwoPi * v * (k - ny / 2) * f.dy);
      for (int j = 0; j < nx; ++j) {
        const std::size_t in = std::size_t(k) * nx + j, out = std::size_t(q) * nx + j;
        if (hasX) g[0][out] += e * f.ax[in];
        if (hasY) g[1][out] += e * f.ay[in];
      }
    }
  }
  return g;
}

// The spectrum of each component at (u, row q): sum over x of g(v, x) exp(-2 pi i u x) dx.
inline std::array<std::complex<double>, 2> SpectrumAt(
    const SampledField& f, const std::array<std::vector<std::complex<double>>, 2>& g, int q,
    double u) {
  using C = std::complex<double>;
  C phase = std::polar(f.dx, -kTwoPi * u * (0 - f.nx / 2) * f.dx);
  const C step = std::polar(1.0, -kTwoPi * u * f.dx);
  std::array<C, 2> e;
  for (int j = 0; j < f.nx; ++j, phase *= step) {
    const std::size_t at = std::size_t(q) * f.nx + j;
    if (!g[0].empty()) e[0] += phase * g[0][at];
    if (!g[1].empty()) e[1] += phase * g[1][at];
  }
  return e;
}

// The intensity on nx x ny samples of the rows (their X and Y components, `my` spectral rows of
// nx points) summed back along Y: sum over v of row(v) exp(2 pi i v y(k)) times `norm`; both
// components, or 'p' (X) or 's' (Y) alone.
template <typename YOf>
std::vector<double> IntensityOfRows(const std::vector<std::complex<double>>& rowsX,
                                    const std::vector<std::complex<double>>& rowsY, int my,
                                    double dy, int nx, int ny, YOf yOf, double norm,
                                    char component = 0) {
  using C = std::complex<double>;
  std::vector<double> intensity(std::size_t(nx) * ny);
  for (int k = 0; k < ny; ++k) {
    std::vector<C> lineX(nx), lineY(nx);
    for (int q = 0; q < my; ++q) {
      const C e = std::polar(norm, kTwoPi * (q - my / 2) / (my * dy) * yOf(k));
      for (int j = 0; j < nx; ++j) {
        lineX[j] += e * rowsX[std::size_t(q) * nx + j];
        lineY[j] += e * rowsY[std::size_t(q) * nx + j];
      }
    }
    for (int j = 0; j < nx; ++j) {
      intensity[std::size_t(k) * nx + j] = component == 'p' ? std::norm(lineX[j])
                                           : component == 's'
                                               ? std::norm(lineY[j])
                                               : std::norm(lineX[j]) + std::norm(lineY[j]);
    }
  }
  return intensity;
}

// The moments of the field tilted by `degrees` about Y, on the mesh it was sampled on.
inline SceneMoments BandLimitedTiltMoments(const SampledField& f, double degrees, int finerX = 8,
                                           int finerY = 8) {
  using C = std::complex<double>;
  const int nx = f.nx, ny = f.ny, m = finerX * nx, my = finerY * ny;
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  const auto x = [&](int j) { return (j - nx / 2) * f.dx; };
  const auto y = [&](int k) { return (k - ny / 2) * f.dy; };
  const auto u1 = [&](int i) { return (i - m / 2) / (m * f.dx); };
  const auto v1 = [&](int k) { return (k - my / 2) / (my * f.dy); };
  const auto g = SpectralRows(f, my);
  const double cell = std::max(1 / (m * f.dx), 1 / (my * f.dy));
  // The turned spectrum on each row, its two transverse components.
  std::vector<C> t0(std::size_t(my) * m), t1(std::size_t(my) * m);
  for (int q = 0; q < my; ++q) {
    const double v = v1(q);
    for (int i = 0; i < m; ++i) {
      // A wave grazing the tilted plane (w1 = 0) is not taken: its obliquity w/w1 has no bound,
      // and a sample whose cell that circle crosses (within half a cell, w1^2 below the cell)
      // stands for a cell whose weight is finite where its own is not. Some grids hold samples
      // on the circle itself: 97 x 97 points (4 x 97 is a hypotenuse of whole numbers), or v = 1
      // at u1 = 0, which a pixel read as a float (0.4 as 0.40000000596) moves to w1^2 = 3e-8,
      // a weight of 3e7: a cut beam's power and moments then moved by tens of per cent.
      const double w1sq = 1 - u1(i) * u1(i) - v * v;
      if (w1sq <= cell) continue;
      const double w1 = std::sqrt(w1sq);
      const double u = c * u1(i) + s * w1, w = -s * u1(i) + c * w1;
      if (w <= 0 || std::abs(u) >= 0.5 / f.dx) continue;
      const auto [e1, e2] = SpectrumAt(f, g, q, u);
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
  const std::vector<double> intensity =
      IntensityOfRows(r0, r1, my, f.dy, nx, ny, y, 1 / (m * f.dx * my * f.dy));
  return MomentsOfIntensity(nx, ny, f.dx, f.dy, f.index,
                            [&](int j, int k) { return intensity[std::size_t(k) * nx + j]; });
}

// How a plane-wave element (MLYR, GRAT, MIRR at THETA about Y, or a tilted frame) maps each plane
// wave of the incident beam.
struct PlaneWaveLaw {
  enum Kind { kTilt, kRefractFresnel, kRefractWhole, kReflect } kind = kTilt;
  double theta = 0;                      // degrees
  double index = 1;                      // the refracting glass's
  std::complex<double> mirror = {1, 0};  // the reflecting medium's index
  char polarization = 'p';
};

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
  using C = std::complex<double>;
  const int nx = f.nx, ny = f.ny, m = finerX * nx, my = finerY * ny;
  const double t = law.theta * kPi / 180, st = std::sin(t), ct = std::cos(t);
  const auto u1 = [&](int i) { return (i - m / 2) / (m * f.dx); };
  const auto v1 = [&](int k) { return (k - my / 2) / (my * f.dy); };
  // The emergent frame's X' and Z' axes in XZ, and its medium's index n.
  double exX = 1, exZ = 0, ezX = 0, ezZ = 1, n = 1;
  const bool refracts =
      law.kind == PlaneWaveLaw::kRefractFresnel || law.kind == PlaneWaveLaw::kRefractWhole;
  if (law.kind == PlaneWaveLaw::kTilt) {
    exX = ct, exZ = -st, ezX = st, ezZ = ct;
  } else if (refracts) {
    n = law.index;
    const double d = t - std::asin(st / n);
    exX = std::cos(d), exZ = -std::sin(d), ezX = std::sin(d), ezZ = std::cos(d);
  } else {
    // The mirror image of X reversed, so that Z' = X' x Y runs along the reflected axis.
    exX = -std::cos(2 * t), exZ = std::sin(2 * t), ezX = -std::sin(2 * t), ezZ = -std::cos(2 * t);
  }
  const auto g = SpectralRows(f, my);
  std::vector<C> rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
  const double x0 = -(nxOut / 2) * dxOut / n, step = dxOut / n;
  using V = std::array<C, 3>;
  const auto dot = [](const V& p, const std::array<double, 3>& q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  };
  const auto cross = [](const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
                                 p[0] * q[1] - p[1] * q[0]};
  };
  const std::array<double, 3> normal = {st, 0, ct}, axisX = {exX, 0, exZ}, axisY = {0, 1, 0};
  for (int q = 0; q < my; ++q) {
    const double v = v1(q);
    for (int i = 0; i < m; ++i) {
      const double u = u1(i), wsq = 1 - u * u - v * v;
      if (wsq <= 0) continue;
      const double w = std::sqrt(wsq);
      const auto [e1, e2] = SpectrumAt(f, g, q, u);
      if (e1 == C{} && e2 == C{}) continue;
      // The incident wave's field, transverse to its direction.
      const V field = {e1, e2, -(u * e1 + v * e2) / w};
      const std::array<double, 3> k = {u, v, w};
      const double kn = u * st + w * ct;
      if (law.kind != PlaneWaveLaw::kTilt && kn <= 0) continue;  // it does not meet the plane
      std::array<double, 3> kOut = k;
      V out = field;
      if (law.kind != PlaneWaveLaw::kTilt) {
        // Its s and p parts about the plane of incidence, each passed by its own coefficient.
        std::array<double, 3> sHat = cross(k, normal);
        const double sNorm = std::sqrt(sHat[0] * sHat[0] + sHat[1] * sHat[1] + sHat[2] * sHat[2]);
        if (sNorm < 1e-12) {
          sHat = {0, 1, 0};
        } else {
          for (double& c : sHat) c /= sNorm;
        }
        C ts = 1, tp = 1;
        if (refracts) {
          const double knt = std::sqrt(n * n - 1 + kn * kn);
          for (int c = 0; c < 3; ++c) kOut[c] = k[c] + (knt - kn) * normal[c];
          if (law.kind == PlaneWaveLaw::kRefractWhole) {
            ts = tp = std::sqrt(kn / knt);
          } else {
            ts = 2 * kn / (kn + knt);
            tp = 2 * n * kn / (n * n * kn + knt);
          }
        } else {
          for (int c = 0; c < 3; ++c) kOut[c] = k[c] - 2 * kn * normal[c];
          const C nm = law.mirror, ci = kn, cm = std::sqrt(1.0 - (1 - kn * kn) / (nm * nm));
          ts = (ci - nm * cm) / (ci + nm * cm);
          tp = (nm * ci - cm) / (nm * ci + cm);
        }
        const double kOutNorm = refracts ? n : 1;
        const std::array<double, 3> kHatOut = {kOut[0] / kOutNorm, kOut[1] / kOutNorm,
                                               kOut[2] / kOutNorm};
        const std::array<double, 3> pIn = cross(sHat, k), pOut = cross(sHat, kHatOut);
        const C es = dot(field, sHat) * ts, ep = dot(field, pIn) * tp;
        for (int c = 0; c < 3; ++c) out[c] = es * sHat[c] + ep * pOut[c];
      }
      const double kxOut = kOut[0] * exX + kOut[2] * exZ, kzOut = kOut[0] * ezX + kOut[2] * ezZ;
      // The emergent mesh holds the directions within its band only.
      if (kzOut <= 0 || std::abs(kxOut / n) >= 0.5 / dxOut || std::abs(v / n) >= 0.5 / dyOut) {
        continue;
      }
      const C start = std::polar(1.0, kTwoPi * (kzOut * z / n + kxOut * x0));
      C ax = dot(out, axisX) * start, ay = dot(out, axisY) * start;
      const C stepOut = std::polar(1.0, kTwoPi * kxOut * step);
      for (int j = 0; j < nxOut; ++j, ax *= stepOut, ay *= stepOut) {
        rowsX[std::size_t(q) * nxOut + j] += ax;
        rowsY[std::size_t(q) * nxOut + j] += ay;
      }
    }
  }
  const std::vector<double> intensity = IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * dyOut / n; }, 1.0,
      component);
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
