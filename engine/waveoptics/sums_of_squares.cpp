#include "engine/waveoptics/sums_of_squares.h"

#include <algorithm>
#include <complex>

#include "engine/platform/vector_lanes.h"
#include "engine/waveoptics/sample_norm_lanes.h"

namespace lumavert {

double SumOfSquares(const Complex* samples, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum += std::norm(std::complex<double>(samples[i]));
  return sum;
}

namespace {

// The parts of samples i .. i + 3, squared in double precision and added to two sets of four
// running sums: (re, im) of samples i and i + 1 to `first`, of i + 2 and i + 3 to `second`.
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
double SumOfSquaresInAvxLanes(const Complex* samples, std::size_t count, std::size_t& done) {
  const auto* parts = reinterpret_cast<const float*>(samples);
  DoubleLanes4 first{}, second{};
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const DoubleLanes4 a = Lanes<DoubleLanes4>::Widen(Lanes<FloatLanes4>::Load(parts + 2 * i));
    const DoubleLanes4 b = Lanes<DoubleLanes4>::Widen(Lanes<FloatLanes4>::Load(parts + 2 * i + 4));
    first += a * a;
    second += b * b;
  }
  done = i;
  return ((first[0] + first[1]) + (first[2] + first[3])) +
         ((second[0] + second[1]) + (second[2] + second[3]));
}
#endif

// The same sums in pairs of lanes, for processors without AVX: the same bits.
double SumOfSquaresInPairs(const Complex* samples, std::size_t count, std::size_t& done) {
  const auto* parts = reinterpret_cast<const float*>(samples);
  DoubleLanes2 first[2] = {}, second[2] = {};
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int h = 0; h < 2; ++h) {
      const DoubleLanes2 a = {parts[2 * i + 2 * h], parts[2 * i + 2 * h + 1]};
      const DoubleLanes2 b = {parts[2 * i + 4 + 2 * h], parts[2 * i + 5 + 2 * h]};
      first[h] += a * a;
      second[h] += b * b;
    }
  }
  done = i;
  return ((first[0][0] + first[0][1]) + (first[1][0] + first[1][1])) +
         ((second[0][0] + second[0][1]) + (second[1][0] + second[1][1]));
}

}  // namespace

double SumOfSquaresInLanes(const Complex* samples, std::size_t count) {
  std::size_t done = 0;
  double sum = 0;
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx)) {
    sum = SumOfSquaresInAvxLanes(samples, count, done);
  } else {
    sum = SumOfSquaresInPairs(samples, count, done);
  }
#else
  sum = SumOfSquaresInPairs(samples, count, done);
#endif
  for (std::size_t i = done; i < count; ++i) sum += std::norm(std::complex<double>(samples[i]));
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
