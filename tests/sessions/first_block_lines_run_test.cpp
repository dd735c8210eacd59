// Lines before and between blocks, through the engine binary. A block heading whose ":" stood one
// column off (`   Initial distribution: BEAM` with a blank more or less) was passed over like a
// remark; before the first block every value line of that block was then skipped with a Note,
// and every later option ran on an empty mesh to status 0, with no plot files. Such a line now
// ends the run naming it, wherever it stands. Before the first block only a scan's labelled
// counter lines are passed over, and they are wherever they stand there: a counter placed after
// the control lines that act on it used to end the run as a line "left over after the control
// line", also below a recorded header with its "Syntax of $ commands" lines.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Demo() {
  std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo with the line that starts with `line` replaced by `by`.
std::string DemoWith(const std::string& line, const std::string& by) {
  std::string demo = Demo();
  const std::size_t at = demo.find(line);
  if (at == std::string::npos) return "";  // the case then fails, naming no line
  return demo.replace(at, line.size(), by);
}

// `commands` with a control line that counts label 12 up before its QUIT block.
std::string WithControlLineBeforeQuit(const std::string& commands) {
  const std::size_t quit = commands.rfind(Quit());
  return commands.substr(0, quit) + ControlRecord("$INCREMENT#12,ITEM1...BY", "1.0") +
         commands.substr(quit);
}

// A scan counter (label 12) before the control lines that count it up by 1 while below 3.
std::string CounterBeforeItsControlLines() {
  return "!!!!!\n" + KeyLine("Scan value", "0.0", "12") +
         ControlRecord("$INCREMENT#12,ITEM1...BY", "1.0", "30") +
         ControlRecord("$JUMP#30_IF#12,ITEM1.LT.", "3.0") + Quit();
}

// The counter after the control lines that act on it, as the issue's example gives it.
std::string CounterAfterItsControlLines(const std::string& header) {
  return header + "!!!!!\n" + BlockStart() +
         ControlRecord("$INCREMENT#12,ITEM1...BY", "1.0", "30") +
         ControlRecord("$JUMP#30_IF#12,ITEM1.LT.", "3.0") + KeyLine("Scan value", "0.0", "12") +
         Quit();
}

// The header a recording writes: the title box and the "Syntax of $ commands" lines.
std::string RecordedHeader() {
  std::string header =
      HashColumnRecord("!" + std::string(73, '@')) + "\n" +
      HashColumnRecord("!                  @@ LUMAVERT 7.9    File COMMAND.DAT @@") + "\n" +
      HashColumnRecord("!" + std::string(18, ' ') + std::string(38, '@')) + "\n";
  for (const char* line :
       {"!", "!   Syntax of $ commands:", "!", "$INCREMENT#??,ITEM?...BY: ??", "!",
        "$MULTIPLY#??,ITEM?....BY: ??", "!", "$MAKE#??,ITEM?~#??,ITEM?:", "!",
        "$JUMP#??_IF#??,ITEM?.GT.: ??", "!", "$TAGS#??,ITEM?_#??,ITEM?:", "!"}) {
    header += HashColumnRecord(line) + "\n";
  }
  return header;
}

struct LineCase {
  std::string name;
  std::string commands;
  int status;
  std::vector<std::string> logged;  // parts of SESSION.DAT, in order
  bool plots = false;               // the run writes IX01.DAT (the demo's plot)
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class FirstBlockLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(FirstBlockLines, RunAsWrittenOrEndNamingTheLine) {
  const LineCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", c.commands);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(run.exitStatus, c.status) << log;
  ExpectInOrder(log, c.logged);
  ExpectEndBlock(log, c.status);
  EXPECT_EQ(dir.Exists("RUN/IX01.DAT"), c.plots);
  EXPECT_EQ(run.err.find("0.0 runs on it"), std::string::npos) << run.err;
}

const std::string kHeading = "    Initial distribution: BEAM";
const std::string kShifted = "one off column 25, in line ";

INSTANTIATE_TEST_SUITE_P(
    Headings, FirstBlockLines,
    ::testing::Values(
        LineCase{"DemoAsWritten", Demo(), 0, {"Polarization state"}, true},
        LineCase{"FirstHeadingColonInColumn24",
                 DemoWith(kHeading, kHeading.substr(1)),
                 1,
                 {"ABORT: The \":\" stands in column 24, " + kShifted + "12 of COMMAND.DAT",
                  "Initial distribution: BEAM"}},
        LineCase{"FirstHeadingColonInColumn26",
                 DemoWith(kHeading, " " + kHeading),
                 1,
                 {"ABORT: The \":\" stands in column 26, " + kShifted + "12 of COMMAND.DAT",
                  "Initial distribution: BEAM"}},
        LineCase{"LaterHeadingColonInColumn24",
                 DemoWith("                    Lens: LENS", "                   Lens: LENS"),
                 1,
                 {"Polarization state",
                  "ABORT: The \":\" stands in column 24, " + kShifted + "23 of COMMAND.DAT"}},
        LineCase{"ValueLineColonInColumn26",
                 DemoWith("                RA,THETA: 400 0", "                 RA,THETA: 400 0"),
                 1,
                 {"ABORT: The \":\" stands in column 26, " + kShifted + "17 of COMMAND.DAT",
                  "RA,THETA: 400 0"}},
        LineCase{"RemarksWithAColonOneColumnOff",
                 DemoWith(BlockStart() + "                    Lens",
                          HashColumnRecord("!" + std::string(22, ' ') + ": a remark") + "\n" +
                              HashColumnRecord("$" + std::string(24, ' ') + ": a block start") +
                              "\n" + BlockStart() + "                    Lens"),
                 0,
                 {},
                 true}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Counters, FirstBlockLines,
    ::testing::Values(
        LineCase{"CounterBeforeItsControlLines",
                 CounterBeforeItsControlLines(),
                 0,
                 {"Note: Line 2 of COMMAND.DAT, \"0.0\" is no option word; skipped"}},
        LineCase{"CounterAfterItsControlLines",
                 CounterAfterItsControlLines(""),
                 0,
                 {"Note: Line 5 of COMMAND.DAT, \"0.0\" is no option word; skipped"}},
        LineCase{"CounterAfterItsControlLinesBelowARecordedHeader",
                 CounterAfterItsControlLines(RecordedHeader()),
                 0,
                 {"Note: Line 21 of COMMAND.DAT, \"0.0\" is no option word; skipped"}},
        LineCase{"UnlabelledValueLineBeforeTheFirstBlock",
                 "!!!!!\n" + KeyLine("Scan value", "0.0") + Demo().substr(Demo().find("$  ")),
                 1,
                 {"ABORT: Unknown option word \"0.0\" before the first block, where only a "
                  "scan's labelled counter lines are passed over, in line 2 of COMMAND.DAT"}},
        LineCase{"CounterBeforeTheDemo",
                 "!!!!!\n" + KeyLine("Scan value", "0.0", "12") +
                     WithControlLineBeforeQuit(Demo().substr(Demo().find("$  "))),
                 0,
                 {"Note: Line 2 of COMMAND.DAT, \"0.0\" is no option word; skipped"},
                 true},
        // A labelled line no control line counts is no counter: a block's line copied along
        // with its label, say.
        LineCase{"LabelledLineNoControlLineNamesBeforeTheDemo",
                 "!!!!!\n" + KeyLine("Scan value", "0.0", "12") + Demo().substr(Demo().find("$  ")),
                 1,
                 {"ABORT: No control line names the label 12 of this line before the first block, "
                  "where only a scan's labelled counter lines are passed over, in line 2 of "
                  "COMMAND.DAT"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
