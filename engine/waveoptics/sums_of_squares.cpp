#include "engine/waveoptics/sums_of_squares.h"

#include <algorithm>
#include <complex>

#include "engine/waveoptics/sample_norm_lanes.h"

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

#if LUMAVERT_WIDE_LANES
// SumsOfSquaresOf<8> with one line per lane, two samples of each line at a time: each norm is
// added to its line's running sum in sample order, nothing fused.
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void SumsOfSquaresOf8Lanes(const Complex* const* lines, std::size_t count, double* sums) {
  DoubleLanes4 sum[2] = {};
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    for (int g = 0; g < 2; ++g) {
      DoubleLanes4 first, second;
      NormsOfFour(lines + 4 * g, i, first, second);
      sum[g] += first;
      sum[g] += second;
    }
  }
  double s[8];
  for (int g = 0; g < 2; ++g) Lanes<DoubleLanes4>::Store(s + 4 * g, sum[g]);
  for (; i < count; ++i) {
    for (int b = 0; b < 8; ++b) s[b] += std::norm(std::complex<double>(lines[b][i]));
  }
  std::copy_n(s, 8, sums);
}
#endif

}  // namespace

void SumsOfSquares(const Complex* const* lines, int n, std::size_t count, double* sums) {
  int b = 0;
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx)) {
    for (; b + 8 <= n; b += 8) SumsOfSquaresOf8Lanes(lines + b, count, sums + b);
  }
#endif
  for (; b + 8 <= n; b += 8) SumsOfSquaresOf<8>(lines + b, count, sums + b);
  for (; b + 4 <= n; b += 4) SumsOfSquaresOf<4>(lines + b, count, sums + b);
  for (; b < n; ++b) sums[b] = SumOfSquares(lines[b], count);
}

}  // namespace lumavert
