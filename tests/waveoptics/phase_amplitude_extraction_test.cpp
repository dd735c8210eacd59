/*
 * Checks three operations that change a complex field in place: dropping its phase, levelling its
 * magnitude to a given power, and conjugating it. Each test builds its own tilted beam; those that
 * compare samples copy the array first, since the call overwrites it.
 */
#include "engine/waveoptics/phase_amplitude_extraction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/gaussian_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

struct Field {
  MESH mesh;
  ComplexArray a;
  Field() {
    mesh.Set(64, 64, 64, 64);
    EXPECT_TRUE(a.Allocate(64, 64));
    // A tilted Gaussian: every sample has a phase of its own.
    testing::FillGaussianWaist(mesh, a, 6, 2, -1, 0.1);
  }
  // Integrates |a|^2 over the mesh area and scales it by `nviron`; the sum is in double, so that
  // 4096 additions stay well below the 3e-6 tolerance of the caller.
  double Power(float nviron) const {
    double sum = 0;
    for (int k = 1; k <= 64; ++k) {
      for (int j = 1; j <= 64; ++j) sum += std::norm(a(j, k));
    }
    return nviron * mesh.DX * mesh.DY * sum;
  }
};

TEST(PhaseAmplitudeTest, RemovingThePhaseKeepsTheMagnitudes) {
  Field f;
  const ComplexArray before = f.a;
  RemovePhase(f.a);
  for (int j : {20, 33, 40}) {
    EXPECT_EQ(f.a(j, 30).imag(), 0.0f);
    EXPECT_FLOAT_EQ(f.a(j, 30).real(), std::abs(before(j, 30)));
  }
}

TEST(PhaseAmplitudeTest, FlattenedBeamHasOneMagnitudeItsPhaseAndTheGivenPower) {
  for (const float nviron : {1.0f, 1.5f}) {
    Field f;
    const ComplexArray before = f.a;
    ASSERT_TRUE(FlattenAmplitude(f.a, f.mesh, nviron, 3.0f));
    EXPECT_NEAR(f.Power(nviron), 3.0, 3e-6);
    // One pixel supplies the common magnitude; the power check above fixes its absolute value.
    const float level = std::abs(f.a(33, 33));
    for (int j = 1; j <= 64; j += 7) {
      const Complex old = before(j, 20);
      if (std::abs(old) > 1e-5f) {
        EXPECT_NEAR(std::abs(f.a(j, 20)), level, 1e-6f * level);
        // The argument of the quotient compares phases without a jump where they wrap at pi.
        EXPECT_NEAR(std::arg(f.a(j, 20) / old), 0, 1e-5);
      } else {
        EXPECT_EQ(f.a(j, 20), Complex{});
      }
    }
  }
}

TEST(PhaseAmplitudeTest, FlatteningNothingReportsAnAbsentComponent) {
  Field f;
  // Samples exactly at the 1e-5 cutoff count as dark, which leaves no pixel to carry the power.
  std::fill_n(f.a.data(), f.a.size(), Complex(1e-5f, 0));
  EXPECT_FALSE(FlattenAmplitude(f.a, f.mesh, 1, 1));
}

TEST(PhaseAmplitudeTest, ConjugatingTwiceGivesTheBeamBack) {
  Field f;
  const ComplexArray before = f.a;
  ConjugateWavefront(f.a);
  EXPECT_EQ(f.a(30, 31), std::conj(before(30, 31)));
  ConjugateWavefront(f.a);
  EXPECT_EQ(f.a(30, 31), before(30, 31));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
