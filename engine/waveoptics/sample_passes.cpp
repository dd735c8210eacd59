#include "engine/waveoptics/sample_passes.h"

#include "engine/platform/processor_features.h"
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

#if defined(__x86_64__)
bool AvxLanes() {
  static const bool avx = ProcessorSupports(ProcessorFeature::kAvx);
  return avx;
}

// Four parts (two samples) from memory scaled: each widened to double, multiplied and rounded back
// to single precision, as ScaledSample does.
[[gnu::target("avx")]] inline FloatLanes4 ScaledParts(const float* parts, DoubleLanes4 scale) {
  using D = Lanes<DoubleLanes4>;
  return D::Narrow(D::Widen(Lanes<FloatLanes4>::Load(parts)) * scale);
}

// The four samples whose parts, in memory order, are `low` then `high`, real and imaginary parts
// apart; kReversed puts the last sample in the first lane.
template <bool kReversed = false>
[[gnu::target("avx")]] inline ComplexLanes<FloatLanes4> Parted(FloatLanes4 low, FloatLanes4 high) {
  if constexpr (kReversed) {
    return {__builtin_shufflevector(low, high, 6, 4, 2, 0),
            __builtin_shufflevector(low, high, 7, 5, 3, 1)};
  } else {
    return {__builtin_shufflevector(low, high, 0, 2, 4, 6),
            __builtin_shufflevector(low, high, 1, 3, 5, 7)};
  }
}

// Samples i .. i+3 scaled, times their factors, which start at `factors` and run forwards or
// (kReversed) backwards from its last four; the product is ComplexLanes', the plain form's.
template <bool kReversed>
[[gnu::target("avx")]] void ScaleAndMultiplyLanes(Complex* samples, const Complex* factors,
                                                  int count, double scale) {
  const DoubleLanes4 by = Lanes<DoubleLanes4>::Broadcast(scale);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    float* s = reinterpret_cast<float*>(samples + i);
    const float* f = reinterpret_cast<const float*>(kReversed ? factors - i - 3 : factors + i);
    const ComplexLanes<FloatLanes4> product =
        Parted(ScaledParts(s, by), ScaledParts(s + 4, by)) *
        Parted<kReversed>(Lanes<FloatLanes4>::Load(f), Lanes<FloatLanes4>::Load(f + 4));
    Lanes<FloatLanes4>::Store(s, __builtin_shufflevector(product.re, product.im, 0, 4, 1, 5));
    Lanes<FloatLanes4>::Store(s + 4, __builtin_shufflevector(product.re, product.im, 2, 6, 3, 7));
  }
  ScaleAndMultiplyPlain<kReversed ? -1 : 1>(samples + i, kReversed ? factors - i : factors + i,
                                            count - i, scale);
}

[[gnu::target("avx")]] void ScaleSamplesLanes(Complex* samples, int count, double factor) {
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
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleSamplesLanes(samples, count, factor);
#endif
  ScaleSamplesPlain(samples, count, factor);
}

void ScaleAndMultiply(Complex* samples, const Complex* factors, int count, double scale) {
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleAndMultiplyLanes<false>(samples, factors, count, scale);
#endif
  ScaleAndMultiplyPlain<1>(samples, factors, count, scale);
}

void ScaleAndMultiplyReversed(Complex* samples, const Complex* last, int count, double scale) {
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleAndMultiplyLanes<true>(samples, last, count, scale);
#endif
  ScaleAndMultiplyPlain<-1>(samples, last, count, scale);
}

}  // namespace lumavert
