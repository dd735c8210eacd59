// The incident spectrum sampled a batch at a time, four (and, with AVX2, eight) lanes wide, gives
// every point the bits SpectrumSampler gives it alone: inside the mesh (paired loads), with a
// point in the fold beyond the last pixel along X (four loads), off the mesh, for points the caller
// left dark, for AY of another shape than AX, and with one component absent.
#include "engine/elements/plane_wave_sample_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_arrays.h"
#include "engine/core/engine_state.h"
#include "engine/elements/plane_wave_mapping.h"
#include "tests/support/sample_bits.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A 10 x 8 mesh of spacing 0.5 in the corner of 12 x 12 arrays: pixel centres from -2.5 to 2.0
// along X, so that [2.0, 2.5) is the fold onto the first pixel and 2.5 is off the mesh.
constexpr int kRows = 12;

struct SampleCase {
  const char* name;
  std::vector<float> x, y;
  std::vector<int> lit;  // as the caller hands them over
  int yRows = kRows;     // rows of AY
  bool xOn = true, yOn = true;
};

struct Samples {
  std::vector<int> lit;
  std::vector<float> exRe, exIm, eyRe, eyIm;

  explicit Samples(const SampleCase& c)
      : lit(c.lit), exRe(c.x.size()), exIm(c.x.size()), eyRe(c.x.size()), eyIm(c.x.size()) {}
};

#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX2)
[[gnu::flatten]] void SampleEightWide(const SpectrumSampler& sample, const SampleCase& c,
                                      Samples& s) {
  SampleSpectrumInLanes<FloatLanes8>(sample, static_cast<int>(c.x.size()), c.x.data(), c.y.data(),
                                     s.lit.data(), s.exRe.data(), s.exIm.data(), s.eyRe.data(),
                                     s.eyIm.data());
}
#endif

class SampleLanes : public ::testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override {
    const SampleCase& c = GetParam();
    FillWithNoise(ax_, kRows, kRows, 1);
    FillWithNoise(ay_, c.yRows, kRows, 2);
    mesh_.Set(10, 8, 5.0f, 4.0f);
  }

  // Each point lit on entry and on the mesh has the scalar sampler's bits; the others are dark.
  void ExpectScalarSamples(const Samples& s) const {
    const SampleCase& c = GetParam();
    const SpectrumSampler sample(mesh_, ax_, ay_, c.xOn, c.yOn);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      const std::optional<IncidentSample> scalar = sample(c.x[i], c.y[i]);
      const bool lit = c.lit[i] != 0 && scalar.has_value();
      ASSERT_EQ(s.lit[i], lit ? 1 : 0) << "point " << i;
      if (!lit) continue;
      EXPECT_EQ(Bits(s.exRe[i]), Bits(scalar->ex.real())) << "point " << i;
      EXPECT_EQ(Bits(s.exIm[i]), Bits(scalar->ex.imag())) << "point " << i;
      EXPECT_EQ(Bits(s.eyRe[i]), Bits(scalar->ey.real())) << "point " << i;
      EXPECT_EQ(Bits(s.eyIm[i]), Bits(scalar->ey.imag())) << "point " << i;
    }
  }

  ComplexArray ax_, ay_;
  MESH mesh_;
};

TEST_P(SampleLanes, FourLanesGiveTheScalarSamples) {
  const SampleCase& c = GetParam();
  const SpectrumSampler sample(mesh_, ax_, ay_, c.xOn, c.yOn);
  Samples s(c);
  SampleSpectrumInLanes<FloatLanes4>(sample, static_cast<int>(c.x.size()), c.x.data(), c.y.data(),
                                     s.lit.data(), s.exRe.data(), s.exIm.data(), s.eyRe.data(),
                                     s.eyIm.data());
  ExpectScalarSamples(s);
}

TEST_P(SampleLanes, EightLanesGiveTheScalarSamples) {
#if LUMAVERT_WIDE_LANES
  if (!LanesSupported(InstructionSet::kAvx2)) GTEST_SKIP() << "no AVX2";
  const SampleCase& c = GetParam();
  const SpectrumSampler sample(mesh_, ax_, ay_, c.xOn, c.yOn);
  Samples s(c);
  SampleEightWide(sample, c, s);
  ExpectScalarSamples(s);
#else
  GTEST_SKIP() << "four lanes only";
#endif
}

const std::vector<float> kInsideX = {-2.4f, -1.3f, 0.0f,  0.26f, 1.9f,   -0.01f, 1.2f,
                                     0.7f,  -2.0f, 1.49f, 0.5f,  -0.75f, 1.1f};
const std::vector<float> kInsideY = {-1.9f, 0.3f,  1.4f, -0.6f, 0.0f, 1.2f,  -1.0f,
                                     0.45f, -1.6f, 0.8f, 1.1f,  0.2f, -0.35f};
const std::vector<int> kAllLit(13, 1);

INSTANTIATE_TEST_SUITE_P(
    Points, SampleLanes,
    ::testing::Values(
        SampleCase{"InsideTheMesh", kInsideX, kInsideY, kAllLit},
        SampleCase{"OneInTheFoldAlongX",
                   {-2.4f, -1.3f, 0.0f, 0.26f, 1.9f, -0.01f, 2.2f, 0.7f, -2.0f, 1.49f, 0.5f, -0.75f,
                    2.49f},
                   kInsideY,
                   kAllLit},
        SampleCase{
            "InTheFoldAlongY",
            kInsideX,
            {-1.9f, 0.3f, 1.4f, 1.7f, 0.0f, 1.2f, -1.0f, 1.99f, -1.6f, 0.8f, 1.1f, 0.2f, -0.35f},
            kAllLit},
        SampleCase{
            "OffTheMeshAndLeftDark",
            {-2.4f, 2.5f, 0.0f, -2.6f, 1.9f, -0.01f, 1e30f, 0.7f, -2.0f, 1.49f, 0.5f, -0.75f, 1.1f},
            {-1.9f, 0.3f, 2.1f, -0.6f, 0.0f, 1.2f, -1.0f, 0.45f, -1.6f, -2.5f, 1.1f, 0.2f, -0.35f},
            {1, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1}},
        SampleCase{"YOfAnotherShape", kInsideX, kInsideY, kAllLit, kRows - 1},
        SampleCase{"OnlyX", kInsideX, kInsideY, kAllLit, kRows, true, false},
        SampleCase{"OnlyY", kInsideX, kInsideY, kAllLit, kRows, false, true},
        SampleCase{"FewerThanALane", {0.3f, -1.1f, 1.8f}, {0.1f, -0.7f, 1.3f}, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The band's edge at +LMAY/2 is the mesh's first row, also where the point's v rounds to just
// below half the length: v_N of a landing mesh of 210 points over 1/0.6 (105 of its spacing),
// whose double lies an ulp below the length of the 100-point mesh it samples, as a reflection's
// image of the Nyquist row at +v_N does. The lanes and the scalar sampler take the first row
// there, as at -v_N.
TEST(SampleLanesAtTheBandsEdge, APointRoundedBelowTheEdgeTakesTheFirstRow) {
  const float length = 1.0f / 0.6f;
  MESH mesh;
  mesh.Set(100, 100, length, length);
  const float edge = 105.0f * (length / 210.0f);
  ASSERT_LT(edge + edge, length);
  ComplexArray ax, ay;
  FillWithNoise(ax, 100, 100, 1);
  FillWithNoise(ay, 100, 100, 2);
  const SpectrumSampler sample(mesh, ax, ay, true, true);
  const std::vector<float> x = {0.1f, 0.1f, 0.3f, 0.3f}, y = {edge, -edge, edge, -edge};
  std::vector<int> lit(4, 1);
  std::vector<float> exRe(4), exIm(4), eyRe(4), eyIm(4);
  SampleSpectrumInLanes<FloatLanes4>(sample, 4, x.data(), y.data(), lit.data(), exRe.data(),
                                     exIm.data(), eyRe.data(), eyIm.data());
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(lit[i], 1) << "point " << i;
    const std::optional<IncidentSample> scalar = sample(x[i], y[i]);
    ASSERT_TRUE(scalar.has_value()) << "point " << i;
    EXPECT_EQ(Bits(exRe[i]), Bits(scalar->ex.real())) << "point " << i;
    EXPECT_EQ(Bits(eyIm[i]), Bits(scalar->ey.imag())) << "point " << i;
  }
  // On either side of the band the same row, up to the rounding of the points.
  for (int i = 0; i < 4; i += 2) {
    EXPECT_NEAR(exRe[i], exRe[i + 1], 1e-4) << "point " << i;
    EXPECT_NEAR(eyIm[i], eyIm[i + 1], 1e-4) << "point " << i;
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
