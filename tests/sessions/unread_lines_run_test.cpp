// What a command file holds for people only, through the engine binary: a remark ("!" in column
// 1) is never read, whatever stands in its column 25 and its label columns; label 99 stands for
// the constant 0 only where its item 3 is read; an editor's byte-order mark is no part of the
// first line; and every line on stderr names the folder and the line it concerns. One table per
// behaviour; the rows that run to status 0 share one engine process (a folder each), the rows
// that end the run take one each.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_file_edits.h"
#include "tests/support/command_file_runs.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A command file and how its run ends; the files of its folder the run must not write.
struct ReadCase {
  CommandFileCase run;
  std::vector<std::string> absent;
  std::vector<std::string> signals = {};  // parts of SIGNALS.DAT, in order
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.run.name; }

const std::string kDemo = DemoCommands();

// "line N of COMMAND.DAT", as the abort texts name a line.
std::string Line(int n) { return "line " + std::to_string(n) + " of COMMAND.DAT"; }

// `record` (a whole line) with "!" in its column 1: a line commented out, its ":" left in
// column 25.
std::string Remark(const std::string& record) { return "!" + record.substr(1); }

// The text with its line `record` commented out.
std::string CommentedLine(std::string text, const std::string& record) {
  text[text.find(record)] = '!';
  return text;
}

// The text with every line from the one named `from` to the one named `to` commented out.
std::string CommentedOut(std::string text, const std::string& from, const std::string& to) {
  const std::size_t start = NamedLine(text, from).first;
  const std::size_t end = NamedLine(text, to).second;
  for (std::size_t at = start; at < end; at = text.find('\n', at) + 1) text[at] = '!';
  return text;
}

// The demo with `text` before its lens block.
std::string DemoBeforeLens(const std::string& text) {
  const std::string lens = BlockStart() + KeyLine("Lens", "LENS");
  const std::size_t at = kDemo.find(lens);
  return kDemo.substr(0, at) + text + kDemo.substr(at);
}

const std::string kIncrement12 = ControlRecord("$INCREMENT#12,ITEM1...BY", "20");
const std::string kJumpWhile12 = ControlRecord("$JUMP#20_IF#12,ITEM1.LT.", "4020");

// The reference's defocus scan without its header, two passes (3860 and 3880).
std::string ScanWithoutHeader() {
  std::string scan = ReferenceExample("A defocus scan");
  scan = scan.substr(scan.find("$TAGS"));
  const std::string jump = "$JUMP#10_IF#12,ITEM1.LT.: 4020";
  return scan.replace(scan.find(jump), jump.size(), "$JUMP#10_IF#12,ITEM1.LT.: 3900");
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

// --- a remark is never read ---

const std::vector<ReadCase> kRemarks = {
    {{"PlotBlockCommentedOut",
      CommentedOut(kDemo, "Plot distribution", "File identifier"),
      0,
      {"Propagation distance=     4000.00", "LUMAVERT terminated normally"}},
     {"IX01.DAT", "IY01.DAT"}},
    {{"AlternativeAboveTheActiveLine",
      WithLine(kDemo, "Propagation distance",
               Remark(KeyLine("Propagation distance", "3860")) +
                   KeyLine("Propagation distance", "4000")),
      0,
      {"Propagation distance=     4000.00", "PLOTTING ROUTINE"}}},
    {{"RemarkWithAColonInColumn25BetweenBlocks",
      DemoBeforeLens(HashColumnRecord("! Remember the lens note: FL 4000") + "\n"),
      0,
      {"PLOTTING ROUTINE"}}},
    {{"HeaderRemarkWithAColonRunningPastColumn75",
      "!   Focused demo beam  : a remark that runs on past the hash column and the labels\n" +
          kDemo,
      0,
      {"PLOTTING ROUTINE"}}},
    {{"RemarkBetweenTheDollarLineAndTheHeading",
      WithLine(kDemo, "Lens", "! the lens of the lab bench\n" + KeyLine("Lens", "LENS")),
      0,
      {"PLOTTING ROUTINE"}}},
    // The block reads the next value line in its place and ends there.
    {{"ValueLineCommentedOut",
      WithLine(kDemo, "NA,FL", Remark(KeyLine("NA,FL", "0.1 4000"))),
      1,
      {Line(27)}},
     {"IX01.DAT"}},
    // A commented-out "$" line carries no label: the jump finds no target.
    {{"JumpTargetCommentedOut",
      CommentedLine(DemoScan(kIncrement12 + kJumpWhile12), HashColumnRecord("$", "20")),
      1,
      {"ABORT: No line carries the label 20 to jump to, in " + Line(42)}},
     {"IX01.DAT"}},
};

// --- label 99 is the constant 0 only where its item 3 is read ---

const std::vector<ReadCase> kConstantLabel = {
    {{"TagsOfTheConstant",
      DemoScan(ControlRecord("$TAGS#12,ITEM1_#99,ITEM3") + kIncrement12 + kJumpWhile12),
      0,
      {"Propagation distance=     3980.00", "Propagation distance=     4000.00"}}},
    {{"MakeFromTheConstant",
      DemoScan(ControlRecord("$MAKE#12,ITEM1+#99,ITEM3") + kIncrement12 + kJumpWhile12),
      0,
      {"Propagation distance=     3980.00", "Propagation distance=     4000.00"}}},
    {{"IncrementOf99Item1",
      DemoScan(ControlRecord("$INCREMENT#99,ITEM1...BY", "20") + kJumpWhile12),
      1,
      {"ABORT: No value line carries the label 99 that this control line changes, in " + Line(41)}},
     {"IX01.DAT"}},
    {{"IncrementOfTheConstantItself",
      DemoScan(ControlRecord("$INCREMENT#99,ITEM3...BY", "20") + kJumpWhile12),
      1,
      {"ABORT: No value line carries the label 99 that this control line changes, in " + Line(41)}},
     {"IX01.DAT"}},
    {{"JumpTesting99Item1",
      DemoScan(kIncrement12 + ControlRecord("$JUMP#20_IF#99,ITEM1.LT.", "100")),
      1,
      {"ABORT: No value line carries the label 99 that this control line reads, in " + Line(42)}},
     {"IX01.DAT"}},
    {{"TagsOf99Item1",
      DemoScan(ControlRecord("$TAGS#99,ITEM1_#99,ITEM3") + kIncrement12 + kJumpWhile12),
      1,
      {"ABORT: No value line carries the label 99 that this control line reads, in " + Line(41)}},
     {"IX01.DAT"}},
};

// --- a byte-order mark is no part of the first line ---

const std::vector<ReadCase> kByteOrderMarks = {
    {{"ScanWithoutHeader",
      kByteOrderMark + ScanWithoutHeader(),
      0,
      {"Propagation distance=     3860.00", "Propagation distance=     3880.00"}},
     {},
     {"3860.0000          0.0000000", "3880.0000          0.0000000"}},
    {{"DemoWithoutHeader",
      kByteOrderMark + kDemo.substr(kDemo.find(BlockStart())),
      0,
      {"PLOTTING ROUTINE"}}},
    {{"DemoWithHeader", kByteOrderMark + kDemo, 0, {"PLOTTING ROUTINE"}}},
    // The mark is gone, so the first line is the control line it is, and a slip in it is named.
    {{"ScanWithoutHeaderTaggingAnUncarriedLabel",
      kByteOrderMark + ControlRecord("$TAGS#21,ITEM1_#99,ITEM3") +
          ScanWithoutHeader().substr(ScanWithoutHeader().find('\n') + 1),
      1,
      {"ABORT: No value line carries the label 21 that this control line reads, in " + Line(1)}}},
};

std::vector<ReadCase> Rows(const std::vector<std::vector<ReadCase>>& tables, int status) {
  std::vector<ReadCase> rows;
  for (const auto& table : tables) {
    for (const ReadCase& c : table) {
      if (c.run.status == status) rows.push_back(c);
    }
  }
  return rows;
}

// A scan that would loop for ever ends after 5 jumps.
void LimitJumps(TempDir& dir) {
  char settings[80];
  std::snprintf(settings, sizeof settings, "%-59s%-5s  %d\n", "Most jumps of a session", "JUMPS",
                5);
  dir.Write("SETTINGS.LOG", settings);
}

// The files the row's run must not write, and the records of its SIGNALS.DAT.
void ExpectFiles(TempDir& dir, const std::string& folder, const ReadCase& c) {
  for (const std::string& file : c.absent) {
    EXPECT_FALSE(dir.Exists(folder + "/" + file)) << c.run.name << ": " << file;
  }
  if (!c.signals.empty()) ExpectInOrder(dir.Read(folder + "/SIGNALS.DAT"), c.signals);
}

class EndingRows : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EndingRows, EndTheRunNamingTheLine) {
  TempDir dir;
  LimitJumps(dir);
  RunCommandFileCase(GetParam().run, dir);
  ExpectFiles(dir, "RUN", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, EndingRows,
                         ::testing::ValuesIn(Rows({kRemarks, kConstantLabel, kByteOrderMarks}, 1)),
                         [](const auto& info) { return info.param.run.name; });

// Two folders whose lens misses the beam: the empty-mesh warning of each names its folder.
const std::string kLensMissingTheBeam = WithValue(kDemo, "LCX,LCY", "100000 0");

// Every status-0 row of the tables, a folder each, in one run; with two folders whose warnings on
// stderr must say which they are.
TEST(RunningRows, RunAsWrittenInOneBatch) {
  TempDir dir;
  LimitJumps(dir);
  const std::vector<ReadCase> rows = Rows({kRemarks, kConstantLabel, kByteOrderMarks}, 0);
  ASSERT_LE(rows.size(), 18u);  // the engine takes 20 folders at most
  std::string folders;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string folder = "F" + std::to_string(10 + i);
    dir.Write(folder + "/COMMAND.DAT", rows[i].run.commands);
    folders += folder + ",";
  }
  for (const std::string folder : {"MISSA", "MISSB"}) {
    dir.Write(folder + "/COMMAND.DAT", kLensMissingTheBeam);
  }
  const EngineRun run =
      RunEngineBinary(dir.path(), {folders + "MISSA,MISSB", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string folder = "F" + std::to_string(10 + i);
    SCOPED_TRACE(rows[i].run.name);
    const std::string log = dir.Read(folder + "/SESSION.DAT");
    ExpectInOrder(log, rows[i].run.logged);
    ExpectEndBlock(log, 0);
    EXPECT_EQ(AsteriskFields(log), std::vector<std::string>{}) << log;
    ExpectFiles(dir, folder, rows[i]);
  }
  EXPECT_EQ(EngineLines(run.err),
            (std::vector<std::string>{
                "LUMAVERT: Warning: the mesh has been empty since LENS (line 23 to line 30 of "
                "COMMAND.DAT); its light came from BEAM (line 12 to line 21); PLOT ran on it, "
                "every result zero (working subdirectory MISSA)",
                "LUMAVERT: Warning: the mesh has been empty since LENS (line 23 to line 30 of "
                "COMMAND.DAT); its light came from BEAM (line 12 to line 21); PLOT ran on it, "
                "every result zero (working subdirectory MISSB)"}))
      << run.err;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
