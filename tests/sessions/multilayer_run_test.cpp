// MLYR through the engine binary: a Gaussian beam reflected by or transmitted through stacks whose
// reflectance has a closed form (bare glass, Brewster's angle, a quarter-wave coating, a
// quarter-wave reflector, a metal), read from the powers of the status blocks in SESSION.DAT
// (powers there are weighted by the environment's index), and a birefringent wave plate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/plane_wave_checks.h"
#include "tests/support/status_blocks.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A round Gaussian of 1/e radius 60, polarised at RHO degrees, on 256 x 256 points over 600.
std::string GaussianBeam(const std::string& rho, const std::string& index = "1.0") {
  return SimpleGaussianBlock({.index = index,
                              .radii = "60 60",
                              .aperture = "240 0",
                              .polarization = rho + " 0",
                              .points = "256 256",
                              .lengths = "600 600"});
}

struct Layer {
  std::string type;
  std::vector<std::string> values;
  std::string thickness;
  std::string euler;  // anisotropic types only
};

struct Stack {
  std::string lambda = "1.0";
  std::string nsub = "1.5";
  std::vector<Layer> layers;
  std::string ninc = "1.0";
};

// The MLYR block with words that leave both surfaces alone.
std::string Multilayer(const Stack& s, const std::string& mode, const std::string& nemerg,
                       const std::string& stackAngles, const std::string& emergentAngles) {
  std::string text = Block("Multilayer structure", "MLYR") +
                     KeyLine("Normalize by LAMBDA", s.lambda) + KeyLine("Nsub", s.nsub) +
                     KeyLine("Number of layers", std::to_string(s.layers.size()));
  for (size_t j = 0; j < s.layers.size(); ++j) {
    const Layer& layer = s.layers[j];
    const std::string number = (j + 1 < 10 ? "0" : "") + std::to_string(j + 1);
    text += KeyLine("Layer#" + number + "      Type (A-E)", layer.type);
    for (const std::string& v : layer.values) text += KeyLine("Values", v);
    text += KeyLine("Thickness", layer.thickness);
    if (!layer.euler.empty()) text += KeyLine("Euler Theta,Phi,Psi", layer.euler);
  }
  return text + KeyLine("Ninc", s.ninc) + KeyLine("Compress incident", "NONE") +
         KeyLine("Entrance surface", "BARE") + KeyLine("Reflect or Transmit", mode) +
         KeyLine("Emergent environment's n", nemerg) + KeyLine("Decompress emergent", "NONE") +
         KeyLine("Exit surface", "BARE") + KeyLine("Stack's Theta,Phi,Psi", stackAngles) +
         KeyLine("Emergent Theta,Phi,Psi", emergentAngles) + KeyLine("Propagation distance", "0");
}

Stack QuarterWaveReflector() {
  Stack s;
  s.nsub = "1.52";
  for (int j = 0; j < 9; ++j) {
    const bool high = j % 2 == 0;
    s.layers.push_back({"A", {high ? "2.3 0" : "1.38 0"}, high ? "0.10869565" : "0.18115942"});
  }
  return s;
}

Stack Coating(const std::string& lambda, const std::string& d) {
  Stack s;
  s.lambda = lambda;
  s.layers.push_back({"A", {"1.38 0"}, d});
  return s;
}

Stack Metal(const std::string& d) {
  Stack s;
  s.layers.push_back({"A", {"0.2 3.5"}, d});
  return s;
}

struct PowerCase {
  const char* name;
  std::string rho;  // polarization of the incident beam
  Stack stack;
  std::string mode, nemerg, stackAngles, emergentAngles;
  double ratio;  // emergent over incident power
  double tolerance;
  double lmax;    // of the emergent beam
  double nviron;  // printed in the last status block
};

class MultilayerPower : public ::testing::TestWithParam<PowerCase> {};

TEST_P(MultilayerPower, EmergentPowerIsTheClosedForm) {
  const PowerCase& c = GetParam();
  const ZoomRun run = RunZoomSession(
      "! mlyr\n!!!!!\n" + GaussianBeam(c.rho) +
      Multilayer(c.stack, c.mode, c.nemerg, c.stackAngles, c.emergentAngles) + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  const StatusBlock& before = run.blocks[0];
  const StatusBlock& after = run.blocks[1];
  const double ratio = (after.xpower + after.ypower) / (before.xpower + before.ypower);
  EXPECT_NEAR(ratio, c.ratio, c.tolerance) << run.log;
  EXPECT_NEAR(after.lmax, c.lmax, 0.01);
  const double index = NumberAfter(run.log, run.log.rfind("NMAX="), "index of refraction=");
  EXPECT_NEAR(index, c.nviron, 1e-4);
}

const Stack kBare{};

INSTANTIATE_TEST_SUITE_P(
    Stacks, MultilayerPower,
    ::testing::Values(PowerCase{"BareGlassReflection", "45", kBare, "R", "1.0", "0 0 0", "180 0 0",
                                0.04, 2e-4, 600, 1},
                      PowerCase{"BareGlassTransmission", "45", kBare, "T", "1.5", "0 0 0", "0 0 0",
                                0.96, 2e-3, 900, 1.5},
                      PowerCase{"BrewsterP", "0", kBare, "R", "1.0", "56.309932 0 0",
                                "67.380135 180 0", 0, 1e-4, 600, 1},
                      PowerCase{"BrewsterS", "90", kBare, "R", "1.0", "56.309932 0 0",
                                "67.380135 180 0", 0.1479, 5e-4, 600, 1},
                      PowerCase{"Oblique45S", "90", kBare, "R", "1.0", "45 0 0", "90 180 0",
                                0.09201, 5e-4, 600, 1},
                      PowerCase{"Oblique45P", "0", kBare, "R", "1.0", "45 0 0", "90 180 0",
                                0.008466, 5e-5, 600, 1},
                      PowerCase{"QuarterWaveCoatingReflection", "45", Coating("1.0", "0.18115942"),
                                "R", "1.0", "0 0 0", "180 0 0", 0.01411, 1e-4, 600, 1},
                      PowerCase{"QuarterWaveCoatingTransmission", "45",
                                Coating("1.0", "0.18115942"), "T", "1.5", "0 0 0", "0 0 0", 0.98589,
                                3e-3, 900, 1.5},
                      PowerCase{"CoatingInLambdaUnits", "45", Coating("0.6328", "0.11463768"), "R",
                                "1.0", "0 0 0", "180 0 0", 0.01411, 1e-4, 600, 1},
                      PowerCase{"QuarterWaveReflector", "45", QuarterWaveReflector(), "R", "1.0",
                                "0 0 0", "180 0 0", 0.98088, 3e-3, 600, 1},
                      PowerCase{"Metal", "45", Metal("1.0"), "R", "1.0", "0 0 0", "180 0 0", 0.9416,
                                3e-3, 600, 1},
                      PowerCase{"ThickMetal", "45", Metal("50"), "R", "1.0", "0 0 0", "180 0 0",
                                0.9416, 3e-3, 600, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A plate of a uniaxial crystal (n 1.6 along its axis, 1.5 across it) with its axis at 45
// degrees in the XY plane, between media of index 1.5: X light leaves circular at d = 2.5 and as
// Y light at d = 5.
struct PlateCase {
  const char* name;
  std::string thickness;
  double xpower, ypower;
};

class WavePlate : public ::testing::TestWithParam<PlateCase> {};

TEST_P(WavePlate, TurnsThePolarization) {
  const PlateCase& c = GetParam();
  Stack s;
  s.ninc = "1.5";
  s.layers.push_back({"C", {"2.56 0", "2.25 0", "2.25 0"}, c.thickness, "0 0 45"});
  const ZoomRun run = RunZoomSession("! plate\n!!!!!\n" + GaussianBeam("0", "1.5") +
                                     Multilayer(s, "T", "1.5", "0 0 0", "0 0 0") + Quit());
  ASSERT_EQ(run.engine.exitStatus, 0) << run.log;
  ASSERT_EQ(run.blocks.size(), 2u) << run.log;
  const double total = run.blocks[0].xpower + run.blocks[0].ypower;
  EXPECT_NEAR(run.blocks[1].xpower / total, c.xpower, 2e-3);
  EXPECT_NEAR(run.blocks[1].ypower / total, c.ypower, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(Plates, WavePlate,
                         ::testing::Values(PlateCase{"QuarterWave", "2.5", 0.5, 0.5},
                                           PlateCase{"HalfWave", "5.0", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Command-file values that leave the option undefined end the run naming the value's line.
struct RefusalCase {
  const char* name;
  std::string block;
  std::string says;
};

class MultilayerRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MultilayerRefusal, EndsTheRunNamingTheLine) {
  const RefusalCase& c = GetParam();
  const ZoomRun run = RunZoomSession("! refused\n!!!!!\n" + GaussianBeam("0") + c.block + Quit());
  EXPECT_EQ(run.engine.exitStatus, 1);
  EXPECT_NE(run.log.find(c.says), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("line"), std::string::npos) << run.log;
}

std::string WithLine(std::string block, const std::string& name, const std::string& value) {
  const std::string line = KeyLine(name, "");
  const auto at = block.find(line.substr(0, 26));
  const auto end = block.find('\n', at);
  return block.replace(at, end - at + 1, KeyLine(name, value));
}

const std::string kGlass = Multilayer(Stack{}, "R", "1.0", "0 0 0", "180 0 0");

INSTANTIATE_TEST_SUITE_P(
    Values, MultilayerRefusal,
    ::testing::Values(
        RefusalCase{"LambdaNotPositive", WithLine(kGlass, "Normalize by LAMBDA", "0"), "LAMBDA"},
        RefusalCase{"EmergentIndexBelowOne",
                    WithLine(Multilayer(Stack{}, "T", "0.5", "0 0 0", "0 0 0"),
                             "Emergent environment's n", "0.5"),
                    "below 1"},
        RefusalCase{"UnknownMode", WithLine(kGlass, "Reflect or Transmit", "X"), "\"X\""},
        RefusalCase{"UnknownMaterialType",
                    Multilayer(Stack{"1.0", "1.5", {{"F", {}, "0.1"}}, "1.0"}, "R", "1.0", "0 0 0",
                               "180 0 0"),
                    "\"F\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Bare glass (n = 1.5) at normal incidence and at 30 degrees: a disc centred on a sample, whose
// spectrum fills the Nyquist row and column, keeps the Fresnel R or T (with the index weight), and
// a beam the mesh's edge cuts leaves nothing on the far side when reflected at distance 0.
struct EdgeCase {
  const char* name;
  std::string beam, block;
  double ratio;  // of the powers, or 0 for the far side's share only
  double tolerance;
};

class MultilayerEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MultilayerEdges, KeepTheClosedFormAndNothingComesRound) {
  const EdgeCase& c = GetParam();
  ZoomRun run;
  std::map<int, double> s = ElementSignals(c.beam, c.block, run);
  ASSERT_RAN(run);
  ASSERT_EQ(s.size(), 6u) << run.signalsText;
  if (c.ratio > 0) {
    EXPECT_NEAR(PassedPower(s) / c.ratio, 1, c.tolerance);
  } else {
    // Glass reflects the cut's broad spectrum from 0.04 at normal incidence to 1 at grazing:
    // 1.7e-5 lands beyond y = 25 at distance 0 as at 0.5 (8.3e-5 came round before).
    EXPECT_LT(FarSideShare(s), 2e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, MultilayerEdges,
    ::testing::Values(
        EdgeCase{"ReflectedDiscOnASample", UniformDiscBlock("0 0"),
                 Multilayer(kBare, "R", "1.0", "0 0 0", "180 0 0"), 0.04, 1e-5},
        EdgeCase{"TransmittedDiscOnASample", UniformDiscBlock("0 0"),
                 Multilayer(kBare, "T", "1.5", "0 0 0", "0 0 0"), 0.96, 1e-5},
        // Refraction maps the band's edge a fraction of a pixel inside it: the twin half a
        // pixel off keeps T within 1.5e-5, the disc on a sample within 2.4e-4 (1.1e-3 before).
        EdgeCase{"TransmittedDiscOnASampleAt30", UniformDiscBlock("0 0"),
                 Multilayer(kBare, "T", "1.5", "30 0 0", "10.5287794 0 0"), 0.95847737, 3e-4},
        EdgeCase{"ReflectedCutBeam", CutGaussianBlock(),
                 Multilayer(kBare, "R", "1.0", "0 0 0", "180 0 0"), 0, 0},
        EdgeCase{"TransmittedCutBeam", CutGaussianBlock(),
                 Multilayer(kBare, "T", "1.5", "0 0 0", "0 0 0"), 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
