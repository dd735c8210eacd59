// Hand-edit slips in a command file that used to run on without a word, through the engine
// binary: a control line acting on a label no value line carries, a label copied onto a second
// value line, a blank word or name, a line indented with tabs, PSIG's assignment line with an item
// after its word or blanked, an unknown control word, a labelled line before the first block that
// no control line counts, and a scan step that single precision cannot take. Each ends the run
// with status 1 naming its line, before the block it belongs to writes anything. The forms a
// command file may legitimately take (the last table) still run as written.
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

// A command file with one slip and how its run ends (CommandFileCase), and the files of RUN the
// run must not write.
struct SlipCase {
  CommandFileCase run;
  std::vector<std::string> absent;
};

void PrintTo(const SlipCase& c, std::ostream* out) { *out << c.run.name; }

class CommandFileSlips : public ::testing::TestWithParam<SlipCase> {};

TEST_P(CommandFileSlips, RunAsWrittenOrEndNamingTheLine) {
  TempDir dir;
  // A scan that would loop for ever ends after 5 jumps.
  char settings[80];
  std::snprintf(settings, sizeof settings, "%-59s%-5s  %d\n", "Most jumps of a session", "JUMPS",
                5);
  dir.Write("SETTINGS.LOG", settings);
  RunCommandFileCase(GetParam().run, dir, "UseRays");
  for (const std::string& file : GetParam().absent) {
    EXPECT_FALSE(dir.Exists("RUN/" + file)) << file;
  }
}

std::string CaseName(const ::testing::TestParamInfo<SlipCase>& info) { return info.param.run.name; }

const std::string kDemo = DemoCommands();

const std::string kIncrement12 = ControlRecord("$INCREMENT#12,ITEM1...BY", "20");
const std::string kJumpWhile12 = ControlRecord("$JUMP#20_IF#12,ITEM1.LT.", "4020");

// "line N of COMMAND.DAT", as the abort texts name a line.
std::string Line(int n) { return "line " + std::to_string(n) + " of COMMAND.DAT"; }

// --- item: a control line acts on a label that no value line carries ---

INSTANTIATE_TEST_SUITE_P(
    ControlLabels, CommandFileSlips,
    ::testing::Values(
        SlipCase{"ScanAsWritten",
                 DemoScan(kIncrement12 + kJumpWhile12),
                 0,
                 {"Propagation distance=     3980.00", "Propagation distance=     4000.00"}},
        SlipCase{"DistanceLineLabelled21",
                 DemoScan(kIncrement12 + kJumpWhile12, "21"),
                 1,
                 {"ABORT: No value line carries the label 12 that this control line changes, in " +
                  Line(41)},
                 {"IX01.DAT"}},
        SlipCase{"IncrementOfLabel21",
                 DemoScan(ControlRecord("$INCREMENT#21,ITEM1...BY", "20") + kJumpWhile12),
                 1,
                 {"ABORT: No value line carries the label 21 that this control line changes, in " +
                  Line(41)},
                 {"IX01.DAT"}},
        SlipCase{"MultiplyOfLabel21",
                 DemoScan(ControlRecord("$MULTIPLY#21,ITEM1....BY", "2") + kJumpWhile12),
                 1,
                 {"ABORT: No value line carries the label 21 that this control line changes, in " +
                  Line(41)}},
        SlipCase{"MakeOfLabel21",
                 DemoScan(ControlRecord("$MAKE#21,ITEM1+#12,ITEM1") + kJumpWhile12),
                 1,
                 {"ABORT: No value line carries the label 21 that this control line changes, in " +
                  Line(41)}},
        SlipCase{"MakeFromLabel21",
                 DemoScan(ControlRecord("$MAKE#12,ITEM1+#21,ITEM1") + kJumpWhile12),
                 1,
                 {"ABORT: No value line carries the label 21 that this control line reads, in " +
                  Line(41)}},
        SlipCase{"JumpTestingLabel21",
                 DemoScan(kIncrement12 + ControlRecord("$JUMP#20_IF#21,ITEM1.LT.", "4020")),
                 1,
                 {"ABORT: No value line carries the label 21 that this control line reads, in " +
                  Line(42)}},
        SlipCase{"MakeFromTheConstant99",
                 DemoScan(ControlRecord("$MAKE#12,ITEM1+#99,ITEM3") + kIncrement12 + kJumpWhile12),
                 0,
                 {"Propagation distance=     3980.00", "Propagation distance=     4000.00"}}),
    CaseName);

// --- item: one label on two value lines ---

INSTANTIATE_TEST_SUITE_P(
    DoubledLabels, CommandFileSlips,
    ::testing::Values(
        SlipCase{"ScanLabelCopiedOntoTheRadii",
                 WithLine(DemoScan(kIncrement12 + kJumpWhile12), "1/e radii Rmin,Rmax",
                          KeyLine("1/e radii Rmin,Rmax", "100 100", "12")),
                 1,
                 {"ABORT: The label 12 of line 16 stands on a second value line, in " + Line(30)},
                 {"IX01.DAT"}},
        SlipCase{"LabelNoControlLineNamesOnTwoLines",
                 WithLine(WithLine(kDemo, "NA,FL", KeyLine("NA,FL", "0.1 4000", "15")), "LCX,LCY",
                          KeyLine("LCX,LCY", "0 0", "15")),
                 1,
                 {"ABORT: The label 15 of line 25 stands on a second value line, in " + Line(26)},
                 {"IX01.DAT"}}),
    CaseName);

// --- item: a blank value on a line a question reads ---

// The demo with the value of its `occurrence`-th line `name` blanked; the run ends there.
SlipCase BlankDemoLine(const std::string& caseName, const std::string& name, int line,
                       int occurrence = 1) {
  return {caseName,
          WithValue(kDemo, name, "", occurrence),
          1,
          {"ABORT: Blank value where a word is read, in " + Line(line)},
          {"IX01.DAT"}};
}

const std::string kObject = ReferenceExample("XOBJ");
const std::string kGrating = ReferenceExample("GRAT");
const std::string kSystem = ReferenceExample("GEOP");
const std::string kSignals = ReferenceExample("PSIG");

INSTANTIATE_TEST_SUITE_P(
    BlankValues, CommandFileSlips,
    ::testing::Values(BlankDemoLine("BeamType", "Type: UB/SG/GG/LG/HG/LD", 13),
                      BlankDemoLine("BeamAberrations", "Aberrations", 18),
                      BlankDemoLine("LensType", "Type", 24),
                      BlankDemoLine("LensAberrations", "Aberrations", 27, 2),
                      BlankDemoLine("ScalarOrQuasiVector", "Scalar/Quasi-vector", 28),
                      BlankDemoLine("CalculationMethod", "Calculation method", 29),
                      BlankDemoLine("PlotType", "Type", 33, 2),
                      BlankDemoLine("ColorOrGray", "Color or Gray-scale", 37),
                      BlankDemoLine("ZComponentYesNo", "Z-component (Y/N)", 38),
                      BlankDemoLine("SaveDataFilesYesNo", "Save data files (Y/N)", 39),
                      SlipCase{"ExposeFilmOrFilename",
                               WithValue(kObject, "Expose FILM/filename", ""),
                               1,
                               {"ABORT: Blank value where a word is read, in " + Line(21)},
                               {"B.DAT", "PLAT.DAT", "N.DAT"}},
                      SlipCase{"PositiveOrNegative",
                               WithValue(kObject, "Positive or Negative", ""),
                               1,
                               {"ABORT: Blank value where a word is read, in " + Line(22)},
                               {"PLAT.DAT"}},
                      SlipCase{"GratingReflectionOrTransmission",
                               WithValue(kGrating, "Reflection/Transmission", ""),
                               1,
                               {"ABORT: Blank value where a word is read, in " + Line(15)}},
                      SlipCase{"NameOfTheSystem",
                               WithValue(kSystem, "Name of the system", ""),
                               1,
                               {"ABORT: Blank value where a word is read, in " + Line(21)}},
                      SlipCase{"SignalAction",
                               WithValue(kSignals, "Action", ""),
                               1,
                               {"ABORT: Blank value where a word is read, in " + Line(28)}}),
    CaseName);

// --- item: tabs before column 26 ---

// `text` with the blanks that start each line turned into tabs at every eighth column, as
// `unexpand` writes them.
std::string Unexpanded(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
    const std::string line = text.substr(start, end - start);
    const std::size_t blanks = line.find_first_not_of(' ');
    const std::size_t tabs = blanks == std::string::npos ? 0 : blanks / 8;
    out += std::string(tabs, '\t') + line.substr(tabs * 8);
    start = end;
  }
  return out;
}

// The demo with its `name` line written as `record`.
std::string DemoLine(const std::string& name, const std::string& record) {
  return WithLine(kDemo, name, record + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    TabIndents, CommandFileSlips,
    ::testing::Values(
        SlipCase{"DemoUnexpanded",
                 Unexpanded(kDemo),
                 1,
                 {"ABORT: A tab stands in column 1, before the value field; write blanks so that "
                  "the \":\" stands in column 25, in " +
                  Line(15)},
                 {"IX01.DAT"}},
        SlipCase{
            "TabWithTheColonInColumn25",
            DemoLine("BCX,BCY", HashColumnRecord("\t" + std::string(16, ' ') + "BCX,BCY: 0 0")),
            1,
            {"ABORT: A tab stands in column 1, before the value field", Line(15)}},
        SlipCase{"TabInsideTheBlockHeading",
                 DemoLine("Lens", HashColumnRecord("\tLens:\tLENS")),
                 1,
                 {"ABORT: A tab stands in column 1, before the value field", Line(23)}},
        SlipCase{
            "TabInAControlLine",
            DemoBeforeQuit(HashColumnRecord("$TAGS#99,ITEM3_#99,ITEM3\t: ") + "\n"),
            1,
            {"ABORT: Bad control line, a tab stands in column 25, before the value field, in " +
             Line(41)}}),
    CaseName);

// --- smaller items ---

// The demo with a PSIG block whose assignment line is `record`, then a print of S(10).
std::string DemoAssigning(const std::string& record) {
  return DemoBeforeQuit(Block("Process signals", "PSIG", {{"Action", "="}}) + record +
                        KeyLine("Action", "P") + KeyLine("Print S(i)            i", "10") +
                        KeyLine("Action", "E"));
}

const std::string kAssignment = "S(i)=C              i,C";

// A labelled line `record` before the demo's first block, and `controls` before its QUIT.
std::string DemoAfter(const std::string& record, const std::string& controls = "") {
  const std::size_t first = kDemo.find(BlockStart());
  return DemoBeforeQuit(controls, kDemo.substr(0, first) + record + kDemo.substr(first));
}

const std::string kCounter15 = ControlRecord("$INCREMENT#15,ITEM1...BY", "1");

INSTANTIATE_TEST_SUITE_P(
    Smaller, CommandFileSlips,
    ::testing::Values(
        SlipCase{"AssignmentOfAWord",
                 DemoAssigning(KeyLine(kAssignment, "10 LMAX")),
                 0,
                 {"S(10) = LMAX", "S(10) =   0.400000E+03"}},
        SlipCase{"AssignmentWithANumberAfterItsWord",
                 DemoAssigning(KeyLine(kAssignment, "10 LMAX 2560")),
                 1,
                 {"\"2560\" stands after the address and the word LMAX this line takes", Line(44)}},
        SlipCase{"AssignmentBlank",
                 DemoAssigning(KeyLine(kAssignment, "")),
                 1,
                 {"ABORT: Blank value where an assignment is read, in " + Line(44)}},
        SlipCase{"AssignmentColonInColumn26",
                 DemoAssigning(" " + KeyLine(kAssignment, "10 LMAX")),
                 1,
                 {"ABORT: The \":\" stands in column 26, one off column 25, in " + Line(44)}},
        SlipCase{"UnknownControlWord",
                 DemoBeforeQuit(ControlRecord("$ADD#12,ITEM1.......BY", "1")),
                 1,
                 {"ABORT: Unknown control word \"ADD#\" (the control words are INCR, MULT, MAKE, "
                  "JUMP and "
                  "TAGS, in capitals), in " +
                  Line(41)}},
        SlipCase{
            "ControlWordInSmallLetters",
            DemoBeforeQuit(ControlRecord("$increment#12,ITEM1...BY", "1")),
            1,
            {"ABORT: Unknown control word \"incr\"; write it in capitals, INCR, in " + Line(41)}},
        SlipCase{"WordLineLabelledBeforeTheFirstBlock",
                 DemoAfter(KeyLine("Type", "SG", "15")),
                 1,
                 {"ABORT: No control line names the label 15 of this line before the first block",
                  Line(11)},
                 {"IX01.DAT"}},
        SlipCase{"NumberLabelledBeforeTheFirstBlockNoControlLineNames",
                 DemoAfter(KeyLine("Scan value", "0.0", "15")),
                 1,
                 {"ABORT: No control line names the label 15 of this line before the first block",
                  Line(11)},
                 {"IX01.DAT"}},
        SlipCase{"WordLineCountedBeforeTheFirstBlock",
                 DemoAfter(KeyLine("Type", "SG", "15"), kCounter15),
                 1,
                 {Line(11)},
                 {"IX01.DAT"}},
        SlipCase{"IncrementThatSinglePrecisionCannotTake",
                 "!!!!!\n" + KeyLine("Scan value", "-1e19", "12") + HashColumnRecord("$", "20") +
                     "\n" + ControlRecord("$INCREMENT#12,ITEM1...BY", "20") +
                     ControlRecord("$JUMP#20_IF#12,ITEM1.LT.", "0") + Quit(),
                 1,
                 {"Note: Line 4 of COMMAND.DAT, adding 0.20000E+02 leaves Line#12_Item#1 at "
                  "-0.10000E+20",
                  "ABORT: More jumps than JUMPS=5"}}),
    CaseName);

// --- item: how a file was saved, and numbers a whole-number line cuts ---

// The text as UTF-16, little-endian with its byte-order mark (Notepad's "Unicode") or big-endian
// without one: a zero byte beside every character.
std::string Utf16(const std::string& text, bool littleEndian) {
  std::string wide = littleEndian ? "\xFF\xFE" : "";
  for (const char c : text) {
    wide += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return wide;
}

const std::vector<std::string> kSavedAsUtf16 = {
    "ABORT: COMMAND.DAT is saved as UTF-16 (two bytes a character); save it as plain text in "
    "ASCII or UTF-8",
    "in " + Line(1)};

INSTANTIATE_TEST_SUITE_P(
    Readers, CommandFileSlips,
    ::testing::Values(
        // Read on, a UTF-16 file ended "before its QUIT line" after twice its lines.
        SlipCase{"SavedAsUtf16WithItsMark", Utf16(kDemo, true), 1, kSavedAsUtf16, {"IX01.DAT"}},
        SlipCase{"SavedAsUtf16BigEndian", Utf16(kDemo, false), 1, kSavedAsUtf16, {"IX01.DAT"}},
        // A fraction with a whole part on a whole-number line runs as its whole part, with a Note
        // naming the line; 0.5, with none, ends the run (RefusedValues).
        SlipCase{"FileIdentifierCutToItsWholePart",
                 WithValue(kDemo, "File identifier", "2.5"),
                 0,
                 {"Note: Line 40 of COMMAND.DAT, the value 2.5000000E+00 is cut to the whole "
                  "number 2",
                  "stored in IX02.DAT"},
                 {"IX01.DAT"}},
        SlipCase{"WholeIdentifierWithoutNote",
                 WithValue(kDemo, "File identifier", "2"),
                 0,
                 {"stored in IX02.DAT"}}),
    CaseName);

// --- forms that run as written ---

// The demo with every line end CR LF.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string kMirror = ReferenceExample("MIRR");

INSTANTIATE_TEST_SUITE_P(
    Legitimate, CommandFileSlips,
    ::testing::Values(
        SlipCase{"DemoAsShipped", kDemo, 0, {"Polarization state: Rho= 45.0000"}},
        SlipCase{"TrailingComma",
                 WithValue(kDemo, "NMAX,NMAY", "256,256,"),
                 0,
                 {"NMAX= 256   NMAY= 256"}},
        SlipCase{
            "RepeatCount", WithValue(kDemo, "NMAX,NMAY", "2*256"), 0, {"NMAX= 256   NMAY= 256"}},
        SlipCase{"PointAfterTheCount",
                 WithValue(kDemo, "NMAX,NMAY", "256. 256."),
                 0,
                 {"NMAX= 256   NMAY= 256"}},
        SlipCase{"ExponentForTheCount",
                 WithValue(kDemo, "NMAX,NMAY", "2.56E2 2.56E2"),
                 0,
                 {"NMAX= 256   NMAY= 256"}},
        SlipCase{"TabsBetweenNumbers",
                 WithValue(kDemo, "NMAX,NMAY", "256\t256"),
                 0,
                 {"NMAX= 256   NMAY= 256"}},
        SlipCase{"TabAfterTheColon",
                 WithValue(kDemo, "Propagation distance", "\t4000"),
                 0,
                 {"Propagation distance=     4000.00"}},
        SlipCase{
            "TabsInARemark", DemoBeforeQuit("!\tremark\twith tabs: 1\n"), 0, {"PLOTTING ROUTINE"}},
        SlipCase{"LineOfTabsAndBlanks", DemoBeforeQuit("\t  \t\n"), 0, {"PLOTTING ROUTINE"}},
        SlipCase{"RemarksBetweenAndInsideBlocks",
                 WithLine(DemoBeforeQuit("! between blocks\n"), "LCX,LCY",
                          "! inside the lens block\n" + KeyLine("LCX,LCY", "0 0")),
                 0,
                 {"PLOTTING ROUTINE"}},
        SlipCase{"CrLfLineEnds", WithCrLf(kDemo), 0, {"PLOTTING ROUTINE"}},
        SlipCase{"ByteOrderMark", "\xEF\xBB\xBF" + kDemo, 0, {"PLOTTING ROUTINE"}},
        SlipCase{"TextAfterColumn77",
                 WithLine(kDemo, "NA,FL",
                          HashColumnRecord("                   NA,FL: 0.1 4000") +
                              "   (a remark after the label columns)\n"),
                 0,
                 {"NA=0.100000"}},
        SlipCase{"CounterBeforeTheFirstBlock",
                 DemoAfter(KeyLine("Scan value", "0.0", "15"), kCounter15),
                 0,
                 {"Note: Line 11 of COMMAND.DAT, \"0.0\" is no option word; skipped"}},
        // In the focal plane of a lens of FL 1e6: the demo's own lens leaves a plane 1e6 behind
        // it far off its focal mesh, and that ends the run at the distance's line.
        SlipCase{"DistanceOf1e6",
                 WithValue(WithValue(kDemo, "NA,FL", "0.1 1e6"), "Propagation distance", "1e6"),
                 0,
                 {"Propagation distance=  1000000.00"}},
        SlipCase{"ScanOfTheDistance",
                 DemoScan(kIncrement12 + kJumpWhile12),
                 0,
                 {"Propagation distance=     3980.00", "Propagation distance=     4000.00"}},
        SlipCase{"ComplexIndexOfAMirror", kMirror, 0, {"(n,k)=( 1.2000, 7.0000)"}}),
    CaseName);

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
