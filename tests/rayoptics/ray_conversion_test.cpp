/*
 * Each test writes a field with a known wave-front into AX and AY of a BeamContext, sets the
 * beam's flags and numbers to match, and runs the conversion once. The conversion leaves a ray
 * vector for each mesh point in BX and BY, and the tests divide its components by its length to
 * compare direction cosines with the closed form. FLUX and PEAK are set by the same call, so they
 * are read only after it.
 */
#include "engine/rayoptics/ray_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <ostream>

#include "common/numbers.h"
#include "tests/support/beam_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;
// BX packs the x and y components of a ray as real and imaginary parts; BY packs z and the length
// R0 the same way.
float Rx(const EngineContext& c, int j, int k) { return c.arrays.BX(j, k).real(); }
float Ry(const EngineContext& c, int j, int k) { return c.arrays.BX(j, k).imag(); }
float Rz(const EngineContext& c, int j, int k) { return c.arrays.BY(j, k).real(); }
float R0(const EngineContext& c, int j, int k) { return c.arrays.BY(j, k).imag(); }

bool Convert(EngineContext& c, bool keepOutside) {
  return ConvertFieldToRays(c.mesh, c.beamst, c.bstats, c.arrays, keepOutside);
}

// exp(2 pi i s x): every ray leans by the direction cosine s.
struct Tilt {
  int cycles;  // s = cycles / LMAX
  bool alongY;
};
void PrintTo(const Tilt& t, std::ostream* os) {
  *os << t.cycles << " cycles along " << (t.alongY ? "Y" : "X");
}

class TiltedPlaneWave : public ::testing::TestWithParam<Tilt> {};

TEST_P(TiltedPlaneWave, RaysLeanByTheDirectionCosine) {
  constexpr float kLength = 32;
  auto context = BeamContext(64, 64, 64, kLength, kLength, true);
  EngineContext& c = *context;
  // Whole cycles over LMAX make the wave repeat from one mesh edge to the other. Three cycles over
  // 32 give s = 0.09375.
  const double s = GetParam().cycles / double(kLength);
  c.beamst.AXON = !GetParam().alongY;
  c.beamst.AYON = GetParam().alongY;
  // The polarization lies in the plane of the tilt, so the wave also has a z component and its
  // full |E|^2 is 1/w^2 times that of the stored sample. That is why the flux below is L^2/w: for
  // -7 cycles, 1024 / 0.9758 = 1049.4.
  ComplexArray& field = GetParam().alongY ? c.arrays.AY : c.arrays.AX;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const double t = GetParam().alongY ? c.mesh.Y(k) : c.mesh.X(j);
      field(j, k) = Complex(std::polar(1.0, kTwoPi * s * t));
    }
  }
  ASSERT_TRUE(Convert(c, false));
  EXPECT_TRUE(c.beamst.RAYSON);
  EXPECT_TRUE(c.beamst.AZON);
  const double w = std::sqrt(1 - s * s);
  // The strides keep the edges in the check: k runs 1, 8, ... 64 and so reaches the last row.
  for (int k = 1; k <= 64; k += 7) {
    for (int j = 1; j <= 64; j += 5) {
      const double along = GetParam().alongY ? Ry(c, j, k) : Rx(c, j, k);
      const double across = GetParam().alongY ? Rx(c, j, k) : Ry(c, j, k);
      EXPECT_NEAR(along / R0(c, j, k), s, 1e-4) << j << "," << k;
      EXPECT_EQ(across, 0.0f);
      EXPECT_NEAR(Rz(c, j, k) / R0(c, j, k), w, 1e-4);
    }
  }
  // Plane-wave power crossing the XY plane: NVIRON |E|^2 / w per unit area times w.
  EXPECT_NEAR(c.bstats.FLUX, kLength * kLength / w, 1e-3 * kLength * kLength);
}

INSTANTIATE_TEST_SUITE_P(Directions, TiltedPlaneWave,
                         ::testing::Values(Tilt{0, false}, Tilt{3, false}, Tilt{-7, false},
                                           Tilt{5, true}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so -7 along
                           // X becomes Xminus7.
                           return std::string(info.param.alongY ? "Y" : "X") +
                                  (info.param.cycles < 0 ? "minus" : "") +
                                  std::to_string(std::abs(info.param.cycles));
                         });

TEST(RayConversion, UniformPlaneWaveGivesAxialRays) {
  auto context = BeamContext(32, 32, 32, 16, 16, true);
  EngineContext& c = *context;
  c.beamst.AXON = true;
  c.beamst.NVIRON = 1.5f;
  for (int k = 1; k <= 32; ++k) {
    // |E|^2 is 0.36 + 0.64 = 1, so the expected ray length is NVIRON alone, 1.5.
    for (int j = 1; j <= 32; ++j) c.arrays.AX(j, k) = Complex(0.6f, -0.8f);
  }
  ASSERT_TRUE(Convert(c, false));
  for (int k = 1; k <= 32; ++k) {
    for (int j = 1; j <= 32; ++j) {
      ASSERT_EQ(Rx(c, j, k), 0.0f);
      ASSERT_EQ(Ry(c, j, k), 0.0f);
      ASSERT_EQ(Rz(c, j, k), R0(c, j, k));
      ASSERT_NEAR(R0(c, j, k), 1.5, 1e-5);  // NVIRON |E|^2
    }
  }
  EXPECT_NEAR(c.bstats.PEAK, 1.5, 1e-5);
}

// A Gaussian of waist w on a sphere of radius 1/CR about (XC, YC): the rays point away from the
// sphere's centre, (x - XC)/r with r the distance to it, whether the curvature is multiplied into
// the samples or kept beside them.
class SphericalWave : public ::testing::TestWithParam<bool> {};

TEST_P(SphericalWave, RaysPointFromTheCentreOfCurvature) {
  const bool keepOutside = GetParam();
  auto context = BeamContext(128, 128, 128, 96, 96, true);
  EngineContext& c = *context;
  constexpr double kRadius = 300, kWaist = 12, kXc = 6, kYc = -4;
  c.beamst.AXON = true;
  c.bstats.DIAM = 2 * kWaist;
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) {
      const double x = c.mesh.X(j), y = c.mesh.Y(k);
      const double rho2 = (x - kXc) * (x - kXc) + (y - kYc) * (y - kYc);
      const double amplitude = std::exp(-(x * x + y * y) / (kWaist * kWaist));
      // Lengths are in wavelengths, so the distance to the centre is the phase in cycles. Its
      // slope along x is (x - XC)/r, the cosine expected below; at x = -12, y = 0 that is
      // -18/300.57 = -0.0599.
      const double phase = keepOutside ? 0.0 : std::sqrt(kRadius * kRadius + rho2);
      c.arrays.AX(j, k) = Complex(std::polar(amplitude, kTwoPi * phase));
    }
  }
  // CR stays unset when the phase is already in the samples, or the curvature would be counted
  // twice.
  if (keepOutside) {
    c.beamst.CR = 1.0 / kRadius;
    c.beamst.XC = kXc;
    c.beamst.YC = kYc;
  }
  const ComplexArray before = c.arrays.AX;
  ASSERT_TRUE(Convert(c, keepOutside));
  for (int k = 1; k <= 128; k += 3) {
    for (int j = 1; j <= 128; j += 3) {
      const double x = c.mesh.X(j), y = c.mesh.Y(k);
      // Outside the waist the intensity soon falls towards nothing (about e^-64 in the mesh
      // corner), and the ratio to R0 would be rounding noise.
      if (x * x + y * y > kWaist * kWaist) continue;
      const double r = std::sqrt(kRadius * kRadius + (x - kXc) * (x - kXc) + (y - kYc) * (y - kYc));
      EXPECT_NEAR(Rx(c, j, k) / R0(c, j, k), (x - kXc) / r, 1e-3) << j << "," << k;
      EXPECT_NEAR(Ry(c, j, k) / R0(c, j, k), (y - kYc) / r, 1e-3) << j << "," << k;
    }
  }
  // The samples come back as they were.
  for (int k = 1; k <= 128; k += 9) {
    // Equality is exact, so samples that come back with even a rounding error fail.
    for (int j = 1; j <= 128; j += 9) ASSERT_EQ(c.arrays.AX(j, k), before(j, k));
  }
}

INSTANTIATE_TEST_SUITE_P(Curvature, SphericalWave, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "KeptOutside" : "MultipliedIn");
                         });

TEST(RayConversion, FluxOfANarrowBeamIsItsPower) {
  auto context = BeamContext(64, 64, 64, 64, 64, true);
  EngineContext& c = *context;
  c.beamst.AXON = c.beamst.AYON = true;
  double power = 0;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const double x = c.mesh.X(j), y = c.mesh.Y(k);
      const float g = static_cast<float>(std::exp(-(x * x + y * y) / 64.0));
      c.arrays.AX(j, k) = Complex(g, 0);
      c.arrays.AY(j, k) = Complex(0, 0.5f * g);
      // The intensities add as 1 + 0.5^2 = 1.25 whatever the phase between AX and AY. The sum
      // leaves out the 1/w of leaning waves, which the tolerance covers because so wide a Gaussian
      // spreads very little.
      power += 1.25 * g * g * c.mesh.DX * c.mesh.DY;
    }
  }
  ASSERT_TRUE(Convert(c, false));
  EXPECT_NEAR(c.bstats.FLUX, power, 5e-3 * power);
  EXPECT_NEAR(c.bstats.PEAK, 1.25 * (1 + 0.0), 0.01);
  EXPECT_EQ(c.bstats.XPEAK, 0.0f);
  EXPECT_EQ(c.bstats.YPEAK, 0.0f);
}

TEST(RayConversion, RefusedWithoutRayArrays) {
  // The last argument is true in the other tests; with false the conversion must report failure
  // and leave RAYSON off.
  auto context = BeamContext(16, 16, 16, 8, 8, false);
  context->beamst.AXON = true;
  EXPECT_FALSE(Convert(*context, false));
  EXPECT_FALSE(context->beamst.RAYSON);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
