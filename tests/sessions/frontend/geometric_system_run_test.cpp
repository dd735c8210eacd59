// The engine binary with a geometric-optical system: a system defined from a command file, a
// recorded Interactive session that saves it to PCVX.SYS and a later one that imports it, both
// recordings replaying in Zoom mode to the same system; the saved file is no system file of the
// front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "frontend/scene/core/system_file.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/plano_convex_system.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::vector<std::string> kInteractiveArgs = {"W1", "256", "101", "NoRays"};

const std::string kTypedPlanoConvex =
    "1\n"
    "G\nS\n0 0 10\n0 0\n5000\n450\nY\nHOMO\n1.5\n"
    "G\nF\n0 0 110\n0 0\n450\nY\nFREE\n"
    "D\n0 0 210\n0 0\n\n";

// An Interactive session in W1 that types the plano-convex system and saves it to PCVX.SYS: the
// missing COMMAND.DAT box and Initial Settings, then GEOP: no system yet, so the definition
// starts at once; no import, name, save, the lens; then QUIT at the GEOP menu (its box) and at
// the main menu.
EngineRun SaveTypedSystem(const TempDir& dir) {
  dir.Write("W1/.keep", "");
  return RunEngineBinary(dir.path(), kInteractiveArgs,
                         "\n\nGEOP\n\nPCVX\nY\n" + kTypedPlanoConvex + "QUIT\n\nQUIT\n");
}

// The GEOP blocks of a recorded COMMAND.DAT.
std::string GeopBlocks(const std::string& recorded) {
  const std::size_t start = recorded.find("Geometric-optical system: GEOP");
  const std::size_t end = recorded.find("End of session: QUIT");
  if (start == std::string::npos || end == std::string::npos) return "";
  return recorded.substr(start, end - start);
}

TEST(GeometricSystemRun, ZoomDefinitionLogsTheSystemAndGoesOn) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Block("Geometric-optical system", "GEOP") +
                                  KeyLine("Define a new system", "NSYS") + kPlanoConvex +
                                  Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("GEOMETRIC-OPTICAL SYSTEM DEFINITION"), std::string::npos) << log;
  EXPECT_NE(log.find("     Radius of curvature, including sign (RC):   5000.0"), std::string::npos)
      << log;
  EXPECT_NE(log.find("LUMAVERT now returns to its standard mode"), std::string::npos) << log;
  EXPECT_NE(run.out.find("Loading parameters of the system PCVX"), std::string::npos);
}

TEST(GeometricSystemRun, TrayWithoutRaysEndsACommandFileRun) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Block("Geometric-optical system", "GEOP") +
                                  KeyLine("Define a new system", "NSYS") + kPlanoConvex +
                                  Block("Geometric-optical system", "GEOP") +
                                  KeyLine("Trace all incident rays", "TRAY") +
                                  Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("Ray_tracing features have been disabled"), std::string::npos) << log;
  EXPECT_NE(log.find("Trace all incident rays: TRAY"), std::string::npos) << log;
}

TEST(GeometricSystemRun, SavedAndImportedSystemsRecordTheSameLines) {
  TempDir dir;
  const EngineRun saving = SaveTypedSystem(dir);
  ASSERT_EQ(saving.exitStatus, 0) << saving.out << saving.err;
  ASSERT_TRUE(dir.Exists("W1/PCVX.SYS"));
  const std::string savedRecording = dir.Read("W1/COMMAND.DAT");
  const std::string savedLog = ReadSessionLog(dir, "W1");
  // The later session starts as the first did, without a COMMAND.DAT.
  std::filesystem::rename(dir / "W1/COMMAND.DAT", dir / "W1/SAVING.DAT");

  // The same start with the box that names the older SESSION.DAT's backup, then GEOP: import
  // PCVX, a pause after each surface and the box at the Destination plane.
  const EngineRun importing =
      RunEngineBinary(dir.path(), kInteractiveArgs, "\n\n\nGEOP\nPCVX\n\n\n\nQUIT\n\nQUIT\n");
  ASSERT_EQ(importing.exitStatus, 0) << importing.out << importing.err;
  const std::string importedRecording = dir.Read("W1/COMMAND.DAT");
  EXPECT_NE(GeopBlocks(savedRecording), "");
  EXPECT_EQ(GeopBlocks(importedRecording), GeopBlocks(savedRecording)) << importedRecording;
  const std::string importedLog = ReadSessionLog(dir, "W1");
  EXPECT_NE(DefinitionLog(savedLog), "") << savedLog;
  EXPECT_EQ(DefinitionLog(importedLog), DefinitionLog(savedLog)) << importedLog;

  // Both recordings replay in Zoom mode to the same system.
  for (const std::string& recording : {savedRecording, importedRecording}) {
    TempDir replay;
    replay.Write("W1/COMMAND.DAT", recording);
    const EngineRun zoom = RunEngineBinary(replay.path(), ZoomArgs("256"));
    ASSERT_EQ(zoom.exitStatus, 0) << zoom.out << recording;
    const std::string replayLog = ReadSessionLog(replay, "W1");
    EXPECT_EQ(DefinitionLog(replayLog), DefinitionLog(savedLog)) << replayLog;
  }
}

// The front end's system view keeps systems in files of its own layout; the engine's saved
// system, with its header and separator, is refused before anything is read from it.
TEST(GeometricSystemRun, SavedSystemFileIsRefusedByTheFrontEndsReader) {
  TempDir dir;
  const EngineRun saving = SaveTypedSystem(dir);
  ASSERT_EQ(saving.exitStatus, 0) << saving.out << saving.err;
  const std::string path = (dir / "W1/PCVX.SYS").string();
  const std::string saved = dir.Read("W1/PCVX.SYS");
  ASSERT_FALSE(saved.empty());
  std::vector<std::string> texts;
  const fe::MessageBoxHandler previous =
      fe::SetMessageBoxHandler([&texts](const std::string& text) { texts.push_back(text); });
  std::vector<std::string> lines;
  const bool read = fe::ReadSystemFile(path, lines);
  fe::SetMessageBoxHandler(previous);
  EXPECT_FALSE(read);
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(texts.size(), 1u);
  const std::string firstLine = saved.substr(0, saved.find('\n'));
  EXPECT_EQ(texts[0], "Not a system file of the system view: " + path + ", line 1 does not fit: " +
                          firstLine.substr(0, 80) + (firstLine.size() > 80 ? "..." : ""));
  EXPECT_EQ(dir.Read("W1/PCVX.SYS"), saved);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
