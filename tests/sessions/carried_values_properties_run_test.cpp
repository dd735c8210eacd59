// Properties of whole engine runs over values the arithmetic must carry as written or refuse:
// a Gaussian beam carried by XFRNL has the closed-form width at any distance and any Smax the
// mesh carries (a generous Smax never widens it; one the mesh cannot carry ends the run at its
// line, naming an Smax that then runs), and a groove depth plus whole waves is the same grating
// as the depth alone. Each case is one or two runs of the engine binary; under ctest a handful.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/property.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

constexpr int kCiCases = 8;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return text;
}

struct GuidedRun {
  int status = 0;
  std::string err, log;
  std::vector<StatusBlock> blocks;
};

// Runs `commands` in Zoom mode with the guidance texts off, as the README's batch recipes do.
GuidedRun RunQuietly(const std::string& commands) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commands);
  const EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"}, "", options);
  GuidedRun result{run.exitStatus, run.err, ReadSessionLog(dir, "RUN"), {}};
  result.blocks = StatusBlocks(result.log);
  return result;
}

// The reference's direct-Fresnel example of PROP (w = 50 on 256 points over 1280) carried Z by
// XFRNL with `smax`.
std::string ExtendedFresnelRun(double z, const std::string& smax) {
  return ReferenceBeamCarried(Number(z), "XFRNL", smax);
}

// 2 w(Z) for the reference's beam of 1/e radius 50.
double GaussianDiameter(double z) {
  const double w = 50, zr = std::numbers::pi * w * w;
  return 2 * w * std::sqrt(1 + (z / zr) * (z / zr));
}

// The number after "carries Smax up to " in a refusal.
double CarriedSmax(const std::string& err) {
  const std::string key = "the mesh carries Smax up to ";
  const std::size_t at = err.find(key);
  return at == std::string::npos ? NAN : std::stod(err.substr(at + key.size(), 12));
}

int LineOfPrompt(const std::string& commands, const std::string& prompt) {
  const std::size_t start = NamedLine(commands, prompt).first;
  return 1 + static_cast<int>(std::count(commands.begin(), commands.begin() + start, '\n'));
}

TEST(ExtendedFresnelProperties, WidthIsTheGaussiansForEveryCarriedSmax) {
  lumavert::test::CheckProperty(kCiCases, [] {
    const double z = std::pow(10.0, *rc::gen::inRange(500, 1100) / 100.0);
    const bool wide = *rc::gen::arbitrary<bool>();
    const double smax = (wide ? *rc::gen::inRange(300, 901) : *rc::gen::inRange(1, 990)) / 1000.0;
    const std::string commands = ExtendedFresnelRun(z, Number(smax));
    RC_LOG() << commands;
    const GuidedRun run = RunQuietly(commands);
    const double expected = GaussianDiameter(z);
    if (run.status == 0) {
      RC_ASSERT(run.blocks.size() == 2u);
      RC_ASSERT(std::fabs(run.blocks[1].diam / expected - 1) < 1e-3);
      return;
    }
    RC_ASSERT(run.status == 1);
    // One stderr line at the Smax line, naming an Smax the mesh carries, which then runs.
    RC_ASSERT(run.err.find('\n') == run.err.size() - 1);
    // A guide count beyond every integer is the distance's, with so wide an Smax.
    if (run.err.find("asks for a mesh of NGUIDE=") != std::string::npos) {
      RC_ASSERT(run.err.find("line " +
                             std::to_string(LineOfPrompt(commands, "Propagation distance")) +
                             " of COMMAND.DAT") != std::string::npos);
      return;
    }
    RC_ASSERT(run.err.find("line " + std::to_string(LineOfPrompt(commands, "Smax")) +
                           " of COMMAND.DAT") != std::string::npos);
    const double carried = CarriedSmax(run.err);
    RC_ASSERT(carried > 0 && carried < smax);
    const GuidedRun rerun = RunQuietly(ExtendedFresnelRun(z, Number(carried)));
    RC_ASSERT(rerun.status == 0);
    RC_ASSERT(rerun.blocks.size() == 2u);
    RC_ASSERT(std::fabs(rerun.blocks[1].diam / expected - 1) < 1e-3);
  });
}

// Any distance from 1 to 1e11 carried by XFRNL with any Smax (0 takes the engine's estimate):
// the Gaussian's width, or a refusal. A distance whose landing mesh would be narrower than the
// beam is refused at its own line, naming DFRNL, which carries it with the Gaussian's width, and
// the shortest distance from which XFRNL does, which then runs with it.
TEST(ExtendedFresnelProperties, ShortDistanceIsRefusedNamingWhatCarriesIt) {
  lumavert::test::CheckProperty(kCiCases, [] {
    const double z = std::pow(10.0, *rc::gen::inRange(0, 1101) / 100.0);
    const std::string smax = *rc::gen::oneOf(
        rc::gen::just<std::string>("0"),
        rc::gen::map(rc::gen::inRange(1, 991), [](int s) { return Number(s / 1000.0); }));
    const std::string commands = ExtendedFresnelRun(z, smax);
    RC_LOG() << commands;
    const GuidedRun run = RunQuietly(commands);
    const auto widthHolds = [](const GuidedRun& r, double distance) {
      const double expected = GaussianDiameter(distance);
      return r.status == 0 && r.blocks.size() == 2u &&
             std::fabs(r.blocks[1].diam - expected) <= 1e-3 * expected + 0.06;
    };
    if (run.status == 0) {
      RC_ASSERT(widthHolds(run, z));
      return;
    }
    RC_ASSERT(run.status == 1);
    RC_ASSERT(run.err.find('\n') == run.err.size() - 1);
    const std::string key = "too short for XFRNL";
    if (run.err.find(key) == std::string::npos) {
      // The Smax the mesh cannot carry, or a guide count beyond every integer: the properties
      // above.
      RC_ASSERT(run.err.find("cannot be carried by XFRNL") != std::string::npos ||
                run.err.find("asks for a mesh of NGUIDE=") != std::string::npos);
      return;
    }
    RC_ASSERT(run.err.find("line " +
                           std::to_string(LineOfPrompt(commands, "Propagation distance")) +
                           " of COMMAND.DAT") != std::string::npos);
    RC_ASSERT(run.err.find("DFRNL carries it") != std::string::npos);
    RC_ASSERT(widthHolds(RunQuietly(ReferenceBeamCarried(Number(z), "DFRNL", smax)), z));
    const std::size_t from = run.err.find(" from Z=");
    RC_ASSERT(from != std::string::npos);
    const double shortest = std::stod(run.err.substr(from + 8, 16));
    RC_ASSERT(shortest > z);
    RC_ASSERT(widthHolds(RunQuietly(ExtendedFresnelRun(shortest, smax)), shortest));
  });
}

// The reference's beam taken to its far field at Z = 1e5 (FRNHF, the curvature 1/Z kept apart),
// then carried back by XFRNL with that curvature multiplied in: the beam closes onto its waist,
// which the landing mesh holds (DIAM 100), though its radius before the step (636.6) is wider
// than that mesh's half; halfway back it is not held and the run ends at that distance's line.
std::string FarFieldCarriedBack(const std::string& back) {
  const std::string there = ReferenceBeamCarried("1e5", "FRNHF", "0.5");
  return there.substr(0, there.rfind(Quit())) +
         Block("Propagate in environment", "PROP",
               {{"Propagation distance", back},
                {"Multiply curvature (Y/N)", "Y"},
                {"Reposition beam (Y/N)", "N"},
                {"Propagation regime", "XFRNL"},
                {"Smax", "0"},
                {"Scalar/Quasi-vector", "SC"}}) +
         Quit();
}

TEST(ExtendedFresnelLandingMesh, AConvergingBeamLandsOnItsFocusAndIsHeld) {
  const GuidedRun waist = RunQuietly(FarFieldCarriedBack("-1e5"));
  ASSERT_EQ(waist.status, 0) << waist.err;
  ASSERT_EQ(waist.blocks.size(), 3u);
  EXPECT_NEAR(waist.blocks[2].diam, GaussianDiameter(0), 0.1);
  const std::string halfway = FarFieldCarriedBack("-5e4");
  const GuidedRun refused = RunQuietly(halfway);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot be carried by XFRNL on this mesh"), std::string::npos)
      << refused.err;
  // The second PROP's distance, the last line that holds one.
  const std::size_t at = halfway.rfind("Propagation distance");
  const int line = 1 + static_cast<int>(std::count(halfway.begin(), halfway.begin() + at, '\n'));
  EXPECT_NE(refused.err.find("line " + std::to_string(line) + " of COMMAND.DAT"), std::string::npos)
      << refused.err;
}

// GRAT's first reference example (a binary phase grating of period 20 between vertical
// sidewalls) of groove depth `zeta`.
std::string GratingOfDepth(const std::string& zeta) {
  return WithValue(ReferenceExample("GRAT"), "D,Period,Zeta", "10 20 " + zeta);
}

TEST(GrooveDepthProperties, WholeWavesAddNoGrating) {
  lumavert::test::CheckProperty(kCiCases, [] {
    // A fraction of eighths of a wave plus whole waves that single precision holds beside it,
    // or whole waves alone of any magnitude up to 1e19.
    const bool fractional = *rc::gen::arbitrary<bool>();
    const int eighths = fractional ? *rc::gen::inRange(1, 8) : 0;
    const double whole = fractional
                             ? std::floor(std::pow(10.0, *rc::gen::inRange(0, 600) / 100.0))
                             : std::floor(std::pow(10.0, *rc::gen::inRange(0, 1900) / 100.0));
    const double depth = whole + eighths / 8.0;
    // Only depths single precision holds exactly are the grating of eighths/8 plus whole waves.
    RC_PRE(static_cast<double>(static_cast<float>(depth)) == depth);
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", depth);
    const std::string commands = GratingOfDepth(text);
    RC_LOG() << commands;
    const GuidedRun run = RunQuietly(commands);
    const GuidedRun twin = RunQuietly(GratingOfDepth(Number(eighths / 8.0)));
    RC_ASSERT(run.status == 0);
    RC_ASSERT(twin.status == 0);
    RC_ASSERT(LastStatusText(run.log) == LastStatusText(twin.log));
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
