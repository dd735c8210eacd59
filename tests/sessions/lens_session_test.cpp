// LENS through the engine binary: a Gaussian beam focused by the perfect lens and plotted, its
// focal intensity file against the closed form; a lens pair of opposite power in contact; the
// command-file values and words that define no lens; and a recorded interactive session whose
// cancelled lens leaves nothing in COMMAND.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/command_file_context.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kW = 100;  // 1/e amplitude radius of the incident beam
constexpr double kFl = 4000;
const std::vector<std::string> kZoomArgs = {"W1", "ZOOM", "256", "101", "NoRays"};

// A Gaussian beam of radius kW, linear at 45 degrees, on 256 x 256 points over 2560.
std::string GaussianBeam() {
  return BlockStart() + ValueLine("Initial distribution", "BEAM") +
         ValueLine("Type: UB/SG/GG/LG/HG/LD", "SG") + ValueLine("Index of environment", "1.0") +
         ValueLine("BCX,BCY", "0 0") + ValueLine("1/e radii Rmin,Rmax", "100 100") +
         ValueLine("RA,THETA", "400 0") + ValueLine("Aberrations", "N") +
         ValueLine("Polarization RHO,ETA", "45 0") + ValueLine("NMAX,NMAY", "256 256") +
         ValueLine("LMAX,LMAY", "2560 2560");
}

std::string Lens(const std::string& type, const std::vector<std::string>& values) {
  std::string text = BlockStart() + ValueLine("Lens", "LENS") + ValueLine("Type", type) +
                     ValueLine("LCX,LCY", "0 0");
  for (const std::string& value : values) text += ValueLine("Value", value);
  return text;
}

std::string Focus(const std::string& method, const std::string& naFl = "0.1 4000") {
  return Lens("PFOC", {naFl, "N", "SC", method, "4000"});
}

std::string IntensityPlot() {
  return BlockStart() + ValueLine("Plot distribution", "PLOT") + ValueLine("Type", "Intensity") +
         ValueLine("Logarithmic SCALE", "4") + ValueLine("Xmin,Xmax", "-50 50") +
         ValueLine("Ymin,Ymax", "-50 50") + ValueLine("Color or Gray-scale", "C") +
         ValueLine("Z-component (Y/N)", "N") + ValueLine("Save data files (Y/N)", "Y") +
         ValueLine("File identifier", "1");
}

std::string Quit() { return BlockStart() + ValueLine("End of session", "QUIT"); }

struct LensRun {
  EngineRun run;
  std::string log;
  std::vector<std::vector<double>> ix;  // IX01.DAT
};

LensRun RunCommandFile(const std::string& commands) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "! lens\n!!!!!\n" + commands + Quit());
  LensRun result{RunEngine(dir.path(), kZoomArgs), dir.Read("W1/SESSION.DAT"), {}};
  result.ix = ReadPlotMatrix(dir / "W1/IX01.DAT");
  return result;
}

// The last status block's DIAM and curvature; -1 when the log holds none.
void LastStatus(const std::string& log, double& diam, double& curvature) {
  const std::vector<StatusBlock> blocks = StatusBlocks(log);
  diam = blocks.empty() ? -1 : blocks.back().diam;
  curvature = blocks.empty() ? -1 : blocks.back().curvature;
}

// --- The overview's road: the focal intensity of a Gaussian beam, from the plot file. ---

class FocalPlotTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FocalPlotTest, FocalIntensityIsTheGaussianWaist) {
  const LensRun r = RunCommandFile(GaussianBeam() + Focus(GetParam()) + IntensityPlot());
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  ASSERT_EQ(r.ix.size(), 101u);
  ASSERT_EQ(r.ix[50].size(), 101u);
  // Half the unit power is in X: peak 0.5 * 2/(pi w0^2), FWHM w0 sqrt(2 ln 2), w0 = FL/(pi w).
  const double w0 = kFl / (kPi * kW);
  const double peak = 1 / (kPi * w0 * w0);
  EXPECT_NEAR(r.ix[50][50], peak, 0.03 * 2 * peak);
  const double half = DropBelow(r.ix[50], 50, r.ix[50][50] / 2);
  const double fwhm = w0 * std::sqrt(2 * std::log(2.0));
  EXPECT_NEAR(2 * half, fwhm, 0.03 * fwhm);
  double diam = 0, curvature = 0;
  LastStatus(r.log, diam, curvature);
  EXPECT_NEAR(diam, 2 * w0, 0.03 * 2 * w0);
  EXPECT_EQ(curvature, 0);
  EXPECT_NE(r.log.find("TYPE: Positive_Focusing"), std::string::npos);
  EXPECT_NE(r.log.find(GetParam() + " method: NGUIDE="), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Methods, FocalPlotTest, ::testing::Values("APRX", "EXCT"));

// --- A focusing general lens that keeps its power beside the mesh, and a collimator of the
// opposite power in the same plane: together no lens at all. ---

TEST(LensPairTest, OppositePowersInContactLeaveTheBeam) {
  const LensRun r = RunCommandFile(GaussianBeam() + Lens("GENL", {"0 0.1 4000", "N", "SC", "N"}) +
                                   Lens("COLL", {"0.1 -4000", "N", "SC"}));
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
  EXPECT_NE(r.log.find("Curvature phase-factor is NOT multiplied in AX,AY"), std::string::npos);
  EXPECT_NE(r.log.find("Curvature=-0.25E-03"), std::string::npos) << r.log;
  double diam = 0, curvature = 0;
  LastStatus(r.log, diam, curvature);
  EXPECT_NEAR(diam, 2 * kW, 0.01 * 2 * kW);
  EXPECT_EQ(curvature, 0);
}

// --- Words and values from a command file that define no lens end the run naming them. ---

struct RefusedCase {
  const char* name;
  std::string block;
  std::string message;
};

class RefusedLensTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedLensTest, EndsTheRunNamingWhatWasRefused) {
  const LensRun r = RunCommandFile(GaussianBeam() + GetParam().block);
  EXPECT_EQ(r.run.exitStatus, 1) << r.run.out;
  EXPECT_NE(r.log.find(GetParam().message), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedLensTest,
    ::testing::Values(
        RefusedCase{"UnknownType", Lens("PFCO", {}), "Unknown lens type \"PFCO\""},
        RefusedCase{"TypeNotYetAvailable", Lens("CYLN", {}), "Lens type CYLN is not available yet"},
        RefusedCase{"ZeroAperture", Focus("APRX", "0 4000"), "do not define a focusing lens"},
        RefusedCase{"FullAperture", Focus("APRX", "1 4000"), "do not define a focusing lens"},
        RefusedCase{"ZeroFocalLength", Focus("APRX", "0.1 0"), "do not define a focusing lens"},
        RefusedCase{"UnknownMethod", Focus("EXAC"), "Unknown calculation method \"EXAC\""},
        RefusedCase{"CollimatorWithoutPower", Lens("COLL", {"0.1 0"}),
                    "do not define a collimator"},
        RefusedCase{"GeneralLensWithoutCones", Lens("GENL", {"0.1 -0.1 4000"}),
                    "do not define a general lens"}),
    [](const auto& info) { return std::string(info.param.name); });

// An unusual but defined lens is taken: a focal length far longer than the mesh is wide.
TEST(RefusedLensTest, UnusualValuesAreStillTaken) {
  const LensRun r =
      RunCommandFile(GaussianBeam() + Lens("PFOC", {"0.001 1e6", "N", "SC", "APRX", "1e6"}));
  EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.log;
}

// --- A recorded interactive session: a lens cancelled at the coarse-mesh box. ---

TEST(InteractiveLensTest, CancelledLensLeavesNoBlockInTheRecording) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string keys =
      "\n\n"                                                               // missing file, settings
      "BEAM\nsg\n\n0 0\n100 100\n400 0\nN\n45 0\n1086=256\n1088=2560\n\n"  // the beam
      "LENS\nGENL\n0 0\n0 0.1 1000\nN\nSC\n\nN\n"  // power kept beside the mesh (a note box)
      "LENS\nPFOC\n0 0\n0.1 4000\nNo\n"            // the coarse-mesh box: No
      "QUIT\n";
  const EngineRun run = RunEngine(dir.path(), {"W1", "256", "101", "NoRays"}, keys);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = dir.Read("W1/SESSION.DAT");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_NE(log.find("ABORT: Positive_focusing lens is abandoned"), std::string::npos) << log;
  EXPECT_NE(recorded.find(ValueLine("Type", "GENL")), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("PFOC"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("NA,FL"), std::string::npos) << recorded;
  // One LENS block remains, and the recording replays to the end.
  std::size_t lensBlocks = 0;
  for (auto at = recorded.find(": LENS"); at != std::string::npos;
       at = recorded.find(": LENS", at + 1)) {
    ++lensBlocks;
  }
  EXPECT_EQ(lensBlocks, 1u) << recorded;
  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const EngineRun zoom = RunEngine(replay.path(), kZoomArgs);
  EXPECT_EQ(zoom.exitStatus, 0) << zoom.out << replay.Read("W1/SESSION.DAT");
}

// --- The three lenses typed, recorded, and replayed in Zoom mode to the same beam. ---

std::string LensParts(const std::string& log) {
  std::string parts;
  for (auto at = log.find("LENS ACTION"); at != std::string::npos;
       at = log.find("LENS ACTION", at + 1)) {
    parts += log.substr(at, log.find("NMAX=", at) - at);
  }
  return parts;
}

TEST(InteractiveLensTest, RecordedLensesReplayToTheSameBeam) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string keys =
      "\n\n"
      "BEAM\nsg\n\n0 0\n100 100\n400 0\nN\n45 0\n1086=256\n1088=2560\n\n"
      "LENS\nPFOC\n0 0\n0.1 4000\nN\nSC\nexct\n4100\n"
      "LENS\nCOLL\n5 0\n-0.1 4000\nN\nQV\n"
      "LENS\nGENL\n0 5\n0.1 0.1 2000\nN\nSC\ny\n"
      "QUIT\n";
  const EngineRun typed = RunEngine(dir.path(), {"W1", "256", "101", "NoRays"}, keys);
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  const std::string typedLog = dir.Read("W1/SESSION.DAT");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {ValueLine("Type", "PFOC"), ValueLine("LCX,LCY", "   0.0000000       0.0000000"),
        ValueLine("NA,FL", "  0.10000000       4000.0000"), ValueLine("Calculation method", "EXCT"),
        ValueLine("NA,FL", "  0.10000000       4000.0000"), ValueLine("Type", "COLL"),
        ValueLine("NA1,NA2,FL", "  0.10000000      0.10000000       2000.0000"),
        ValueLine("Multiply curvature (Y/N)", "Y")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_NE(typedLog.find("LCX=   5.000   LCY=   0.000   NA=0.100000   FL=       4000.00"),
            std::string::npos)
      << typedLog;
  EXPECT_NE(typedLog.find("Curvature phase-factor is multiplied in AX,AY"), std::string::npos);

  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const EngineRun zoom = RunEngine(replay.path(), kZoomArgs);
  const std::string replayLog = replay.Read("W1/SESSION.DAT");
  ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << replayLog;
  ASSERT_FALSE(LastStatusText(typedLog).empty());
  EXPECT_EQ(LastStatusText(replayLog), LastStatusText(typedLog));
  EXPECT_EQ(LensParts(replayLog), LensParts(typedLog));
}

// --- The shipped example: the demo's road ends in the two focal intensity files. ---

TEST(ShippedExampleTest, DemoWritesTheFocalIntensityFiles) {
  TempDir dir;
  std::ifstream example(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  ASSERT_TRUE(example.good());
  std::ostringstream text;
  text << example.rdbuf();
  dir.Write("DEMO/COMMAND.DAT", text.str());
  const EngineRun run = RunEngine(dir.path(), {"DEMO", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const auto ix = ReadPlotMatrix(dir / "DEMO/IX01.DAT");
  const auto iy = ReadPlotMatrix(dir / "DEMO/IY01.DAT");
  ASSERT_EQ(ix.size(), 101u);
  ASSERT_EQ(iy.size(), 101u);
  const double w0 = kFl / (kPi * kW);
  const double peak = 1 / (kPi * w0 * w0);  // half of the unit power in each component
  EXPECT_NEAR(ix[50][50], peak, 0.03 * peak);
  EXPECT_NEAR(iy[50][50], peak, 0.03 * peak);
}

}  // namespace
}  // namespace lumavert::testing
