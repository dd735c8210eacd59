// The passes over the samples give, sample by sample, the bits of the plain operations, whatever
// the number of samples and however many of them the processor takes at once.
#include "engine/waveoptics/sample_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/waveoptics/fourier_transform.h"
#include "tests/support/sample_bits.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::SameBits;

// Parts over many decades, both signs and exact zeros, so that every rounding shows.
Complex SampleOf(int i, int salt) {
  const double t = 0.61 * i + 0.17 * salt;
  const auto scale = static_cast<float>(std::pow(10.0, (i * 5 + salt) % 11 - 5));
  if ((i + salt) % 7 == 0) return {0.0f, -0.0f};
  return {scale * static_cast<float>(std::sin(t)), scale * static_cast<float>(std::cos(2 * t))};
}

// The plain product of ScaledSample(s, scale) and f.
Complex PlainProduct(Complex s, Complex f, double scale) {
  const Complex a = ScaledSample(s, scale);
  return {a.real() * f.real() - a.imag() * f.imag(), a.real() * f.imag() + a.imag() * f.real()};
}

class SamplePasses : public ::testing::TestWithParam<int> {};

TEST_P(SamplePasses, ScaleEachSampleAsScaledSampleDoes) {
  const int count = GetParam();
  const double factor = 0.3183098861837907;
  std::vector<Complex> samples;
  for (int i = 0; i < count + 1; ++i) samples.push_back(SampleOf(i, 1));
  const std::vector<Complex> given = samples;
  ScaleSamples(samples.data(), count, factor);
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(SameBits(samples[i], ScaledSample(given[i], factor))) << "sample " << i;
  }
  EXPECT_TRUE(SameBits(samples[count], given[count])) << "the sample after the last";
}

TEST_P(SamplePasses, MultiplyEachSampleByItsFactorForwardsAndBackwards) {
  const int count = GetParam();
  const double scale = 1.0 / 3.0;
  std::vector<Complex> factors, forwards, backwards;
  for (int i = 0; i < count + 1; ++i) {
    factors.push_back(SampleOf(i, 3));
    forwards.push_back(SampleOf(i, 5));
  }
  backwards = forwards;
  const std::vector<Complex> given = forwards;
  ScaleAndMultiply(forwards.data(), factors.data(), count, scale);
  const Complex* last = factors.data() + (count > 0 ? count - 1 : 0);
  ScaleAndMultiplyReversed(backwards.data(), last, count, scale);
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(SameBits(forwards[i], PlainProduct(given[i], factors[i], scale))) << "sample " << i;
    EXPECT_TRUE(SameBits(backwards[i], PlainProduct(given[i], factors[count - 1 - i], scale)))
        << "sample " << i;
  }
  EXPECT_TRUE(SameBits(forwards[count], given[count]));
  EXPECT_TRUE(SameBits(backwards[count], given[count]));
}

INSTANTIATE_TEST_SUITE_P(Counts, SamplePasses, ::testing::Values(0, 1, 3, 4, 5, 8, 13, 1024),
                         [](const auto& info) { return "Samples" + std::to_string(info.param); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
