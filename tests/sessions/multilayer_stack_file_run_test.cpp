// MLYR at the keyboard with stack files: a typed stack saved to MGFC.STK and recorded, the
// recording replayed, the stack file imported again; and the cancels (a missing import file, too
// many layers, a stack file that ends early) that leave a recording which replays cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

const std::vector<std::string> kInteractiveArgs = {"W1", "256", "101", "NoRays"};

// Start-up answers, then a round Gaussian polarised at 45 degrees on 256 points over 600.
const std::string kBeamKeys =
    "\n\n"
    "BEAM\nsg\n\n0 0\n60 60\n240 0\nN\n45 0\n1086=256\n1088=600\n\n";

// The questions of MLYR after the stack: the mode, the 1195 box, both frames and no propagation.
const std::string kReflectionKeys = "R\n\n0 0 0\n180 0 0\n0\n";

// A quarter-wave coating typed: LAMBDA 0.5, a crystal layer turned by Euler angles, and the
// medium of incidence.
std::string TypedStack(const std::string& saveName) {
  return "MLYR\n\n" + saveName + "\n0.5\n\n1.5\n2\n" +           // 0.5: a note box
         "A\n1.38 0\n0.0905797\n" +                              // layer 1
         "C\n2.56 0\n2.25 0\n2.25 0.01\n0.3\nY\n30 40 50\n\n" +  // layer 2, turned; a pause
         "1\n";
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The key lines of a stack file or a recording, from the vacuum wavelength to the medium of
// incidence.
std::string StackLines(const std::string& text) {
  const auto from = text.find("Normalize by LAMBDA");
  const auto to = text.find('\n', text.find("Ninc:"));
  if (from == std::string::npos || to == std::string::npos) return "";
  return text.substr(text.rfind('\n', from) + 1, to - text.rfind('\n', from));
}

TEST(MultilayerStackFile, TypedStackIsSavedRecordedAndImportedToTheSameBeam) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const EngineRun typed = RunEngineBinary(
      dir.path(), kInteractiveArgs, kBeamKeys + TypedStack("mgfc") + kReflectionKeys + "QUIT\n");
  ASSERT_EQ(typed.exitStatus, 0) << typed.out << typed.err;
  const std::string typedLog = ReadSessionLog(dir, "W1");
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  const std::string saved = dir.Read("W1/MGFC.STK");
  ASSERT_FALSE(StackLines(saved).empty()) << saved;
  EXPECT_EQ(StackLines(saved), StackLines(recorded));
  EXPECT_EQ(saved.substr(0, 76), "!" + std::string(73, '@') + "#\n");
  EXPECT_NE(saved.find("@@ LUMAVERT 7.9       File MGFC.STK @@"), std::string::npos) << saved;
  EXPECT_NE(saved.find(std::string(74, '!') + "#"), std::string::npos);
  EXPECT_NE(saved.find("Euler Theta,Phi,Psi:    30.00000"), std::string::npos) << saved;
  EXPECT_NE(typedLog.find("Multilayer parameters are saved in MGFC.STK"), std::string::npos);

  const ZoomRun replay = RunZoomSession(recorded);
  ASSERT_EQ(replay.engine.exitStatus, 0) << replay.engine.out << replay.log;
  ASSERT_FALSE(LastStatusText(typedLog).empty());
  EXPECT_EQ(LastStatusText(replay.log), LastStatusText(typedLog));

  TempDir imported;
  imported.Write("W1/MGFC.STK", saved);
  const EngineRun import =
      RunEngineBinary(imported.path(), kInteractiveArgs,
                      kBeamKeys + "MLYR\nmgfc\n\n\n\n\n\n" + kReflectionKeys + "QUIT\n");
  ASSERT_EQ(import.exitStatus, 0) << import.out << import.err;
  const std::string importLog = ReadSessionLog(imported, "W1");
  EXPECT_NE(importLog.find("Multilayer parameters imported from data-file MGFC.STK"),
            std::string::npos);
  EXPECT_EQ(StackLines(imported.Read("W1/COMMAND.DAT")), StackLines(recorded));
  EXPECT_EQ(LastStatusText(importLog), LastStatusText(typedLog));
}

// A cancelled MLYR takes its whole block back: the recording holds one MLYR block (the last)
// and replays to the end.
void ExpectCancelledThenDone(const TempDir& dir, const EngineRun& run) {
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(Count(recorded, ": MLYR"), 1u) << recorded;
  const ZoomRun replay = RunZoomSession(recorded);
  EXPECT_EQ(replay.engine.exitStatus, 0) << replay.engine.out << replay.log;
  EXPECT_EQ(Count(replay.log, "MULTILAYER"), 1u);
}

const std::string kBareGlass = "MLYR\n\n\n1\n1.5\n0\n1\n" + kReflectionKeys;

TEST(MultilayerStackFile, MissingImportFileCancels) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const EngineRun run = RunEngineBinary(dir.path(), kInteractiveArgs,
                                        kBeamKeys + "MLYR\nnone\n\n" + kBareGlass + "QUIT\n");
  ExpectCancelledThenDone(dir, run);
}

TEST(MultilayerStackFile, TooManyLayersCancels) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const EngineRun run =
      RunEngineBinary(dir.path(), kInteractiveArgs,
                      kBeamKeys + "MLYR\n\n\n1\n1.5\n500\n\n" + kBareGlass + "QUIT\n");
  ExpectCancelledThenDone(dir, run);
}

TEST(MultilayerStackFile, TruncatedStackFileIsRefusedNamingItsLastLine) {
  TempDir dir;
  const std::string stack = "! notes\n" + std::string(74, '!') + "#\n" +
                            KeyLine("Normalize by LAMBDA", "1.0") + KeyLine("Nsub", "1.5") +
                            KeyLine("Number of layers", "1") +
                            KeyLine("Layer#01      Type (A-E)", "A");
  dir.Write("W1/B.STK", stack);
  const EngineRun run = RunEngineBinary(dir.path(), kInteractiveArgs,
                                        kBeamKeys + "MLYR\nb\n\n\n" + kBareGlass + "QUIT\n");
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ends after line 6"), std::string::npos) << log;
  ExpectCancelledThenDone(dir, run);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
