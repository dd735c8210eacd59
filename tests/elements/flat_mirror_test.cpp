// The flat mirror against closed forms: the Fresnel coefficients at normal incidence, at
// Brewster's angle and for a good conductor; the tilt check of the emergent frame; and the
// reflection of a Gaussian beam's spectrum by a metal at normal incidence.
#include "engine/elements/flat_mirror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "engine/elements/plane_wave_mapping.h"
#include "tests/waveoptics/beam_context.h"
#include "tests/waveoptics/gaussian_beam.h"

namespace lumavert::testing {
namespace {

using C = std::complex<float>;

struct NormalCase {
  const char* name;
  float n, k, nviron;
};

class NormalIncidence : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalIncidence, BothCoefficientsAreOneMinusMOverOnePlusM) {
  const NormalCase& c = GetParam();
  const C m = C(c.n, c.k) / c.nviron;
  const MirrorReflection r = MirrorFresnelCoefficients(m * m, 1.0f);
  const C expected = (1.0f - m) / (1.0f + m);
  EXPECT_NEAR(std::abs(r.rp - expected), 0, 1e-6) << r.rp;
  EXPECT_NEAR(std::abs(r.rs - expected), 0, 1e-6) << r.rs;
}

INSTANTIATE_TEST_SUITE_P(Mirrors, NormalIncidence,
                         ::testing::Values(NormalCase{"Metal", 0.2f, 3.5f, 1},
                                           NormalCase{"Silver", 1.2f, 7.26f, 1},
                                           NormalCase{"Glass", 1.5f, 0, 1},
                                           NormalCase{"GlassInWater", 1.5f, 0, 1.33f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlatMirror, MetalReflectanceAtNormalIncidence) {
  const C m(0.2f, 3.5f);
  const MirrorReflection r = MirrorFresnelCoefficients(m * m, 1.0f);
  EXPECT_NEAR(r.rp.real(), -0.82469, 1e-5);
  EXPECT_NEAR(r.rp.imag(), -0.51132, 1e-5);
  EXPECT_NEAR(std::norm(r.rp), 0.9416, 1e-4);
}

TEST(FlatMirror, BrewsterAngleLeavesNoP) {
  const float ci = std::cos(std::atan(1.5f));
  const MirrorReflection r = MirrorFresnelCoefficients(C(2.25f), ci);
  EXPECT_NEAR(std::abs(r.rp), 0, 1e-6);
  EXPECT_NEAR(std::norm(r.rs), 0.1479, 1e-4);
}

TEST(FlatMirror, AGoodConductorReflectsWithMinusOne) {
  const C m(0.01f, 1000);
  for (const float ci : {1.0f, 0.7f, 0.2f}) {
    const MirrorReflection r = MirrorFresnelCoefficients(m * m, ci);
    EXPECT_NEAR(std::abs(r.rs + 1.0f), 0, 1e-2) << ci;
    EXPECT_NEAR(std::abs(r.rp + 1.0f), 0, 1e-2) << ci;
  }
}

TEST(FlatMirror, TiltCheckFollowsTheMirrorImagesOfTheEmergentAxes) {
  MESH mesh;
  mesh.Set(256, 256, 600, 600);  // 0.75 NMAXH / LMAX = 0.16
  FlatMirror m;
  m.theta0 = 180;
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(180.0f, 0.0f, 0.0f)));
  // The emergent frame turned 10 degrees off the reflected beam: sin 10 = 0.17.
  EXPECT_FALSE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(170.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(172.0f, 0.0f, 0.0f)));
  // A mirror at 45 degrees folding the beam to -X, seen along it.
  m.theta0 = 135;
  EXPECT_TRUE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(90.0f, 180.0f, 0.0f)));
  EXPECT_FALSE(MirrorTiltAcceptable(mesh, MirrorNormal(m), ComputeEulerFrame(180.0f, 0.0f, 0.0f)));
}

double Power(const EngineContext& context, const ComplexArray& a) {
  double sum = 0;
  for (int k = 1; k <= context.mesh.NMAY; ++k) {
    for (int j = 1; j <= context.mesh.NMAX; ++j) sum += std::norm(a(j, k));
  }
  return sum;
}

TEST(FlatMirror, NormalIncidenceMultipliesEveryPlaneWaveByRp) {
  auto context = BeamContext(128, 128, 128, 300, 300);
  FillGaussianWaist(context->mesh, context->arrays.AX, 30);
  context->beamst.AXON = true;
  const double before = Power(*context, context->arrays.AX);
  FlatMirror m;
  m.n = 0.2f;
  m.k = 3.5f;
  m.theta0 = 180;
  m.emergent = {180, 0, 0};
  ASSERT_TRUE(EnterSpectrum(*context));
  const Complex centre = context->arrays.AX(65, 65);
  MapMirrorSpectrum(*context, m);
  // X'' = -X: the centre plane wave leaves as -rp EX.
  const Complex rp(-0.82469f, -0.51132f);
  EXPECT_NEAR(std::abs(context->arrays.AX(65, 65) + rp * centre), 0, 1e-4 * std::abs(centre));
  ASSERT_TRUE(LeaveSpectrum(*context));
  EXPECT_NEAR(Power(*context, context->arrays.AX) / before, 0.9416, 1e-3);
  EXPECT_NEAR(Power(*context, context->arrays.AY) / before, 0, 1e-9);
}

}  // namespace
}  // namespace lumavert::testing
