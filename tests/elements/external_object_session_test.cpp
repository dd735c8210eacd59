// XOBJ as an interactive user meets it, through the real session loop of a recorded run: a name
// given up at "does not exist" leaves nothing of the block in COMMAND.DAT, refused answers are
// asked again, and a recorded CREATE replays in Zoom mode to the same object file.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/main_menu.h"
#include "engine/core/run_engine.h"
#include "engine/elements/external_object.h"
#include "engine/elements/object_file.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_file_context.h"
#include "tests/support/engine_run.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, FillGaussianOption},
                      {"XOBJ", "External object", ResultGroup::kA, HandleExternalObject}};
  return services;
}

InteractiveRun RunInteractive(const std::string& answers) {
  return RunAfterTestBeam(Services(), answers);
}

TEST(ExternalObjectSession, NameGivenUpAtDoesNotExistLeavesNoTraceOfTheBlock) {
  const InteractiveRun without = RunInteractive("");
  // An unknown mode letter and a blank name are asked again; then a missing file, another
  // missing one, and RETURN.
  const InteractiveRun cancelled = RunInteractive("XOBJ\nQ\nI\n\nNONE\nGONE\n\n");
  ASSERT_EQ(without.status, 0) << without.dialogue;
  ASSERT_EQ(cancelled.status, 0) << cancelled.dialogue;
  EXPECT_EQ(cancelled.recorded, without.recorded);
  EXPECT_NE(cancelled.dialogue.find("NONE.DAT does not exist. Enter another filename or press "
                                    "RETURN\n     to return to the main menu (XXXX): "),
            std::string::npos)
      << cancelled.dialogue;
  EXPECT_NE(cancelled.dialogue.find("GONE.DAT does not exist."), std::string::npos);
  EXPECT_NE(cancelled.dialogue.find("(I/C)? ", cancelled.dialogue.find("(I/C)? ") + 1),
            std::string::npos)
      << "the letter Q is asked again";
}

// Runs the engine's sessions in `directory` of `dir` with `args`, the keyboard given.
int RunIn(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  ScriptedTerminal terminal(keys);
  return lumavert::RunEngine(args, terminal.console, Services(), dir.path());
}

TEST(ExternalObjectSession, RecordedCreateReplaysInZoomModeToTheSameFile) {
  TempDir dir;
  // Refused at the keyboard and asked again: 65 pixels (beyond NMAX), RA 0, T0 above 1, and a
  // missing earlier transparency (after its box).
  const std::string answers =
      "FILL\nOK\nXOBJ\nC\n32 32 65 64\n32 32 64 64\n0 0 0\n0 0 100\nN\n0.04 1.5 90\n0.04 0.5 "
      "90\nGONE\n\nFILM\nP\nPLAT\nB\nQUIT\n";
  ScriptedTerminal terminal("\n\n" + answers);
  ASSERT_EQ(lumavert::RunEngine({"W1"}, terminal.console, Services(), dir.path()), 0);
  EXPECT_NE(terminal.Screen().find("GONE.DAT does not exist"), std::string::npos)
      << terminal.Screen();
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {KeyLine("Import or Create", "C"), KeyLine("LX,LY", "   32.000000       32.000000    "),
        KeyLine("NX,NY", "    64    64"),
        KeyLine("PCX,PCY,RA", "   0.0000000       0.0000000       100.00000    "),
        KeyLine("Include Z-component", "N"),
        KeyLine("Exposure (I0,T0,Phi0)", "  3.99999991E-02  0.50000000       90.000000    "),
        KeyLine("Expose FILM/filename", "FILM    "), KeyLine("Positive or Negative", "P"),
        KeyLine("Save to filename", "PLAT.DAT"), KeyLine("ASCII or Binary file", "Binary")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  const std::string first = dir.Read("W1/PLAT.DAT");
  ASSERT_FALSE(first.empty());
  dir.Write("W2/COMMAND.DAT", recorded);
  ASSERT_EQ(RunIn(dir, {"W2", "ZOOM", "64", "101", "NoRays"}, ""), 0) << ReadSessionLog(dir, "W2");
  EXPECT_EQ(dir.Read("W2/PLAT.DAT"), first);
}

TEST(ExternalObjectSession, ImportIsRecordedInFourLinesAndAnExistingSaveNameIsAskedAbout) {
  TempDir dir;
  const std::string answers =
      "FILL\nOK\n"
      "XOBJ\nC\n32 32 8 8\n0 0 100\nN\n1 1 0\nFILM\nN\nONE\nA\n"
      // The same name again: asked whether to overwrite; another name is taken instead.
      "XOBJ\nC\n32 32 8 8\n0 0 100\nN\n1 1 0\nFILM\nN\nONE\nTWO\nA\n"
      "XOBJ\nI\nONE\n1 2 100\nN\n\nQUIT\n";
  ScriptedTerminal terminal("\n\n" + answers);
  ASSERT_EQ(lumavert::RunEngine({"W1"}, terminal.console, Services(), dir.path()), 0)
      << terminal.Dialogue();
  EXPECT_TRUE(dir.Exists("W1/TWO.DAT"));
  EXPECT_NE(terminal.Dialogue().find("ONE.DAT already exists. Enter another filename or press "
                                     "RETURN\n     to overwrite the existing file (XXXX): "),
            std::string::npos)
      << terminal.Dialogue();
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  const std::string import =
      KeyLine("Import or Create", "I") + KeyLine("Filename", " ONE.DAT") +
      KeyLine("OCX,OCY,RA", "   1.0000000       2.0000000       100.00000    ") +
      KeyLine("Periodic repeat (Y/N)", "N");
  EXPECT_NE(recorded.find(import), std::string::npos) << recorded;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A double exposure at the keyboard: a transparency of other pixel counts is refused with its
// box and the question asked again; one whose rows cannot be read cancels the pass, and the
// block's eight recorded lines (heading and key lines) are taken back.
TEST(ExternalObjectSession, UnreadableEarlierTransparencyCancelsTheWholeBlock) {
  TempDir dir;
  const auto write = [&dir](const std::string& name, int nx, int ny, std::size_t keep) {
    std::filesystem::create_directories(dir / "W1");
    std::vector<Complex> rows(static_cast<std::size_t>(nx) * ny, Complex(1, 0));
    WriteObjectFile(dir / ("W1/" + name), ObjectEncoding::kBinary, {nx, ny, 32, 32, 0.2f},
                    std::span<const Complex>(rows));
    if (keep > 0) std::filesystem::resize_file(dir / ("W1/" + name), keep);
  };
  write("MISF.DAT", 8, 8, 0);
  write("PREV.DAT", 64, 64, 1000);
  const std::string answers =
      "FILL\nOK\nXOBJ\nC\n32 32 64 64\n0 0 100\nN\n1 1 0\nMISF\n\nPREV\n\nQUIT\n";
  ScriptedTerminal terminal("\n\n" + answers);
  ASSERT_EQ(lumavert::RunEngine({"W1"}, terminal.console, Services(), dir.path()), 0)
      << terminal.Dialogue();
  ScriptedTerminal plain("\n\nFILL\nOK\nQUIT\n");
  ASSERT_EQ(lumavert::RunEngine({"W2"}, plain.console, Services(), dir.path()), 0);
  EXPECT_EQ(MaskVolatile(dir.Read("W1/COMMAND.DAT"), dir.path()),
            MaskVolatile(dir.Read("W2/COMMAND.DAT"), dir.path()));
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("The transparency recorded in MISF.DAT does not"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Cannot open/read PREV.DAT"), std::string::npos) << screen;
  EXPECT_FALSE(dir.Exists("W1/PLAT.DAT"));
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("          Error opening/reading PREV.DAT"), std::string::npos) << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
