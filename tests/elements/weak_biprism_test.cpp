// The weak biprism: the overlap test of its prisms in the frame of the first, the "not weak"
// warning toward either side, the apertures and phase ramps it applies, and an Interactive
// recorded session in which a refused pair of prisms leaves no lines behind.
#include "engine/elements/weak_biprism.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/main_menu.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/environment_propagation.h"
#include "tests/support/beam_context.h"
#include "tests/support/command_file_context.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/recorded_run.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

Prism MakePrism(float pcx, float pcy, float l, float w, float psi, float theta = 0, float phi = 0) {
  return {pcx, pcy, l, w, psi, theta, phi};
}

// The centre of a prism pushed by `across` along its width direction (PSI + 90 degrees).
Prism Beside(const Prism& p, float across, float l, float w) {
  const double t = (p.PSI + 90) * kPi / 180;
  return MakePrism(p.PCX + across * static_cast<float>(std::cos(t)),
                   p.PCY + across * static_cast<float>(std::sin(t)), l, w, p.PSI);
}

struct OverlapCase {
  const char* name;
  Prism first, second;
  double area;
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class PrismOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(PrismOverlap, IsTheSharedArea) {
  const OverlapCase& c = GetParam();
  EXPECT_NEAR(PrismOverlapArea(c.first, c.second), c.area, 1e-3 * c.first.L * c.first.W);
}

const Prism kAt0 = MakePrism(-50, 0, 200, 100, 0);
const Prism kAt30 = MakePrism(12, -7, 200, 100, 30);
const Prism kAt90 = MakePrism(-50, 0, 200, 100, 90);

INSTANTIATE_TEST_SUITE_P(
    Pairs, PrismOverlap,
    ::testing::Values(OverlapCase{"SharedSidePsi0", kAt0, Beside(kAt0, 100, 200, 100), 0},
                      OverlapCase{"SharedSidePsi30", kAt30, Beside(kAt30, 100, 200, 100), 0},
                      OverlapCase{"SharedSidePsi90", kAt90, Beside(kAt90, -100, 200, 100), 0},
                      OverlapCase{"PartOfASideShared", kAt30, Beside(kAt30, 70, 80, 40), 0},
                      OverlapCase{"HalfWidthOverlap", kAt0, Beside(kAt0, 50, 200, 100), 200 * 50},
                      OverlapCase{"FirstWhollyInsideSecond", MakePrism(0, 0, 40, 10, 20),
                                  MakePrism(3, 2, 400, 300, 80), 400},
                      OverlapCase{"SecondWhollyInsideFirst", MakePrism(0, 0, 400, 300, 20),
                                  MakePrism(3, 2, 40, 10, -70), 400},
                      OverlapCase{"CrossedAt90", MakePrism(0, 0, 200, 20, 0),
                                  MakePrism(0, 0, 200, 20, 90), 400},
                      OverlapCase{"Apart", kAt0, Beside(kAt0, 300, 200, 100), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeakBiprism, NotWeakTowardEitherSide) {
  MESH mesh;
  mesh.Set(256, 256, 600, 600);  // spacing 2.34: weak below sin THETA = 0.107
  for (const float phi : {0.0f, 90.0f, 180.0f, 270.0f}) {
    EXPECT_TRUE(PrismIsNotWeak(MakePrism(0, 0, 10, 5, 0, 10, phi), mesh)) << phi;
    EXPECT_FALSE(PrismIsNotWeak(MakePrism(0, 0, 10, 5, 0, 5, phi), mesh)) << phi;
  }
  EXPECT_TRUE(PrismIsNotWeak(MakePrism(0, 0, 10, 5, 0, 80, 180), mesh));
}

std::unique_ptr<EngineContext> UniformBeam(int n, float length) {
  auto context = BeamContext(n, n, n, length, length);
  for (int k = 1; k <= n; ++k) {
    for (int j = 1; j <= n; ++j) context->arrays.AX(j, k) = context->arrays.AY(j, k) = 1;
  }
  context->beamst.AXON = context->beamst.AYON = true;
  return context;
}

TEST(WeakBiprism, ThetaZeroGivesTwoPlainAperturesWithTheirEdgesInside) {
  auto context = UniformBeam(64, 64);  // spacing 1, pixels at whole numbers
  const std::array<Prism, 2> prisms = {MakePrism(-8, 0, 12, 6, 0), MakePrism(8, 2, 10, 4, 90)};
  EngineArrays& a = context->arrays;
  ApplyPrismApertures(prisms, context->mesh, context->beamst, a.AX, a.AY);
  const MESH& m = context->mesh;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const float x = m.X(j), y = m.Y(k);
      const bool first = std::fabs(x + 8) <= 6 && std::fabs(y) <= 3;
      const bool second = std::fabs(x - 8) <= 2.0001f && std::fabs(y - 2) <= 5.0001f;
      const bool edgeOfSecond =
          std::fabs(std::fabs(x - 8) - 2) < 1e-3f || std::fabs(std::fabs(y - 2) - 5) < 1e-3f;
      if (edgeOfSecond) continue;  // PSI 90 is not exact in single precision
      const float expected = first || second ? 1.0f : 0.0f;
      ASSERT_NEAR(std::abs(a.AX(j, k)), expected, 1e-6) << x << " " << y;
      ASSERT_EQ(a.AX(j, k), a.AY(j, k));
    }
  }
  // The corner (-2, 3) of the first prism lies on both of its edges.
  EXPECT_NEAR(std::abs(a.AX(m.NMAXH + 1 - 2, m.NMAYH + 1 + 3)), 1, 1e-6);
}

TEST(WeakBiprism, EachPrismTiltsTheFieldWithARampZeroAtItsCentre) {
  auto context = UniformBeam(64, 64);
  const std::array<Prism, 2> prisms = {MakePrism(-10, 0, 20, 20, 0, 3, 60),
                                       MakePrism(10, 0, 20, 20, 0, 2, 180)};
  EngineArrays& a = context->arrays;
  ApplyPrismApertures(prisms, context->mesh, context->beamst, a.AX, a.AY);
  const MESH& m = context->mesh;
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) {
      const double x = m.X(j), y = m.Y(k);
      if (std::fabs(y) > 9 || std::fabs(std::fabs(x) - 10) > 9) continue;
      const Prism& p = x < 0 ? prisms[0] : prisms[1];
      const double s = std::sin(p.THETA * kPi / 180);
      const double phase =
          2 * kPi * s *
          (std::cos(p.PHI * kPi / 180) * (x - p.PCX) + std::sin(p.PHI * kPi / 180) * (y - p.PCY));
      ASSERT_NEAR(std::abs(a.AX(j, k) - std::polar(1.0f, static_cast<float>(phase))), 0, 1e-5)
          << x << " " << y;
    }
  }
}

// Two prisms sharing a side tilt the halves of a plane wave toward each other by THETA each;
// where the halves cross, the fringes repeat every 1/(2 sin THETA). A half of width W walks
// Z tan THETA toward the other, so that they cross over 2 Z tan THETA while that is below W; the
// edge waves of the shared side (some sqrt(Z) wide) stay near the ends of that stretch and the
// fringes are counted over its middle. The field is uniform along Y. At 0.5 degrees the halves
// must be wide and carried far for the crossing to hold many fringes: 2000 wide over 100000
// wavelengths cross over 1745 wavelengths, 30 fringes of 57.30; the mesh is long enough (32768)
// for the propagator's phase to change by less than half a cycle between spectral samples.
struct FringeCase {
  const char* name;
  float theta;     // degrees
  float width;     // of each half
  float distance;  // carried after the prisms
  int points;      // along X
  float length;    // of the mesh along X
  double window;   // the maxima are taken within |x| < window
  std::size_t fewest;
  double spread;  // how far one spacing may stray from the period, as a fraction of it
};

void PrintTo(const FringeCase& c, std::ostream* os) { *os << c.name; }

class CrossedHalves : public ::testing::TestWithParam<FringeCase> {};

TEST_P(CrossedHalves, MakeFringesOfTheClosedFormPeriod) {
  const FringeCase& c = GetParam();
  EngineContext context;
  EngineArrays& a = context.arrays;
  for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY}) {
    ASSERT_TRUE(array->Allocate(c.points, 16));
  }
  context.mesh.Set(c.points, 16, c.length, 16);
  context.beamst.NVIRON = 1;
  for (int k = 1; k <= 16; ++k) {
    for (int j = 1; j <= c.points; ++j) a.AX(j, k) = 1;
  }
  context.beamst.AXON = true;
  const float w = c.width;
  const std::array<Prism, 2> prisms = {MakePrism(-w / 2, 0, 2 * w, w, 90, c.theta, 0),
                                       MakePrism(w / 2, 0, 2 * w, w, 90, c.theta, 180)};
  ApplyPrismApertures(prisms, context.mesh, context.beamst, a.AX, a.AY);
  PROPSTEP step;
  step.ZPROP = c.distance;
  step.ZDIR = 1;
  step.PROPZ = true;
  step.FRESNEL = true;
  ASSERT_TRUE(CarryStandardPath({context.mesh, context.beamst, step, {}},
                                {a.AX, a.AY, a.AZ, a.WRKY}, StandardPathChoice{}));
  const MESH& m = context.mesh;
  std::vector<double> row(m.NMAX + 1);
  for (int j = 1; j <= m.NMAX; ++j) row[j] = std::norm(a.AX(j, m.NMAYH + 1));
  // The maxima within the window, each refined by a parabola.
  std::vector<double> maxima;
  for (int j = 2; j < m.NMAX; ++j) {
    if (std::fabs(m.X(j)) > c.window || !(row[j] > row[j - 1] && row[j] >= row[j + 1])) continue;
    const double den = row[j - 1] - 2 * row[j] + row[j + 1];
    maxima.push_back(m.X(j) + m.DX * 0.5 * (row[j - 1] - row[j + 1]) / den);
  }
  const double period = 1 / (2 * std::sin(c.theta * kPi / 180));
  ASSERT_GE(maxima.size(), c.fewest) << ::testing::PrintToString(maxima);
  const double mean = (maxima.back() - maxima.front()) / static_cast<double>(maxima.size() - 1);
  EXPECT_NEAR(mean, period, 0.01 * period);
  for (std::size_t i = 1; i < maxima.size(); ++i) {
    EXPECT_NEAR(maxima[i] - maxima[i - 1], period, c.spread * period) << maxima[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    WeakBiprism, CrossedHalves,
    ::testing::Values(FringeCase{"ThreeDegrees", 3, 1000, 10000, 4096, 4096, 300, 50, 0.06},
                      FringeCase{"HalfADegree", 0.5f, 2000, 100000, 8192, 32768, 450, 14, 0.12}),
    [](const auto& info) { return std::string(info.param.name); });

// Step mode: the not-weak box for the first prism (DX sin 10 = 0.17 on a spacing of 1), the
// pause before the second, and both prisms applied after.
TEST(WeakBiprism, StepModeWarnsInABoxAndPausesBeforeTheSecondPrism) {
  const std::string lines = KeyLine("Prism #1:        PCX,PCY", "-5 0") +
                            KeyLine("L,W,PSI", "4 10 0") + KeyLine("THETA,PHI", "20 180") +
                            KeyLine("Prism #2:        PCX,PCY", "5 0") +
                            KeyLine("L,W,PSI", "10 4 0") + KeyLine("THETA,PHI", "0 0");
  CommandFileContext session(lines, RunMode::kStep, "\n\n");
  auto beam = UniformBeam(64, 64);
  session.context.arrays = std::move(beam->arrays);
  session.context.mesh = beam->mesh;
  session.context.beamst = beam->beamst;
  EXPECT_EQ(ApplyWeakBiprism(session.context), 1);
  const std::string screen = session.terminal.Screen();
  EXPECT_NE(screen.find("Specified prism is not weak."), std::string::npos) << screen;
  EXPECT_NE(session.Dialogue().find("Press RETURN to continue..."), std::string::npos);
  EXPECT_NE(session.Log().find("Length=     10.00    Width=      4.00    PSI=  0.00"),
            std::string::npos)
      << session.Log();
  EXPECT_NE(session.Log().find("(Warning: Prism is not weak)"), std::string::npos);
  // A quarter of the smaller width, 4: DGUIDE = 0.5/(5/1 + 0), SMAX = 0.5/1 (above sin 20).
  EXPECT_NEAR(session.context.propstep.DGUIDE, 0.1, 1e-6);
  EXPECT_NEAR(session.context.propstep.SMAX, 0.5, 1e-6);
  EXPECT_NEAR(session.context.propstep.RA, std::hypot(10, 4) + 5, 1e-4);
}

int FillUniform(EngineContext& context) {
  context.mesh.Set(64, 64, 640, 640);
  for (int k = 1; k <= 64; ++k) {
    for (int j = 1; j <= 64; ++j) context.arrays.AX(j, k) = 1;
  }
  context.beamst.AXON = true;
  return 1;
}

EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, FillUniform},
                      {"BIPR", "Weak biprism", ResultGroup::kB, ApplyWeakBiprism}};
  return services;
}

std::string PrismAnswers(const std::string& pcx, const std::string& lwpsi) {
  return pcx + " 0\n" + lwpsi + "\n0.5 0\n";
}

TEST(WeakBiprismSession, ARefusedPairLeavesNoLinesInTheRecording) {
  // Out-of-range answers are asked again; the overlapping pair is refused (RETURN after the
  // message), and the second pair is taken.
  const std::string second = PrismAnswers("50", "200 100 90");
  const InteractiveRun refused = RunRecordedInteractive(
      Services(), "FILL\nOK\nBIPR\n" + PrismAnswers("-50", "200 100 91\n200 100 90") +
                      PrismAnswers("0", "200 100 90") + "\n" + PrismAnswers("-50", "200 100 90") +
                      second + "QUIT\n");
  const InteractiveRun straight = RunRecordedInteractive(
      Services(), "FILL\nOK\nBIPR\n" + PrismAnswers("-50", "200 100 90") + second + "QUIT\n");
  ASSERT_EQ(refused.status, 0) << refused.dialogue;
  EXPECT_NE(refused.dialogue.find("Overlapping prisms (overlap area=  0.10E+05). Parameters "
                                  "ignored"),
            std::string::npos)
      << refused.dialogue;
  EXPECT_EQ(refused.recorded, straight.recorded);
  EXPECT_NE(straight.recorded.find("Prism #1:        PCX,PCY:   -50.000000"), std::string::npos)
      << straight.recorded;
  EXPECT_NE(straight.recorded.find("THETA,PHI:"), std::string::npos) << straight.recorded;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
