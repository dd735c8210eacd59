// DISK through the real session loop: an Interactive recorded session that inspects twice and
// saves once, replayed in Zoom mode to the same pattern file and beam; typed answers refused and
// never recorded; identifiers whose files exist asked for again; a coarse-mesh warning answered
// No that leaves no trace of the block.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/main_menu.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/elements/optical_disk.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_file_context.h"
#include "tests/support/engine_modules.h"
#include "tests/support/engine_run.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/gaussian_beam.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/status_blocks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

EngineServices Services(OptionRoutine fill = FillGaussianOption) {
  EngineServices services;
  // As the engine does: the status block of every recomputation goes to SESSION.DAT.
  services.computeBeamStatistics = [](EngineContext& context) {
    if (!ComputeBeamStatistics(context)) return;
    for (const std::string& record :
         BeamStatusBlock(context.mesh, context.beamst, context.bstats)) {
      LogRecord(context, record);
    }
  };
  services.options = {{"FILL", "Test beam", ResultGroup::kB, fill},
                      {"DISK", "Optical disk surface", ResultGroup::kA, ApplyOpticalDiskSurface}};
  return services;
}

struct SessionRun {
  int status = -1;
  std::string dialogue;
};

// Runs the engine in `dir` with `args` and a scripted keyboard.
SessionRun RunIn(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys,
                 const EngineServices& services = Services()) {
  ScriptedTerminal terminal(keys);
  SessionRun run;
  run.status = lumavert::RunEngine(args, terminal.console, services, dir.path());
  run.dialogue = terminal.Dialogue() + terminal.Screen();
  return run;
}

// An Interactive recorded run of NDIM 64 and NDSP 21 in W1: the "no COMMAND.DAT" box and the
// Initial Settings dialog are answered first, the test beam follows ("OK" past the empty-mesh
// warning), then `answers` and QUIT.
SessionRun RunInteractive(const TempDir& dir, const std::string& answers,
                          const EngineServices& services = Services()) {
  return RunIn(dir, {"W1", "64", "21", "NoRays"}, "\n\nFILL\nOK\n" + answers + "QUIT\n", services);
}

// The numbers of the first recorded line named `name` (right-justified to column 24).
std::vector<double> NumbersOn(const std::string& recorded, const std::string& name) {
  const std::string head = std::string(24 - name.size(), ' ') + name + ":";
  const std::size_t at = recorded.find("\n" + head);
  if (at == std::string::npos) return {};
  const std::size_t begin = at + 1 + head.size();
  std::istringstream values(recorded.substr(begin, recorded.find('#', begin) - begin));
  std::vector<double> numbers;
  for (double v; values >> v;) numbers.push_back(v);
  return numbers;
}

// Replays the COMMAND.DAT recorded in `typed` in Zoom mode in `replay`: the pattern file `pattern`
// comes out byte for byte the same, and so does the last status block.
void ReplayInZoom(const TempDir& typed, const std::string& pattern, const TempDir& replay) {
  replay.Write("W1/COMMAND.DAT", typed.Read("W1/COMMAND.DAT"));
  const SessionRun zoom = RunIn(replay, {"W1", "ZOOM", "64", "21", "NoRays"}, "");
  ASSERT_EQ(zoom.status, 0) << zoom.dialogue;
  EXPECT_EQ(replay.Read("W1/" + pattern), typed.Read("W1/" + pattern));
  const std::string typedLog = ReadSessionLog(typed, "W1");
  EXPECT_FALSE(LastStatusText(typedLog).empty()) << typedLog;
  EXPECT_EQ(LastStatusText(ReadSessionLog(replay, "W1")), LastStatusText(typedLog));
}

using Numbers = std::vector<double>;

// RO at the beam centre with a round mark, as typed.
const std::string kReadOnlyWithMark = "DISK\nRO\n0 0 10\n1.5\n0.5\n1\n0 0\n30\nR\n6 2 0.1\n";

TEST(DiskSession, LastOfTwoInspectionsIsRecordedAndReplaysToTheSameFile) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir typed;
  const SessionRun interactive = RunInteractive(
      typed, kReadOnlyWithMark +
                 // An inspection not saved, then one saved as SP07.DAT, then no more.
                 "Y\n-5 5 -5 5\nC\nN\nY\n-4 3 -2 3\nG\nY\n7\nN\n"
                 // No propagation.
                 "0\n");
  ASSERT_EQ(interactive.status, 0) << interactive.dialogue;
  const std::string recorded = typed.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {KeyLine("Type of medium", "RO"), KeyLine("Inspect surface pattern", "Y"),
        KeyLine("Color or Gray-scale", "G"), KeyLine("Save data file (Y/N)", "Y"),
        KeyLine("File identifier", " 7")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_EQ(NumbersOn(recorded, "Xmin,Xmax"), (Numbers{-4, 3})) << recorded;
  EXPECT_EQ(NumbersOn(recorded, "Ymin,Ymax"), (Numbers{-2, 3})) << recorded;
  ASSERT_TRUE(typed.Exists("W1/SP07.DAT"));

  TempDir replay;
  ReplayInZoom(typed, "SP07.DAT", replay);
  const std::string replayLog = ReadSessionLog(replay, "W1");
  EXPECT_NE(replayLog.find("     Surface pattern saved in SP07.DAT\n     Xmin=     -4.00   Xmax=  "
                           "    3.00\n     Ymin=     -2.00   Ymax=      3.00"),
            std::string::npos)
      << replayLog;
}

// A dye-polymer disk typed at the keyboard: a film on an absorbing bottom layer, grooves and a
// bump, inspected and saved. Its recording replays in Zoom mode to the same pattern file and the
// same status block.
TEST(DiskSession, DyePolymerDiskRecordedReplaysToTheSameStatusAndFile) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir typed;
  const SessionRun interactive = RunInteractive(
      typed,
      "DISK\nDP\n0 0 10\n1\n"
      // Depth of focus, two layers, grooves on layers 1 and 2, one bump on them.
      "0.3\n1.6 0 0.1\n2 0.5 1\nY\n1 2\n0.2 0.4 0.6 1 0.05\n0 0 0\n1\n1 2\n1 -1\n0\n3 1.2 "
      "0.1\n"
      // One inspection saved as SP06.DAT, no propagation.
      "Y\n-4 4 -4 4\nC\nY\n6\nN\n0\n");
  ASSERT_EQ(interactive.status, 0) << interactive.dialogue;
  const std::string recorded = typed.Read("W1/COMMAND.DAT");
  for (const std::string& line :
       {KeyLine("Type of medium", "DP"), KeyLine("Pregrooved media (Y/N)", "Y"),
        KeyLine("Modified layers L1,L2", " 1      2"),
        KeyLine("Modified layers L1,L2", " 1   2")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_EQ(NumbersOn(recorded, "Layer #02: n,k,Thickness"), (Numbers{2, 0.5, 1})) << recorded;
  EXPECT_EQ(NumbersOn(recorded, "Length,Width,Height"), (Numbers{3, 1.2, 0.1})) << recorded;
  ASSERT_TRUE(typed.Exists("W1/SP06.DAT"));

  TempDir replay;
  ReplayInZoom(typed, "SP06.DAT", replay);
}

TEST(DiskSession, NoInspectionRecordsTheWholeWindowAndNoSave) {
  TempDir typed;
  const SessionRun run = RunInteractive(typed, "DISK\nWR\n0 0 10\n1\nN\n0.8\nN\nN\n0\n");
  ASSERT_EQ(run.status, 0) << run.dialogue;
  const std::string recorded = typed.Read("W1/COMMAND.DAT");
  // NDSP0 = 150 pixels of 0.5 about the spot: -37.5 to 37.5.
  for (const std::string& line :
       {KeyLine("Pregrooves", "N"), KeyLine("Marks (bumps/pits)", "N"),
        KeyLine("Inspect surface pattern", "Y"), KeyLine("Color or Gray-scale", "C"),
        KeyLine("Save data file (Y/N)", "N"), KeyLine("File identifier", " 0")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_NEAR(NumbersOn(recorded, "Reflection coefficient").at(0), 0.8, 1e-7);
  EXPECT_EQ(NumbersOn(recorded, "Xmin,Xmax"), (Numbers{-37.5, 37.5})) << recorded;
  EXPECT_EQ(NumbersOn(recorded, "Ymin,Ymax"), (Numbers{-37.5, 37.5})) << recorded;
  EXPECT_EQ(NumbersOn(recorded, "Propagation distance"), (Numbers{0})) << recorded;
  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const SessionRun step =
      RunIn(replay, {"W1", "STEP", "64", "21", "NoRays"}, std::string(40, '\n'));
  ASSERT_EQ(step.status, 0) << step.dialogue;
  EXPECT_FALSE(replay.Exists("W1/SP00.DAT"));
  EXPECT_EQ(LastStatusText(ReadSessionLog(replay, "W1")),
            LastStatusText(ReadSessionLog(typed, "W1")));
}

TEST(DiskSession, RefusedTypedAnswersAreAskedAgainAndNeverRecorded) {
  TempDir typed;
  const SessionRun run = RunInteractive(
      typed,
      // An unknown medium; RA 0; Ninc below 1; a pregrooved MO disk: |PHIsp| above 180, a period of
      // 0, marks: 100 is too many for the key line, a round mark without height, longer than
      // wide, too high for its width; domains of an unknown type, THETA beyond 90.
      "DISK\nXX\nMO\n0 0 0\n0 0 10\n0.5\n1\n1 0.1 200\n1 0.1 90\nY\n1 2 3 0 0.1\n1 2 3 8 0.1\n"
      "0 0 0\nY\n100\n1\n0 0\n0\nR\n4 2 0\n1 2 0.1\n4 2 1.5\n4 2 0.5\nY\n1\nX\nC\n0 0\n"
      "6 2 95\n1 1\n6 2 10\nN\n0\n");
  ASSERT_EQ(run.status, 0) << run.dialogue;
  for (const char* message :
       {"Error: Unacceptable parameter(s)", "Error: Length shorter than width",
        "Error: Height greater than half-width", "Error: Unacceptable THETA"}) {
    EXPECT_NE(run.dialogue.find(message), std::string::npos) << message;
  }
  const std::string recorded = typed.Read("W1/COMMAND.DAT");
  for (const std::string& line : {KeyLine("Type of medium", "MO"), KeyLine("Pregrooves", "Y"),
                                  KeyLine("Preformat marks", "Y"), KeyLine("Number of marks", " 1"),
                                  KeyLine("Round or Flat", "R"), KeyLine("Magnetic domains", "Y"),
                                  KeyLine("Type (Regular/Chevron)", "C")}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << recorded;
  }
  EXPECT_EQ(NumbersOn(recorded, "SCX,SCY,RA"), (Numbers{0, 0, 10}));
  EXPECT_EQ(NumbersOn(recorded, "(Incidence medium) Ninc"), (Numbers{1}));
  EXPECT_EQ(NumbersOn(recorded, "|Rp|,|Rs|,PHIsp").at(2), 90);
  EXPECT_EQ(NumbersOn(recorded, "A,B,C,D,ZETA"), (Numbers{1, 2, 3}));
  EXPECT_EQ(NumbersOn(recorded, "").at(0), 8);  // D and ZETA on the blank-prompt line
  EXPECT_EQ(NumbersOn(recorded, "Length, Width, Height"), (Numbers{4, 2, 0.5}));
  EXPECT_EQ(NumbersOn(recorded, "Mark # 1:        MCX,MCY"), (Numbers{0, 0}));
  EXPECT_EQ(NumbersOn(recorded, "Length, Width, Angle"), (Numbers{6, 2, 10}));
  const std::size_t domain = recorded.find("Type (Regular/Chevron)");
  EXPECT_EQ(NumbersOn(recorded.substr(domain), "Mark # 1:        MCX,MCY"), (Numbers{1, 1}));
  EXPECT_EQ(recorded.find("95.0"), std::string::npos) << recorded;
  // The recording replays.
  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  const SessionRun zoom = RunIn(replay, {"W1", "ZOOM", "64", "21", "NoRays"}, "");
  ASSERT_EQ(zoom.status, 0) << zoom.dialogue << ReadSessionLog(replay, "W1");
  EXPECT_EQ(LastStatusText(ReadSessionLog(replay, "W1")),
            LastStatusText(ReadSessionLog(typed, "W1")));
}

TEST(DiskSession, IdentifierWhoseFilesExistIsAskedAgain) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir typed;
  typed.Write("W1/SP07.DAT", "older pattern");
  typed.Write("W1/DS08.BMP", "older dump");
  const SessionRun run = RunInteractive(typed,
                                        "DISK\nRO\n0 0 10\n1\n1\n0\nY\n-4 4 -4 4\nC\nY\n7\n"
                                        "8\n9\nN\n0\n");
  ASSERT_EQ(run.status, 0) << run.dialogue;
  EXPECT_NE(run.dialogue.find("SP07.DAT already exists. Enter another file-identifier (0-99): "),
            std::string::npos)
      << run.dialogue;
  EXPECT_NE(run.dialogue.find("DS08.BMP already exists. Enter another file-identifier (0-99): "),
            std::string::npos);
  EXPECT_EQ(typed.Read("W1/SP07.DAT"), "older pattern");
  EXPECT_EQ(typed.Read("W1/DS08.BMP"), "older dump");
  EXPECT_TRUE(typed.Exists("W1/SP09.DAT"));
  EXPECT_TRUE(typed.Exists("W1/DS09.BMP"));
  EXPECT_NE(typed.Read("W1/COMMAND.DAT").find(KeyLine("File identifier", " 9")), std::string::npos);
}

// A screen dump that cannot be written ends the inspection with a box; DISK goes on, and the
// recording replays without the save.
TEST(DiskSession, DumpThatCannotBeWrittenEndsTheInspectionWithABox) {
  TempDir typed;
  SessionRun run;
  {
    // The dump of a 1024 x 768 frame takes half a megabyte; the logs stay far below the limit.
    const FileSizeLimit limit(100000);
    run = RunInteractive(typed, "DISK\nRO\n0 0 10\n1\n1\n0\nY\n-4 4 -4 4\nC\nY\n7\n\n0\n");
  }
  ASSERT_EQ(run.status, 0) << run.dialogue;
  EXPECT_NE(run.dialogue.find("Cannot open DS07.BMP"), std::string::npos) << run.dialogue;
  const std::string log = ReadSessionLog(typed, "W1");
  EXPECT_NE(log.find("\n          Error opening DS07.BMP\n          **********************\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(typed.Exists("W1/SP07.DAT"));
  const std::string recorded = typed.Read("W1/COMMAND.DAT");
  EXPECT_NE(recorded.find(KeyLine("Save data file (Y/N)", "N")), std::string::npos) << recorded;
  TempDir replay;
  replay.Write("W1/COMMAND.DAT", recorded);
  ASSERT_EQ(RunIn(replay, {"W1", "ZOOM", "64", "21", "NoRays"}, "").status, 0);
  EXPECT_FALSE(replay.Exists("W1/SP07.DAT"));
  EXPECT_EQ(LastStatusText(ReadSessionLog(replay, "W1")), LastStatusText(log));
}

TEST(DiskSession, AbandonedAtTheCoarseMeshWarningLeavesNoTrace) {
  const EngineServices curved = Services(FillUndersampledCurvedOption<64>);
  TempDir fillOnly, abandoned;
  ASSERT_EQ(RunInteractive(fillOnly, "", curved).status, 0);
  const SessionRun run = RunInteractive(abandoned, "DISK\nRO\n5 0 20\nNo\n", curved);
  ASSERT_EQ(run.status, 0) << run.dialogue;
  EXPECT_NE(run.dialogue.find("Mesh is too coarse for the curvature phase-factor"),
            std::string::npos)
      << run.dialogue;
  EXPECT_EQ(MaskVolatile(abandoned.Read("W1/COMMAND.DAT"), abandoned.path()),
            MaskVolatile(fillOnly.Read("W1/COMMAND.DAT"), fillOnly.path()));
  EXPECT_NE(ReadSessionLog(abandoned, "W1")
                .find("     ABORT: Optical_Disk_Surface is abandoned\n     "
                      "****************************************"),
            std::string::npos)
      << ReadSessionLog(abandoned, "W1");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
