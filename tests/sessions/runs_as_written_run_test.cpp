// Command-file runs that did not run as their file says, through the engine binary. FMAN's
// failed loads, logarithms and saves used to be an ABORT message after which the run went on and
// ended "terminated normally"; a line left over at the main menu (a block that read fewer lines
// than the file gives it, or read on into the next block) was skipped with a Note, and the run
// ended normally on shifted values. Each now ends the run with status 1, SESSION.DAT saying why
// and naming the line. The value lines that a jump to a labelled value line passes over are still
// skipped with a Note, and a Zoom run's FMAN B says that it writes no picture.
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

struct WrittenCase {
  std::string name;
  std::string commands;                                    // RUN/COMMAND.DAT
  std::vector<std::pair<std::string, std::string>> files;  // written into RUN first
  int status;
  std::vector<std::string> logged;  // parts of SESSION.DAT, in order
  std::vector<std::string> absent;  // files of RUN the run must not have written
};

void PrintTo(const WrittenCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kArgs = {"RUN", "ZOOM", "256", "101", "NoRays"};

std::string SmallBeam() {
  return SimpleGaussianBlock(
      {.radii = "10 10", .aperture = "40 0", .points = "32 32", .lengths = "256 256"});
}

std::string Fman(const KeyLines& actions) {
  return "!!!!!\n" + Block("File management/Graphics", "FMAN", actions) + Quit();
}

// 3 x 3 values of the plot data layout (E14.6), all `value`.
std::string Matrix(const std::string& value, int rows = 3) {
  std::string text;
  for (int r = 0; r < rows; ++r) text += value + value + value + "\n";
  return text;
}

const std::string kOne = "  0.100000E+01";

std::string Demo() {
  std::ifstream in(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo with its mesh line written twice: BEAM takes the second as LMAX,LMAY.
std::string DemoWithItsMeshLineTwice() {
  std::string demo = Demo();
  const std::size_t at = demo.find("               NMAX,NMAY");
  const std::size_t end = demo.find('\n', at) + 1;
  return demo.insert(end, demo.substr(at, end - at));
}

// The lens of the reference with a control line where its distance line belongs.
std::string LensWithAControlLineInside() {
  return "!!!!!\n" + SmallBeam() + PerfectLensBlock() +
         ControlRecord("$MULTIPLY#12,ITEM1....BY", "20") +
         KeyLine("Propagation distance", "4000", "12") + Quit();
}

// A scan whose first distance is 0: PROP then reads only the line after the distance.
std::string PropScanFromZero() {
  return "!!!!!\n" + SmallBeam() + HashColumnRecord("$", "10") + "\n" +
         KeyLine("Propagate in environment", "PROP") + KeyLine("Propagation distance", "0", "12") +
         KeyLine("Multiply curvature (Y/N)", "N") + KeyLine("Reposition beam (Y/N)", "N") +
         KeyLine("Propagation regime", "DFRNL") + KeyLine("Smax", "0.5") +
         KeyLine("Scalar/Quasi-vector", "SC") + ControlRecord("$INCREMENT#12,ITEM1...BY", "100") +
         ControlRecord("$JUMP#10_IF#12,ITEM1.LT.", "200") + Quit();
}

std::string SaveBeforeMeas(const KeyLines& saveLines) {
  return "!!!!!\n" + SmallBeam() + Block("Store distribution", "SAVE", saveLines) +
         Block("Measure peak and FWHM", "MEAS",
               {{"Include Z-component", "N"},
                {"ID numbers of PEAK I,X,Y", "1 2 3"},
                {"Compute/Return", "R"}}) +
         Block("Process signals", "PSIG", {{"Action", "P"}, {"Print S(i)       i", "1"}}) +
         KeyLine("Action", "E") + Quit();
}

// SAVE whose name line is blank: it used to take the next block's word as its name.
std::string SaveWithABlankName() { return SaveBeforeMeas({{"File name", ""}}); }

// SAVE without its name line takes the next block's word as its name.
std::string SaveWithoutItsName() { return SaveBeforeMeas({}); }

// A jump back to the beam's labelled mesh line: the two value lines from there to the next "$"
// line are passed over with a Note each, and the run ends normally.
std::string JumpToALabelledValueLine() {
  std::string beam = SmallBeam();
  const std::string mesh = KeyLine("NMAX,NMAY", "32 32");
  beam.replace(beam.find(mesh), mesh.size(), KeyLine("NMAX,NMAY", "32 32", "11"));
  return "!!!!!\n" + beam + ControlRecord("$INCREMENT#11,ITEM1...BY", "1") +
         ControlRecord("$JUMP#11_IF#11,ITEM1.LT.", "34") + Quit();
}

class RunsAsWritten : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(RunsAsWritten, OrEndWithStatusOneSayingWhy) {
  const WrittenCase& c = GetParam();
  TempDir dir;
  for (const auto& [name, text] : c.files) dir.Write("RUN/" + name, text);
  dir.Write("RUN/COMMAND.DAT", c.commands);
  const EngineRun run = RunEngineBinary(dir.path(), kArgs);
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(run.exitStatus, c.status) << log;
  ExpectInOrder(log, c.logged);
  ExpectEndBlock(log, c.status);
  for (const std::string& name : c.absent) EXPECT_FALSE(dir.Exists("RUN/" + name)) << name;
}

const KeyLines kSaveOut = {{"Action", "F"}, {"Saving TEMP in data-file", "OUT1"}};

KeyLines With(KeyLines lines, const KeyLines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Fman, RunsAsWritten,
    ::testing::Values(
        WrittenCase{
            "LoadOfAMissingFile",
            Fman(With({{"Action", "L"}, {"Data-file loaded to TEMP", "NONE"}}, kSaveOut)),
            {},
            1,
            {"non-existent or dimensionally incompatible NONE.DAT", "NONE.DAT: it does not exist",
             "In line 5 of COMMAND.DAT:", "Data-file loaded to TEMP: NONE"},
            {"OUT1.DAT"}},
        // An editor's byte-order mark is no part of a data file's first line, as it is none of
        // COMMAND.DAT's.
        WrittenCase{"LoadOfAFileWithAByteOrderMark",
                    Fman(With({{"Action", "L"}, {"Data-file loaded to TEMP", "MARK"}},
                              With(kSaveOut, {{"Action", "Q"}}))),
                    {{"MARK.DAT", "\xEF\xBB\xBF" + Matrix(kOne)}},
                    0,
                    {"Action: Load data-file MARK.DAT into an empty TEMP array",
                     "Number of Rows:   3", "Number of Columns:   3"},
                    {}},
        WrittenCase{
            "LoadOfANonNumber",
            Fman(With({{"Action", "L"}, {"Data-file loaded to TEMP", "WORD"}}, kSaveOut)),
            {{"WORD.DAT", kOne + "         seven\n"}},
            1,
            {"WORD.DAT: line 1, value 2: \"seven\" is not a number", "In line 5 of COMMAND.DAT:"},
            {"OUT1.DAT"}},
        WrittenCase{"LoadOfAFileWiderThanTemp",
                    Fman(With({{"Action", "L"}, {"Data-file loaded to TEMP", "WIDE"}}, kSaveOut)),
                    {{"WIDE.DAT",
                      [] {
                        std::string line;
                        for (int c = 0; c < 151; ++c) line += kOne;
                        return line + "\n";
                      }()}},
                    1,
                    {"WIDE.DAT: line 1 is wider than the 150 columns TEMP holds",
                     "In line 5 of COMMAND.DAT:"},
                    {"OUT1.DAT"}},
        WrittenCase{"AddOfAFileOfOtherRows",
                    Fman(With({{"Action", "L"},
                               {"Data-file loaded to TEMP", "HELD"},
                               {"Action", "A"},
                               {"Data-file added to TEMP", "LONG"},
                               {"Weight Factor", "1"}},
                              kSaveOut)),
                    {{"HELD.DAT", Matrix(kOne)}, {"LONG.DAT", Matrix(kOne, 4)}},
                    1,
                    {"Action: Load-and-add data-file LONG.DAT into the TEMP array",
                     "LONG.DAT: it has 4 lines, TEMP has 3 rows",
                     "In line 7 of COMMAND.DAT:", "Data-file added to TEMP: LONG"},
                    {"OUT1.DAT"}},
        WrittenCase{"LogarithmOfNegativeData",
                    Fman(With({{"Action", "L"},
                               {"Data-file loaded to TEMP", "NEGS"},
                               {"Action", "C"},
                               {"Logarithmic SCALE", "3"}},
                              kSaveOut)),
                    {{"NEGS.DAT", Matrix(" -0.100000E+01")}},
                    1,
                    {"ABORT: TEMP array is either empty or contains negative numbers",
                     "In line 6 of COMMAND.DAT:", "Action: C"},
                    {"OUT1.DAT"}},
        WrittenCase{"DataFileOfAnEmptyTemp",
                    Fman(With(kSaveOut, {{"Action", "Q"}})),
                    {},
                    1,
                    {"ABORT: OUT1.DAT is not created because TEMP array is empty",
                     "In line 5 of COMMAND.DAT:"},
                    {"OUT1.DAT"}},
        WrittenCase{"TiffOfAnEmptyTemp",
                    Fman({{"Action", "T"}, {"Saving TEMP in TIFF-file", "PIC1"}}),
                    {},
                    1,
                    {"ABORT: PIC1.TIF is not created because TEMP array is empty",
                     "In line 5 of COMMAND.DAT:"},
                    {"PIC1.TIF"}},
        WrittenCase{"ScreenDumpInZoomMode",
                    Fman({{"Action", "B"}, {"Dump screen to BMP-file", "SHOT"}, {"Action", "Q"}}),
                    {},
                    0,
                    {"Action: Save the contents of Graphics Window in SHOT.BMP: not written, a "
                     "Zoom run has no graphics window"},
                    {"SHOT.BMP"}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    MenuLines, RunsAsWritten,
    ::testing::Values(
        WrittenCase{"DemoWithItsMeshLineTwice",
                    DemoWithItsMeshLineTwice(),
                    {},
                    1,
                    {"ABORT: line 22 is left over after the BEAM block of line 12: that block "
                     "read fewer lines than the file gives it",
                     "In line 22 of COMMAND.DAT:", "LMAX,LMAY: 2560 2560"},
                    {"IX01.DAT"}},
        WrittenCase{"SaveWithABlankNameBeforeMeas",
                    SaveWithABlankName(),
                    {},
                    1,
                    {"ABORT: Blank value where a word is read, in line 15 of "
                     "COMMAND.DAT:",
                     "File name:"},
                    {"SIGNALS.DAT", "MEAS.DST"}},
        WrittenCase{"SaveWithoutItsNameBeforeMeas",
                    SaveWithoutItsName(),
                    {},
                    1,
                    {"ABORT: line 17 is left over after the SAVE block of line 14: that block "
                     "read on into the block that starts at line 15",
                     "In line 17 of COMMAND.DAT:"},
                    {"SIGNALS.DAT"}},
        WrittenCase{"ControlLineInsideALensBlock",
                    LensWithAControlLineInside(),
                    {},
                    1,
                    {"ABORT: A control line stands inside the block where a value is "
                     "expected, in line 21 of COMMAND.DAT:",
                     "$MULTIPLY#12,ITEM1....BY: 20"},
                    {}},
        WrittenCase{"BlankWordAtABlockHeading",
                    "!!!!!\n" + Block("Initial distribution", "") +
                        SmallBeam().substr(SmallBeam().find(" Type")) + Quit(),
                    {},
                    1,
                    {"ABORT: No option word at a block heading, in line 3 of COMMAND.DAT:"},
                    {}},
        WrittenCase{"PropScanFromDistanceZero",
                    PropScanFromZero(),
                    {},
                    1,
                    {"ABORT: line 17 is left over after the PROP block of line 14: that block "
                     "read fewer lines than the file gives it",
                     "In line 17 of COMMAND.DAT:", "Reposition beam (Y/N): N"},
                    {}},
        WrittenCase{"ValueLinesAJumpPassesOver",
                    JumpToALabelledValueLine(),
                    {},
                    0,
                    {"Note: Line 11 of COMMAND.DAT, \"32 3\" is no option word; skipped",
                     "Note: Line 12 of COMMAND.DAT, \"256\" is no option word; skipped"},
                    {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
