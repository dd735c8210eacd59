// The engine binary inspecting a system at the keyboard: the plano-convex lens defined at the
// GEOP prompt, a reference ray and a parallel test ray traced with their reports, the encounters
// in SESSION.DAT, and nothing of the inspection in the recorded COMMAND.DAT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::vector<std::string> kInteractiveArgs = {"W1", "256", "101", "NoRays"};

// Missing COMMAND.DAT box and Initial Settings, GEOP: no import, name, no save, the lens.
const std::string kDefineLens =
    "\n\nGEOP\n\nPCVX\nN\n1\n"
    "G\nS\n0 0 10\n0 0\n5000\n450\nY\nHOMO\n1.5\n"
    "G\nF\n0 0 110\n0 0\n450\nY\nFREE\n"
    "D\n0 0 210\n0 0\n\n";

TEST(InspectionRun, TestRayMeetsTheReferenceAtTheFocusAndNothingIsRecorded) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  // INSP: the note box; the reference ray on the axis and its pause; TR with a ray at y 100, its
  // pause and the two encounters' pauses; QT; then QUIT at GEOP (its box) and at the main menu.
  const EngineRun run = RunEngineBinary(dir.path(), kInteractiveArgs,
                                        kDefineLens + "INSP\n\n0 0 0\n0 0\n0 0\n\n" +
                                            "TR\n0 100 0\n0 0\n0 0\n\n\n\nQT\nQUIT\n\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("GEOMETRIC-OPTICAL SYSTEM INSPECTION BY SELECTIVE RAY TRACING"),
            std::string::npos);
  EXPECT_NE(log.find("     In the space of incident rays, test and reference rays are parallel"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     on the test ray is (Px,Py,Pz)=( 0.00000E+00,"), std::string::npos);
  EXPECT_NE(log.find(", 9.832168E+03);\n     that on the reference ray is  ( 0.00000E+00, "
                     "0.00000E+00, 9.832168E+03)."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     plane, (Px,Py,Pz)=(0.000000E+00, 0.983397E+02, 0.00), propagating"),
            std::string::npos);
  EXPECT_NE(run.out.find("Enter desired action: "), std::string::npos);
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(recorded.find("INSP"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("Define a new system: NSYS"), std::string::npos) << recorded;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
