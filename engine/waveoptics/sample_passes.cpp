#include "engine/waveoptics/sample_passes.h"

#include <cstring>

#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

// The plain forms, written on the floats so that the compiler can pack samples into whatever
// lanes the baseline processor has; each sample still takes the same operations in the same order.
void ScaleSamplesPlain(Complex* __restrict samples, int count, double factor) {
  for (int i = 0; i < count; ++i) samples[i] = ScaledSample(samples[i], factor);
}

template <int kStep>
void ScaleAndMultiplyPlain(Complex* __restrict samples, const Complex* __restrict factors,
                           int count, double scale) {
  float* s = reinterpret_cast<float*>(samples);
  const float* f = reinterpret_cast<const float*>(factors);
  for (int i = 0; i < count; ++i) {
    const float re = static_cast<float>(static_cast<double>(s[2 * i]) * scale);
    const float im = static_cast<float>(static_cast<double>(s[2 * i + 1]) * scale);
    const float fr = f[2 * kStep * i];
    const float fi = f[2 * kStep * i + 1];
    s[2 * i] = re * fr - im * fi;
    s[2 * i + 1] = re * fi + im * fr;
  }
}

#if LUMAVERT_WIDE_LANES
// Four parts (two samples) from memory scaled: each widened to double, multiplied and rounded back
// to single precision, as ScaledSample does.
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
inline FloatLanes4 ScaledParts(const float* parts, DoubleLanes4 scale) {
  using D = Lanes<DoubleLanes4>;
  return D::Narrow(D::Widen(Lanes<FloatLanes4>::Load(parts)) * scale);
}

// Four samples scaled, their parts in memory order (re, im, re, im, ...).
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
inline FloatLanes8 ScaledFour(const float* parts, DoubleLanes4 scale) {
  return AvxFloats8::Join(ScaledParts(parts, scale), ScaledParts(parts + 4, scale));
}

// Four products a*f with the parts in memory order, as the plain form makes them: each part of a
// times both parts of f, then re fr - im fi and re fi + im fr.
LUMAVERT_TARGET(LUMAVERT_SET_AVX) inline FloatLanes8 TimesFour(FloatLanes8 a, FloatLanes8 f) {
  const FloatLanes8 byRe = AvxFloats8::DuplicateEven(a) * f;
  const FloatLanes8 byIm =
      AvxFloats8::DuplicateOdd(a) * __builtin_shufflevector(f, f, 1, 0, 3, 2, 5, 4, 7, 6);
  return __builtin_shufflevector(byRe - byIm, byRe + byIm, 0, 9, 2, 11, 4, 13, 6, 15);
}

// Samples i .. i+3 scaled, times their factors, which start at `factors` and run forwards or
// (kReversed) backwards from its last four.
template <bool kReversed>
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void ScaleAndMultiplyLanes(Complex* samples, const Complex* factors, int count, double scale) {
  const DoubleLanes4 by = Lanes<DoubleLanes4>::Broadcast(scale);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    float* s = reinterpret_cast<float*>(samples + i);
    FloatLanes8 f;
    std::memcpy(&f, kReversed ? factors - i - 3 : factors + i, sizeof f);
    if constexpr (kReversed) f = __builtin_shufflevector(f, f, 6, 7, 4, 5, 2, 3, 0, 1);
    const FloatLanes8 product = TimesFour(ScaledFour(s, by), f);
    AvxFloats8::Store(s, product);
  }
  ScaleAndMultiplyPlain<kReversed ? -1 : 1>(samples + i, kReversed ? factors - i : factors + i,
                                            count - i, scale);
}

LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void ScaleSamplesLanes(Complex* samples, int count, double factor) {
  const DoubleLanes4 scale = Lanes<DoubleLanes4>::Broadcast(factor);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    float* s = reinterpret_cast<float*>(samples + i);
    Lanes<FloatLanes4>::Store(s, ScaledParts(s, scale));
    Lanes<FloatLanes4>::Store(s + 4, ScaledParts(s + 4, scale));
  }
  ScaleSamplesPlain(samples + i, count - i, factor);
}
#endif

}  // namespace

void ScaleSamples(Complex* samples, int count, double factor) {
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx)) return ScaleSamplesLanes(samples, count, factor);
#endif
  ScaleSamplesPlain(samples, count, factor);
}

void ScaleAndMultiply(Complex* samples, const Complex* factors, int count, double scale) {
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx))
    return ScaleAndMultiplyLanes<false>(samples, factors, count, scale);
#endif
  ScaleAndMultiplyPlain<1>(samples, factors, count, scale);
}

void ScaleAndMultiplyReversed(Complex* samples, const Complex* last, int count, double scale) {
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx))
    return ScaleAndMultiplyLanes<true>(samples, last, count, scale);
#endif
  ScaleAndMultiplyPlain<-1>(samples, last, count, scale);
}

}  // namespace lumavert
