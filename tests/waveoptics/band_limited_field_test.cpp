// The band-limited field against the closed form of a Gaussian beam sampled well inside its band:
// between the samples it gives the beam's own value, on a sample the sample's bits, and nothing
// beyond the mesh's samples.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/waveoptics/band_limited_sampler.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kN = 64;
constexpr float kL = 250;
constexpr double kW = 25;  // 6.4 samples per 1/e radius
constexpr double kX0 = 17.3, kY0 = -9.1;

double Gaussian(double x, double y) {
  return std::exp(-((x - kX0) * (x - kX0) + (y - kY0) * (y - kY0)) / (kW * kW));
}

struct Sampled {
  MESH mesh;
  ComplexArray x;

  Sampled() {
    mesh.Set(kN, kN, kL, kL);
    EXPECT_TRUE(x.Allocate(kN, kN));
    for (int k = 1; k <= kN; ++k) {
      for (int j = 1; j <= kN; ++j)
        x(j, k) = {static_cast<float>(Gaussian(mesh.X(j), mesh.Y(k))), 0};
    }
  }
};

TEST(BandLimitedFieldTest, GivesTheBeamBetweenItsSamples) {
  Sampled s;
  BandLimitedField field;
  ASSERT_TRUE(field.FromField(s.mesh, &s.x, nullptr));
  double worst = 0;
  for (double x = -60; x <= 60; x += 3.71) {
    for (double y = -55; y <= 55; y += 4.13) {
      const std::array<Complex, 2> v = field.At(x, y);
      worst = std::max(worst, std::abs(std::complex<double>(v[0]) - Gaussian(x, y)));
      EXPECT_EQ(v[1], Complex{});
    }
  }
  EXPECT_LT(worst, 2e-6);
}

TEST(BandLimitedFieldTest, TakesTheSampleOnASampleAndNothingBeyondTheMesh) {
  Sampled s;
  BandLimitedField field;
  ASSERT_TRUE(field.FromField(s.mesh, nullptr, &s.x));
  EXPECT_EQ(field.At(s.mesh.X(40), s.mesh.Y(29))[1], s.x(40, 29));
  EXPECT_EQ(field.At(s.mesh.X(1) - 0.5 * s.mesh.DX, 0)[1], Complex{});
  EXPECT_EQ(field.At(0, s.mesh.Y(kN) + 0.5 * s.mesh.DY)[1], Complex{});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
