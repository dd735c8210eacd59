// The direct sums of the band-limited references (band_limited_sums.h). Every product and sum is
// the one the plain formula asks for, in the same order: complex values are kept as their real
// and imaginary parts apart, so that a sum along a row runs in vector lanes, and the sums over
// several plane waves run side by side (each wave's phase by its own recurrence, each wave's
// share added to a sample in the waves' order), so that no sum waits on the one before it.
#include "tests/support/band_limited_sums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "common/numbers.h"

namespace lumavert::testing {
namespace {

using C = std::complex<double>;

// Complex values as their real and imaginary parts apart.
struct Split {
  std::vector<double> re, im;
  Split() = default;
  explicit Split(std::size_t n) : re(n), im(n) {}
  bool empty() const { return re.empty(); }
};

Split SplitOf(const std::vector<C>& values) {
  Split s(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.re[i] = values[i].real();
    s.im[i] = values[i].imag();
  }
  return s;
}

// A complex coefficient and the complex samples it weights.
struct Term {
  double cr, ci;
  const double *vr, *vi;
};

// (ar, ai) += the sum over the terms, taken in their order, of coefficient times samples, sample by
// sample; four terms at a time, so that each sum is read and written once for the four.
void AddTerms(double* ar, double* ai, const std::vector<Term>& terms, int n) {
  std::size_t l = 0;
  for (; l + 4 <= terms.size(); l += 4) {
    const Term t0 = terms[l], t1 = terms[l + 1], t2 = terms[l + 2], t3 = terms[l + 3];
    for (int j = 0; j < n; ++j) {
      double r = ar[j], i = ai[j];
      r += t0.cr * t0.vr[j] - t0.ci * t0.vi[j], i += t0.cr * t0.vi[j] + t0.ci * t0.vr[j];
      r += t1.cr * t1.vr[j] - t1.ci * t1.vi[j], i += t1.cr * t1.vi[j] + t1.ci * t1.vr[j];
      r += t2.cr * t2.vr[j] - t2.ci * t2.vi[j], i += t2.cr * t2.vi[j] + t2.ci * t2.vr[j];
      r += t3.cr * t3.vr[j] - t3.ci * t3.vi[j], i += t3.cr * t3.vi[j] + t3.ci * t3.vr[j];
      ar[j] = r, ai[j] = i;
    }
  }
  for (; l < terms.size(); ++l) {
    const Term t = terms[l];
    for (int j = 0; j < n; ++j) {
      ar[j] += t.cr * t.vr[j] - t.ci * t.vi[j];
      ai[j] += t.cr * t.vi[j] + t.ci * t.vr[j];
    }
  }
}

// The field's samples summed along Y on `my` spectral rows v = (q - my/2)/(my dy):
// g(v, x) = sum over y of a(y, x) exp(-2 pi i v y) dy, for each component the field holds.
std::array<Split, 2> SpectralRows(const SampledField& f, int my) {
  const int nx = f.nx, ny = f.ny;
  const std::array<Split, 2> a = {SplitOf(f.ax), SplitOf(f.ay)};
  std::array<Split, 2> g;
  for (int c = 0; c < 2; ++c) {
    if (!a[c].empty()) g[c] = Split(std::size_t(my) * nx);
  }
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) / (my * f.dy);
    for (int k = 0; k < ny; ++k) {
      const C e = std::polar(f.dy, -kTwoPi * v * (k - ny / 2) * f.dy);
      const double er = e.real(), ei = e.imag();
      for (int c = 0; c < 2; ++c) {
        if (a[c].empty()) continue;
        const double* ar = a[c].re.data() + std::size_t(k) * nx;
        const double* ai = a[c].im.data() + std::size_t(k) * nx;
        double* gr = g[c].re.data() + std::size_t(q) * nx;
        double* gi = g[c].im.data() + std::size_t(q) * nx;
        for (int j = 0; j < nx; ++j) {
          gr[j] += er * ar[j] - ei * ai[j];
          gi[j] += er * ai[j] + ei * ar[j];
        }
      }
    }
  }
  return g;
}

// Two values side by side in the lanes of a vector register (what every x86-64 has). The waves
// summed together, four at a time, keep their phases and sums in two of them each (A: the first
// two waves, B: the other two), not in memory: plain values, so that no check of the sanitizers
// holds them there.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));
constexpr int kLanes = 4;

inline Pair Both(double value) { return Pair{value, value}; }

// The spectrum of each component on row q at the frequencies `u` (as many as there are spectra):
// sum over x of g(v, x) exp(-2 pi i u x) dx, the phase carried from sample to sample by its step.
void SpectraAt(const SampledField& f, const std::array<Split, 2>& g, int q,
               const std::vector<double>& u, std::vector<std::array<C, 2>>& spectra) {
  const int nx = f.nx;
  const std::size_t row = std::size_t(q) * nx;
  const bool hasX = !g[0].empty(), hasY = !g[1].empty();
  const double* g0r = hasX ? g[0].re.data() + row : nullptr;
  const double* g0i = hasX ? g[0].im.data() + row : nullptr;
  const double* g1r = hasY ? g[1].re.data() + row : nullptr;
  const double* g1i = hasY ? g[1].im.data() + row : nullptr;
  for (std::size_t first = 0; first < u.size(); first += kLanes) {
    const int lanes = static_cast<int>(std::min<std::size_t>(kLanes, u.size() - first));
    double v[4][kLanes] = {};
    for (int l = 0; l < lanes; ++l) {
      const double ul = u[first + l];
      const C phase = std::polar(f.dx, -kTwoPi * ul * (0 - nx / 2) * f.dx);
      const C step = std::polar(1.0, -kTwoPi * ul * f.dx);
      v[0][l] = phase.real(), v[1][l] = phase.imag(), v[2][l] = step.real(), v[3][l] = step.imag();
    }
    Pair prA = {v[0][0], v[0][1]}, prB = {v[0][2], v[0][3]};
    Pair piA = {v[1][0], v[1][1]}, piB = {v[1][2], v[1][3]};
    const Pair srA = {v[2][0], v[2][1]}, srB = {v[2][2], v[2][3]};
    const Pair siA = {v[3][0], v[3][1]}, siB = {v[3][2], v[3][3]};
    Pair e0rA = {}, e0rB = {}, e0iA = {}, e0iB = {}, e1rA = {}, e1rB = {}, e1iA = {}, e1iB = {};
    for (int j = 0; j < nx; ++j) {
      if (hasX) {
        const Pair ar = Both(g0r[j]), ai = Both(g0i[j]);
        e0rA += prA * ar - piA * ai, e0rB += prB * ar - piB * ai;
        e0iA += prA * ai + piA * ar, e0iB += prB * ai + piB * ar;
      }
      if (hasY) {
        const Pair ar = Both(g1r[j]), ai = Both(g1i[j]);
        e1rA += prA * ar - piA * ai, e1rB += prB * ar - piB * ai;
        e1iA += prA * ai + piA * ar, e1iB += prB * ai + piB * ar;
      }
      const Pair nrA = prA * srA - piA * siA, niA = prA * siA + piA * srA;
      const Pair nrB = prB * srB - piB * siB, niB = prB * siB + piB * srB;
      prA = nrA, piA = niA, prB = nrB, piB = niB;
    }
    const double e[4][kLanes] = {{e0rA[0], e0rA[1], e0rB[0], e0rB[1]},
                                 {e0iA[0], e0iA[1], e0iB[0], e0iB[1]},
                                 {e1rA[0], e1rA[1], e1rB[0], e1rB[1]},
                                 {e1iA[0], e1iA[1], e1iB[0], e1iB[1]}};
    for (int l = 0; l < lanes; ++l) {
      spectra[first + l] = {C(e[0][l], e[1][l]), C(e[2][l], e[3][l])};
    }
  }
}

// The intensity on nx x ny samples of the rows (their X and Y components, `my` spectral rows of
// nx points) summed back along Y: sum over v of row(v) exp(2 pi i v y(k)) times `norm`; both
// components, or 'p' (X) or 's' (Y) alone.
template <typename YOf>
std::vector<double> IntensityOfRows(const Split& rowsX, const Split& rowsY, int my, double dy,
                                    int nx, int ny, YOf yOf, double norm, char component = 0) {
  std::vector<double> intensity(std::size_t(nx) * ny);
  std::vector<double> xr(nx), xi(nx), yr(nx), yi(nx);
  std::vector<Term> termsX(my), termsY(my);
  for (int k = 0; k < ny; ++k) {
    std::fill(xr.begin(), xr.end(), 0.0);
    std::fill(xi.begin(), xi.end(), 0.0);
    std::fill(yr.begin(), yr.end(), 0.0);
    std::fill(yi.begin(), yi.end(), 0.0);
    for (int q = 0; q < my; ++q) {
      const C e = std::polar(norm, kTwoPi * (q - my / 2) / (my * dy) * yOf(k));
      const std::size_t row = std::size_t(q) * nx;
      termsX[q] = {e.real(), e.imag(), rowsX.re.data() + row, rowsX.im.data() + row};
      termsY[q] = {e.real(), e.imag(), rowsY.re.data() + row, rowsY.im.data() + row};
    }
    AddTerms(xr.data(), xi.data(), termsX, nx);
    AddTerms(yr.data(), yi.data(), termsY, nx);
    for (int j = 0; j < nx; ++j) {
      const double px = xr[j] * xr[j] + xi[j] * xi[j], py = yr[j] * yr[j] + yi[j] * yi[j];
      intensity[std::size_t(k) * nx + j] = component == 'p' ? px : component == 's' ? py : px + py;
    }
  }
  return intensity;
}

// What a plane wave leaves on an emergent mesh's row: its two components at the row's first
// sample and the phase step from sample to sample.
struct Emergent {
  C ax, ay, step;
};

// The row's waves summed on row q's nxOut emergent samples, kLanes waves side by side, each sample
// taking them in their order.
void AddEmergentWaves(const std::vector<Emergent>& emergent, int q, int nxOut, Split& rowsX,
                      Split& rowsY) {
  double* xr = rowsX.re.data() + std::size_t(q) * nxOut;
  double* xi = rowsX.im.data() + std::size_t(q) * nxOut;
  double* yr = rowsY.re.data() + std::size_t(q) * nxOut;
  double* yi = rowsY.im.data() + std::size_t(q) * nxOut;
  for (std::size_t first = 0; first < emergent.size(); first += kLanes) {
    const int lanes = static_cast<int>(std::min<std::size_t>(kLanes, emergent.size() - first));
    // Lanes beyond the row's waves carry nothing (adding their zero changes no sum).
    double v[6][kLanes] = {};
    for (int l = 0; l < lanes; ++l) {
      const Emergent& e = emergent[first + l];
      v[0][l] = e.ax.real(), v[1][l] = e.ax.imag(), v[2][l] = e.ay.real(), v[3][l] = e.ay.imag();
      v[4][l] = e.step.real(), v[5][l] = e.step.imag();
    }
    Pair axrA = {v[0][0], v[0][1]}, axrB = {v[0][2], v[0][3]};
    Pair axiA = {v[1][0], v[1][1]}, axiB = {v[1][2], v[1][3]};
    Pair ayrA = {v[2][0], v[2][1]}, ayrB = {v[2][2], v[2][3]};
    Pair ayiA = {v[3][0], v[3][1]}, ayiB = {v[3][2], v[3][3]};
    const Pair srA = {v[4][0], v[4][1]}, srB = {v[4][2], v[4][3]};
    const Pair siA = {v[5][0], v[5][1]}, siB = {v[5][2], v[5][3]};
    for (int j = 0; j < nxOut; ++j) {
      xr[j] = xr[j] + axrA[0] + axrA[1] + axrB[0] + axrB[1];
      xi[j] = xi[j] + axiA[0] + axiA[1] + axiB[0] + axiB[1];
      yr[j] = yr[j] + ayrA[0] + ayrA[1] + ayrB[0] + ayrB[1];
      yi[j] = yi[j] + ayiA[0] + ayiA[1] + ayiB[0] + ayiB[1];
      const Pair nxrA = axrA * srA - axiA * siA, nxiA = axrA * siA + axiA * srA;
      const Pair nxrB = axrB * srB - axiB * siB, nxiB = axrB * siB + axiB * srB;
      const Pair nyrA = ayrA * srA - ayiA * siA, nyiA = ayrA * siA + ayiA * srA;
      const Pair nyrB = ayrB * srB - ayiB * siB, nyiB = ayrB * siB + ayiB * srB;
      axrA = nxrA, axiA = nxiA, axrB = nxrB, axiB = nxiB;
      ayrA = nyrA, ayiA = nyiA, ayrB = nyrB, ayiB = nyiB;
    }
  }
}

}  // namespace

std::vector<double> BandLimitedTiltIntensity(const SampledField& f, double degrees, int finerX,
                                             int finerY) {
  const int nx = f.nx, ny = f.ny, m = finerX * nx, my = finerY * ny;
  const double t = degrees * kPi / 180, c = std::cos(t), s = std::sin(t);
  const auto x = [&](int j) { return (j - nx / 2) * f.dx; };
  const auto y = [&](int k) { return (k - ny / 2) * f.dy; };
  const auto u1 = [&](int i) { return (i - m / 2) / (m * f.dx); };
  const auto v1 = [&](int k) { return (k - my / 2) / (my * f.dy); };
  const auto g = SpectralRows(f, my);
  const double cell = std::max(1 / (m * f.dx), 1 / (my * f.dy));
  // The way back to the tilted plane along X, on the mesh's samples only.
  Split alongX(std::size_t(m) * nx);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < nx; ++j) {
      const C e = std::polar(1.0, kTwoPi * u1(i) * x(j));
      alongX.re[std::size_t(i) * nx + j] = e.real();
      alongX.im[std::size_t(i) * nx + j] = e.imag();
    }
  }
  Split r0(std::size_t(my) * nx), r1(std::size_t(my) * nx);
  std::vector<int> lit;
  std::vector<double> us, w1s, ws;
  std::vector<std::array<C, 2>> spectra;
  std::vector<Term> terms0, terms1;
  for (int q = 0; q < my; ++q) {
    const double v = v1(q);
    // The turned spectrum on the row, its two transverse components, where a wave lands within
    // the band of the tilted frame.
    lit.clear(), us.clear(), w1s.clear(), ws.clear();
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
      lit.push_back(i), us.push_back(u), w1s.push_back(w1), ws.push_back(w);
    }
    spectra.resize(us.size());
    SpectraAt(f, g, q, us, spectra);
    terms0.clear(), terms1.clear();
    for (std::size_t n = 0; n < lit.size(); ++n) {
      const auto [e1, e2] = spectra[n];
      const double u = us[n], w = ws[n];
      const C ez = -(u * e1 + v * e2) / w;
      const double scale = w / w1s[n];
      const C t0 = scale * (c * e1 - s * ez), t1 = scale * e2;
      if (t0 == C{} && t1 == C{}) continue;
      // Back to the tilted plane along X.
      const double* er = alongX.re.data() + std::size_t(lit[n]) * nx;
      const double* ei = alongX.im.data() + std::size_t(lit[n]) * nx;
      terms0.push_back({t0.real(), t0.imag(), er, ei});
      terms1.push_back({t1.real(), t1.imag(), er, ei});
    }
    const std::size_t row = std::size_t(q) * nx;
    AddTerms(r0.re.data() + row, r0.im.data() + row, terms0, nx);
    AddTerms(r1.re.data() + row, r1.im.data() + row, terms1, nx);
  }
  return IntensityOfRows(r0, r1, my, f.dy, nx, ny, y, 1 / (m * f.dx * my * f.dy));
}

std::vector<double> BandLimitedPlaneWaveIntensity(const SampledField& f, const PlaneWaveLaw& law,
                                                  int nxOut, int nyOut, double dxOut, double dyOut,
                                                  double z, char component, int finerX,
                                                  int finerY) {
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
  Split rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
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
  std::vector<double> us, ws;
  std::vector<std::array<C, 2>> spectra;
  std::vector<Emergent> emergent;
  for (int q = 0; q < my; ++q) {
    const double v = v1(q);
    // The waves of the row within the light cone; of those, the ones that meet the plane and
    // whose emergent direction lies within the emergent mesh's band (neither depends on the
    // wave's amplitude).
    us.clear(), ws.clear();
    for (int i = 0; i < m; ++i) {
      const double u = u1(i), wsq = 1 - u * u - v * v;
      if (wsq <= 0) continue;
      us.push_back(u), ws.push_back(std::sqrt(wsq));
    }
    spectra.resize(us.size());
    SpectraAt(f, g, q, us, spectra);
    emergent.clear();
    for (std::size_t i = 0; i < us.size(); ++i) {
      const double u = us[i], w = ws[i];
      const auto [e1, e2] = spectra[i];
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
      emergent.push_back({dot(out, axisX) * start, dot(out, axisY) * start,
                          std::polar(1.0, kTwoPi * kxOut * step)});
    }
    AddEmergentWaves(emergent, q, nxOut, rowsX, rowsY);
  }
  return IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * dyOut / n; }, 1.0,
      component);
}

std::vector<double> BandLimitedReflectionIntensity(const SampledField& f,
                                                   const ReflectingPlane& plane, int nxOut,
                                                   int nyOut, double dxOut, double dyOut, double z,
                                                   int finerX, int finerY, char component) {
  using Axis = std::array<double, 3>;
  const Axis& n = plane.normal;
  const Axis &ex = plane.emergent[0], &ey = plane.emergent[1], &ez = plane.emergent[2];
  const int m = finerX * f.nx, my = finerY * f.ny;
  const double du = 1 / (m * f.dx), dv = 1 / (my * f.dy);
  const double bandX = 0.5 / dxOut * (1 + 1e-9), bandY = 0.5 / dyOut * (1 + 1e-9);
  const auto g = SpectralRows(f, my);
  // Each emergent spectral row (its Y' direction cosine ky) summed along X' on the mesh's points.
  // ky is v on both options' frames (Y' = Y); rows hold the X' and Y' components.
  Split rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
  const auto cross = [](const Axis& a, const Axis& b) {
    return Axis{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const Axis& a, const Axis& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const double x0 = -(nxOut / 2) * dxOut;
  std::vector<double> us;
  std::vector<std::array<C, 2>> spectra;
  std::vector<Emergent> emergent;
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) * dv;
    // The waves of the row that meet the plane from the beam's side and leave within the emergent
    // mesh's band (neither depends on the wave's amplitude).
    us.clear();
    for (int i = 0; i < m; ++i) {
      const double u = (i - m / 2) * du, rho2 = u * u + v * v;
      if (rho2 >= 1) continue;
      const Axis k = {u, v, std::sqrt(1 - rho2)};
      const double kn = dot(k, n);
      if (kn * (n[2] < 0 ? -1 : 1) <= 0) continue;
      const Axis kOut = {k[0] - 2 * kn * n[0], k[1] - 2 * kn * n[1], k[2] - 2 * kn * n[2]};
      if (dot(kOut, ez) <= 0 || std::abs(dot(kOut, ex)) > bandX ||
          std::abs(dot(kOut, ey)) > bandY) {
        continue;
      }
      us.push_back(u);
    }
    spectra.resize(us.size());
    SpectraAt(f, g, q, us, spectra);
    emergent.clear();
    for (std::size_t i = 0; i < us.size(); ++i) {
      const auto [e1, e2] = spectra[i];
      if (e1 == C{} && e2 == C{}) continue;
      const double u = us[i], rho2 = u * u + v * v, w = std::sqrt(1 - rho2), rho = std::sqrt(rho2);
      const Axis k = {u, v, w};
      const double kn = dot(k, n);
      const Axis kOut = {k[0] - 2 * kn * n[0], k[1] - 2 * kn * n[1], k[2] - 2 * kn * n[2]};
      const double kx = dot(kOut, ex), kz = dot(kOut, ez);
      // The longitudinal part grows as 1/w at the light cone: each wave takes the mean of 1/w
      // over the radii its spectral cell spans.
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
      const C index = plane.index, cn = std::sqrt(1.0 - (1 - c * c) / (index * index));
      const C rs = (c - index * cn) / (c + index * cn), rp = (index * c - cn) / (index * c + cn);
      const auto along = [&](const Axis& a) {
        return field[0] * a[0] + field[1] * a[1] + field[2] * a[2];
      };
      const C es = along(sHat) * rs, ep = along(pIn) * rp;
      std::array<C, 3> reflected;
      for (int j = 0; j < 3; ++j) reflected[j] = es * sHat[j] + ep * pOut[j];
      const C start = std::polar(1.0, kTwoPi * (kz * z + kx * x0));
      emergent.push_back(
          {(reflected[0] * ex[0] + reflected[1] * ex[1] + reflected[2] * ex[2]) * start,
           (reflected[0] * ey[0] + reflected[1] * ey[1] + reflected[2] * ey[2]) * start,
           std::polar(1.0, kTwoPi * kx * dxOut)});
    }
    AddEmergentWaves(emergent, q, nxOut, rowsX, rowsY);
  }
  return IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * dyOut; }, 1.0,
      component);
}

std::vector<double> EmergentGridIntensity(const SampledField& f, const PlaneWaveLaw& law, int nxOut,
                                          int nyOut, double dxOut, double dyOut, double z,
                                          int finerX, int finerY) {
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
  Split rowsX(std::size_t(my) * nxOut), rowsY(std::size_t(my) * nxOut);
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
  // The emergent waves of a row that an incident wave feeds: kx', u, w, |du/dkx'| and kOut.
  struct Fed {
    double kx, u, w, jacobian;
    R kOut;
  };
  std::vector<Fed> fed;
  std::vector<double> us;
  std::vector<std::array<C, 2>> spectra;
  std::vector<Emergent> emergent;
  for (int q = 0; q < my; ++q) {
    const double v = (q - my / 2) / (my * f.dy);
    if (std::abs(v / n) >= 0.5 / dyOut) continue;
    fed.clear(), us.clear();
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
      fed.push_back({kx, u, w, std::abs(uHigh - uLow) / (2 * h), kOut});
      us.push_back(u);
    }
    spectra.resize(us.size());
    SpectraAt(f, g, q, us, spectra);
    emergent.clear();
    for (std::size_t i = 0; i < fed.size(); ++i) {
      const auto [kx, u, w, jacobian, kOut] = fed[i];
      const auto [e1, e2] = spectra[i];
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
      emergent.push_back({dot(out, ex) * start, dot(out, R{0, 1, 0}) * start,
                          std::polar(1.0, kTwoPi * kx * step)});
    }
    AddEmergentWaves(emergent, q, nxOut, rowsX, rowsY);
  }
  return IntensityOfRows(
      rowsX, rowsY, my, f.dy, nxOut, nyOut, [&](int k) { return (k - nyOut / 2) * dyOut / n; },
      1.0);
}

double RootMeanIntegral(double a, double b, int steps) {
  const double sLow = std::pow(1 - b, 0.25), sHigh = std::pow(1 - a, 0.25);
  const double step = (sHigh - sLow) / steps;
  double sum = 0;
  for (int i = 0; i < steps; ++i) {
    const double s = sLow + (i + 0.5) * step;
    sum += 4 * s * s / std::pow(2 - s * s * s * s, 0.25);
  }
  return sum * step;
}

}  // namespace lumavert::testing
