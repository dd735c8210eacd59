// The plot grid against closed forms: a Gaussian's intensity and width, its logarithm, the
// quadratic phase of a defocused beam and the angles of known polarization ellipses.
#include "engine/analysis/plot_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/numbers.h"
#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// A 128 x 128 mesh of 64 wavelengths (DX = 0.5) and a window whose 81 samples fall on pixels.
struct GridFixture : ::testing::Test {
  // With NMAX = 128 over 64 wavelengths the pixels lie at (j - 65) / 2, from -32 to 31.5, so pixel
  // 65 is the origin.
  static constexpr int kMesh = 128;
  // 81 samples over -20..20 are 40 / 80 = 0.5 apart, the mesh's own DX. Every sample therefore
  // meets a pixel and the closed forms can be compared without interpolation error.
  static constexpr int kNdsp = 81;
  static constexpr double kWaist = 8.0;  // 1/e radius of the amplitude

  // Both arrays start dark: the tests that never call Fill rely on Allocate leaving zeros in `a`.
  void SetUp() override {
    mesh.Set(kMesh, kMesh, 64.0f, 64.0f);
    window.XMIN = window.YMIN = -20.0f;
    window.XMAX = window.YMAX = 20.0f;
    a.Allocate(kMesh, kMesh);
    out.Allocate(kNdsp, kNdsp);
  }

  // Fills `a` with f(x, y) at every pixel.
  template <typename F>
  void Fill(F f) {
    // The arrays count from 1, with the first index along X and the second along Y.
    for (int k = 1; k <= kMesh; ++k)
      for (int j = 1; j <= kMesh; ++j) a(j, k) = f(mesh.X(j), mesh.Y(k));
  }

  static double Gaussian(double x, double y) {
    return std::exp(-(x * x + y * y) / (kWaist * kWaist));
  }

  MESH mesh;
  GRAPHIC window;
  ComplexArray a;
  // Sample (i, j) belongs to x = -20 + (i - 1) / 2 and y = -20 + (j - 1) / 2 while the window is
  // the one of SetUp, so (41, 41) is the beam centre.
  RealArray out;
};

TEST_F(GridFixture, GaussianIntensityHasClosedFormPeakAndWidth) {
  Fill([](float x, float y) { return Complex(static_cast<float>(Gaussian(x, y)), 0.0f); });
  const float nviron = 1.5f;
  // The samples are nviron times the squared modulus, so a peak amplitude of 1 must come out as
  // 1.5.
  const Extremes extremes = SampleIntensity(a, nviron, mesh, window, kNdsp, out);
  const int centre = (kNdsp + 1) / 2;
  EXPECT_NEAR(out(centre, centre), nviron, 1e-5);
  EXPECT_NEAR(extremes.maximum, nviron, 1e-5);
  // The darkest samples are the window's corners, where r^2 = 20^2 + 20^2 = 800. The intensity
  // there is 1.5 exp(-25), about 2e-11, so the tolerance really asks for a minimum of practically
  // zero.
  EXPECT_NEAR(extremes.minimum, nviron * std::exp(-2.0 * 800.0 / (kWaist * kWaist)), 1e-6);

  // Half-maximum crossings along the centre row, linearly between samples.
  const double step = 40.0 / (kNdsp - 1);
  // Stays 0 if no pair of samples brackets the half maximum, and the width check below then fails.
  double crossing = 0;
  for (int i = centre; i < kNdsp; ++i) {
    const double here = out(i, centre), next = out(i + 1, centre);
    if (here >= nviron / 2 && next < nviron / 2) {
      // The half maximum falls between x = 4.5 (0.531 of the peak) and x = 5 (0.458). That gives
      // (9 + 0.42) * 0.5 = 4.71 wavelengths from the centre.
      crossing = (i - centre + (here - nviron / 2) / (here - next)) * step;
      break;
    }
  }
  // exp(-2 r^2 / w^2) = 1/2 at r = w sqrt(ln 2 / 2). Twice that is w sqrt(2 ln 2), or 9.42 for w =
  // 8.
  const double fwhm = kWaist * std::sqrt(2.0 * std::log(2.0));
  EXPECT_NEAR(2 * crossing, fwhm, 0.02 * fwhm);
}

TEST_F(GridFixture, LogIntensityFollowsTheGaussianExponentAndStopsAtTheCutoff) {
  Fill([](float x, float y) { return Complex(static_cast<float>(Gaussian(x, y)), 0.0f); });
  Extremes extremes = SampleIntensity(a, 1.0f, mesh, window, kNdsp, out);
  const float scale = 3.0f;
  // The extremes go in with the linear peak, to which the logarithm is relative, and come out as
  // the ends of the logarithmic scale.
  ToLogIntensity(out, kNdsp, scale, extremes);
  EXPECT_EQ(extremes.minimum, -scale);
  EXPECT_EQ(extremes.maximum, 0.0f);
  for (int i = 1; i <= kNdsp; i += 4) {
    const double x = GridPosition(-20.0f, 20.0f, i, kNdsp);
    const double y = 2.5;
    const double expected = -2.0 * (x * x + y * y) / (kWaist * kWaist) / std::log(10.0);
    const int row = 46;  // y = 2.5
    // On this row the cutoff of -3 is reached near |x| = 14.7, so x = 14 still follows the
    // exponent (-2.75) and x = 16 is held at -3. Values within 1e-3 of the cutoff are left
    // unchecked, as rounding may put them on either side.
    if (expected > -scale + 1e-3) {
      EXPECT_NEAR(out(i, row), expected, 1e-4) << "x=" << x;
    } else if (expected < -scale - 1e-3) {
      EXPECT_EQ(out(i, row), -scale) << "x=" << x;
    }
  }
}

// Nothing is filled in, so the peak is 0 and has no logarithm. The conversion must then leave
// samples and extremes alone instead of writing infinities or the cutoff.
TEST_F(GridFixture, DarkComponentKeepsItsLinearValuesUnderTheLogarithm) {
  Extremes extremes = SampleIntensity(a, 1.0f, mesh, window, kNdsp, out);
  ToLogIntensity(out, kNdsp, 4.0f, extremes);
  EXPECT_EQ(extremes.minimum, 0.0f);
  EXPECT_EQ(extremes.maximum, 0.0f);
  EXPECT_EQ(out(1, 1), 0.0f);
}

TEST_F(GridFixture, DefocusedBeamShowsTheQuadraticPhase) {
  // Paraxial curvature of radius R wavelengths: phase pi r^2 / R radians.
  const double radius = 400.0;
  Fill([&](float x, float y) {
    const double r2 = double(x) * x + double(y) * y;
    return Complex(std::polar(Gaussian(x, y), kPi * r2 / radius));
  });
  const Extremes extremes = SamplePhase(a, mesh, window, kNdsp, out);
  for (int i = 1; i <= kNdsp; i += 5) {
    for (int j = 1; j <= kNdsp; j += 7) {
      const double x = GridPosition(-20.0f, 20.0f, i, kNdsp);
      const double y = GridPosition(-20.0f, 20.0f, j, kNdsp);
      // In degrees the phase is 180 r^2 / 400, folded into -180..180. The corner, r^2 = 800, has
      // 360 degrees and folds to 0.
      const double expected = std::remainder(180.0 * (x * x + y * y) / radius, 360.0);
      // The difference is folded as well, so that +180 and -180 count as the same phase.
      EXPECT_NEAR(std::remainder(out(i, j) - expected, 360.0), 0.0, 1e-2) << x << "," << y;
    }
  }
  // The phase passes 180 degrees at r^2 = 400, inside the window, so samples close to both ends of
  // the range must occur.
  EXPECT_GT(extremes.maximum, 170.0f);
  EXPECT_LT(extremes.minimum, -170.0f);
}

TEST_F(GridFixture, PhaseOnTheNegativeRealAxisIsPlus180AndDarkPointsAreZero) {
  // The imaginary part is minus zero on purpose: atan2(-0, -1) is -pi, yet the plot is expected to
  // show +180.
  Fill([](float x, float) { return Complex(x < 0 ? -1.0f : 0.0f, -0.0f); });
  const Extremes extremes = SamplePhase(a, mesh, window, kNdsp, out);
  EXPECT_EQ(out(1, 1), 180.0f);        // x = -20
  EXPECT_EQ(out(kNdsp, kNdsp), 0.0f);  // dark
  EXPECT_EQ(extremes.minimum, 0.0f);
  EXPECT_EQ(extremes.maximum, 180.0f);
}

TEST_F(GridFixture, PointsOffTheMeshAreSkipped) {
  Fill([](float, float) { return Complex(1.0f, 0.0f); });
  window.XMIN = 100.0f;  // every column off the mesh
  window.XMAX = 120.0f;
  // A marker in the output: it survives only if a sample off the mesh is not written at all, not
  // even as zero.
  out(3, 3) = 7.0f;
  const Extremes extremes = SampleIntensity(a, 1.0f, mesh, window, kNdsp, out);
  EXPECT_EQ(out(3, 3), 7.0f);
  // No sample took part, so the extremes keep the values a search for them starts from, with the
  // minimum above the maximum.
  EXPECT_EQ(extremes.maximum, 0.0f);
  EXPECT_EQ(extremes.minimum, kLargestFloat);
}

TEST_F(GridFixture, SamplesBetweenPixelsInterpolateTheSquaredModulus) {
  Fill([](float x, float) { return Complex(x == 0.0f ? 2.0f : 0.0f, 0.0f); });
  window.XMIN = -0.25f;  // a quarter pixel to the left of the origin pixel
  window.XMAX = -0.25f;
  window.YMIN = window.YMAX = 0.0f;
  // Both columns lie at x = -0.25, halfway between the pixels at -0.5 (intensity 0) and 0
  // (intensity 4), so the result is 2. Interpolating the amplitude first would give 1 squared,
  // which is 1.
  SampleIntensity(a, 1.0f, mesh, window, 2, out);
  EXPECT_NEAR(out(1, 1), 0.5f * 4.0f, 1e-6);
}

// Rotation psi and ellipticity chi of E = R(psi) (cos chi, i sin chi).
struct Ellipse {
  // Both in degrees; the tests convert them to radians.
  double psi, chi;
};

class EllipseTest : public ::testing::TestWithParam<Ellipse> {};

TEST_P(EllipseTest, AnglesOfAKnownEllipse) {
  const Ellipse e = GetParam();
  const double p = e.psi * kPi / 180, c = e.chi * kPi / 180;
  const std::complex<double> i(0, 1);
  // The rotation matrix multiplied out: ex = cos psi cos chi - sin psi (i sin chi) and ey = sin
  // psi cos chi + cos psi (i sin chi).
  const std::complex<double> ex = std::cos(p) * std::cos(c) - i * std::sin(p) * std::sin(c);
  const std::complex<double> ey = std::sin(p) * std::cos(c) + i * std::cos(p) * std::sin(c);
  // The common factor 3 changes the power but must not change either angle.
  const auto angles = EllipseAngles(3.0 * ex, 3.0 * ey, 0.25);
  ASSERT_TRUE(angles);
  if (std::abs(std::abs(e.chi) - 45.0) > 1e-9) {  // circular light has no rotation
    EXPECT_NEAR(angles->rotation, e.psi, 1e-4);
  }
  EXPECT_NEAR(angles->ellipticity, e.chi, 1e-4);
}

// Ellipse{90, 5} fixes the end of the rotation range: -90 would name the same axis, but +90 is
// expected.
INSTANTIATE_TEST_SUITE_P(Ellipses, EllipseTest,
                         ::testing::Values(Ellipse{0, 0}, Ellipse{45, 0}, Ellipse{30, 20},
                                           Ellipse{-60, -10}, Ellipse{90, 5}, Ellipse{-89, 44},
                                           Ellipse{0, 45}, Ellipse{0, -45}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("psi", info.param.psi, "chi",
                                                                info.param.chi);
                         });

TEST(EllipseAngles, CircularLightHasNoRotationAndDarkLightNoAngles) {
  const std::complex<double> i(0, 1);
  // A circle has no long axis, so the rotation is set to exactly 0 and not left to rounding.
  EXPECT_EQ(EllipseAngles(1.0, i, 1.0)->rotation, 0.0f);
  EXPECT_NEAR(EllipseAngles(1.0, -i, 1.0)->ellipticity, -45.0f, 1e-5);
  // The result is empty for dark light, so a caller has to test it before reading the angles.
  EXPECT_FALSE(EllipseAngles(1e-5, 0.0, 1.0));  // power 1e-10 in the pixel
}

TEST_F(GridFixture, PolarizationPlotOfAnEllipticalBeamAndItsDarkSurround) {
  const double p = 30 * kPi / 180, c = 20 * kPi / 180;
  const std::complex<float> i(0, 1);
  ComplexArray ay;
  ay.Allocate(kMesh, kMesh);
  for (int k = 1; k <= kMesh; ++k) {
    for (int j = 1; j <= kMesh; ++j) {
      // Light only within 10 wavelengths of the Y axis, so the window's outer columns are dark.
      const float g = std::abs(mesh.X(j)) < 10 ? 1.0f : 0.0f;
      a(j, k) = g * Complex(float(std::cos(p) * std::cos(c)), float(-std::sin(p) * std::sin(c)));
      ay(j, k) = g * Complex(float(std::sin(p) * std::cos(c)), float(std::cos(p) * std::sin(c)));
    }
  }
  RealArray ellipticity;
  ellipticity.Allocate(kNdsp, kNdsp);
  const PolarizationExtremes extremes =
      SamplePolarization(a, true, ay, true, mesh, window, kNdsp, out, ellipticity);
  EXPECT_NEAR(out(41, 41), 30.0f, 1e-3);
  EXPECT_NEAR(ellipticity(41, 41), 20.0f, 1e-3);
  EXPECT_EQ(out(1, 41), 0.0f);  // x = -20: dark
  // The dark samples hold 0 in the output, yet the minimum is 30: they must not enter the
  // extremes, or the color scale would stretch down to 0.
  EXPECT_NEAR(extremes.rotation.minimum, 30.0f, 1e-3);
  EXPECT_NEAR(extremes.ellipticity.maximum, 20.0f, 1e-3);

  // With AY switched off the light is linear along x.
  const PolarizationExtremes linear =
      SamplePolarization(a, true, ay, false, mesh, window, kNdsp, out, ellipticity);
  // `ay` still holds its field, so the zeros show that the flag decides and not the array's
  // contents.
  EXPECT_EQ(linear.rotation.maximum, 0.0f);
  EXPECT_EQ(linear.ellipticity.minimum, 0.0f);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
