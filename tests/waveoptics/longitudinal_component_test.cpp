#include "engine/waveoptics/longitudinal_component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>

#include "tests/support/beam_context.h"
#include "tests/support/case_names.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BeamContext;

Complex PlaneWave(float u0, float x) {
  return std::polar(1.0f, static_cast<float>(2 * kPi * u0 * x));
}

// A plane wave tilted by theta (sin theta = u0, cos theta = w0) is transverse: its Z amplitude is
// -tan(theta) times its X amplitude, and every pixel carries NVIRON / cos^2(theta).
struct Tilt {
  int cycles;  // u0 = cycles / LMAX
  float nviron;
};

void PrintTo(const Tilt& t, std::ostream* os) { *os << t.cycles << " cycles, NVIRON " << t.nviron; }

class TiltedPlaneWave : public ::testing::TestWithParam<Tilt> {};

TEST_P(TiltedPlaneWave, ZComponentIsMinusTanThetaTimesX) {
  constexpr float kLength = 16;
  auto context = BeamContext(40, 32, 32, kLength, kLength);
  MESH& mesh = context->mesh;
  BEAMST& beamst = context->beamst;
  beamst.AXON = true;
  beamst.NVIRON = GetParam().nviron;
  const float u0 = GetParam().cycles / kLength;
  for (int k = 1; k <= 32; ++k) {
    for (int j = 1; j <= 32; ++j) context->arrays.AX(j, k) = PlaneWave(u0, mesh.X(j));
  }
  const MESH before = mesh;

  ASSERT_TRUE(ComputeZComponent(mesh, beamst, context->bstats, context->arrays.AX,
                                context->arrays.AY, context->arrays.AZ, context->arrays.WRKY));

  const double w0 = std::sqrt(1.0 - double(u0) * u0);
  const double ratio = -u0 / w0;
  const double intensity = beamst.NVIRON * (1 + ratio * ratio);
  for (int k = 1; k <= 32; k += 5) {
    for (int j = 1; j <= 32; j += 3) {
      const std::complex<double> expected = ratio * std::complex<double>(PlaneWave(u0, mesh.X(j)));
      EXPECT_NEAR(std::abs(std::complex<double>(context->arrays.AZ(j, k)) - expected), 0, 2e-5)
          << j << "," << k;
      EXPECT_NEAR(context->arrays.WRKY(j, k).real(), intensity, 2e-5 * intensity);
    }
  }
  const BSTATS& s = context->bstats;
  EXPECT_NEAR(s.FLUX, beamst.NVIRON * w0 * (1 + ratio * ratio) * kLength * kLength, 1e-4 * s.FLUX);
  EXPECT_NEAR(s.PEAK, intensity, 2e-5 * intensity);
  EXPECT_NEAR(s.ZPOWER, beamst.NVIRON * ratio * ratio * kLength * kLength, 1e-4 * kLength);
  EXPECT_TRUE(beamst.AZON);
  // The mesh is exactly the one before, not one that went twice through the reciprocal.
  EXPECT_EQ(mesh.LMAX, before.LMAX);
  EXPECT_EQ(mesh.LMAY, before.LMAY);
  EXPECT_EQ(mesh.DX, before.DX);
  EXPECT_EQ(mesh.DY, before.DY);
}

INSTANTIATE_TEST_SUITE_P(Angles, TiltedPlaneWave,
                         ::testing::Values(Tilt{0, 1.0f}, Tilt{2, 1.0f}, Tilt{5, 1.5f},
                                           Tilt{-11, 1.0f}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(info.param.cycles, "cycles",
                                                                "index", info.param.nviron);
                         });

TEST(LongitudinalComponent, OnlyYPresentLeavesXUnread) {
  auto context = BeamContext(16, 16, 16, 8, 8);
  MESH& mesh = context->mesh;
  context->beamst.AYON = true;
  const float v0 = 3 / 8.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k = 1; k <= 16; ++k) {
    for (int j = 1; j <= 16; ++j) {
      context->arrays.AX(j, k) = Complex(nan, nan);
      context->arrays.AY(j, k) = PlaneWave(v0, mesh.Y(k));
    }
  }
  ASSERT_TRUE(ComputeZComponent(mesh, context->beamst, context->bstats, context->arrays.AX,
                                context->arrays.AY, context->arrays.AZ, context->arrays.WRKY));
  const float ratio = -v0 / std::sqrt(1 - v0 * v0);
  for (int k = 1; k <= 16; ++k) {
    const Complex expected = ratio * PlaneWave(v0, mesh.Y(k));
    EXPECT_NEAR(std::abs(context->arrays.AZ(5, k) - expected), 0, 2e-5);
  }
  EXPECT_TRUE(std::isfinite(context->bstats.FLUX));
}

// A Gaussian of 1/e radius w carrying the paraxial spherical phase pi CR r^2: to first order in
// the beam's divergence Ez = (i / 2 pi) dEx/dx = (-i x / (pi w^2) - CR x) Ex.
struct FocusedGaussian {
  double waist;
  double cr;
};

void PrintTo(const FocusedGaussian& g, std::ostream* os) {
  *os << "w=" << g.waist << " CR=" << g.cr;
}

class GaussianZComponent : public ::testing::TestWithParam<FocusedGaussian> {};

TEST_P(GaussianZComponent, MatchesTheDerivativeOfTheField) {
  const double w = GetParam().waist;
  const double cr = GetParam().cr;
  auto context = BeamContext(64, 64, 64, 32, 32);
  MESH& mesh = context->mesh;
  context->beamst.AXON = true;
  context->beamst.CR = cr;
  context->bstats.DIAM = 100;  // no cut: the whole beam is well inside
  testing::FillGaussianWaist(mesh, context->arrays.AX, w);
  ASSERT_TRUE(ComputeZComponent(mesh, context->beamst, context->bstats, context->arrays.AX,
                                context->arrays.AY, context->arrays.AZ, context->arrays.WRKY));
  double worst = 0, largest = 0;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const double x = mesh.X(j), y = mesh.Y(k);
      const double r2 = x * x + y * y;
      const std::complex<double> ex = std::exp(-r2 / (w * w)) * std::polar(1.0, kPi * cr * r2);
      const std::complex<double> ez = std::complex<double>(-cr * x, -x / (kPi * w * w)) * ex;
      worst = std::max(worst, std::abs(std::complex<double>(context->arrays.AZ(j, k)) - ez));
      largest = std::max(largest, std::abs(ez));
    }
  }
  EXPECT_GT(largest, 0.01);
  // The next order in the divergence is about 1/(pi w)^2 of the first.
  EXPECT_LT(worst, 0.02 * largest);
}

INSTANTIATE_TEST_SUITE_P(Beams, GaussianZComponent,
                         ::testing::Values(FocusedGaussian{3, 0}, FocusedGaussian{4, 0},
                                           FocusedGaussian{3, 0.02}, FocusedGaussian{3, -0.02}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName("waist", info.param.waist, "CR",
                                                                info.param.cr);
                         });

// With a curvature the mesh cannot sample, an attending user may abandon the computation; in
// Zoom mode it goes on after the log lines.
struct CoarseCase {
  bool interactive;
  const char* keys;
  bool computed;
};

void PrintTo(const CoarseCase& c, std::ostream* os) {
  *os << (c.interactive ? "interactive " : "zoom ") << c.keys;
}

class CoarseMesh : public ::testing::TestWithParam<CoarseCase> {};

TEST_P(CoarseMesh, AnswerDecides) {
  testing::ScriptedTerminal terminal(GetParam().keys);
  auto context = BeamContext(16, 16, 16, 64, 64);  // DX = 4 wavelengths
  context->io.console = &terminal.console;
  context->modes.INTERACTIVE = GetParam().interactive;
  context->beamst.AXON = true;
  context->beamst.CR = 0.5;
  context->bstats.DIAM = 20;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 5);
  ComputeLongitudinalComponent(*context);
  EXPECT_EQ(context->beamst.AZON, GetParam().computed);
  EXPECT_EQ(context->beamst.CR, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Modes, CoarseMesh,
                         ::testing::Values(CoarseCase{true, "no\n", false},
                                           CoarseCase{true, "yes\n", true},
                                           CoarseCase{false, "", true}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               info.param.interactive ? "Typed" : "CommandFile", info.param.keys);
                         });

// A transform that refuses the mesh leaves no Z component behind: AZON stays clear and the user
// reads why, instead of a plot of whatever AZ held.
TEST(LongitudinalComponent, ARefusedTransformIsReportedAndLeavesAzonClear) {
  testing::ScriptedTerminal terminal("");
  auto context = BeamContext(16, 16, 16, 64, 64);
  context->io.console = &terminal.console;
  context->beamst.AXON = true;
  testing::FillGaussianWaist(context->mesh, context->arrays.AX, 5);
  context->mesh.LMAY = std::numeric_limits<float>::quiet_NaN();  // no transform can take it
  ComputeLongitudinalComponent(*context);
  EXPECT_FALSE(context->beamst.AZON);
  EXPECT_NE(terminal.Dialogue().find("The Z component cannot be computed"), std::string::npos)
      << terminal.Dialogue();
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
