// RAYS through the engine binary: the answer line of the curvature question is read in every
// case, the rays are logged as computed, and a run without ray arrays ends at the option.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/command_file_context.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

std::string RaysFile() {
  return "! rays test\n!!!!!!!!!!\n" + ValueLine("Option", "BEAM") +
         ValueLine("Type: UB/SG/GG/LG/HG/LD", "SG") + ValueLine("Index of environment", "1.0") +
         ValueLine("BCX,BCY", "0 0") + ValueLine("1/e radii Rmin,Rmax", "8 8") +
         ValueLine("RA,THETA", "30 0") + ValueLine("Aberrations", "N") +
         ValueLine("Polarization RHO,ETA", "0 0") + ValueLine("NMAX,NMAY", "64 64") +
         ValueLine("LMAX,LMAY", "64 64") + ValueLine("Option", "RAYS") +
         ValueLine("Multiply curvature (Y/N)", "N") + ValueLine("Option", "RAYS") +
         ValueLine("Multiply curvature (Y/N)", "N") + ValueLine("End of session", "QUIT");
}

TEST(RayConversionSessions, ZoomRunComputesTheRaysTwice) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", RaysFile());
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "64", "101", "UseRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = dir.Read("W1/SESSION.DAT");
  std::size_t count = 0;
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
  const EngineRun run = RunEngine(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
  EXPECT_NE(run.exitStatus, 0);
  const std::string log = dir.Read("W1/SESSION.DAT");
  EXPECT_NE(log.find("Ray_tracing features have been disabled"), std::string::npos) << log;
}

}  // namespace
}  // namespace lumavert::testing
