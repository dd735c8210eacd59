// The windowed sinc taken for a batch of points (WindowedSincSamples, whose taps are worked out
// four points side by side) gives every point the bits WindowedSincSample gives it alone: between
// the samples along both axes, on the samples' lines, within reach of the mesh's edges, in the fold
// beyond the last pixel, with AY of another shape than AX, and with a component absent.
#include "engine/waveoptics/windowed_sinc_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_arrays.h"
#include "tests/support/sample_bits.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kNmax = 24, kNmay = 20;

// Fractions between the samples, just off their lines and on them (within kOnSample of 0 or 1).
const float kBetween[] = {
    0.5f, 0.123f, 0.877f, 0.3333333f, kOnSample * 1.01f, 1.0f - kOnSample * 1.01f};
const float kOnLine[] = {0.0f, kOnSample, 1.0f - kOnSample, 1.0f};

// Pixels below the point: inside, the nearest to the edges that still take the sinc (4 and
// n - 4), within reach of the edges (1, 3, n - 3), and the last pixel, whose next one is the first.
std::vector<int> Lowers(int n) { return {10, 4, n - 4, 1, 3, n - 3, n}; }

// Every combination along the two axes, with the fractions of one axis taken in turn.
std::vector<SincPoint> Points() {
  std::vector<float> fractions(std::begin(kBetween), std::end(kBetween));
  fractions.insert(fractions.end(), std::begin(kOnLine), std::end(kOnLine));
  std::vector<SincPoint> points;
  int turn = 0;
  for (const int lowerX : Lowers(kNmax)) {
    for (const int lowerY : Lowers(kNmay)) {
      for (const float fx : fractions) {
        const float fy = fractions[turn++ % fractions.size()];
        points.push_back({lowerX, fx, lowerY, fy});
      }
    }
  }
  return points;
}

struct SincCase {
  const char* name;
  bool xOn = true, yOn = true;
  int yRows = kNmax;  // rows of AY
};

class WindowedSincBatch : public ::testing::TestWithParam<SincCase> {};

TEST_P(WindowedSincBatch, EveryPointHasItsOwnBits) {
  const SincCase& c = GetParam();
  ComplexArray ax, ay;
  FillWithNoise(ax, kNmax, kNmay, 1);
  FillWithNoise(ay, c.yRows, kNmay, 2);
  const ComplexArray* x = c.xOn ? &ax : nullptr;
  const ComplexArray* y = c.yOn ? &ay : nullptr;
  const std::vector<SincPoint> points = Points();
  // Batches of every size, so that the points fill the lanes of four wholly and in part.
  for (int size = 1; size <= kMaxSincPoints; ++size) {
    for (std::size_t first = 0; first < points.size(); first += size) {
      const int count = static_cast<int>(std::min<std::size_t>(size, points.size() - first));
      std::array<Complex, 2> batch[kMaxSincPoints];
      WindowedSincSamples(x, y, kNmax, kNmay, count, &points[first], batch);
      for (int p = 0; p < count; ++p) {
        const SincPoint& at = points[first + p];
        const auto alone =
            WindowedSincSample(x, y, kNmax, kNmay, at.lowerX, at.fx, at.lowerY, at.fy);
        for (int component = 0; component < 2; ++component) {
          const std::string where =
              "batch of " + std::to_string(size) + ", lower " + std::to_string(at.lowerX) + " " +
              std::to_string(at.lowerY) + ", fractions " + std::to_string(at.fx) + " " +
              std::to_string(at.fy) + ", component " + std::to_string(component);
          ASSERT_EQ(Bits(batch[p][component].real()), Bits(alone[component].real())) << where;
          ASSERT_EQ(Bits(batch[p][component].imag()), Bits(alone[component].imag())) << where;
        }
      }
    }
  }
}

// The batch took the windowed sinc (not merely the same path twice): a point between the samples
// along both axes differs from its bilinear value, and both absent components stay 0.
TEST(WindowedSincBatchValues, SincDiffersFromBilinearAndAbsentIsZero) {
  ComplexArray ax, ay;
  FillWithNoise(ax, kNmax, kNmay, 1);
  FillWithNoise(ay, kNmax, kNmay, 2);
  const SincPoint at{10, 0.5f, 10, 0.5f};
  std::array<Complex, 2> batch[1];
  WindowedSincSamples(&ax, nullptr, kNmax, kNmay, 1, &at, batch);
  const Complex bilinear = 0.25f * (ax(10, 10) + ax(11, 10) + ax(10, 11) + ax(11, 11));
  EXPECT_GT(std::abs(batch[0][0] - bilinear), 1e-3f);
  EXPECT_EQ(batch[0][1], Complex{});
  WindowedSincSamples(nullptr, nullptr, kNmax, kNmay, 1, &at, batch);
  EXPECT_EQ(batch[0][0], Complex{});
  EXPECT_EQ(batch[0][1], Complex{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowedSincBatch,
    ::testing::Values(SincCase{"BothComponents"}, SincCase{"XAbsent", false, true},
                      SincCase{"YAbsent", true, false}, SincCase{"BothAbsent", false, false},
                      SincCase{"YOfMoreRows", true, true, kNmax + 5}),
    [](const ::testing::TestParamInfo<SincCase>& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
