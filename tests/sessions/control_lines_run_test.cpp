// Whole runs of a command file that scans a labelled value with $INCREMENT and $JUMP.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A 75-column command-file line: `head` right-justified to column 24 unless it starts with "$",
// ":" in column 25 when there is a value, "#" in column 75, then the label.
std::string Line(const std::string& head, const std::string& value, const std::string& label = "",
                 bool colon = true) {
  std::string line = head[0] == '$' ? head : std::string(24 - head.size(), ' ') + head;
  line.resize(24, ' ');
  if (colon) line += ": " + value;
  return HashColumnRecord(line, label) + "\n";
}

const std::string kQuit = Line("$", "", "", false) + Line("End of session", "QUIT");

// The counter (label 11) starts at 0; each pass adds 1 and jumps back to the block labelled 10
// while the counter is below 3: three increments, two jumps.
const std::string kScan = "!!!!!\n" + Line("Counter", "0.0", "11") + Line("$", "", "10", false) +
                          Line("$INCREMENT#11,ITEM1...BY", "1.0") +
                          Line("$JUMP#10_IF#11,ITEM1.LT.", "3.0");

TEST(ControlLineSessions, ScanRunsItsIncrementsAndJumpsThenEndsNormally) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kScan + kQuit);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(Occurrences(run.out, "Line#"), 3 + 2) << run.out;
  EXPECT_EQ(Occurrences(run.out, "\n     Line#11_Item#1 is incremented by  0.10000E+01\n"), 3);
  EXPECT_EQ(Occurrences(run.out, "\n     JUMP criterion is satisfied. Jumping to Line#10\n"), 2);
  EXPECT_EQ(Occurrences(run.err, "Count="), 2) << run.err;
  EXPECT_EQ(Occurrences(run.err,
                        "\n     Count=00001    Control parameter=0.1000000E+01    "
                        "Limit=0.3000000E+01\n"),
            1)
      << run.err;
  EXPECT_EQ(Occurrences(run.err,
                        "\n     Count=00002    Control parameter=0.2000000E+01    "
                        "Limit=0.3000000E+01\n"),
            1)
      << run.err;
  EXPECT_NE(ReadSessionLog(dir, "W1").find("End of session: LUMAVERT terminated normally"),
            std::string::npos);
}

TEST(ControlLineSessions, ScanWithoutQuitEndsWithAnAbortAndTheEndBlock) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kScan);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_EQ(Occurrences(run.out, "is incremented by"), 3) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ABORT: COMMAND.DAT ended before its QUIT line"), std::string::npos) << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

TEST(ControlLineSessions, UnsetLabelIsRefusedBeforeAnythingRuns) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Line("$INCREMENT#??,ITEM1...BY", "1.0") + kQuit);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_EQ(run.out.find("Enter desired option"), std::string::npos) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ABORT: Bad control line, the label in columns 12-13 is \"??\", not a "
                     "number from 10 to 99, in line 2 of COMMAND.DAT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

// A scan bounded by the JUMPS key of SETTINGS.LOG: the jumps it allows are taken, the one after
// them ends the run naming the $JUMP line. A jump to its own line, or a loop through an option,
// whose condition never changes used to run until stopped from outside or the disk was full.
struct JumpBoundCase {
  std::string name;
  int jumps;  // JUMPS of SETTINGS.LOG
  std::string body;
  int exitStatus;
  int taken;  // the jumps carried out
};

void PrintTo(const JumpBoundCase& c, std::ostream* out) { *out << c.name; }

class JumpBound : public ::testing::TestWithParam<JumpBoundCase> {};

TEST_P(JumpBound, EndsTheRunAfterTheJumpsItAllows) {
  TempDir dir;
  char settings[80];
  std::snprintf(settings, sizeof settings, "%-59s%-5s  %d\n", "Most jumps of a session", "JUMPS",
                GetParam().jumps);
  dir.Write("SETTINGS.LOG", settings);
  dir.Write("W1/COMMAND.DAT", GetParam().body + kQuit);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("256"));
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus) << run.out << run.err;
  EXPECT_EQ(Occurrences(run.out, "JUMP criterion is satisfied"), GetParam().taken) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  const std::string abort = "ABORT: More jumps than JUMPS=" + std::to_string(GetParam().jumps) +
                            " (SETTINGS.LOG) allows, at line ";
  EXPECT_EQ(log.find(abort) != std::string::npos, GetParam().exitStatus != 0) << log;
  if (GetParam().exitStatus != 0) {
    EXPECT_NE(log.find("$JUMP#", log.find(abort)), std::string::npos) << log;
    EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos);
  }
}

const std::string kOwnLine =
    "!!!!!\n" + Line("Counter", "0.0", "11") + Line("$JUMP#12_IF#11,ITEM1.GE.", "0.0", "12");
const std::string kThroughAnOption =
    "!!!!!\n" + Line("Counter", "0.0", "11") + Line("$", "", "10", false) +
    Line("Extract phase/amplitude", "XTRC") + Line("Phi=0/Amp=flat/Conjugate", "P") +
    Line("$JUMP#10_IF#11,ITEM1.GE.", "0.0");

INSTANTIATE_TEST_SUITE_P(Table, JumpBound,
                         ::testing::Values(JumpBoundCase{"ScanWithinTheBound", 2, kScan, 0, 2},
                                           JumpBoundCase{"ScanBeyondTheBound", 1, kScan, 1, 1},
                                           JumpBoundCase{"JumpToItsOwnLine", 40, kOwnLine, 1, 40},
                                           JumpBoundCase{"LoopThroughAnOption", 3, kThroughAnOption,
                                                         1, 3}),
                         [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
