#include "engine/elements/multilayer_response.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/numbers.h"
#include "engine/elements/multilayer_response_reference.h"
#include "engine/platform/vector_lanes.h"

namespace lumavert {
namespace {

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
  if (x >= 0 && x < kTwoPiTwelveFigures) return x;
  if (x >= kTwoPiTwelveFigures && x < 2 * kTwoPiTwelveFigures) return x - kTwoPiTwelveFigures;
  return std::fmod(x, kTwoPiTwelveFigures);
}

// exp(+i 2 pi d kz) with the phase reduced to one cycle first, as the propagation factor of a
// mode across a layer of thickness d; `sign` -1 gives its reciprocal.
ComplexD PropagationFactor(double d, ComplexD kz, double sign) {
  const double phase = ReducePhase(kTwoPiTwelveFigures * d * kz.real());
  return std::exp(ComplexD(-sign * kTwoPiTwelveFigures * d * kz.imag(), sign * phase));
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
  int layer = 0;
  auto fail = [&](ResponseStatus status) {
    response.status = status;
    response.medium = layer;
    return response;
  };

  // Q: tangential E from tangential H at the top of the medium below; X: downward amplitudes at
  // that top from its tangential E; T: substrate amplitudes from the downward amplitudes at the
  // bottom of the current medium; below: the factors that carry downward amplitudes from the top
  // of the medium below to its bottom (decaying, or of modulus 1).
  ComplexMatrix2 q, x, r, t = ComplexMatrix2::Identity(), below = ComplexMatrix2::Identity();
  for (; layer <= stack.NLAY + 1; ++layer) {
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

// Where the quick responses go: whole MultilayerResponses in the order of the waves, or (with
// `lanes`) the one matrix ResponseLanes holds, wave k at positions[k].
struct ResponseSink {
  MultilayerResponse* responses = nullptr;
  ResponseLanes* lanes = nullptr;
  const int* positions = nullptr;
};

namespace narrow {
#include "engine/elements/isotropic_response_lanes.inc"
}  // namespace narrow

// Four lanes in whole AVX registers where GCC's target pragma is honoured; elsewhere in SSE2
// halves, as the narrow set builds them.
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX)
namespace avx {
#include "engine/elements/isotropic_response_lanes.inc"
}  // namespace avx
LUMAVERT_TARGET_END
#else
namespace avx = narrow;
#endif

using IsotropicBatch = void (*)(const MLWAVE* waves, const int* order, int count,
                                const MultilayerStack& stack, const IsotropicMedia& media,
                                const ResponseSink& out, bool* answered);

// The same templates at every width, so the same operations. The file is built without
// contraction of products and sums (the wide instruction sets bring fused multiply-adds), so every
// product is rounded on its own as in the scalar code.
template <bool kTransmission, bool kReal>
void ComputeIsotropicBatch2(const MLWAVE* waves, const int* order, int count,
                            const MultilayerStack& stack, const IsotropicMedia& media,
                            const ResponseSink& out, bool* answered) {
  narrow::IsotropicBatchLanes<2, kTransmission, kReal>(waves, order, count, stack, media, out,
                                                       answered);
}

template <bool kTransmission, bool kReal>
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void ComputeIsotropicBatch4(const MLWAVE* waves, const int* order, int count,
                            const MultilayerStack& stack, const IsotropicMedia& media,
                            const ResponseSink& out, bool* answered) {
  avx::IsotropicBatchLanes<4, kTransmission, kReal>(waves, order, count, stack, media, out,
                                                    answered);
}

void UnitPhasors2(const double* phases, int count, ComplexD* phasors) {
  narrow::UnitPhasorLanes<2>(phases, count, phasors);
}

LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void UnitPhasors4(const double* phases, int count, ComplexD* phasors) {
  avx::UnitPhasorLanes<4>(phases, count, phasors);
}

// Eight lanes where GCC's target pragma is honoured; elsewhere (clang) the widths stop at 4.
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET_BEGIN(LUMAVERT_SET_AVX512F_DQ)
namespace wide {
#include "engine/elements/isotropic_response_lanes.inc"
}  // namespace wide

template <bool kTransmission, bool kReal>
void ComputeIsotropicBatch8(const MLWAVE* waves, const int* order, int count,
                            const MultilayerStack& stack, const IsotropicMedia& media,
                            const ResponseSink& out, bool* answered) {
  wide::IsotropicBatchLanes<8, kTransmission, kReal>(waves, order, count, stack, media, out,
                                                     answered);
}

void UnitPhasors8(const double* phases, int count, ComplexD* phasors) {
  wide::UnitPhasorLanes<8>(phases, count, phasors);
}
LUMAVERT_TARGET_END
#endif

template <bool kTransmission, bool kReal>
IsotropicBatch IsotropicBatchOf(int lanes) {
  switch (lanes) {
#if LUMAVERT_WIDE_LANES
    case 8:
      return ComputeIsotropicBatch8<kTransmission, kReal>;
#endif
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
                       const ResponseSink& out, bool* answered) {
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

std::vector<int> FindLaneWidths() {
  std::vector<int> widths;
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx512FDq)) widths.push_back(8);
#endif
  if (LanesSupported(InstructionSet::kAvx)) widths.push_back(4);
  widths.push_back(2);
  return widths;
}

const std::vector<int>& LaneWidths() {
  static const std::vector<int> widths = FindLaneWidths();
  return widths;
}

}  // namespace

std::vector<int> IsotropicLaneWidths() { return LaneWidths(); }

// The reference twins of the quick responses' lanes (multilayer_response_reference.h): they
// reach the lane kernels above, and the engine never calls them.
namespace reference {

void UnitPhasorsWithLanes(int lanes, const double* phases, int count, ComplexD* phasors) {
  switch (lanes) {
#if LUMAVERT_WIDE_LANES
    case 8:
      return UnitPhasors8(phases, count, phasors);
#endif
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
  ComputeQuickBatch(LaneWidths().front(), ResponseParts::kBoth, &wave, 1, stack, media, {&response},
                    &answered);
  if (!answered) return std::nullopt;
  return response;
}

}  // namespace reference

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
      ComputeQuickBatch(lanes, parts, waves + first, n, stack, *media, {responses + first},
                        answered);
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

void ComputeStackResponseLanesWithLanes(int lanes, const MLWAVE* waves, const int* positions,
                                        int count, const MultilayerStack& stack,
                                        const IsotropicMedia* media, ResponseMatrix matrix,
                                        ResponseLanes& out) {
  const bool reflection = matrix == ResponseMatrix::kReflection;
  bool answered[kWaveBatch] = {};
  if (media != nullptr) {
    ComputeQuickBatch(lanes, reflection ? ResponseParts::kReflectionOnly : ResponseParts::kBoth,
                      waves, count, stack, *media, {nullptr, &out, positions}, answered);
  }
  for (int k = 0; k < count; ++k) {
    if (answered[k]) continue;
    const MultilayerResponse response = ComputeMultilayerResponse(waves[k], stack);
    const ComplexMatrix2& m = reflection ? response.RMAT : response.TMAT;
    const int position = positions[k];
    for (int c = 0; c < 4; ++c) {
      const ComplexD z = m.m[(c >> 1) + 2 * (c & 1)];
      out.re[c][position] = z.real();
      out.im[c][position] = z.imag();
    }
    out.status[position] = response.status;
  }
}

void ComputeStackResponseLanes(const MLWAVE* waves, const int* positions, int count,
                               const MultilayerStack& stack, const IsotropicMedia* media,
                               ResponseMatrix matrix, ResponseLanes& out) {
  static const int lanes = LaneWidths().front();
  ComputeStackResponseLanesWithLanes(lanes, waves, positions, count, stack, media, matrix, out);
}

}  // namespace lumavert
