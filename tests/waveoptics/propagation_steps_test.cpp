#include "engine/waveoptics/propagation_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/propagation_regime.h"
#include "tests/support/case_names.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/sample_bits.h"
#include "tests/waveoptics/propagation_test_beam.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::SameBits;

using testing::Beam;
using testing::FillGaussianWaist;
using testing::GaussianRadius;
using testing::RayleighRange;

// --- A Gaussian waist carried by each regime, against the closed-form beam. ---

struct SpreadCase {
  PropagationRegime regime;
  double zOverRayleigh;
};

class GaussianSpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(GaussianSpreadTest, DiameterPeakAndPowerFollowTheGaussianBeam) {
  const double w0 = 8;
  const double z = GetParam().zOverRayleigh * RayleighRange(w0);
  const float lmax = 256;
  const Beam b = Beam::CarriedWaist(GetParam().regime, w0, z);

  const BSTATS after = b.Stats();
  const double w = GaussianRadius(w0, z);
  EXPECT_NEAR(after.DIAM, 2 * w, 0.01 * 2 * w);
  EXPECT_NEAR(std::abs(b.AtOrigin()), w0 / w, 0.01 * w0 / w);
  EXPECT_NEAR(after.XPOWER / b.power, 1.0, 2e-3);
  switch (GetParam().regime) {
    case PropagationRegime::kDirectFresnel:
      EXPECT_FLOAT_EQ(b.mesh.LMAX, lmax);
      EXPECT_EQ(b.beamst.CR, 0.0);
      break;
    case PropagationRegime::kExtendedFresnel:
      EXPECT_NEAR(b.mesh.LMAX, 256 * b.step.QWX / lmax, 1e-3 * b.mesh.LMAX);
      EXPECT_NEAR(b.beamst.CR, 1.0 / b.step.QWX, 1e-9);
      break;
    case PropagationRegime::kFraunhofer:
      EXPECT_NEAR(b.mesh.LMAX, 256 * z / lmax, 1e-3 * b.mesh.LMAX);
      EXPECT_NEAR(b.beamst.CR, 1.0 / z, 1e-9);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Regimes, GaussianSpreadTest,
                         ::testing::Values(SpreadCase{PropagationRegime::kDirectFresnel, 0.5},
                                           SpreadCase{PropagationRegime::kDirectFresnel, 1},
                                           SpreadCase{PropagationRegime::kDirectFresnel, 2},
                                           SpreadCase{PropagationRegime::kExtendedFresnel, 1},
                                           SpreadCase{PropagationRegime::kExtendedFresnel, 4},
                                           SpreadCase{PropagationRegime::kFraunhofer, 50},
                                           SpreadCase{PropagationRegime::kFraunhofer, 200}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("regime", info.param.regime, "z",
                                                                info.param.zOverRayleigh);
                         });

// --- A tilted beam walks off by z tan(alpha), mirrored when carried backwards to the far field.

struct TiltCase {
  PropagationRegime regime;
  float z;
};

class TiltedBeamTest : public ::testing::TestWithParam<TiltCase> {};

TEST_P(TiltedBeamTest, CentroidMovesAlongTheBeamDirection) {
  const double u = 0.05;
  const Beam b = Beam::CarriedWaist(GetParam().regime, 8, GetParam().z, u);
  const double expected = GetParam().z * u / std::sqrt(1 - u * u);
  const BSTATS after = b.Stats();
  EXPECT_NEAR(after.CENX, expected, 0.01 * std::fabs(expected));
  EXPECT_NEAR(after.CENY, 0, 1e-3 * std::fabs(expected));
}

INSTANTIATE_TEST_SUITE_P(Directions, TiltedBeamTest,
                         ::testing::Values(TiltCase{PropagationRegime::kDirectFresnel, 300},
                                           TiltCase{PropagationRegime::kDirectFresnel, -300},
                                           TiltCase{PropagationRegime::kExtendedFresnel, 600},
                                           TiltCase{PropagationRegime::kFraunhofer, 2e4f},
                                           TiltCase{PropagationRegime::kFraunhofer, -2e4f}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("regime", info.param.regime, "z",
                                                                info.param.z);
                         });

// --- The chirp and transform: a Gaussian times exp(i pi ZDIR x^2/Q) has a Gaussian transform.

class QuadraticPhaseTest : public ::testing::TestWithParam<float> {};

TEST_P(QuadraticPhaseTest, ChirpedGaussianTransformsToItsClosedForm) {
  const float dir = GetParam();
  const double a = 10, qx = 300, qy = 500;
  Beam b(128, 128);
  b.beamst.AXON = true;
  b.beamst.CR = 0.25;
  b.beamst.XC = 3;
  b.step.ZDIR = dir;
  b.step.QWX = static_cast<float>(qx);
  b.step.QWY = static_cast<float>(qy);
  FillGaussianWaist(b.mesh, b.ax, a / std::sqrt(kPi));  // exp(-pi r^2/a^2)
  ASSERT_TRUE(ApplyQuadraticPhase(b.Records(), b.ax, b.ay));

  // Integral of exp(-pi c x^2 - 2 pi i dir u x) over x is exp(-pi u^2/c)/sqrt(c).
  using C = std::complex<double>;
  const C cx(1 / (a * a), -dir / qx), cy(1 / (a * a), -dir / qy);
  for (const auto& [j, k] : {std::pair{65, 65}, std::pair{67, 65}, std::pair{65, 70}, {69, 62}}) {
    const double u = b.mesh.X(j), v = b.mesh.Y(k);
    const C expected =
        std::sqrt(qx * qy) * std::exp(-kPi * (u * u / cx + v * v / cy)) / std::sqrt(cx * cy);
    EXPECT_LT(std::abs(C(b.ax(j, k)) - expected), 1e-3 * std::abs(expected)) << j << "," << k;
  }
  EXPECT_FLOAT_EQ(b.mesh.LMAX, 1.0f);  // reciprocal only
  EXPECT_EQ(b.beamst.CR, 0.25);
  EXPECT_EQ(b.beamst.XC, 3.0f);
  EXPECT_EQ(b.notices, std::vector<int>{190});
}

INSTANTIATE_TEST_SUITE_P(Directions, QuadraticPhaseTest, ::testing::Values(1.0f, -1.0f));

// The factors of the transform before the chirp, taken by the chirp's pass, and those of its own
// transform, left to the caller, give the bits of the chain that scales after every transform;
// with XFRESNEL the mesh and curvature change alike.
TEST(QuadraticPhaseFactorsTest, FoldedFactorsGiveTheBitsOfTheScaledChain) {
  for (const bool xfresnel : {false, true}) {
    Beam scaled(96, 300);
    scaled.beamst.AXON = scaled.beamst.AYON = true;
    FillGaussianWaist(scaled.mesh, scaled.ax, 20, 3, -2, 0.05);
    FillGaussianWaist(scaled.mesh, scaled.ay, 15, -4, 1, 0.02);
    scaled.step.QWX = 700;
    scaled.step.QWY = 900;
    scaled.step.XFRESNEL = xfresnel;
    Beam folded = scaled;
    ASSERT_TRUE(FourierTransformBeam(scaled.mesh, scaled.beamst, scaled.ax, scaled.ay, 1));
    ASSERT_TRUE(ApplyQuadraticPhase(scaled.Records(), scaled.ax, scaled.ay));
    PendingScale spectrum, chirped;
    ASSERT_TRUE(FourierTransformBeamUnscaled(folded.mesh, folded.beamst, folded.ax, folded.ay, 1,
                                             spectrum));
    ASSERT_TRUE(ApplyQuadraticPhase(folded.Records(), folded.ax, folded.ay, spectrum, &chirped));
    EXPECT_NE(chirped.a1, 1.0);
    EXPECT_EQ(folded.mesh.LMAX, scaled.mesh.LMAX);
    EXPECT_EQ(folded.mesh.DY, scaled.mesh.DY);
    EXPECT_EQ(folded.beamst.CR, scaled.beamst.CR);
    for (int k = 1; k <= 96; ++k) {
      for (int j = 1; j <= 96; ++j) {
        ASSERT_EQ(ScaledSample(folded.ax(j, k), chirped.a1), scaled.ax(j, k)) << j << "," << k;
        ASSERT_EQ(ScaledSample(folded.ay(j, k), chirped.a2), scaled.ay(j, k)) << j << "," << k;
      }
    }
  }
}

TEST(QuadraticPhaseRefusalTest, ZeroOrMixedSignFactorsTouchNothing) {
  for (const auto& [qx, qy] : {std::pair{0.0f, 1.0f}, std::pair{-2.0f, 3.0f}}) {
    Beam b(8, 8);
    b.beamst.AXON = true;
    b.ax(3, 3) = 1;
    b.step.QWX = qx;
    b.step.QWY = qy;
    EXPECT_FALSE(ApplyQuadraticPhase(b.Records(), b.ax, b.ay));
    EXPECT_EQ(b.ax(3, 3), Complex(1));
    EXPECT_FLOAT_EQ(b.mesh.LMAX, 8.0f);
  }
}

// --- Spectral cuts: a single plane-wave component either survives the step or vanishes.

// The step applied to a spectrum holding one component at pixel (j, k); true when anything of it
// is left in AX.
bool ComponentSurvives(Beam& b, int j, int k) {
  b.beamst.AXON = true;
  b.ax(j, k) = 1;
  EXPECT_TRUE(ApplyLensPhase(b.Records(), b.ax, b.ay));
  float largest = 0;
  for (int kk = 1; kk <= b.mesh.NMAY; ++kk) {
    for (int jj = 1; jj <= b.mesh.NMAX; ++jj) largest = std::max(largest, std::abs(b.ax(jj, kk)));
  }
  return largest > 0;
}

TEST(SpectralCutTest, PointOnTheUnitCircleIsEvanescent) {
  Beam onCircle(8, 2), inside(8, 2);  // spectral mesh: DX = 0.25, u = -1 at j = 1
  EXPECT_FALSE(ComponentSurvives(onCircle, 1, 5));
  EXPECT_TRUE(ComponentSurvives(inside, 2, 5));
}

TEST(SpectralCutTest, LensPupilKeepsItsEdgeAndCutsBeyond) {
  const auto withPupil = [](bool cut) {
    Beam b(8, 2);
    b.step.LENSON = true;
    b.step.LENSFL = cut;
    b.step.QWX = b.step.QWY = 16;  // Q = 1 at u = 0.25, Q = 4 at u = 0.5
    return b;
  };
  Beam edge = withPupil(true), beyond = withPupil(true), uncut = withPupil(false);
  EXPECT_TRUE(ComponentSurvives(edge, 6, 5));
  EXPECT_FALSE(ComponentSurvives(beyond, 7, 5));
  EXPECT_TRUE(ComponentSurvives(uncut, 7, 5));
}

// One plane-wave component at pixel (j, k) of an odd or even spectral mesh comes back as a plane
// wave whose value at the origin is the component times du dv times exp(2 pi i z w): every pixel,
// mirrored or not, takes the phase of its own direction.
struct PlaneWaveCase {
  int nmax, nmay, j, k;
};

class AngularSpectrumPhaseTest : public ::testing::TestWithParam<PlaneWaveCase> {};

TEST_P(AngularSpectrumPhaseTest, ComponentTakesThePhaseOfItsDirection) {
  const PlaneWaveCase& c = GetParam();
  Beam b(16, 1);
  b.mesh.Set(c.nmax, c.nmay, 0.12f * c.nmax, 0.13f * c.nmay);  // every direction propagates
  b.beamst.AXON = true;
  b.step.ZPROP = 37.3f;
  b.step.ZDIR = 1;
  b.ax(c.j, c.k) = 1;
  const double u = b.mesh.X(c.j), v = b.mesh.Y(c.k);
  const double du = b.mesh.DX, dv = b.mesh.DY;
  ASSERT_TRUE(ApplyLensPhase(b.Records(), b.ax, b.ay));
  const std::complex<double> expected =
      du * dv * std::exp(std::complex<double>(0, 2 * kPi * 37.3 * std::sqrt(1 - u * u - v * v)));
  const Complex origin = b.ax(c.nmax / 2 + 1, c.nmay / 2 + 1);
  EXPECT_NEAR(origin.real(), expected.real(), 2e-6);
  EXPECT_NEAR(origin.imag(), expected.imag(), 2e-6);
}

INSTANTIATE_TEST_SUITE_P(Meshes, AngularSpectrumPhaseTest,
                         ::testing::Values(PlaneWaveCase{8, 8, 1, 1}, PlaneWaveCase{8, 8, 7, 3},
                                           PlaneWaveCase{9, 7, 1, 7}, PlaneWaveCase{9, 7, 9, 1},
                                           PlaneWaveCase{9, 7, 3, 5}, PlaneWaveCase{7, 10, 7, 1},
                                           PlaneWaveCase{7, 10, 4, 10}, PlaneWaveCase{8, 8, 7, 5},
                                           PlaneWaveCase{9, 7, 5, 4}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("mesh", info.param.nmax, "by",
                                                                info.param.nmay, "wave",
                                                                info.param.j, info.param.k);
                         });

// --- Phase factors kept from one step to the next. ---

// Changes one number the spectral phase depends on, or none.
struct KeptStepCase {
  std::string name;
  void (*change)(Beam& b);
};

// Two components of an uneven spectrum on a mesh whose corners are evanescent (|u| up to 1.1,
// |v| up to 1).
Beam SpectrumBeam(int nmax, int nmay) {
  Beam b(std::max(nmax, nmay), 1);
  b.mesh.Set(nmax, nmay, 2.2f, 2.0f);
  b.beamst.AXON = b.beamst.AYON = true;
  b.step.ZPROP = 37.3f;
  for (int k = 1; k <= nmay; ++k) {
    for (int j = 1; j <= nmax; ++j) {
      b.ax(j, k) = Complex(std::cos(0.37f * j * k), 0.5f * std::sin(0.11f * j + k));
      b.ay(j, k) = Complex(0.25f * std::sin(0.7f * j - 0.2f * k), std::cos(0.05f * j * j));
    }
  }
  return b;
}

class KeptPhaseTest : public ::testing::TestWithParam<KeptStepCase> {};

// A step that finds factors kept by an earlier step gives the bits of a step that makes its own,
// whether the numbers are the same (the factors are reused) or one of them changed.
TEST_P(KeptPhaseTest, StepWithKeptFactorsGivesTheBitsOfAStepWithoutThem) {
  for (const auto& [nmax, nmay] : {std::pair{20, 15}, std::pair{600, 520}}) {
    KeptTable kept;
    Beam earlier = SpectrumBeam(nmax, nmay);
    PropagationRecords earlierRecords = earlier.Records();
    earlierRecords.kept = &kept;
    ASSERT_TRUE(ApplyLensPhase(earlierRecords, earlier.ax, earlier.ay, {0.5, 2.0}));
    EXPECT_FALSE(kept.madeFrom.empty());

    Beam with = SpectrumBeam(nmax, nmay), without = SpectrumBeam(nmax, nmay);
    GetParam().change(with);
    GetParam().change(without);
    PropagationRecords withRecords = with.Records();
    withRecords.kept = &kept;
    ASSERT_TRUE(ApplyLensPhase(withRecords, with.ax, with.ay, {0.75, 1.5}));
    ASSERT_TRUE(ApplyLensPhase(without.Records(), without.ax, without.ay, {0.75, 1.5}));
    EXPECT_EQ(with.mesh.LMAX, without.mesh.LMAX);
    for (int k = 1; k <= nmay; ++k) {
      for (int j = 1; j <= nmax; ++j) {
        ASSERT_EQ(with.ax(j, k), without.ax(j, k)) << nmax << ": AX at " << j << ", " << k;
        ASSERT_EQ(with.ay(j, k), without.ay(j, k)) << nmax << ": AY at " << j << ", " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptPhaseTest,
    ::testing::Values(
        KeptStepCase{"SameStep", [](Beam&) {}},
        KeptStepCase{"Distance", [](Beam& b) { b.step.ZPROP = 12.5f; }},
        KeptStepCase{"Backward", [](Beam& b) { b.step.ZDIR = -1.0f; }},
        KeptStepCase{"LensPupil",
                     [](Beam& b) {
                       b.step.LENSON = b.step.LENSFL = true;
                       b.step.FL = 40.0f;
                       b.step.QWX = b.step.QWY = 9.0f;
                     }},
        KeptStepCase{"Spacing", [](Beam& b) { b.mesh.Set(b.mesh.NMAX, b.mesh.NMAY, 1.8f, 2.0f); }},
        KeptStepCase{"OddSize",
                     [](Beam& b) {
                       b.mesh.Set(b.mesh.NMAX - 1, b.mesh.NMAY - 2, b.mesh.LMAX, b.mesh.LMAY);
                     }}),
    [](const auto& info) { return info.param.name; });

// --- Quasi-vector mixing. ---

TEST(QuasiVectorTest, MatrixOfAWaveInTheXzPlane) {
  const double u = 0.6, w = 0.8;
  const QuasiVectorMatrix m = QuasiVectorMixing(u, 0, w);
  EXPECT_NEAR(m.xx, std::sqrt(w), 1e-6);
  EXPECT_NEAR(m.xy, 0, 1e-7);
  EXPECT_NEAR(m.yy, 1 / std::sqrt(w), 1e-6);
}

TEST(QuasiVectorTest, AbsentComponentIsBornFromTheMixingNotFromOldContents) {
  Beam b(8, 2);
  b.step.QUASIV = true;
  for (int k = 1; k <= 8; ++k) {
    for (int j = 1; j <= 8; ++j) b.ay(j, k) = 1000;  // what an absent AY may hold
  }
  const int j = 7, k = 6;  // u = 0.5, v = 0.25
  ASSERT_TRUE(ComponentSurvives(b, j, k));
  EXPECT_TRUE(b.beamst.AXON && b.beamst.AYON);
  const double u = 0.5, v = 0.25;
  const QuasiVectorMatrix m = QuasiVectorMixing(u, v, std::sqrt(1 - u * u - v * v));
  for (int kk = 1; kk <= 8; ++kk) {
    for (int jj = 1; jj <= 8; ++jj) {
      EXPECT_NEAR(std::abs(b.ay(jj, kk) - (m.xy / m.xx) * b.ax(jj, kk)), 0, 1e-5);
    }
  }
  EXPECT_GT(std::abs(b.ay(1, 1)), 0.05f * std::abs(b.ax(1, 1)));
}

// A tightly focused waist along X carried by the quasi-vector angular-spectrum step, in one step
// of z or in `steps` steps of z/steps.
Beam TightWaist(double w0) {
  Beam b(128, 64);  // DX = 0.5: the spectrum reaches the unit circle
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, w0);
  return b;
}

Beam QuasiVectorWaist(double w0, double z, int steps) {
  Beam b = TightWaist(w0);
  b.Choose(PropagationRegime::kDirectFresnel, static_cast<float>(z / steps));
  b.step.QUASIV = true;
  for (int i = 0; i < steps; ++i) {
    EXPECT_TRUE(PropagateByRegime(b.Records(), b.ax, b.ay, b.bx, b.by));
    b.step.QUASIV = true;  // as the regime question sets it again for every step
  }
  return b;
}

// The power of one quasi-vector step: each plane wave of the waist's spectrum,
// |E^|^2 ~ exp(-2 pi^2 w0^2 (u^2 + v^2)), takes the factor |Mxx|^2 + |Mxy|^2 = (1 - u^2)/w.
double QuasiVectorPowerGain(double w0) {
  double weighted = 0, plain = 0;
  const double du = 1e-3;
  for (double u = -1 + du / 2; u < 1; u += du) {
    for (double v = -1 + du / 2; v < 1; v += du) {
      const double w2 = 1 - u * u - v * v;
      if (w2 <= 0) continue;
      const double spectrum = std::exp(-2 * kPi * kPi * w0 * w0 * (u * u + v * v));
      weighted += spectrum * (1 - u * u) / std::sqrt(w2);
      plain += spectrum;
    }
  }
  return weighted / plain;
}

TEST(QuasiVectorTest, OneStepGivesThePowerOfTheMixedSpectrum) {
  const double w0 = 1.5;
  const float before = TightWaist(w0).Stats().XPOWER;
  const BSTATS after = QuasiVectorWaist(w0, 20, 1).Stats();
  EXPECT_NEAR((after.XPOWER + after.YPOWER) / before, QuasiVectorPowerGain(w0), 1e-6);
}

// Free space composes: n quasi-vector steps of z/n give the field of one step of z.
class QuasiVectorSteps : public ::testing::TestWithParam<int> {};

TEST_P(QuasiVectorSteps, ComposeToOneStep) {
  const double w0 = 1.5, z = 20;
  const Beam one = QuasiVectorWaist(w0, z, 1);
  const Beam many = QuasiVectorWaist(w0, z, GetParam());
  EXPECT_TRUE(many.beamst.AXON && many.beamst.AYON && many.beamst.vectorField);
  const BSTATS a = one.Stats(), b = many.Stats();
  EXPECT_NEAR(b.XPOWER + b.YPOWER, a.XPOWER + a.YPOWER, 1e-5);
  EXPECT_NEAR(b.YPOWER, a.YPOWER, 1e-5 * a.YPOWER + 1e-12);
  float peak = 0, difference = 0;
  for (int k = 1; k <= one.mesh.NMAY; ++k) {
    for (int j = 1; j <= one.mesh.NMAX; ++j) {
      peak = std::max(peak, std::abs(one.ax(j, k)));
      difference = std::max({difference, std::abs(one.ax(j, k) - many.ax(j, k)),
                             std::abs(one.ay(j, k) - many.ay(j, k))});
    }
  }
  EXPECT_LT(difference, 1e-4f * peak);
}

INSTANTIATE_TEST_SUITE_P(Steps, QuasiVectorSteps, ::testing::Values(2, 10),
                         [](const auto& info) { return std::to_string(info.param) + "Steps"; });

TEST(QuasiVectorTest, AVectorFieldIsNotMixedAgainInFreeSpace) {
  Beam b(8, 2);
  b.step.QUASIV = true;
  b.beamst.vectorField = true;
  ASSERT_TRUE(ComponentSurvives(b, 7, 6));
  EXPECT_TRUE(b.beamst.AXON && b.beamst.AYON);
  for (int k = 1; k <= 8; ++k) {
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(b.ay(j, k), Complex{});
  }
}

TEST(QuasiVectorTest, ALensStepMixesEvenAVectorField) {
  Beam b(8, 2);
  b.step.QUASIV = true;
  b.step.LENSON = true;
  b.beamst.vectorField = true;
  const int j = 7, k = 6;  // u = 0.5, v = 0.25
  ASSERT_TRUE(ComponentSurvives(b, j, k));
  EXPECT_GT(std::abs(b.ay(1, 1)), 0.05f * std::abs(b.ax(1, 1)));
}

// --- Power kept over many steps. ---

// 100 angular-spectrum steps of a waist on meshes of even, odd and prime sizes, on lengths whose
// reciprocals round in single precision and on one whose reciprocal is exact.
struct DriftCase {
  int points;
  float length;
};

class ManyStepsPower : public ::testing::TestWithParam<DriftCase> {};

TEST_P(ManyStepsPower, DriftsByLessThanOneInAHundredThousand) {
  const auto [n, length] = GetParam();
  Beam b(n, length);
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, length / 25, 3, -2);
  const double before = b.Stats().XPOWER;
  b.Choose(PropagationRegime::kDirectFresnel, 10);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(PropagateByRegime(b.Records(), b.ax, b.ay, b.bx, b.by));
  EXPECT_NEAR(b.Stats().XPOWER / before, 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Meshes, ManyStepsPower,
                         ::testing::Values(DriftCase{251, 300.7f}, DriftCase{255, 300.7f},
                                           DriftCase{256, 300.7f}, DriftCase{251, 256},
                                           DriftCase{256, 256}),
                         [](const auto& info) {
                           return "Mesh" + std::to_string(info.param.points) + "Over" +
                                  std::to_string(static_cast<int>(info.param.length));
                         });

TEST(TransformWeight, ForwardThenBackIsTheIdentityOnAnExactlyReciprocalMesh) {
  Beam b(64, 32);  // reciprocal lengths 2: exact in single precision
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, 3, 1, 0);
  const ComplexArray original = b.ax;
  ASSERT_TRUE(FourierTransformBeam(b.mesh, b.beamst, b.ax, b.ay, +1));
  ASSERT_TRUE(FourierTransformBeam(b.mesh, b.beamst, b.ax, b.ay, -1));
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) ASSERT_NEAR(std::abs(b.ax(j, k) - original(j, k)), 0, 2e-6);
  }
}

// --- Frames, apertures and the curvature factor. ---

TEST(LensDecentringTest, QuarterTurnRotatesPatternAndPolarization) {
  Beam b(64, 64);
  b.beamst.AXON = true;
  FillGaussianWaist(b.mesh, b.ax, 4, 10, 0);
  ApplyLensDecentring(b.Records(), b.ax, b.ay, b.bx, b.by, 0, 0, 90);
  EXPECT_TRUE(b.beamst.AXON && b.beamst.AYON);
  // The old point (10, 0) is now at (0, -10), its X field turned into -Y.
  EXPECT_NEAR(b.ay(33, 23).real(), -1.0f, 1e-5);
  EXPECT_NEAR(std::abs(b.ax(33, 23)), 0, 1e-5);
  EXPECT_EQ(b.notices, std::vector<int>{350});
}

// A turn through the band-limited spectrum measures what it did with the light. A single lit
// sample has a flat spectrum over the band: a turn by 45 degrees keeps the part within the
// octagon the band and the turned band share, 2 (sqrt 2 - 1) of it, and a quarter turn all of it.
// A Gaussian of 1/e radius 8 pixels in the middle of the mesh has no light beyond the band nor
// near the frame's corners. What the measure calls kept is the power on the mesh after the turn.
struct TurnedLightCase {
  std::string name;
  bool sample;  // a single lit sample, or a Gaussian
  float degrees;
  double spectrumLost, cornersAtMost;
};

class TurnedLightTest : public ::testing::TestWithParam<TurnedLightCase> {};

TEST_P(TurnedLightTest, SaysWhatTheTurnedBandAndFrameHold) {
  const TurnedLightCase& c = GetParam();
  Beam b(128, 128);
  b.beamst.AXON = true;
  if (c.sample) {
    b.ax(65, 65) = Complex(1, 0);
  } else {
    FillGaussianWaist(b.mesh, b.ax, 8);
  }
  SpectrumWork work;
  TurnedLight light;
  PropagationRecords records = b.Records();
  records.work = &work;
  records.turned = &light;
  ApplyLensDecentring(records, b.ax, b.ay, b.bx, b.by, 0, 0, c.degrees, Resampling::kWindowedSinc);
  double after = 0;
  for (int k = 1; k <= 128; ++k) {
    for (int j = 1; j <= 128; ++j) {
      after +=
          std::norm(std::complex<double>(b.ax(j, k))) + std::norm(std::complex<double>(b.ay(j, k)));
    }
  }
  EXPECT_NEAR(light.kept / after, 1.0, 1e-9);
  EXPECT_NEAR(light.SpectrumLost() / light.before, c.spectrumLost, 5e-4);
  EXPECT_LE(light.CornersLost() / light.before, c.cornersAtMost);
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedLightTest,
                         ::testing::Values(TurnedLightCase{"SampleByFortyFive", true, 45,
                                                           3 - 2 * std::sqrt(2.0), 1},
                                           TurnedLightCase{"SampleByNinety", true, 90, 0, 1e-6},
                                           TurnedLightCase{"GaussianByThirty", false, 30, 0, 1e-6}),
                         [](const auto& info) { return info.param.name; });

TEST(LensDecentringTest, ShiftMovesPatternAndCurvatureCentreBack) {
  Beam b(64, 64);
  b.beamst.AXON = true;
  b.beamst.CR = 0.01;
  b.beamst.XC = 1;
  FillGaussianWaist(b.mesh, b.ax, 4);
  ApplyLensDecentring(b.Records(), b.ax, b.ay, b.bx, b.by, 3, 0, 0);
  EXPECT_NEAR(b.ax(30, 33).real(), 1.0f, 1e-6);  // x = -3
  EXPECT_TRUE(b.beamst.AXON);
  EXPECT_FALSE(b.beamst.AYON);
  EXPECT_FLOAT_EQ(b.beamst.XC, -2.0f);
}

// A shift by fractions of a pixel, by half a pixel (the edge samples then reach across the
// periodic edge), and by so much that part of the pattern leaves the mesh: every pixel is the
// bilinear sample of the old field at (x + xs, y + ys), zero where that lies off it, to the bit.
struct ShiftCase {
  std::string name;
  int nmax, nmay;
  float xs, ys;  // in pixels
  bool on1, on2;
};

class FractionalShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(FractionalShiftTest, SamplesTheOldFieldAtTheShiftedPointBitForBit) {
  const ShiftCase& c = GetParam();
  Beam b(std::max(c.nmax, c.nmay), 40);
  b.mesh.Set(c.nmax, c.nmay, 40.0f * c.nmax / 48, 30.0f * c.nmay / 48);
  b.beamst.AXON = c.on1;
  b.beamst.AYON = c.on2;
  FillGaussianWaist(b.mesh, b.ax, 6, 2, -1);
  FillGaussianWaist(b.mesh, b.ay, 4, -3, 2);
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) {
      b.ax(j, k) *= Complex(1.0f, j == k ? -0.5f : 0.25f);
      b.ay(j, k) *= Complex(0.3f * j, -0.1f * k);
    }
  }
  const ComplexArray x = b.ax, y = b.ay;
  const float xs = c.xs * b.mesh.DX, ys = c.ys * b.mesh.DY;
  ApplyLensDecentring(b.Records(), b.ax, b.ay, b.bx, b.by, xs, ys, 0);
  EXPECT_EQ(b.beamst.AXON, c.on1);
  EXPECT_EQ(b.beamst.AYON, c.on2);
  int outside = 0;
  for (int k = 1; k <= b.mesh.NMAY; ++k) {
    for (int j = 1; j <= b.mesh.NMAX; ++j) {
      const auto at = LocateOnMesh(b.mesh, b.mesh.X(j) + xs, b.mesh.Y(k) + ys);
      outside += !at;
      if (c.on1) {
        ASSERT_TRUE(SameBits(b.ax(j, k), at ? InterpolateOnMesh(x, *at) : Complex{}))
            << j << "," << k;
      }
      if (c.on2) {
        ASSERT_TRUE(SameBits(b.ay(j, k), at ? InterpolateOnMesh(y, *at) : Complex{}))
            << j << "," << k;
      }
    }
  }
  if (std::fabs(c.xs) > 10) {
    EXPECT_GT(outside, 0);  // the case that leaves the mesh
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, FractionalShiftTest,
    ::testing::Values(ShiftCase{"Fractions", 48, 48, 0.4f, -1.9f, true, true},
                      ShiftCase{"PartlyOffTheMesh", 48, 48, -24.6f, 8.7f, true, true},
                      ShiftCase{"HalfPixelUp", 48, 48, 0.5f, 0.5f, true, true},
                      ShiftCase{"HalfPixelDown", 48, 48, -0.5f, -0.5f, true, true},
                      ShiftCase{"OddOblongMesh", 33, 17, 1.25f, -2.75f, true, true},
                      ShiftCase{"OblongInLargerArrays", 40, 48, -3.3f, 0.6f, true, true},
                      ShiftCase{"AlongYOnly", 48, 48, 0, 3.2f, true, true},
                      ShiftCase{"XComponentOnly", 48, 48, 2.6f, 1.1f, true, false},
                      ShiftCase{"YComponentOnly", 31, 31, -7.4f, 0.3f, false, true},
                      ShiftCase{"WhollyOffTheMesh", 16, 16, 0.2f, 40.0f, true, true}),
    [](const auto& info) { return info.param.name; });

TEST(LensDecentringTest, NothingToDoShowsNothing) {
  Beam b(8, 8);
  ApplyLensDecentring(b.Records(), b.ax, b.ay, b.bx, b.by, 0, 0, 0);
  EXPECT_TRUE(b.notices.empty());
}

TEST(ApertureAndCurvatureTest, FoldsASphericalWaveAndKeepsTheEdge) {
  Beam b(64, 64);
  b.beamst.AXON = true;
  const double radius = 500;
  b.beamst.CR = 1 / radius;
  b.beamst.XC = 5;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) b.ax(j, k) = 1;
  }
  ApplyApertureAndCurvature(b.Records(), b.ax, b.ay, 0, 0, 10, true);
  EXPECT_EQ(std::abs(b.ax(44, 33)), 0.0f);  // r = 11
  // Phase difference between r = 10 on the x axis (5 from the centre) and the centre itself:
  // the extra path sqrt(R^2 + 5^2) - R.
  const double expected = 2 * kPi * (std::sqrt(radius * radius + 25) - radius);
  EXPECT_NEAR(std::arg(b.ax(43, 33) / b.ax(38, 33)), expected, 1e-4);
  EXPECT_EQ(b.beamst.CR, 0.0);
  EXPECT_EQ(b.beamst.XC, 0.0f);
}

TEST(ApertureAndCurvatureTest, FoldClearsTheCurvatureEvenWhenNothingIsLeft) {
  Beam b(8, 8);
  b.beamst.AXON = true;
  b.beamst.CR = 0.5;
  b.beamst.YC = 2;
  ApplyApertureAndCurvature(b.Records(), b.ax, b.ay, 100, 100, 1, true);
  EXPECT_EQ(b.beamst.CR, 0.0);
  EXPECT_EQ(b.beamst.YC, 0.0f);
  EXPECT_EQ(b.notices, std::vector<int>{270});
}

TEST(CurvatureFactorTest, LargeRadiusKeepsTheSmallParabolicPhase) {
  BEAMST beamst;
  beamst.CR = 1e-7;  // a radius of ten million wavelengths
  const Complex phi = CurvaturePhaseFactor(beamst, 100, 0) / CurvaturePhaseFactor(beamst, 0, 0);
  EXPECT_NEAR(std::arg(phi), 2 * kPi * 0.5 * 1e-7 * 100 * 100, 1e-5);
}

TEST(CoarseMeshTest, VerdictDependsOnMagnitudeOfCurvatureOnly) {
  MESH coarse, fine;
  coarse.Set(10, 10, 10, 10);  // DX = 1
  fine.Set(10, 10, 5, 5);      // DX = 0.5; the limit at CR R = 1 is sqrt(2)/2
  EXPECT_TRUE(MeshTooCoarse(coarse, 0.01, 100));
  EXPECT_TRUE(MeshTooCoarse(coarse, -0.01, 100));
  EXPECT_FALSE(MeshTooCoarse(fine, 0.01, 100));
  EXPECT_FALSE(MeshTooCoarse(fine, -0.01, 100));
  EXPECT_FALSE(MeshTooCoarse(coarse, 0.01, 0));
  EXPECT_FALSE(MeshTooCoarse(coarse, 0, 100));
}

class UnitPhasorTest : public ::testing::TestWithParam<double> {};

TEST_P(UnitPhasorTest, MatchesTheExponentialOfTheFractionalCycle) {
  const double cycles = GetParam();
  const double fraction = cycles - std::trunc(cycles);
  const Complex value = UnitPhasor(cycles);
  EXPECT_NEAR(value.real(), std::cos(2 * kPi * fraction), 2e-7) << cycles;
  EXPECT_NEAR(value.imag(), std::sin(2 * kPi * fraction), 2e-7) << cycles;
}

INSTANTIATE_TEST_SUITE_P(Cycles, UnitPhasorTest,
                         ::testing::Values(0.0, 0.125, 0.25, 0.375, 0.5, 0.8, -0.3, -0.875,
                                           1e4 + 0.1, -123456.789, 3.7e9 + 0.2, 1e17, -2.5e20));

// --- The column sums a step leaves for the statistics. ---

// A step whose last pass writes the whole beam leaves the column sums of its result, and the
// statistics made from them are those of reading the arrays again, to the last bit; a step that
// writes the beam after that pass (the extended Fresnel chirp), a quasi-vector step and a
// Fraunhofer step leave none, and sums made for other arrays or another mesh are not taken.
struct FreshSumsCase {
  const char* name;
  PropagationRegime regime;
  bool axon, ayon, quasi, expectSums;
};

class FreshSums : public ::testing::TestWithParam<FreshSumsCase> {};

TEST_P(FreshSums, GiveTheStatisticsOfTheArraysThemselves) {
  const FreshSumsCase c = GetParam();
  Beam b(96, 120);
  b.beamst.AXON = c.axon;
  b.beamst.AYON = c.ayon;
  FillGaussianWaist(b.mesh, b.ax, 9, 2, -1, 0.05);
  FillGaussianWaist(b.mesh, b.ay, 7, -3, 2);
  b.Choose(c.regime, 40);
  b.step.QUASIV = c.quasi;
  FreshColumnSums fresh;
  fresh.columns.assign(3, IntensitySums{});  // left over from an earlier step
  PropagationRecords records = b.Records();
  records.sums = &fresh;
  ASSERT_TRUE(PropagateByRegime(records, b.ax, b.ay, b.bx, b.by));
  ASSERT_EQ(!fresh.columns.empty(), c.expectSums);
  if (!c.expectSums) return;

  const auto statistics = [&b](const FreshColumnSums* sums, ComplexArray& x, ComplexArray& y) {
    MESH m = b.mesh;
    BEAMST flags = b.beamst;
    PROPSTEP p = b.step;
    ABERR aberr;
    BSTATS s;
    ComputeBeamStatistics(m, flags, s, p, aberr, x, y, sums);
    return s;
  };
  const BSTATS read = b.Stats();
  const BSTATS given = statistics(&fresh, b.ax, b.ay);
  EXPECT_EQ(std::memcmp(&read, &given, sizeof(BSTATS)), 0);

  // The same sums offered for copies of the arrays, or for the arrays on a changed mesh, are
  // refused: the statistics then come from the arrays, here scaled to show which were used.
  ComplexArray x = b.ax, y = b.ay;
  for (ComplexArray* a : {&x, &y})
    for (Complex& v : std::span(a->data(), a->size())) v *= 2.0f;
  EXPECT_NEAR(statistics(&fresh, x, y).XPOWER, 4 * read.XPOWER, 1e-5 * read.XPOWER + 1e-30);
  FreshColumnSums moved = fresh;
  moved.mesh.DX *= 1.5f;
  const BSTATS onOtherMesh = statistics(&moved, b.ax, b.ay);
  EXPECT_EQ(std::memcmp(&onOtherMesh, &read, sizeof(BSTATS)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FreshSums,
    ::testing::Values(
        FreshSumsCase{"BothComponents", PropagationRegime::kDirectFresnel, true, true, false, true},
        FreshSumsCase{"XOnly", PropagationRegime::kDirectFresnel, true, false, false, true},
        FreshSumsCase{"YOnly", PropagationRegime::kDirectFresnel, false, true, false, true},
        FreshSumsCase{"ExtendedFresnel", PropagationRegime::kExtendedFresnel, true, true, false,
                      false},
        FreshSumsCase{"QuasiVector", PropagationRegime::kDirectFresnel, true, true, true, false},
        FreshSumsCase{"Fraunhofer", PropagationRegime::kFraunhofer, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
