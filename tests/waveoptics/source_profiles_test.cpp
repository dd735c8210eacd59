/*
 * Checks source beams against closed forms worked out in double precision. The first tests
 * evaluate one profile at a time through reference::EvaluateProfile at the points of kPoints. The
 * next ones check values derived ahead of a fill: the waists and q of a laser diode, the
 * polarization vector, and the ellipse of a general Gaussian. The FillFixture tests then hand an
 * IncidentBeam to FillIncidentBeam and read back the samples in ax and ay and the fields of
 * beamst. A laser diode has to pass through MakeLaserDiodeBeam first, as a default one is refused.
 */
#include "engine/waveoptics/source_profiles.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>

#include "common/numbers.h"
#include "engine/waveoptics/aberration_phase.h"
#include "engine/waveoptics/source_profiles_reference.h"
#include "tests/support/case_names.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using CDouble = std::complex<double>;
constexpr double kDeg = kPi / 180;

// The tolerance is absolute and applies to each part separately. Callers scale it themselves when
// the expected value is far from 1.
void ExpectComplexNear(Complex actual, CDouble expected, double tolerance) {
  EXPECT_NEAR(actual.real(), expected.real(), tolerance);
  EXPECT_NEAR(actual.imag(), expected.imag(), tolerance);
}

// The origin catches profiles whose polar angle is undefined there. The others have unequal
// coordinates in three different quadrants, so swapped axes or a turn in the wrong direction
// change the result.
const std::pair<float, float> kPoints[] = {{0, 0}, {0.7f, -0.2f}, {-1.3f, 2.1f}, {2.5f, 1.5f}};

TEST(SourceProfiles, SimpleGaussianIsRotatedEllipseWhicheverWayRadiiCome) {
  const double th = 30 * kDeg;
  // Both orders must give the same ellipse: the angle of 30 degrees belongs to the larger radius,
  // hence u^2 over 3^2 = 9 and v^2 over 1.5^2 = 2.25.
  for (const SimpleGaussian sg : {SimpleGaussian{1.5f, 3.0f, 30}, SimpleGaussian{3.0f, 1.5f, 30}}) {
    for (const auto& [x, y] : kPoints) {
      const double u = x * std::cos(th) + y * std::sin(th), v = y * std::cos(th) - x * std::sin(th);
      ExpectComplexNear(reference::EvaluateProfile(sg, x, y), std::exp(-u * u / 9 - v * v / 2.25),
                        1e-6);
    }
  }
}

TEST(SourceProfiles, GeneralGaussianIsTheComplexQuadraticExponential) {
  const GeneralGaussian gg{{0.3f, 0.1f}, {-0.05f, 0.2f}, {0.2f, -0.3f}};
  for (const auto& [x, y] : kPoints) {
    // The cross term counts twice, as in the quadratic form a x^2 + 2 b x y + c y^2. The real
    // parts give 0.3 * 0.2 - 0.05^2 > 0, so the profile decays in every direction.
    const CDouble q = CDouble(0.3, 0.1) * double(x * x) +
                      2.0 * CDouble(-0.05, 0.2) * double(x * y) +
                      CDouble(0.2, -0.3) * double(y * y);
    ExpectComplexNear(reference::EvaluateProfile(gg, x, y), std::exp(-kPi * q), 2e-6);
  }
}

TEST(SourceProfiles, LaguerreGaussianClosedForms) {
  const double r0 = 1.6, th = 20 * kDeg;
  for (const auto& [x, y] : kPoints) {
    const double rho2 = (x * x + y * y) / (r0 * r0);
    // The angle chosen at the origin has no effect on lg12, because its factor rho2 is zero there.
    const double phi = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x);
    // Nr = Na = 0: the plain Gaussian.
    ExpectComplexNear(reference::EvaluateProfile(LaguerreGaussian{0, 0, 1.6f, 20}, x, y),
                      std::exp(-rho2), 1e-6);
    // Nr = 1, Na = 2: L_1^2(t) / C(3, 1) = 1 - t/3 with t = 2 rho^2.
    const CDouble lg12 =
        rho2 * (1 - 2 * rho2 / 3) * std::exp(-rho2) * std::polar(1.0, 2 * (phi - th));
    // The magnitude is round, so the 20 degree turn shows only in the phase, which it shifts by Na
    // * 20 = 40 degrees.
    ExpectComplexNear(reference::EvaluateProfile(LaguerreGaussian{1, 2, 1.6f, 20}, x, y), lg12,
                      2e-6);
    // Na = -1 winds the other way with the same magnitude.
    const Complex plus = reference::EvaluateProfile(LaguerreGaussian{2, 1, 1.6f, 20}, x, y);
    const Complex minus = reference::EvaluateProfile(LaguerreGaussian{2, -1, 1.6f, 20}, x, y);
    // The radial part is real and depends on |Na|, while the phase Na * (phi - th) changes sign
    // with Na, so the two values are complex conjugates even with the axes turned.
    ExpectComplexNear(minus, std::conj(CDouble(plus)), 1e-6);
  }
}

TEST(SourceProfiles, HermiteGaussianClosedForms) {
  const double th = 30 * kDeg;
  for (const auto& [x, y] : kPoints) {
    const double xi = x / 1.2, zeta = y / 0.8;
    ExpectComplexNear(reference::EvaluateProfile(HermiteGaussian{1, 1, 1.2f, 0.8f, 0}, x, y),
                      xi * zeta * std::exp(-xi * xi - zeta * zeta), 1e-6);
    // Nx = 2, Ny = 1 along axes turned by 30 degrees: (1 - 4 xi^2) zeta exp(-xi^2 - zeta^2).
    const double u = (x * std::cos(th) + y * std::sin(th)) / 1.2;
    const double v = (y * std::cos(th) - x * std::sin(th)) / 0.8;
    // The expected forms fix the normalization: order 2 is 1 at the centre and order 1 has slope 1
    // there, unlike the raw Hermite polynomials.
    ExpectComplexNear(reference::EvaluateProfile(HermiteGaussian{2, 1, 1.2f, 0.8f, 30}, x, y),
                      (1 - 4 * u * u) * v * std::exp(-u * u - v * v), 2e-6);
  }
}

TEST(LaserDiode, WaistsBeamParametersApertureAndPolarization) {
  LaserDiodeBeam ld;
  // The angles are given as 30 and 10, but w1 below goes with 10 degrees and w2 with 30, so the
  // wider waist comes first. The delta given as -4 is held as 4.
  ASSERT_EQ(MakeLaserDiodeBeam({30, 10, -4, 25, 500}, ld), SourceStatus::kOk);
  EXPECT_EQ(ld.input.delta, 4.0f);
  // A Gaussian of 1/e amplitude waist w spreads with FWHM angle 2 atan(sqrt(2 ln2) / (2 pi w)).
  const double perAngle = std::sqrt(2 * std::log(2.0)) / (2 * kPi);
  EXPECT_NEAR(ld.w1, perAngle / std::tan(10 * kDeg / 2), 2e-4 * ld.w1);
  EXPECT_NEAR(ld.w2, perAngle / std::tan(30 * kDeg / 2), 2e-4 * ld.w2);
  // Each waist is carried over its own distance, 500 + 4/2 = 502 and 500 - 4/2 = 498, and the term
  // pi / 500 takes off the common curvature of radius 500. The imaginary parts nearly cancel
  // (about 3e-5 is left of 6.3e-3 in q1), so the tolerance is scaled by pi / 500 as well as by the
  // small result.
  const CDouble q1 = 1.0 / CDouble(double(ld.w1) * ld.w1, 502 / kPi) + CDouble(0, kPi / 500);
  const CDouble q2 = 1.0 / CDouble(double(ld.w2) * ld.w2, 498 / kPi) + CDouble(0, kPi / 500);
  ExpectComplexNear(ld.q1, q1, 1e-5 * (std::abs(q1) + kPi / 500));
  ExpectComplexNear(ld.q2, q2, 1e-5 * (std::abs(q2) + kPi / 500));
  // The amplitude falls as exp(-Re(q) r^2), so five 1/e radii of the wider axis leave exp(-25) at
  // the edge. Far from the waist the wider axis is that of the narrower waist: here Re(q2) is the
  // smaller one, and ra is about 1133.
  EXPECT_NEAR(ld.ra, 5 / std::sqrt(std::min(q1.real(), q2.real())), 1e-4 * ld.ra);
  EXPECT_TRUE(ld.polarization.AXON && ld.polarization.AYON);
  ExpectComplexNear(ld.polarization.PX, std::cos(25 * kDeg), 1e-6);
  ExpectComplexNear(ld.polarization.PY, std::sin(25 * kDeg), 1e-6);

  // With a distance of 0 the term pi / distance has no value, so this case must yield the waist
  // itself: q = 1 / w^2, exactly real, with a flat phase.
  ASSERT_EQ(MakeLaserDiodeBeam({12, 12, 0, 0, 0}, ld), SourceStatus::kOk);
  EXPECT_EQ(ld.w1, ld.w2);
  EXPECT_FLOAT_EQ(ld.q1.real(), 1 / (ld.w1 * ld.w1));
  EXPECT_EQ(ld.q1.imag(), 0.0f);
  EXPECT_EQ(reference::EvaluateProfile(ld, 1.3f, -0.4f).imag(), 0.0f);
  EXPECT_TRUE(ld.polarization.AXON && !ld.polarization.AYON);
  ASSERT_EQ(MakeLaserDiodeBeam({12, 12, 0, 90, 0}, ld), SourceStatus::kOk);
  EXPECT_TRUE(!ld.polarization.AXON && ld.polarization.AYON);

  // The waist goes as 1 / tan(angle / 2), which is unbounded at 0 and zero at 180, so both ends
  // are excluded. A NaN compares false with everything, so a test such as angle <= 0 would let it
  // through.
  for (const LaserDiode bad :
       {LaserDiode{0, 10, 0, 0, 0}, LaserDiode{10, 180, 0, 0, 0}, LaserDiode{-5, 10, 0, 0, 0},
        LaserDiode{std::nanf(""), 10, 0, 0, 0}}) {
    EXPECT_EQ(MakeLaserDiodeBeam(bad, ld), SourceStatus::kBadAngle);
  }
  // The angles are valid, but Re(q) falls as the inverse square of the distance, to about 1e-75
  // here. That is far below the smallest float, so no usable aperture follows from it.
  EXPECT_EQ(MakeLaserDiodeBeam({10, 10, 0, 0, 1e38f}, ld), SourceStatus::kBadAperture);
}

struct PolarizationCase {
  float rho, eta;
};
class PolarizationStokes : public ::testing::TestWithParam<PolarizationCase> {};

// The Stokes parameters of (PX, PY) are those of an ellipse with azimuth Rho and ellipticity Eta:
// S1 = cos 2Eta cos 2Rho, S2 = cos 2Eta sin 2Rho, S3 = sin 2Eta (Eta > 0: Y leads X).
TEST_P(PolarizationStokes, DescribeTheEllipseOfRhoAndEta) {
  const auto [rho, eta] = GetParam();
  const PolarizationState p = ComputePolarizationState(rho, eta);
  const CDouble px(p.PX), py(p.PY);
  EXPECT_NEAR(std::norm(px) + std::norm(py), 1.0, 2e-6);
  // The phase of this product is the lead of Y over X, so twice its real part is S2 and twice its
  // imaginary part is S3. For Rho = Eta = 45 it is i/2, giving S2 = 0 and S3 = 1.
  const CDouble cross = std::conj(px) * py;
  EXPECT_NEAR(std::norm(px) - std::norm(py), std::cos(2 * eta * kDeg) * std::cos(2 * rho * kDeg),
              2e-6);
  EXPECT_NEAR(2 * cross.real(), std::cos(2 * eta * kDeg) * std::sin(2 * rho * kDeg), 2e-6);
  EXPECT_NEAR(2 * cross.imag(), std::sin(2 * eta * kDeg), 2e-6);
  // A component counts as on only above 1e-5. At Rho = 90 rounding may leave a tiny PX, which must
  // not switch the X component on.
  EXPECT_EQ(p.AXON, std::abs(px) > 1e-5);
  EXPECT_EQ(p.AYON, std::abs(py) > 1e-5);
}

// The cases reach all four quadrants of Rho, a negative angle, and the circular ends Eta = 45 and
// -45, where S1 and S2 vanish whatever Rho is.
INSTANTIATE_TEST_SUITE_P(States, PolarizationStokes,
                         ::testing::Values(PolarizationCase{0, 0}, PolarizationCase{90, 0},
                                           PolarizationCase{120, 0}, PolarizationCase{200, 0},
                                           PolarizationCase{30, 20}, PolarizationCase{60, -35},
                                           PolarizationCase{100, 10}, PolarizationCase{170, -5},
                                           PolarizationCase{250, 40}, PolarizationCase{300, -44},
                                           PolarizationCase{330, 15}, PolarizationCase{45, 45},
                                           PolarizationCase{133, -45}, PolarizationCase{180, 12},
                                           PolarizationCase{270, -12}, PolarizationCase{-30, 10}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and needs them unique, so a value such as -35 cannot go in as
                           // printed.
                           return ::lumavert::testing::CaseName("rho", info.param.rho, "eta",
                                                                info.param.eta);
                         });

TEST(PolarizationState, NamedCases) {
  const PolarizationState x = ComputePolarizationState(0, 0);
  EXPECT_EQ(x.PX, Complex(1.0f));
  EXPECT_TRUE(x.AXON && !x.AYON);
  const PolarizationState y = ComputePolarizationState(90, 0);
  EXPECT_NEAR(std::abs(y.PX), 0, 1e-7);
  EXPECT_NEAR(std::abs(y.PY - Complex(1.0f)), 0, 1e-7);
  EXPECT_TRUE(!y.AXON && y.AYON);
  // Rho is brought into the range from 0 up to but not including 360: -30 becomes 330 and 360
  // becomes 0.
  EXPECT_FLOAT_EQ(ComputePolarizationState(-30, 0).rho, 330.0f);
  EXPECT_EQ(ComputePolarizationState(360, 0).rho, 0.0f);
  // The Stokes parameters are the same for Rho and Rho + 180, so the signs of PX and PY have to be
  // checked directly, here and for 200 degrees, where both are negative.
  const PolarizationState p120 = ComputePolarizationState(120, 0);
  EXPECT_NEAR(std::abs(p120.PX - Complex(-0.5f)), 0, 1e-6);
  EXPECT_NEAR(std::abs(p120.PY - Complex(std::sqrt(3.0f) / 2)), 0, 1e-6);
  const PolarizationState p200 = ComputePolarizationState(200, 0);
  EXPECT_NEAR(std::abs(CDouble(p200.PX) - std::cos(200 * kDeg)), 0, 1e-6);
  EXPECT_NEAR(std::abs(CDouble(p200.PY) - std::sin(200 * kDeg)), 0, 1e-6);
  // For circular light only the ratio is compared, since a phase common to PX and PY may vary with
  // Rho.
  for (const float rho : {10.0f, 100.0f, 200.0f, 300.0f}) {
    const PolarizationState c = ComputePolarizationState(rho, 45);
    EXPECT_NEAR(std::abs(c.PY / c.PX - Complex(0, 1)), 0, 1e-6);  // Y leads X by 90 degrees
  }
}

// The orientation psi is in degrees and the widths are full widths at half maximum of the
// intensity, the smaller one first.
struct EllipseCase {
  double psi, minorWidth, majorWidth;
};
class GeneralGaussianEllipse : public ::testing::TestWithParam<EllipseCase> {};

// exp(-2 pi mu s^2) falls to 1/2 at s = sqrt(ln2 / (2 pi mu)): building a, b, c from a turned
// diagonal form with those widths must report the same orientation and widths.
TEST_P(GeneralGaussianEllipse, ReportsOrientationAndHalfMaximumWidths) {
  const EllipseCase c = GetParam();
  // Solves the half-maximum condition for mu with s = width / 2. A width of 2 gives ln2 / (2 pi) =
  // 0.1103, and a width of 1 gives four times that.
  const auto mu = [](double width) { return std::log(2.0) / (2 * kPi * width * width / 4); };
  const double along = mu(c.majorWidth), across = mu(c.minorWidth), t = c.psi * kDeg;
  // Turns the diagonal form by psi. For psi = 45 and widths 1 and 2, along = 0.1103 and across =
  // 0.4413, so a = cc = 0.2758 and b = -0.1655. The wider direction has the smaller mu, which
  // makes b negative for psi between 0 and 90.
  const double a = along * std::cos(t) * std::cos(t) + across * std::sin(t) * std::sin(t);
  const double cc = along * std::sin(t) * std::sin(t) + across * std::cos(t) * std::cos(t);
  const double b = (along - across) * std::sin(t) * std::cos(t);
  // The imaginary part 0.3 in a only bends the phase, so it must not alter the reported ellipse.
  const GaussianEllipse e =
      EllipseOf({Complex(float(a), 0.3f), Complex(float(b)), Complex(float(cc))});
  EXPECT_NEAR(e.psi, c.psi, 1e-3);
  EXPECT_NEAR(e.minorWidth, c.minorWidth, 1e-5 * c.minorWidth);
  EXPECT_NEAR(e.majorWidth, c.majorWidth, 1e-4 * c.majorWidth);
}

// At 45 and -45 degrees a equals cc, so a formula dividing by a - cc would fail there. The case of
// 90 fixes which of the equivalent angles 90 and -90 is reported.
INSTANTIATE_TEST_SUITE_P(Ellipses, GeneralGaussianEllipse,
                         ::testing::Values(EllipseCase{0, 1, 2}, EllipseCase{30, 0.5, 1.5},
                                           EllipseCase{60, 1, 3}, EllipseCase{-30, 2, 2.5},
                                           EllipseCase{-60, 0.7, 1.2}, EllipseCase{45, 1, 2},
                                           EllipseCase{-45, 1, 2}, EllipseCase{90, 1, 4}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("psi", info.param.psi, "widths",
                                                                info.param.minorWidth,
                                                                info.param.majorWidth);
                         });

TEST(GeneralGaussianEllipse, RoundAndUnboundedCases) {
  // A round beam has no preferred direction, so psi is 0 by convention. Both widths are 2 *
  // sqrt(ln2 / (2 pi)) = 0.6643.
  const GaussianEllipse round = EllipseOf({Complex(1), Complex(0), Complex(1)});
  EXPECT_EQ(round.psi, 0.0f);
  EXPECT_NEAR(round.minorWidth, 2 * std::sqrt(std::log(2.0) / (2 * kPi)), 1e-6);
  EXPECT_NEAR(round.majorWidth, 0.6643, 1e-4);
  // With c = 0 the beam does not decay along y, and the unbounded width is reported as FLT_MAX.
  EXPECT_EQ(EllipseOf({Complex(1), Complex(0), Complex(0)}).majorWidth, FLT_MAX);
}

// GoogleTest builds a new fixture for each test, so changes to the mesh or beam do not carry over.
// The 130 by 130 arrays are larger than the 128 by 100 mesh, so array and mesh dimensions cannot
// be mixed up unnoticed.
struct FillFixture : ::testing::Test {
  MESH mesh;
  BEAMST beamst;
  ABERR aberr;
  ComplexArray ax, ay;
  void SetUp() override {
    mesh.Set(128, 100, 256.0f, 200.0f);  // DX = DY = 2
    beamst.NVIRON = 1.3f;
    // The name is padded with blanks to seven characters, the length of "Zernike".
    aberr.ABTYPE = "None   ";
    ASSERT_TRUE(ax.Allocate(130, 130));
    ASSERT_TRUE(ay.Allocate(130, 130));
  }
  // Sums |A|^2 over both components, with indices starting at 1, times the index and the pixel
  // area: 1.3 * 2 * 2 = 5.2 per unit of the sum.
  double Power() const {
    double sum = 0;
    for (int k = 1; k <= mesh.NMAY; ++k)
      for (int j = 1; j <= mesh.NMAX; ++j) sum += std::norm(ax(j, k)) + std::norm(ay(j, k));
    return sum * beamst.NVIRON * mesh.DX * mesh.DY;
  }
};

TEST_F(FillFixture, UniformBeamIsFlatInsideTheApertureAndOfUnitPower) {
  IncidentBeam beam{UniformBeam{}, 50, 10, -20, ComputePolarizationState(30, 10)};
  // A leftover curvature, which the fill must reset to 0 for a beam that has none.
  beamst.CR = 3;
  ASSERT_EQ(FillIncidentBeam(beam, aberr, mesh, beamst, ax, ay), SourceStatus::kOk);
  EXPECT_NEAR(Power(), 1.0, 1e-5);
  EXPECT_TRUE(beamst.AXON && beamst.AYON);
  EXPECT_EQ(beamst.CR, 0.0);
  EXPECT_EQ(beamst.XC, 0.0f);
  // Negative means that no sample inside the aperture has been met yet; the first one found
  // becomes the reference for the rest.
  double inside = -1;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const double dx = mesh.X(j) - 10, dy = mesh.Y(k) + 20;
      const double intensity = std::norm(ax(j, k)) + std::norm(ay(j, k));
      // The aperture radius is 50, so 2500 is its square. The edge is hard: samples beyond it must
      // be exactly zero, and a sample at distance 50 counts as inside.
      if (dx * dx + dy * dy > 2500) {
        ASSERT_EQ(intensity, 0.0);
        continue;
      }
      if (inside < 0) inside = intensity;
      ASSERT_NEAR(intensity, inside, 1e-6 * inside);
      ASSERT_NEAR(std::abs(ay(j, k) / ax(j, k) - beam.polarization.PY / beam.polarization.PX), 0,
                  1e-5);
    }
  }
}

TEST_F(FillFixture, ZernikeDefocusPutsItsPhaseOnTheProfile) {
  aberr.ABTYPE = "Zernike";
  aberr.coefficients[kC20] = 0.3f;
  IncidentBeam beam{SimpleGaussian{20, 30, 0}, 60, 0, 0, ComputePolarizationState(0, 0)};
  ASSERT_EQ(FillIncidentBeam(beam, aberr, mesh, beamst, ax, ay), SourceStatus::kOk);
  EXPECT_TRUE(beamst.AXON && !beamst.AYON);
  // The centre sample carries the defocus phase 2 pi * 0.3 * (0 - 1) = -0.6 pi, so only its
  // magnitude serves as the amplitude scale below.
  const Complex centre = ax(mesh.NMAXH + 1, mesh.NMAYH + 1);
  for (const auto& [j, k] : {std::pair{70, 55}, std::pair{50, 40}, std::pair{88, 62}}) {
    // The Zernike radius is measured in units of the aperture radius, 60^2 = 3600, and not of the
    // Gaussian radii, whose squares are 900 and 400.
    const double x = mesh.X(j), y = mesh.Y(k), rho2 = (x * x + y * y) / 3600;
    const CDouble expected = CDouble(std::abs(centre)) * std::exp(-x * x / 900 - y * y / 400) *
                             std::polar(1.0, 2 * kPi * 0.3 * (2 * rho2 - 1));
    ExpectComplexNear(ax(j, k), expected, 1e-5 * std::abs(centre));
  }
}

TEST_F(FillFixture, LaserDiodeCarriesItsCurvatureAboutTheCentre) {
  LaserDiodeBeam ld;
  ASSERT_EQ(MakeLaserDiodeBeam({20, 40, 2, 90, 500}, ld), SourceStatus::kOk);
  // The aperture of 0 and the empty polarization are accepted here because the laser diode brings
  // its own; its 90 degrees leave only Y on.
  IncidentBeam beam{ld, 0, 3, -4, {}};
  ASSERT_EQ(FillIncidentBeam(beam, aberr, mesh, beamst, ax, ay), SourceStatus::kOk);
  EXPECT_TRUE(!beamst.AXON && beamst.AYON);
  // The curvature taken out of q1 and q2 is recorded here, about the beam centre. The two must
  // stay in step, or the curvature would be lost or counted twice.
  EXPECT_DOUBLE_EQ(beamst.CR, 1.0 / 500);
  EXPECT_EQ(beamst.XC, 3.0f);
  EXPECT_EQ(beamst.YC, -4.0f);
}

TEST_F(FillFixture, UndefinedCasesReturnAStatusAndLeaveTheBeamAlone) {
  // A marker value and a cleared flag, checked after all the calls, show that a refused fill
  // writes neither samples nor flags.
  ax(5, 5) = 42.0f;
  beamst.AXON = false;
  // Captures by reference, so the later changes to the index and the mesh reach the calls that
  // follow them.
  const auto fill = [&](const IncidentBeam& beam) {
    return FillIncidentBeam(beam, aberr, mesh, beamst, ax, ay);
  };
  const PolarizationState p = ComputePolarizationState(0, 0);
  EXPECT_EQ(fill({UniformBeam{}, 0, 0, 0, p}), SourceStatus::kBadAperture);
  EXPECT_EQ(fill({UniformBeam{}, std::nanf(""), 0, 0, p}), SourceStatus::kBadAperture);
  EXPECT_EQ(fill({UniformBeam{}, 0.5f, 1, 1, p}), SourceStatus::kEmptyAperture);  // between pixels
  EXPECT_EQ(fill({UniformBeam{}, 5, 1000, 0, p}), SourceStatus::kEmptyAperture);  // off the mesh
  EXPECT_EQ(fill({SimpleGaussian{0, 3, 0}, 10, 0, 0, p}), SourceStatus::kBadRadius);
  EXPECT_EQ(fill({LaguerreGaussian{1, 1, 0, 0}, 10, 0, 0, p}), SourceStatus::kBadRadius);
  EXPECT_EQ(fill({HermiteGaussian{1, 1, 2, -1, 0}, 10, 0, 0, p}), SourceStatus::kBadRadius);
  EXPECT_EQ(fill({HermiteGaussian{-1, 1, 2, 2, 0}, 10, 0, 0, p}), SourceStatus::kBadOrder);
  EXPECT_EQ(fill({HermiteGaussian{1, 1001, 2, 2, 0}, 10, 0, 0, p}), SourceStatus::kBadOrder);
  EXPECT_EQ(fill({LaguerreGaussian{2000000000, 1, 3, 0}, 10, 0, 0, p}), SourceStatus::kBadOrder);
  EXPECT_EQ(fill({LaguerreGaussian{1, -1001, 3, 0}, 10, 0, 0, p}), SourceStatus::kBadOrder);
  // INT_MIN has no positive counterpart in int, so taking its absolute value before the range
  // check would overflow.
  EXPECT_EQ(fill({LaguerreGaussian{1, INT_MIN, 3, 0}, 10, 0, 0, p}), SourceStatus::kBadOrder);
  // Here a c - b^2 = 1 - 4 = -3. Along x = -y the form is 1 - 4 + 1 = -2, so the profile would
  // grow without bound.
  EXPECT_EQ(fill({GeneralGaussian{Complex(1), Complex(2), Complex(1)}, 10, 0, 0, p}),
            SourceStatus::kBadGeneralGaussian);
  EXPECT_EQ(fill({LaserDiodeBeam{}, 10, 0, 0, p}), SourceStatus::kBadAngle);
  beamst.NVIRON = 0;
  EXPECT_EQ(fill({UniformBeam{}, 10, 0, 0, p}), SourceStatus::kBadIndex);
  // Restores a valid index so that the mesh is the only fault left: 140 columns do not fit arrays
  // of 130.
  beamst.NVIRON = 1;
  mesh.Set(140, 100, 280, 200);
  EXPECT_EQ(fill({UniformBeam{}, 10, 0, 0, p}), SourceStatus::kBadMesh);
  EXPECT_FALSE(beamst.AXON);
  EXPECT_EQ(ax(5, 5), Complex(42.0f));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
