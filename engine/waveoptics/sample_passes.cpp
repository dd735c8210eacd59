#include "engine/waveoptics/sample_passes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/platform/processor_features.h"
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

// Four samples scaled: each part widened to double, multiplied and rounded back to single
// precision, as ScaledSample does.
[[gnu::target("avx")]] inline __m256 ScaledFour(const Complex* samples, __m256d scale) {
  const float* s = reinterpret_cast<const float*>(samples);
  const __m128 low = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(s)), scale));
  const __m128 high = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(s + 4)), scale));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Four products a*f as the plain form makes them: (a.re f.re - a.im f.im, a.re f.im + a.im f.re).
[[gnu::target("avx")]] inline __m256 TimesFour(__m256 a, __m256 f) {
  const __m256 byRe = _mm256_mul_ps(_mm256_moveldup_ps(a), f);  // re fr, re fi
  const __m256 byIm =
      _mm256_mul_ps(_mm256_movehdup_ps(a), _mm256_permute_ps(f, 0xb1));  // im fi, im fr
  return _mm256_addsub_ps(byRe, byIm);
}

[[gnu::target("avx")]] void ScaleSamplesAvx(Complex* samples, int count, double factor) {
  const __m256d scale = _mm256_set1_pd(factor);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    _mm256_storeu_ps(reinterpret_cast<float*>(samples + i), ScaledFour(samples + i, scale));
  }
  ScaleSamplesPlain(samples + i, count - i, factor);
}

[[gnu::target("avx")]] void ScaleAndMultiplyAvx(Complex* samples, const Complex* factors, int count,
                                                double scale) {
  const __m256d by = _mm256_set1_pd(scale);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256 f = _mm256_loadu_ps(reinterpret_cast<const float*>(factors + i));
    _mm256_storeu_ps(reinterpret_cast<float*>(samples + i),
                     TimesFour(ScaledFour(samples + i, by), f));
  }
  ScaleAndMultiplyPlain<1>(samples + i, factors + i, count - i, scale);
}

[[gnu::target("avx")]] void ScaleAndMultiplyReversedAvx(Complex* samples, const Complex* last,
                                                        int count, double scale) {
  const __m256d by = _mm256_set1_pd(scale);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // Factors last-i-3 .. last-i, then their order reversed: halves swapped, then the two
    // samples within each half.
    const __m256 ascending = _mm256_loadu_ps(reinterpret_cast<const float*>(last - i - 3));
    const __m256 f = _mm256_permute_ps(_mm256_permute2f128_ps(ascending, ascending, 1), 0x4e);
    _mm256_storeu_ps(reinterpret_cast<float*>(samples + i),
                     TimesFour(ScaledFour(samples + i, by), f));
  }
  ScaleAndMultiplyPlain<-1>(samples + i, last - i, count - i, scale);
}
#endif

}  // namespace

void ScaleSamples(Complex* samples, int count, double factor) {
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleSamplesAvx(samples, count, factor);
#endif
  ScaleSamplesPlain(samples, count, factor);
}

void ScaleAndMultiply(Complex* samples, const Complex* factors, int count, double scale) {
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleAndMultiplyAvx(samples, factors, count, scale);
#endif
  ScaleAndMultiplyPlain<1>(samples, factors, count, scale);
}

void ScaleAndMultiplyReversed(Complex* samples, const Complex* last, int count, double scale) {
#if defined(__x86_64__)
  if (AvxLanes()) return ScaleAndMultiplyReversedAvx(samples, last, count, scale);
#endif
  ScaleAndMultiplyPlain<-1>(samples, last, count, scale);
}

}  // namespace lumavert
