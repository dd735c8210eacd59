#include "engine/elements/multilayer_response.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/elements/complex_product.h"

namespace lumavert {
namespace {

constexpr double kTwoPi = 6.28318530718;
constexpr double kDegenerate = 1e-13;  // |D| below this: a double root pair
constexpr double kEvenOnly = 1e-15;    // |A3| + |A1| below this: the starting roots are exact
constexpr double kNewtonLimit = 1e-13;
constexpr int kNewtonSteps = 30;
constexpr double kClassTolerance = 1e-4;
constexpr double kMinorLimit = 1e-4;
constexpr double kSingularLimit = 1e-8;

using Matrix3 = std::array<std::array<ComplexD, 3>, 3>;

// M(sigma_z) = sigma sigma^T - |sigma|^2 I + eps; 0-based rows and columns.
Matrix3 WaveMatrix(const DielectricTensor& e, const MLWAVE& w, ComplexD z) {
  const ComplexD z2 = z * z;
  const double kxky = w.KX * w.KY;
  return {{{e(1, 1) - w.KY2 - z2, e(1, 2) + kxky, e(1, 3) + w.KX * z},
           {e(2, 1) + kxky, e(2, 2) - w.KX2 - z2, e(2, 3) + w.KY * z},
           {e(3, 1) + w.KX * z, e(3, 2) + w.KY * z, e(3, 3) - w.KX2 - w.KY2}}};
}

ComplexMatrix2 operator*(const ComplexMatrix2& a, const ComplexMatrix2& b) {
  ComplexMatrix2 c;
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
  }
  return c;
}

ComplexMatrix2 operator+(ComplexMatrix2 a, const ComplexMatrix2& b) {
  for (int k = 0; k < 4; ++k) a.m[k] += b.m[k];
  return a;
}

ComplexMatrix2 operator-(ComplexMatrix2 a, const ComplexMatrix2& b) {
  for (int k = 0; k < 4; ++k) a.m[k] -= b.m[k];
  return a;
}

// diag(d1, d2) * a * diag(e1, e2)
ComplexMatrix2 ScaleRowsColumns(const ComplexMatrix2& a, ComplexD d1, ComplexD d2, ComplexD e1,
                                ComplexD e2) {
  ComplexMatrix2 c;
  c(1, 1) = d1 * a(1, 1) * e1;
  c(1, 2) = d1 * a(1, 2) * e2;
  c(2, 1) = d2 * a(2, 1) * e1;
  c(2, 2) = d2 * a(2, 2) * e2;
  return c;
}

ComplexMatrix2 Diagonal(ComplexD d1, ComplexD d2) {
  ComplexMatrix2 c;
  c(1, 1) = d1;
  c(2, 2) = d2;
  return c;
}

// fmod(x, 2 pi) without the library call for the phases of less than two turns that a layer
// mostly gives: below one turn the phase is its own remainder, and from one turn to two the
// difference is exact (the operands are within a factor 2), so the result is fmod's.
double ReducePhase(double x) {
  if (x >= 0 && x < kTwoPi) return x;
  if (x >= kTwoPi && x < 2 * kTwoPi) return x - kTwoPi;
  return std::fmod(x, kTwoPi);
}

// exp(+i 2 pi d kz) with the phase reduced to one cycle first, as the propagation factor of a
// mode across a layer of thickness d; `sign` -1 gives its reciprocal.
ComplexD PropagationFactor(double d, ComplexD kz, double sign) {
  const double phase = ReducePhase(kTwoPi * d * kz.real());
  return std::exp(ComplexD(-sign * kTwoPi * d * kz.imag(), sign * phase));
}

// The tangential E (rows Ex, Ey) and H (rows Hx, Hy) of the modes in slots `first`, `first` + 1.
struct TangentialFields {
  ComplexMatrix2 e;
  ComplexMatrix2 h;
};

TangentialFields FieldsOfSlots(const LayerModes& modes, const MLWAVE& w, int first) {
  TangentialFields f;
  for (int column = 1; column <= 2; ++column) {
    const int slot = first + column - 1;
    const bool xNormalised = column == 1;
    const ComplexD ex = xNormalised ? ComplexD(1) : modes.W[slot];
    const ComplexD ey = xNormalised ? modes.W[slot] : ComplexD(1);
    f.e(1, column) = ex;
    f.e(2, column) = ey;
    f.h(1, column) = w.KY * modes.EZ[slot] - modes.KZ[slot] * ey;
    f.h(2, column) = modes.KZ[slot] * ex - w.KX * modes.EZ[slot];
  }
  return f;
}

bool IsDownward(ComplexD z) {
  const double a = z.real(), b = z.imag();
  if (a <= kClassTolerance && b <= kClassTolerance) return true;
  if (a >= -kClassTolerance && b >= -kClassTolerance) return false;
  return b < 0;
}

// The index among `candidates` of the minor that qualifies, or -1. A candidate qualifies when its
// magnitude exceeds kMinorLimit and is at least (strict: greater than) each of the others'.
int ChooseMinor(const std::array<ComplexD, 9>& c, const std::array<int, 3>& candidates,
                bool strict) {
  for (int k : candidates) {
    const double size = std::abs(c[k]);
    if (size <= kMinorLimit) continue;
    bool largest = true;
    for (int other : candidates) {
      if (other == k) continue;
      const double otherSize = std::abs(c[other]);
      if (strict ? !(size > otherSize) : !(size >= otherSize)) largest = false;
    }
    if (largest) return k;
  }
  return -1;
}

std::array<ComplexD, 9> Minors(const Matrix3& m) {
  auto minor = [&](int r1, int r2, int c1, int c2) {
    return m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
  };
  return {minor(0, 1, 0, 1), minor(0, 1, 0, 2), minor(0, 1, 1, 2),
          minor(0, 2, 0, 1), minor(0, 2, 0, 2), minor(0, 2, 1, 2),
          minor(1, 2, 0, 1), minor(1, 2, 0, 2), minor(1, 2, 1, 2)};
}

void PolishRoots(std::array<ComplexD, 4>& roots, std::array<ComplexD, 5> c) {
  int degree = 4;
  for (int slot = 3; slot >= 0; --slot) {
    ComplexD z = roots[slot];
    for (int step = 1; step < kNewtonSteps; ++step) {
      ComplexD p = 0, dp = 0;
      for (int k = 0; k <= degree; ++k) {
        p += c[k] * RaiseComplexToPower(z, k);
        dp += static_cast<double>(k) * c[k] * RaiseComplexToPower(z, k - 1);
      }
      if (dp == ComplexD(0)) dp = 1;
      z -= p / dp;
      if (std::abs(p) <= kNewtonLimit) break;
    }
    roots[slot] = z;
    for (int k = degree - 1; k >= 0; --k) c[k] += z * c[k + 1];
    for (int k = 0; k < degree; ++k) c[k] = c[k + 1];
    c[degree] = 0;
    --degree;
  }
}

// The quick isotropic response leaves a plane wave to the general solver where a medium is within
// this of grazing (|kz|; the roots' classing and the field vectors' normalisation act near 0) or
// where one of the determinants the general solver inverts comes within this factor of its limit:
// the reported failures are then the same whichever solver runs.
constexpr double kQuickGrazing = 1e-2;
constexpr double kQuickMargin = 100;

bool AllFinite(const ComplexMatrix2& a) {
  for (const ComplexD& v : a.m) {
    if (!std::isfinite(v.real()) || !std::isfinite(v.imag())) return false;
  }
  return true;
}

}  // namespace

ComplexMatrix2 ComplexMatrix2::Identity() { return Diagonal(1, 1); }

ComplexD RaiseComplexToPower(ComplexD z, int n) {
  if (n < 0) return 0;
  ComplexD result = 1;
  for (; n > 0; n >>= 1) {
    if (n & 1) result *= z;
    z *= z;
  }
  return result;
}

bool InvertComplexMatrix2(const ComplexMatrix2& a, ComplexMatrix2& b, double limit) {
  const ComplexD det = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
  if (std::abs(det) < limit || det == ComplexD(0)) return false;
  b(1, 1) = a(2, 2) / det;
  b(1, 2) = -a(1, 2) / det;
  b(2, 1) = -a(2, 1) / det;
  b(2, 2) = a(1, 1) / det;
  return true;
}

std::array<ComplexD, 4> ComputeLayerCoefficients(const DielectricTensor& eps, const MLWAVE& wave) {
  const ComplexD e11 = eps(1, 1), e12 = eps(1, 2), e13 = eps(1, 3);
  const ComplexD e21 = eps(2, 1), e22 = eps(2, 2), e23 = eps(2, 3);
  const ComplexD e31 = eps(3, 1), e32 = eps(3, 2), e33 = eps(3, 3);
  const double kx = wave.KX, ky = wave.KY, kx2 = wave.KX2, ky2 = wave.KY2;
  const double kxky = kx * ky, kt2 = kx2 + ky2;

  const ComplexD odd = kx * (e13 + e31) + ky * (e23 + e32);
  const ComplexD a3 = odd / e33;
  const ComplexD a2 = kx2 * (e11 / e33 + 1.0) + ky2 * (e22 / e33 + 1.0) + kxky * (e12 + e21) / e33 +
                      (e13 * e31 + e23 * e32) / e33 - e11 - e22;
  const ComplexD a1 = (ky * (e21 * e13 + e12 * e31 - e11 * (e23 + e32)) +
                       kx * (e12 * e23 + e21 * e32 - e22 * (e13 + e31)) + kt2 * odd) /
                      e33;
  const ComplexD a0 = kt2 * (kx2 * e11 + ky2 * e22 + kxky * (e12 + e21) - e11 * e22) / e33 +
                      kx2 * ((e12 * e21 + e13 * e31) / e33 - e11) +
                      ky2 * ((e12 * e21 + e23 * e32) / e33 - e22) +
                      kxky * ((e31 * e23 + e13 * e32) / e33 - e12 - e21) + e11 * e22 +
                      (e21 * e32 * e13 + e12 * e23 * e31) / e33 -
                      (e11 * e23 * e32 + e22 * e13 * e31) / e33 - e12 * e21;

  ComplexD d = a2 * (a2 / 4.0) - a0;
  if (std::abs(d) < kDegenerate) d = 0;
  const ComplexD s = std::sqrt(d);
  const ComplexD h = -a2 / 2.0;
  const ComplexD r1 = std::sqrt(h + s), r2 = std::sqrt(h - s);
  std::array<ComplexD, 4> roots = {r1, r2, -r1, -r2};
  if (std::abs(a3) + std::abs(a1) < kEvenOnly) return roots;

  // A first step toward the roots of the full quartic from those of its biquadratic part. A zero
  // divisor would turn every root into NaN; the polishing below then starts from the unshifted
  // values.
  const ComplexD divisor = 2.0 * a2 + 4.0;
  if (divisor != ComplexD(0)) {
    for (ComplexD& z : roots) z -= (a3 * z * z + a1) / divisor;
  }
  PolishRoots(roots, {a0, a1, a2, a3, 1.0});
  return roots;
}

LayerModes ComputeLayerEigenvectors(const DielectricTensor& eps, const MLWAVE& wave,
                                    const std::array<ComplexD, 4>& roots) {
  LayerModes modes;
  int counter[2] = {0, 0};  // downward, upward
  for (const ComplexD& z : roots) {
    const bool downward = IsDownward(z);
    (downward ? modes.downwardRoots : modes.upwardRoots) += 1;
    const int e = downward ? 0 : 2;
    int& n = counter[downward ? 0 : 1];
    const Matrix3 m = WaveMatrix(eps, wave, z);
    const std::array<ComplexD, 9> c = Minors(m);

    if (n == 0) {
      // Provisional pair for a degenerate root, kept when no minor is usable (isotropic media).
      modes.KZ[e] = modes.KZ[e + 1] = z;
      modes.W[e] = modes.W[e + 1] = 0;
      modes.EZ[e] = -m[2][0] / m[2][2];
      modes.EZ[e + 1] = -m[2][1] / m[2][2];
    }
    ++n;
    bool tryX = true;
    if (n == 3) {
      tryX = false;
    } else if (n == 4) {
      n = 3;
    }
    if (tryX) {
      const int k = ChooseMinor(c, {2, 5, 8}, false);
      if (k >= 0) {
        modes.KZ[e] = z;
        modes.W[e] = -c[k - 1] / c[k];
        modes.EZ[e] = c[k - 2] / c[k];
        ++n;
        if (n == 4 || n == 6) continue;
      }
    }
    const int k = ChooseMinor(c, {1, 4, 7}, true);
    if (k < 0) continue;
    modes.KZ[e + 1] = z;
    modes.W[e + 1] = -c[k + 1] / c[k];
    modes.EZ[e + 1] = -c[k - 1] / c[k];
    n += 2;
  }
  return modes;
}

MultilayerResponse ComputeMultilayerResponse(const MLWAVE& wave, const MultilayerStack& stack) {
  MultilayerResponse response;
  auto fail = [&](ResponseStatus status) {
    response.status = status;
    return response;
  };

  // Q: tangential E from tangential H at the top of the medium below; X: downward amplitudes at
  // that top from its tangential E; T: substrate amplitudes from the downward amplitudes at the
  // bottom of the current medium; below: the factors that carry downward amplitudes from the top
  // of the medium below to its bottom (decaying, or of modulus 1).
  ComplexMatrix2 q, x, r, t = ComplexMatrix2::Identity(), below = ComplexMatrix2::Identity();
  for (int layer = 0; layer <= stack.NLAY + 1; ++layer) {
    const DielectricTensor& eps = stack.EPSTAB[layer];
    const LayerModes modes =
        ComputeLayerEigenvectors(eps, wave, ComputeLayerCoefficients(eps, wave));
    if (modes.downwardRoots != 2 || modes.upwardRoots != 2) {
      return fail(ResponseStatus::kGrazingWave);
    }
    const TangentialFields down = FieldsOfSlots(modes, wave, 0);
    if (layer == 0) {
      ComplexMatrix2 hInverse;
      if (!InvertComplexMatrix2(down.h, hInverse) || !InvertComplexMatrix2(down.e, x)) {
        return fail(ResponseStatus::kSingularMatrix);
      }
      q = down.e * hInverse;
      continue;
    }
    const TangentialFields up = FieldsOfSlots(modes, wave, 2);
    ComplexMatrix2 match;
    if (!InvertComplexMatrix2(q * up.h - up.e, match)) {
      return fail(ResponseStatus::kSingularMatrix);
    }
    r = match * (down.e - q * down.h);
    t = t * below * x * (down.e + up.e * r);
    if (layer == stack.NLAY + 1) break;

    // Across the layer: downward amplitudes referred to its top, upward ones to its bottom.
    const double d = stack.THICKTAB[layer - 1];
    const ComplexD g1 = PropagationFactor(d, modes.KZ[0], -1.0);
    const ComplexD g2 = PropagationFactor(d, modes.KZ[1], -1.0);
    const ComplexD u3 = PropagationFactor(d, modes.KZ[2], 1.0);
    const ComplexD u4 = PropagationFactor(d, modes.KZ[3], 1.0);
    const ComplexMatrix2 reflected = ScaleRowsColumns(r, u3, u4, g1, g2);
    const ComplexMatrix2 a = down.e + up.e * reflected;
    // The same verdict as inverting a with the growing factors of the downward modes applied.
    const double limit = kSingularLimit * std::abs(g1) * std::abs(g2);
    ComplexMatrix2 hInverse;
    if (!InvertComplexMatrix2(a, x, limit) ||
        !InvertComplexMatrix2(down.h + up.h * reflected, hInverse, limit)) {
      return fail(ResponseStatus::kSingularMatrix);
    }
    q = a * hInverse;
    below = Diagonal(g1, g2);
  }
  if (!AllFinite(r) || !AllFinite(t)) return fail(ResponseStatus::kNotFinite);
  response.RMAT = r;
  response.TMAT = t;
  return response;
}

namespace {

bool SameBits(ComplexD a, ComplexD b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The stores of items [first, count) that `same` pairs up: an item equal to a later one gets a
// store while kKeptMedia last, and the later ones are marked as finding it filled.
template <class Same>
void PlanStores(int first, int count, const Same& same, std::vector<int>& store,
                std::vector<bool>& kept) {
  store.assign(count, -1);
  kept.assign(count, false);
  int next = 0;
  for (int i = first; i < count; ++i) {
    if (kept[i]) continue;
    for (int j = i + 1; j < count; ++j) {
      if (kept[j] || !same(i, j)) continue;
      if (store[i] < 0) {
        if (next == IsotropicMedia::kKeptMedia) return;
        store[i] = next++;
      }
      store[j] = store[i];
      kept[j] = true;
    }
  }
}

}  // namespace

std::optional<IsotropicMedia> IsotropicMediaOf(const MultilayerStack& stack) {
  IsotropicMedia media;
  const int count = stack.NLAY + 2;
  if (static_cast<int>(stack.EPSTAB.size()) < count) return std::nullopt;
  for (int layer = 0; layer < count; ++layer) {
    const DielectricTensor& e = stack.EPSTAB[layer];
    if (IsotropicTensor(e(1, 1)) != e) return std::nullopt;
    media.eps.push_back(e(1, 1));
  }
  const std::vector<ComplexD>& eps = media.eps;
  PlanStores(
      0, count, [&](int i, int j) { return SameBits(eps[i], eps[j]); }, media.admittanceStore,
      media.admittanceKept);
  const int layers = std::min(stack.NLAY, static_cast<int>(stack.THICKTAB.size()));
  PlanStores(
      1, layers + 1,
      [&](int i, int j) {
        const double di = stack.THICKTAB[i - 1], dj = stack.THICKTAB[j - 1];
        return SameBits(eps[i], eps[j]) && std::memcmp(&di, &dj, sizeof di) == 0;
      },
      media.phaseStore, media.phaseKept);
  media.phaseStore.resize(count, -1);
  media.phaseKept.resize(count, false);
  media.lossless = true;
  media.leastEps = eps[0].real();
  for (const ComplexD& e : eps) {
    media.lossless = media.lossless && e.imag() == 0;
    media.leastEps = std::min(media.leastEps, e.real());
  }
  return media;
}

namespace {

// Complex numbers of `W` plane waves at once, one lane each. Every operation is the one the
// scalar arithmetic makes, lane by lane (sums, differences, products, quotients and square roots
// are correctly rounded either way; nothing is fused), so each wave gets the numbers it would get
// alone, whatever the lane width.
template <int W>
struct LaneTypes;
template <>
struct LaneTypes<2> {
  typedef double V __attribute__((vector_size(16)));
  typedef long long Mask __attribute__((vector_size(16)));
};
template <>
struct LaneTypes<4> {
  typedef double V __attribute__((vector_size(32)));
  typedef long long Mask __attribute__((vector_size(32)));
};
template <>
struct LaneTypes<8> {
  typedef double V __attribute__((vector_size(64)));
  typedef long long Mask __attribute__((vector_size(64)));
};

template <int W>
struct Lanes {
  using V = typename LaneTypes<W>::V;
  using Mask = typename LaneTypes<W>::Mask;
  struct C {
    V re, im;
  };

  [[gnu::always_inline]] static V Splat(double x) { return V{} + x; }
  [[gnu::always_inline]] static C Splat(ComplexD z) { return {Splat(z.real()), Splat(z.imag())}; }
  [[gnu::always_inline]] static C Add(C a, C b) { return {a.re + b.re, a.im + b.im}; }
  // The same with a real first operand (the admittances of a wave that propagates in every
  // medium of a lossless stack): only the products and sums a real number needs.
  [[gnu::always_inline]] static V Add(V a, V b) { return a + b; }
  [[gnu::always_inline]] static V Sub(V a, V b) { return a - b; }
  [[gnu::always_inline]] static C Add(V a, C b) { return {a + b.re, b.im}; }
  [[gnu::always_inline]] static C Times(V a, C b) { return {a * b.re, a * b.im}; }
  [[gnu::always_inline]] static V Scale(V a, V s) { return a * s; }
  [[gnu::always_inline]] static V Norm(V a) { return a * a; }
  [[gnu::always_inline]] static C Sub(C a, C b) { return {a.re - b.re, a.im - b.im}; }
  [[gnu::always_inline]] static C Times(C a, C b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  }
  [[gnu::always_inline]] static C Scale(C a, V s) { return {a.re * s, a.im * s}; }
  [[gnu::always_inline]] static V Norm(C a) { return a.re * a.re + a.im * a.im; }
  // 1 / b without the special cases for infinite and NaN parts that the library's division makes
  // (a call per quotient); the callers keep |b| well away from 0 and from overflow.
  [[gnu::always_inline]] static C Reciprocal(C b) {
    const V scale = 1.0 / Norm(b);
    return {b.re * scale, -b.im * scale};
  }
  // 1 - r and 1 + r as the library forms them (only their norms are taken).
  [[gnu::always_inline]] static C OneMinus(C r) { return {1.0 - r.re, 0.0 - r.im}; }
  [[gnu::always_inline]] static C OnePlus(C r) { return {r.re + 1.0, r.im}; }
  [[gnu::always_inline]] static V Sqrt(V x) {
    V y;
    for (int i = 0; i < W; ++i) y[i] = std::sqrt(x[i]);
    return y;
  }
  // cos and sin of x in [0, 2 kTwoPi) (below 2 kTwoPi the turn taken off is exact, as in
  // ReducePhase), within a few units in the last place of the library's. The nearest multiple q
  // of pi/2 comes out of the rounding of x 2/pi + 1.5 2^52, whose low bits are q itself; x - q pi/2
  // is formed with pi/2 in three parts, the first two short enough for their multiples to be exact;
  // on [-pi/4, pi/4] the polynomials are the minimax ones of the usual kernel sin and cos. Each
  // lane takes the same operations, so every width gives the same bits.
  [[gnu::always_inline]] static C UnitPhasor(V x) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 2^52
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kPiOver2a = 1.57079632673412561417e+00;  // 33 bits
    constexpr double kPiOver2b = 6.07710050630396597660e-11;  // 33 bits
    constexpr double kPiOver2c = 2.02226624871116645580e-21;
    x = x < kTwoPi ? x : x - kTwoPi;
    const V shifted = x * kTwoOverPi + kShift;
    const V q = shifted - kShift;
    const V y = ((x - q * kPiOver2a) - q * kPiOver2b) - q * kPiOver2c;
    const V z = y * y;
    const V sinTail = 8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 +
                           z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 +
                                                                  z * 1.58969099521155010221e-10)));
    const V sine = y + (z * y) * (-1.66666666666666324348e-01 + z * sinTail);
    const V cosTail =
        z * (4.16666666666666019037e-02 +
             z * (-1.38888888888741095749e-03 +
                  z * (2.48015872894767294178e-05 +
                       z * (-2.75573143513906633035e-07 +
                            z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    const V cosine = 1.0 - (0.5 * z - z * cosTail);
    Mask turns;
    std::memcpy(&turns, &shifted, sizeof turns);
    const Mask swap = (turns & 1) != 0;
    const V s = swap ? cosine : sine, c = swap ? sine : cosine;
    return {((turns + 1) & 2) != 0 ? -c : c, (turns & 2) != 0 ? -s : s};
  }
  [[gnu::always_inline]] static V Load(const double* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void Store(double* to, V v) { std::memcpy(to, &v, sizeof v); }
  [[gnu::always_inline]] static ComplexD Lane(C z, int i) { return {z.re[i], z.im[i]}; }
  [[gnu::always_inline]] static void SetLane(C& z, int i, ComplexD v) {
    z.re[i] = v.real();
    z.im[i] = v.imag();
  }
};

// exp(i 2 pi d kz) across a lossless layer, turn = 2 pi d: a phasor where kz is real (x = eps - kt2
// >= 0, the phase reduced to one turn as ReducePhase does), a decay where it is imaginary.
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::C LosslessPhasor(typename Lanes<W>::C kz,
                                                                  typename Lanes<W>::V x,
                                                                  double turn) {
  using L = Lanes<W>;
  using V = typename L::V;
  V phase = turn * kz.re;
  const auto far = phase >= 2 * kTwoPi;
  const auto decaying = x < 0;
  bool anyFar = false, anyDecaying = false;
  for (int i = 0; i < W; ++i) {
    anyFar |= far[i] != 0;
    anyDecaying |= decaying[i] != 0;
  }
  if (anyFar) {
    for (int i = 0; i < W; ++i) {
      if (far[i] != 0) phase[i] = ReducePhase(phase[i]);
    }
  }
  typename L::C p = L::UnitPhasor(phase);
  if (anyDecaying) {
    for (int i = 0; i < W; ++i) {
      if (decaying[i] == 0) continue;
      p.re[i] = std::exp(-turn * kz.im[i]);
      p.im[i] = 0;
    }
  }
  return p;
}

// The quick responses of up to kWaveBatch plane waves, taken a medium at a time, in groups of W
// lanes: the lanes share each instruction and the groups' chains of dependent arithmetic (square
// roots, reciprocals, the phase factors) overlap. Every wave goes through exactly the operations
// of the one-wave recursion; a wave that fails a test is marked and its later numbers are ignored.
//
// With kReal every medium is lossless and every wave propagates in each (the caller sorts the
// waves so): the admittances are real numbers and the products they enter take half the work.
// Which of the two a wave takes depends on the wave alone, so it still gets the same numbers in
// any batch and at any width.
template <int W, bool kTransmission, bool kReal>
[[gnu::always_inline]] inline void ComputeIsotropicLanes(const MLWAVE* waves, const int* order,
                                                         int count, const MultilayerStack& stack,
                                                         const IsotropicMedia& media,
                                                         MultilayerResponse* out, bool* answered) {
  using L = Lanes<W>;
  using V = typename L::V;
  using Mask = typename L::Mask;
  using C = typename L::C;
  using E = std::conditional_t<kReal, V, C>;  // an admittance
  constexpr int G = kWaveBatch / W;
  // Amplitudes are the tangential E of the downward (D) and upward (U) waves, and for both the
  // s and the p wave the tangential H is +-eta E_t with s: eta = kz, p: eta = eps/kz, kz the
  // principal root (decaying along the direction of travel in absorbing media). Continuity of
  // E_t and H_t across an interface gives R = U/D and D(substrate)/D from the substrate upward.
  // The general solver's determinants are, for isotropic media, products over s and p of the
  // scalars below: eps of the substrate; at an interface (eta + eta') + (eta - eta') R' over
  // eta'(1 - R'); at the top of a layer 1 + R and eta (1 - R). They are compared as squared
  // moduli, |ab|^2 = |a|^2 |b|^2: std::abs costs a hypot call.
  const double limit = kQuickMargin * kSingularLimit;
  const double limit2 = limit * limit;
  const int top = stack.NLAY + 1;
  const int groups = (count + W - 1) / W;

  V kt2[G], x[G];
  // Without the transmission matrix, |t_s|^2 |t_p|^2 stands in for its finiteness: while that
  // product is finite, so are both coefficients.
  V tNorm[G], topOfBelow[G];
  Mask fail[G];
  C r[2][G], t[2][G], p[G];
  E below[2][G], eta[2][G];
  E keptEta[IsotropicMedia::kKeptMedia][2][G];
  C keptP[IsotropicMedia::kKeptMedia][G];
  for (int g = 0; g < groups; ++g) {
    for (int i = 0; i < W; ++i) {
      const MLWAVE& wave = waves[order[std::min(g * W + i, count - 1)]];
      kt2[g][i] = wave.KX2 + wave.KY2;
    }
    fail[g] = Mask{};
    tNorm[g] = L::Splat(1.0);
    for (int m = 0; m < 2; ++m) {
      r[m][g] = L::Splat(ComplexD(0.0));
      t[m][g] = L::Splat(ComplexD(1.0));
    }
  }
  for (int layer = 0; layer <= top; ++layer) {
    const ComplexD eps = media.eps[layer];
    const bool lossless = eps.imag() == 0;
    const int store = media.admittanceStore[layer];
    for (int g = 0; g < groups; ++g) x[g] = eps.real() - kt2[g];
    if (store >= 0 && media.admittanceKept[layer]) {
      for (int g = 0; g < groups; ++g) {
        for (int m = 0; m < 2; ++m) eta[m][g] = keptEta[store][m][g];
      }
    } else {
      const C epsLanes = L::Splat(eps);
      for (int g = 0; g < groups; ++g) {
        if constexpr (kReal) {
          const V kz = L::Sqrt(x[g]);
          fail[g] |= kz * kz < kQuickGrazing * kQuickGrazing;
          eta[0][g] = kz;
          eta[1][g] = eps.real() / kz;
        } else {
          // A real eps - kt2 has the root sqrt or i sqrt of its modulus, as the principal root
          // of (x, +0) is; a real root's wave keeps its amplitude, an imaginary one's its phase.
          C kz;
          if (lossless) {
            const Mask real = x[g] >= 0;
            const V root = L::Sqrt(real ? x[g] : -x[g]);
            kz = {real ? root : V{}, real ? V{} : root};
          } else {
            for (int i = 0; i < W; ++i) L::SetLane(kz, i, std::sqrt(eps - kt2[g][i]));
          }
          fail[g] |= (L::Norm(kz) < kQuickGrazing * kQuickGrazing) | (kz.im < 0);
          eta[0][g] = kz;
          eta[1][g] = L::Times(epsLanes, L::Reciprocal(kz));
        }
        if (store >= 0) {
          for (int m = 0; m < 2; ++m) keptEta[store][m][g] = eta[m][g];
        }
      }
    }
    if (layer == 0) {
      if (std::norm(eps) < limit2) {
        for (int g = 0; g < groups; ++g) fail[g] = ~Mask{};
      }
    } else {
      for (int g = 0; g < groups; ++g) {
        C n[2];
        for (int m = 0; m < 2; ++m) {
          n[m] = L::Add(L::Add(eta[m][g], below[m][g]),
                        L::Times(L::Sub(eta[m][g], below[m][g]), r[m][g]));
        }
        // Above the first layer this product was formed at the top of the layer below.
        const V outside = layer > 1 ? topOfBelow[g]
                                    : L::Norm(below[0][g]) * L::Norm(L::OneMinus(r[0][g])) *
                                          L::Norm(below[1][g]) * L::Norm(L::OneMinus(r[1][g]));
        fail[g] |= ~(L::Norm(n[0]) * L::Norm(n[1]) >= limit2 * outside);
        for (int m = 0; m < 2; ++m) {
          const C inverse = L::Reciprocal(n[m]);
          if constexpr (kTransmission) {
            const E twice = L::Scale(eta[m][g], L::Splat(2.0));
            t[m][g] = L::Times(t[m][g], L::Times(twice, inverse));
          } else {
            tNorm[g] = tNorm[g] * (4.0 * L::Norm(eta[m][g])) * L::Norm(inverse);
          }
          r[m][g] = L::Times(L::Add(L::Sub(eta[m][g], below[m][g]),
                                    L::Times(L::Add(eta[m][g], below[m][g]), r[m][g])),
                             inverse);
        }
      }
    }
    if (layer == top) break;
    if (layer > 0) {
      // Up through the layer: D at its bottom is D at its top times P, U at its top is U at its
      // bottom times P, with P = exp(i 2 pi kz d) decaying or of modulus 1.
      const int phaseStore = media.phaseStore[layer];
      if (phaseStore >= 0 && media.phaseKept[layer]) {
        for (int g = 0; g < groups; ++g) p[g] = keptP[phaseStore][g];
      } else {
        const double d = stack.THICKTAB[layer - 1];
        const double turn = kTwoPi * d;
        if constexpr (kReal) {
          for (int g = 0; g < groups; ++g) p[g] = LosslessPhasor<W>({eta[0][g], V{}}, x[g], turn);
        } else if (lossless) {
          for (int g = 0; g < groups; ++g) p[g] = LosslessPhasor<W>(eta[0][g], x[g], turn);
        } else {
          // Absorbing: the library's complex exponential, one wave at a time through plain arrays.
          alignas(64) double re[kWaveBatch], im[kWaveBatch];
          for (int g = 0; g < groups; ++g) {
            L::Store(re + g * W, eta[0][g].re);
            L::Store(im + g * W, eta[0][g].im);
          }
          for (int i = 0; i < groups * W; ++i) {
            const ComplexD factor = i < count ? PropagationFactor(d, {re[i], im[i]}, 1.0) : 0;
            re[i] = factor.real();
            im[i] = factor.imag();
          }
          for (int g = 0; g < groups; ++g) p[g] = {L::Load(re + g * W), L::Load(im + g * W)};
        }
        if (phaseStore >= 0) {
          for (int g = 0; g < groups; ++g) keptP[phaseStore][g] = p[g];
        }
      }
      for (int g = 0; g < groups; ++g) {
        const C p2 = L::Times(p[g], p[g]);
        for (int m = 0; m < 2; ++m) {
          if constexpr (kTransmission) t[m][g] = L::Times(t[m][g], p[g]);
          r[m][g] = L::Times(r[m][g], p2);
        }
        if constexpr (!kTransmission) tNorm[g] = tNorm[g] * L::Norm(p2);
        fail[g] |= ~(L::Norm(L::OnePlus(r[0][g])) * L::Norm(L::OnePlus(r[1][g])) >= limit2);
        topOfBelow[g] = L::Norm(eta[0][g]) * L::Norm(L::OneMinus(r[0][g])) * L::Norm(eta[1][g]) *
                        L::Norm(L::OneMinus(r[1][g]));
        fail[g] |= ~(topOfBelow[g] >= limit2);
      }
    }
    for (int g = 0; g < groups; ++g) {
      for (int m = 0; m < 2; ++m) below[m][g] = eta[m][g];
    }
  }
  for (int g = 0; g < groups; ++g) {
    // s along (-ky, kx)/kt, p along (kx, ky)/kt; at normal incidence both coefficients agree.
    V kx, ky;
    for (int i = 0; i < W; ++i) {
      const MLWAVE& wave = waves[order[std::min(g * W + i, count - 1)]];
      kx[i] = wave.KX;
      ky[i] = wave.KY;
    }
    const V kt = L::Sqrt(kt2[g]);
    const Mask tilted = kt > 0;
    const V cx = tilted ? kx / kt : L::Splat(1.0);
    const V cy = tilted ? ky / kt : V{};
    const V cxx = cx * cx, cyy = cy * cy, cxy = cx * cy;
    // RMAT and TMAT: (1, 1), (2, 2), and (1, 2) = (2, 1).
    constexpr int kMatrices = kTransmission ? 2 : 1;
    C matrices[2][3];
    Mask finite = ~fail[g];
    if constexpr (!kTransmission) finite &= tNorm[g] <= std::numeric_limits<double>::max();
    for (int k = 0; k < kMatrices; ++k) {
      const C s = k == 0 ? r[0][g] : t[0][g];
      const C pp = k == 0 ? r[1][g] : t[1][g];
      matrices[k][0] = L::Add(L::Scale(pp, cxx), L::Scale(s, cyy));
      matrices[k][1] = L::Add(L::Scale(pp, cyy), L::Scale(s, cxx));
      matrices[k][2] = L::Scale(L::Sub(pp, s), cxy);
      for (const C& z : matrices[k]) finite &= (z.re - z.re == 0) & (z.im - z.im == 0);
    }
    // Out through plain arrays, each register stored once.
    alignas(64) double re[2][3][W], im[2][3][W];
    alignas(64) long long kept[W];
    for (int k = 0; k < kMatrices; ++k) {
      for (int e = 0; e < 3; ++e) {
        L::Store(re[k][e], matrices[k][e].re);
        L::Store(im[k][e], matrices[k][e].im);
      }
    }
    std::memcpy(kept, &finite, sizeof kept);
    const int lanes = std::min(W, count - g * W);
    for (int i = 0; i < lanes; ++i) {
      const int slot = order[g * W + i];
      answered[slot] = kept[i] != 0;
      if (kept[i] == 0) continue;
      MultilayerResponse& response = out[slot];
      response.status = ResponseStatus::kOk;
      ComplexMatrix2* m[2] = {&response.RMAT, &response.TMAT};
      if constexpr (!kTransmission) response.TMAT = ComplexMatrix2{};
      for (int k = 0; k < kMatrices; ++k) {
        (*m[k])(1, 1) = {re[k][0][i], im[k][0][i]};
        (*m[k])(2, 2) = {re[k][1][i], im[k][1][i]};
        (*m[k])(1, 2) = (*m[k])(2, 1) = {re[k][2][i], im[k][2][i]};
      }
    }
  }
}

using IsotropicBatch = void (*)(const MLWAVE* waves, const int* order, int count,
                                const MultilayerStack& stack, const IsotropicMedia& media,
                                MultilayerResponse* out, bool* answered);

template <bool kTransmission, bool kReal>
void ComputeIsotropicBatch2(const MLWAVE* waves, const int* order, int count,
                            const MultilayerStack& stack, const IsotropicMedia& media,
                            MultilayerResponse* out, bool* answered) {
  ComputeIsotropicLanes<2, kTransmission, kReal>(waves, order, count, stack, media, out, answered);
}

// Wider lanes where the processor has them: the same template, so the same operations. The file
// is built without contraction of products and sums (the wide instruction sets bring fused
// multiply-adds), so every product is rounded on its own as in the scalar code.
template <bool kTransmission, bool kReal>
[[gnu::target("avx")]] void ComputeIsotropicBatch4(const MLWAVE* waves, const int* order, int count,
                                                   const MultilayerStack& stack,
                                                   const IsotropicMedia& media,
                                                   MultilayerResponse* out, bool* answered) {
  ComputeIsotropicLanes<4, kTransmission, kReal>(waves, order, count, stack, media, out, answered);
}

template <bool kTransmission, bool kReal>
[[gnu::target("avx512f")]] void ComputeIsotropicBatch8(const MLWAVE* waves, const int* order,
                                                       int count, const MultilayerStack& stack,
                                                       const IsotropicMedia& media,
                                                       MultilayerResponse* out, bool* answered) {
  ComputeIsotropicLanes<8, kTransmission, kReal>(waves, order, count, stack, media, out, answered);
}

template <bool kTransmission, bool kReal>
IsotropicBatch IsotropicBatchOf(int lanes) {
  switch (lanes) {
    case 8:
      return ComputeIsotropicBatch8<kTransmission, kReal>;
    case 4:
      return ComputeIsotropicBatch4<kTransmission, kReal>;
    default:
      return ComputeIsotropicBatch2<kTransmission, kReal>;
  }
}

template <bool kReal>
IsotropicBatch IsotropicBatchOf(int lanes, ResponseParts parts) {
  return parts == ResponseParts::kReflectionOnly ? IsotropicBatchOf<false, kReal>(lanes)
                                                 : IsotropicBatchOf<true, kReal>(lanes);
}

// The quick responses of up to kWaveBatch waves: those whose admittances are all real (every
// medium lossless and the wave propagating in each) through the real kernel, the rest through
// the complex one; answered[i] says which waves got one.
void ComputeQuickBatch(int lanes, ResponseParts parts, const MLWAVE* waves, int count,
                       const MultilayerStack& stack, const IsotropicMedia& media,
                       MultilayerResponse* out, bool* answered) {
  int real[kWaveBatch], other[kWaveBatch];
  int reals = 0, others = 0;
  for (int i = 0; i < count; ++i) {
    const bool propagating = media.lossless && waves[i].KX2 + waves[i].KY2 <= media.leastEps;
    (propagating ? real[reals++] : other[others++]) = i;
  }
  if (reals > 0)
    IsotropicBatchOf<true>(lanes, parts)(waves, real, reals, stack, media, out, answered);
  if (others > 0) {
    IsotropicBatchOf<false>(lanes, parts)(waves, other, others, stack, media, out, answered);
  }
}

template <int W>
[[gnu::always_inline]] inline void UnitPhasorLanes(const double* phases, int count,
                                                   ComplexD* phasors) {
  using L = Lanes<W>;
  for (int first = 0; first < count; first += W) {
    const int n = std::min(W, count - first);
    alignas(64) double x[W] = {};
    std::copy_n(phases + first, n, x);
    const typename L::C p = L::UnitPhasor(L::Load(x));
    for (int i = 0; i < n; ++i) phasors[first + i] = L::Lane(p, i);
  }
}

void UnitPhasors2(const double* phases, int count, ComplexD* phasors) {
  UnitPhasorLanes<2>(phases, count, phasors);
}

[[gnu::target("avx")]] void UnitPhasors4(const double* phases, int count, ComplexD* phasors) {
  UnitPhasorLanes<4>(phases, count, phasors);
}

[[gnu::target("avx512f")]] void UnitPhasors8(const double* phases, int count, ComplexD* phasors) {
  UnitPhasorLanes<8>(phases, count, phasors);
}

std::vector<int> FindLaneWidths() {
  std::vector<int> widths;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx")) widths.push_back(4);
  if (__builtin_cpu_supports("avx512f")) widths.push_back(8);
  widths.push_back(2);
  return widths;
}

const std::vector<int>& LaneWidths() {
  static const std::vector<int> widths = FindLaneWidths();
  return widths;
}

}  // namespace

std::vector<int> IsotropicLaneWidths() { return LaneWidths(); }

void UnitPhasorsWithLanes(int lanes, const double* phases, int count, ComplexD* phasors) {
  switch (lanes) {
    case 8:
      return UnitPhasors8(phases, count, phasors);
    case 4:
      return UnitPhasors4(phases, count, phasors);
    default:
      return UnitPhasors2(phases, count, phasors);
  }
}

std::optional<MultilayerResponse> ComputeIsotropicResponse(const MLWAVE& wave,
                                                           const MultilayerStack& stack,
                                                           const IsotropicMedia& media) {
  MultilayerResponse response;
  bool answered = false;
  ComputeQuickBatch(LaneWidths().front(), ResponseParts::kBoth, &wave, 1, stack, media, &response,
                    &answered);
  if (!answered) return std::nullopt;
  return response;
}

MultilayerResponse ComputeStackResponse(const MLWAVE& wave, const MultilayerStack& stack,
                                        const IsotropicMedia* media) {
  MultilayerResponse response;
  ComputeStackResponses(&wave, 1, stack, media, &response);
  return response;
}

void ComputeStackResponsesWithLanes(int lanes, const MLWAVE* waves, int count,
                                    const MultilayerStack& stack, const IsotropicMedia* media,
                                    MultilayerResponse* responses, ResponseParts parts) {
  for (int first = 0; first < count; first += kWaveBatch) {
    const int n = std::min(kWaveBatch, count - first);
    bool answered[kWaveBatch] = {};
    if (media != nullptr) {
      ComputeQuickBatch(lanes, parts, waves + first, n, stack, *media, responses + first, answered);
    }
    for (int i = 0; i < n; ++i) {
      if (!answered[i]) responses[first + i] = ComputeMultilayerResponse(waves[first + i], stack);
    }
  }
}

void ComputeStackResponses(const MLWAVE* waves, int count, const MultilayerStack& stack,
                           const IsotropicMedia* media, MultilayerResponse* responses,
                           ResponseParts parts) {
  static const int lanes = LaneWidths().front();
  ComputeStackResponsesWithLanes(lanes, waves, count, stack, media, responses, parts);
}

}  // namespace lumavert
