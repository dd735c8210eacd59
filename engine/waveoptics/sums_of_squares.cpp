#include "engine/waveoptics/sums_of_squares.h"

#include <algorithm>
#include <complex>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/platform/processor_features.h"

namespace lumavert {

double SumOfSquares(const Complex* samples, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += std::norm(std::complex<double>(samples[i]));
  return sum;
}

namespace {

// SumOfSquares of kLines lines side by side.
template <int kLines>
void SumsOfSquaresOf(const Complex* const* lines, std::size_t count, double* sums) {
  double s[kLines] = {};
  for (std::size_t i = 0; i < count; ++i) {
    for (int b = 0; b < kLines; ++b) s[b] += std::norm(std::complex<double>(lines[b][i]));
  }
  std::copy_n(s, kLines, sums);
}

#if defined(__x86_64__)
// SumsOfSquaresOf<8> in AVX registers: the samples of two lines converted to double four parts at
// a time, squared, each sample's two squares added (re^2 + im^2, as std::norm adds them) and the
// two lines' norms added to their running sums in sample order. No product is fused with a sum.
[[gnu::target("avx")]] void SumsOfSquaresOf8Avx(const Complex* const* lines, std::size_t count,
                                                double* sums) {
  __m128d pair[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    for (int p = 0; p < 4; ++p) {
      __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(lines[2 * p] + i)));
      __m256d b =
          _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(lines[2 * p + 1] + i)));
      a = _mm256_mul_pd(a, a);
      b = _mm256_mul_pd(b, b);
      // (norm a[i], norm b[i], norm a[i+1], norm b[i+1])
      const __m256d norms = _mm256_hadd_pd(a, b);
      pair[p] = _mm_add_pd(pair[p], _mm256_castpd256_pd128(norms));
      pair[p] = _mm_add_pd(pair[p], _mm256_extractf128_pd(norms, 1));
    }
  }
  double s[8];
  for (int p = 0; p < 4; ++p) _mm_storeu_pd(s + 2 * p, pair[p]);
  for (; i < count; ++i) {
    for (int b = 0; b < 8; ++b) s[b] += std::norm(std::complex<double>(lines[b][i]));
  }
  std::copy_n(s, 8, sums);
}
#endif

}  // namespace

void SumsOfSquares(const Complex* const* lines, int n, std::size_t count, double* sums) {
  int b = 0;
#if defined(__x86_64__)
  static const bool avx = ProcessorSupports(ProcessorFeature::kAvx);
  if (avx) {
    for (; b + 8 <= n; b += 8) SumsOfSquaresOf8Avx(lines + b, count, sums + b);
  }
#endif
  for (; b + 8 <= n; b += 8) SumsOfSquaresOf<8>(lines + b, count, sums + b);
  for (; b + 4 <= n; b += 4) SumsOfSquaresOf<4>(lines + b, count, sums + b);
  for (; b < n; ++b) sums[b] = SumOfSquares(lines[b], count);
}

}  // namespace lumavert
