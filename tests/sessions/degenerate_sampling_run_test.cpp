// Whole runs whose mesh or propagation distance can no longer be sampled in single precision, or
// whose beam power overflows. They used to write plot files full of NaN (or log LGUIDE=Infinity)
// and end "terminated normally" with status 0; now the run ends at the option with an abort, and
// the plot block after it is never reached. Meshes and distances far from the usual ones, but
// still sampled, keep running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Beam(const std::string& lengths = "256 256") {
  return SimpleGaussianBlock(
      {.radii = "10 10", .aperture = "40 0", .points = "64 64", .lengths = lengths});
}

std::string Prop(const std::string& z, const std::string& regime) {
  return Block("Propagate in environment", "PROP",
               {{"Propagation distance", z},
                {"Multiply curvature (Y/N)", "N"},
                {"Reposition beam (Y/N)", "N"},
                {"Propagation regime", regime},
                {"Smax", "0.5"},
                {"Scalar/Quasi-vector", "SC"}});
}

std::string Mask(const std::string& inside) {
  return Block("Amplitude/phase mask", "MASK",
               {{"Shape", "E"},
                {"MCX,MCY", "0 0"},
                {"Rmax,Rmin,Alpha", "30 30 0"},
                {"Theta", "0"},
                {"Inside", inside},
                {"Outside", "0 0"}});
}

std::string Rescale(const std::string& lengths) {
  return Block("Rescale the mesh", "RSCL",
               {{"Xc,Yc,Theta", "0 0 0"}, {"NMAX0,NMAY0", "64 64"}, {"LMAX0,LMAY0", lengths}});
}

// An intensity plot of the middle of the mesh, saved as IX01.DAT.
const std::string kPlot = SavedIntensityPlotBlock();

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Whether a data file of the working subdirectory, other than the logs, holds NaN or Infinity.
bool SomeDataFileHoldsNonFiniteText(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir / "W1")) {
    const std::string name = entry.path().filename().string();
    if (name == "COMMAND.DAT" || name == "SESSION.DAT") continue;
    const std::string text = Lower(dir.Read("W1/" + name));
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct DegenerateCase {
  std::string name;
  std::string blocks;  // after the separator line, before the plot
  std::string abort;   // the abort line of SESSION.DAT
  std::string said;    // a further line that says why, or empty
};

void PrintTo(const DegenerateCase& c, std::ostream* out) { *out << c.name; }

class DegenerateSampling : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateSampling, EndsTheRunAtTheOptionNamingWhy) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + GetParam().blocks + kPlot + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find(GetParam().abort), std::string::npos) << log;
  if (!GetParam().said.empty()) {
    EXPECT_NE(log.find(GetParam().said), std::string::npos) << log;
  }
  EXPECT_NE(log.find(" of COMMAND.DAT:"), std::string::npos) << log;  // the line is named
  EXPECT_EQ(log.find("PLOTTING ROUTINE"), std::string::npos) << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
  EXPECT_FALSE(dir.Exists("W1/IX01.DAT"));
  EXPECT_FALSE(SomeDataFileHoldsNonFiniteText(dir));
}

const std::string kPixels = "points: pixels too small or too large to sample";

INSTANTIATE_TEST_SUITE_P(
    Table, DegenerateSampling,
    ::testing::Values(
        DegenerateCase{"BeamOfVanishingPixels", Beam("1e-30 1e-30"),
                       "ABORT: Mesh parameters are out of bound",
                       "LMAX=1.00000000E-30, LMAY=1.00000000E-30 over 64 x 64 " + kPixels},
        DegenerateCase{"BeamOfOverflowingMesh", Beam("3e38 3e38"),
                       "ABORT: Mesh parameters are out of bound", kPixels},
        DegenerateCase{"FraunhoferOverAVanishingDistance", Beam() + Prop("1e-30", "FRNHF"),
                       "ABORT: Propagation distance Z=1.00000000E-30 cannot be sampled", kPixels},
        // The extended Fresnel guide spacing shrinks with Z: its point count ends the run first.
        DegenerateCase{"ExtendedFresnelOverAVanishingDistance", Beam() + Prop("1e-30", "XFRNL"),
                       "ABORT: Propagation distance Z=1.00000000E-30 asks for a mesh of NGUIDE=",
                       "more than a count of points can hold (2147483647)"},
        DegenerateCase{"FraunhoferOverAnOverflowingDistance", Beam() + Prop("3.4e38", "FRNHF"),
                       "ABORT: Propagation distance Z=3.39999995E+38 cannot be sampled", kPixels},
        DegenerateCase{"DirectFresnelOverAnOverflowingDistance", Beam() + Prop("3.4e38", "DFRNL"),
                       "ABORT: Propagation distance Z=3.39999995E+38 asks for a mesh of "
                       "NGUIDE=Infinity points over LGUIDE=Infinity",
                       ""},
        DegenerateCase{"RescaleToVanishingPixels", Beam() + Rescale("1e-30 1e-30"),
                       "ABORT: A mesh that cannot be sampled in line", kPixels},
        // An amplitude that would overflow the beam's power is beyond what any element takes: the
        // run ends at its line, before the mask multiplies it in.
        DegenerateCase{"MaskOfOverflowingAmplitude", Beam() + Mask("1e30 0"),
                       "ABORT: 1.00000002E+30 is no value a run can use (\"Inside Amplitude "
                       "=1.0000E+30\"), in line 19 of COMMAND.DAT:",
                       ""}),
    [](const auto& info) { return info.param.name; });

// Meshes and distances far from the usual ones, whose pixels are still sampled, keep running.
struct SampledCase {
  std::string name;
  std::string blocks;
};

void PrintTo(const SampledCase& c, std::ostream* out) { *out << c.name; }

class StillSampled : public ::testing::TestWithParam<SampledCase> {};

TEST_P(StillSampled, RunToTheirNormalEnd) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + GetParam().blocks + kPlot + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_TRUE(dir.Exists("W1/IX01.DAT"));
  EXPECT_FALSE(SomeDataFileHoldsNonFiniteText(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StillSampled,
    ::testing::Values(SampledCase{"BeamOnATinyMesh", Beam("1e-3 1e-3")},
                      // The beam scaled with the mesh: a radius of 10 would light one pixel of
                      // 1.6e13, which the run refuses as a beam the mesh cannot sample.
                      SampledCase{"BeamOnAHugeMesh", SimpleGaussianBlock({.radii = "1e14 1e14",
                                                                          .aperture = "4e14 0",
                                                                          .points = "64 64",
                                                                          .lengths = "1e15 1e15"})},
                      SampledCase{"FraunhoferFarAway", Beam() + Prop("1e9", "FRNHF")},
                      SampledCase{"DirectFresnelVeryClose", Beam() + Prop("1e-6", "DFRNL")}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
