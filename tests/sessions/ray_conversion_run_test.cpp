// RAYS through the engine binary: the answer line of the curvature question is read in every
// case, the rays are logged as computed, and a run without ray arrays ends at the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/command_file_context.h"
#include "tests/support/engine_run.h"
#include "tests/support/plot_matrix.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Builds command files from shared text pieces, runs the engine binary on them in a fresh
// temporary folder, and judges each run by its exit status, its session log and the matrices it
// saves. The pieces join in order: the beam first, then one or more ray conversions, optional
// plots, and the closing QUIT. The last argument, UseRays or NoRays, is what separates the run
// that must finish from the one that must stop.
const std::string kBeam = "! rays test\n!!!!!!!!!!\n" + KeyLine("Option", "BEAM") +
                          KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
                          KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", "0 0") +
                          KeyLine("1/e radii Rmin,Rmax", "8 8") + KeyLine("RA,THETA", "30 0") +
                          KeyLine("Aberrations", "N") + KeyLine("Polarization RHO,ETA", "0 0") +
                          KeyLine("NMAX,NMAY", "64 64") + KeyLine("LMAX,LMAY", "64 64");
const std::string kRays = KeyLine("Option", "RAYS") + KeyLine("Multiply curvature (Y/N)", "N");
const std::string kQuit = KeyLine("End of session", "QUIT");

// Two conversions in a row put the second one on a beam whose rays already exist. Its answer line
// has to be consumed there too, or the "N" would be left to be read as the next option.
std::string RaysFile() { return kBeam + kRays + kRays + kQuit; }

// The answers must stay in the order the option asks for them. The window of -16 to 16 spans two
// 1/e radii each way, so the intensity on an axis falls to exp(-8), about 3e-4 of the peak, at its
// edge.
std::string PlotBlock(const std::string& type, const std::string& identifier) {
  return KeyLine("Option", "PLOT") + KeyLine("Type", type) + KeyLine("Logarithmic SCALE", "4") +
         KeyLine("Xmin,Xmax", "-16 16") + KeyLine("Ymin,Ymax", "-16 16") +
         KeyLine("Color or Gray-scale", "C") + KeyLine("Z-component (Y/N)", "N") +
         KeyLine("Save data files (Y/N)", "Y") + KeyLine("File identifier", identifier);
}

TEST(RayConversionSessions, ZoomRunComputesTheRaysTwice) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", RaysFile());
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "UseRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  std::size_t count = 0;
  // Restarting one character past each hit keeps the search from finding the same heading again.
  for (std::size_t at = log.find("CONVERSION TO RAYS"); at != std::string::npos;
       at = log.find("CONVERSION TO RAYS", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u) << log;
  EXPECT_NE(log.find("Ray components RX,RY,RZ are computed and stored in BX and BY"),
            std::string::npos);
  EXPECT_NE(log.find("LUMAVERT terminated normally"), std::string::npos);
}

TEST(RayConversionSessions, RunWithoutRayArraysEndsAtTheOption) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", RaysFile());
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
  EXPECT_NE(run.exitStatus, 0);
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("Ray_tracing features have been disabled"), std::string::npos) << log;
}

// A collimated Gaussian at its waist: its rays run along Z and carry the intensity.
TEST(RayConversionSessions, RayPlotWritesTheThreeComponents) {
  TempDir dir;
  // The two plots share one window, so their matrices can be compared element by element.
  // Identifiers 7 and 8 appear as 07 and 08 in the file names.
  dir.Write("W1/COMMAND.DAT", kBeam + kRays + PlotBlock("RA", "7") + PlotBlock("IN", "8") + kQuit);
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "UseRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const auto rx = ReadPlotMatrix(dir.path() / "W1/RX07.DAT");
  const auto ry = ReadPlotMatrix(dir.path() / "W1/RY07.DAT");
  const auto rz = ReadPlotMatrix(dir.path() / "W1/RZ07.DAT");
  const auto ix = ReadPlotMatrix(dir.path() / "W1/IX08.DAT");
  ASSERT_EQ(rz.size(), 101u);
  ASSERT_EQ(ix.size(), 101u);
  // Tolerances scale with the peak because the intensity at the window's corners is only exp(-16)
  // of it, where a pointwise relative check would mean little.
  double peak = 0;
  for (const auto& row : ix)
    for (double v : row) peak = std::max(peak, v);
  // A stride of 5 over 101 rows samples indices 0, 5, ... 100, so both edges and the centre row 50
  // are included.
  for (std::size_t j = 0; j < rz.size(); j += 5) {
    for (std::size_t i = 0; i < rz[j].size(); i += 5) {
      EXPECT_NEAR(rz[j][i], ix[j][i], 1e-2 * peak) << i << "," << j;
      EXPECT_NEAR(rx[j][i], 0, 1e-3 * peak);
      EXPECT_NEAR(ry[j][i], 0, 1e-3 * peak);
    }
  }
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("RZmin="), std::string::npos);
  EXPECT_NE(log.find("Z-component of ray distribution stored in RZ07.DAT"), std::string::npos)
      << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
