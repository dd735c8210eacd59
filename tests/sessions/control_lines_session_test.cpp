// Whole runs of a command file that scans a labelled value with $INCREMENT and $JUMP.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

// A 75-column command-file line: `head` right-justified to column 24 unless it starts with "$",
// ":" in column 25 when there is a value, "#" in column 75, then the label.
std::string Line(const std::string& head, const std::string& value, const std::string& label = "",
                 bool colon = true) {
  // A head that does not start with "$" may have at most 24 characters: the padding count 24 -
  // head.size() is unsigned and would wrap round to a huge number.
  std::string line = head[0] == '$' ? head : std::string(24 - head.size(), ' ') + head;
  line.resize(24, ' ');
  if (colon) line += ": " + value;
  // Padding to 74 characters puts "#" in column 75; a value running past column 74 is cut off
  // here.
  line.resize(74, ' ');
  return line + "#" + label + "\n";
}

// Kept apart from kScan so that a test can leave the ending off.
const std::string kQuit = Line("$", "", "", false) + Line("End of session", "QUIT");

// The counter (label 11) starts at 0; each pass adds 1 and jumps back to the block labelled 10
// while the counter is below 3: three increments, two jumps.
const std::string kScan = "!!!!!\n" + Line("Counter", "0.0", "11") + Line("$", "", "10", false) +
                          Line("$INCREMENT#11,ITEM1...BY", "1.0") +
                          Line("$JUMP#10_IF#11,ITEM1.LT.", "3.0");

// The search goes on one character after the last hit, so overlapping hits count: "aa" is found
// twice in "aaa". Patterns below that start and end with a newline need this, since two adjacent
// lines share one.
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::vector<std::string> kZoomArgs = {"W1", "ZOOM", "256", "101", "NoRays"};

// The counter goes 0 to 1 (jump), 1 to 2 (jump), 2 to 3; 3 is not below 3, so the run goes on to
// the QUIT line.
TEST(ControlLineSessions, ScanRunsItsIncrementsAndJumpsThenEndsNormally) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kScan + kQuit);
  const EngineRun run = RunEngine(dir.path(), kZoomArgs);
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  // Each increment message and each jump message holds "Line#" once, hence 3 + 2; a further
  // message of either kind breaks the sum.
  EXPECT_EQ(Occurrences(run.out, "Line#"), 3 + 2) << run.out;
  EXPECT_EQ(Occurrences(run.out, "\n     Line#11_Item#1 is incremented by  0.10000E+01\n"), 3);
  EXPECT_EQ(Occurrences(run.out, "\n     JUMP criterion is satisfied. Jumping to Line#10\n"), 2);
  EXPECT_EQ(Occurrences(run.err, "Count="), 2) << run.err;
  // The parameter shown is the value after the increment, so the first jump reports 1 and not 0.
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
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find("End of session: LUMAVERT terminated normally"),
            std::string::npos);
}

TEST(ControlLineSessions, ScanWithoutQuitEndsWithAnAbortAndTheEndBlock) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kScan);
  const EngineRun run = RunEngine(dir.path(), kZoomArgs);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  // The scan still runs to its end, all three increments, before the absent QUIT line is noticed.
  EXPECT_EQ(Occurrences(run.out, "is incremented by"), 3) << run.out;
  const std::string log = dir.Read("W1/SESSION.DAT");
  EXPECT_NE(log.find("ABORT: COMMAND.DAT ended before its QUIT line"), std::string::npos) << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

TEST(ControlLineSessions, UnsetLabelIsRefusedBeforeAnythingRuns) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Line("$INCREMENT#??,ITEM1...BY", "1.0") + kQuit);
  const EngineRun run = RunEngine(dir.path(), kZoomArgs);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  // Without a single option prompt in the output, the refusal came before the options started.
  EXPECT_EQ(run.out.find("Enter desired option"), std::string::npos) << run.out;
  const std::string log = dir.Read("W1/SESSION.DAT");
  EXPECT_NE(log.find("ABORT: Bad control line, the label in columns 12-13 is \"??\", not a "
                     "number from 10 to 99, in line 2 of COMMAND.DAT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace lumavert::testing
