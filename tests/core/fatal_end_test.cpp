// How a command-file run ends when the file is wrong: words the menu does not know, fatal ends
// that name the line being read (and the working subdirectory in a run over several), and the
// end line that tells a fatal end from a normal one. The engine runs in this process with a
// small option table of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "tests/support/command_lines.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// BEAM logs that it ran; REFU reads a value its check refuses, with a message of its own (the
// way options refuse values from a file); PAIR shows a message and ends the run itself; DISK is
// not available.
EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext&) {};
  services.options = {
      {"BEAM", "Initial distribution", ResultGroup::kB,
       [](EngineContext& context) {
         LogRecord(context, "BEAM ran");
         return 1;
       }},
      {"REFU", "Refusing option", ResultGroup::kC,
       [](EngineContext& context) {
         ReadReal(context, {.prompt = "     Value: ",
                            .check = [](float value) { return value > 0; },
                            .checkFileValues = true,
                            .onFileRefusal = [](EngineContext& c) { ShowMessage(c, 247); }});
         return 1;
       }},
      {"PAIR", "Ending option", ResultGroup::kC,
       [](EngineContext& context) -> int {
         ShowMessage(context, 247);
         EndSession(context, kExitFatalInput);
       }},
      {"DISK", "Optical disk surface", ResultGroup::kA, nullptr},
  };
  return services;
}

struct FileRun {
  int status = -1;
  std::string log;  // SESSION.DAT of W1
  std::string dialogue;
};

FileRun RunFile(const std::string& commands,
                const std::vector<std::string>& args = {"W1", "ZOOM", "32", "101"}) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", commands);
  ScriptedTerminal terminal("");
  FileRun run;
  run.status = RunEngine(args, terminal.console, Services(), dir.path());
  run.log = ReadSessionLog(dir, "W1");
  run.dialogue = terminal.Dialogue();
  return run;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// --- option words of a command file ---

struct WordCase {
  std::string name;
  std::string word;  // the value of line 2
  int status;
  std::string logged;  // a part of SESSION.DAT
  std::string label;   // of line 2
};

class FileWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(FileWords, RunSkipWithANoteOrEndTheRun) {
  const WordCase& c = GetParam();
  const FileRun run = RunFile("!!!!!\n" + KeyLine("Option", c.word, c.label) + Quit());
  EXPECT_EQ(run.status, c.status) << run.log;
  EXPECT_NE(run.log.find(c.logged), std::string::npos) << run.log;
  const bool normal = c.status == kExitNormal;
  EXPECT_EQ(run.log.find("LUMAVERT terminated normally") != std::string::npos, normal) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileWords,
    ::testing::Values(
        WordCase{"OptionWord", "BEAM", 0, "BEAM ran"},
        WordCase{"OptionWordInSmallLetters", "beam", 1,
                 "ABORT: Unknown option word \"beam\" in line 2 of COMMAND.DAT"},
        WordCase{"QuitInMixedCase", "Quit", 1, "ABORT: Unknown option word \"Quit\""},
        WordCase{"MisspeltOption", "LENZ", 1, "ABORT: Unknown option word \"LENZ\""},
        WordCase{"UnavailableInSmallLetters", "disk", 1, "ABORT: Unknown option word \"disk\""},
        // Before the first block only a scan's labelled counter lines are passed over.
        WordCase{"Number", "1.5", 1,
                 "ABORT: Unknown option word \"1.5\" before the first block, where only a scan's "
                 "labelled counter lines are passed over, in line 2 of COMMAND.DAT"},
        WordCase{"ShortWord", "SG", 1, "ABORT: Unknown option word \"SG\" before the first block"},
        WordCase{"LettersAndDigits", "A1B2", 1,
                 "ABORT: Unknown option word \"A1B2\" before the first block"},
        // A labelled line there is a scan's counter only when a control line names its label.
        WordCase{"LabelledNumber", "1.5", 1,
                 "ABORT: No control line names the label 12 of this line before the first "
                 "block, where only a scan's labelled counter lines are passed over, in line 2 of "
                 "COMMAND.DAT",
                 "12"},
        WordCase{"LabelledShortWord", "SG", 1,
                 "ABORT: No control line names the label 12 of this line before the first block",
                 "12"},
        WordCase{"LabelledLettersAndDigits", "A1B2", 1,
                 "ABORT: No control line names the label 99 of this line before the first block",
                 "99"},
        WordCase{"NumberWithALabelBelow10", "1.5", 1,
                 "ABORT: Unknown option word \"1.5\" before the first block", "9"}),
    [](const auto& info) { return info.param.name; });

// An option this version does not offer ends a command-file run instead of being skipped (every
// option of the real engine is offered now, so the table above has one without routine).
TEST(FileWords, OptionNotYetOfferedEndsTheRunInsteadOfSkippingIt) {
  const FileRun run = RunFile("!!!!!\n" + KeyLine("Optical disk surface", "DISK") + Quit());
  EXPECT_EQ(run.status, 1) << run.log;
  EXPECT_NE(run.log.find("ABORT: The DISK option is not available in this version"),
            std::string::npos)
      << run.log;
  EXPECT_NE(run.log.find("Warning: Presently the mesh is empty"), std::string::npos) << run.log;
}

// --- fatal ends name the line ---

// A command-file line as a fatal end quotes it: indented, without its line end.
std::string Quoted(const std::string& line) { return "     " + line.substr(0, line.size() - 1); }

struct EndCase {
  std::string name;
  std::string commands;
  std::vector<std::string> where;  // the records that name the line, in order
};

class FatalEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(FatalEnds, NameTheLineAndEndAfterAnError) {
  const FileRun run = RunFile(GetParam().commands);
  EXPECT_EQ(run.status, kExitFatalInput) << run.log;
  std::string where;
  for (const std::string& record : GetParam().where) where += record + "\n";
  EXPECT_NE(run.log.find(where), std::string::npos) << run.log;
  EXPECT_NE(run.dialogue.find(where), std::string::npos) << run.dialogue;
  EXPECT_EQ(Occurrences(run.log, " of COMMAND.DAT"), 1) << "the line is named once\n" << run.log;
  const std::string end = "     End of session: LUMAVERT terminated after an error\n     " +
                          std::string(50, '*') + "\n";
  EXPECT_EQ(run.log.substr(run.log.size() - end.size()), end) << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalEnds,
    ::testing::Values(
        EndCase{"RefusedFileValue",
                "!!!!!\n" + Block("Refusing option", "REFU") + KeyLine("Value", "-1") + Quit(),
                {"     In line 4 of COMMAND.DAT:", Quoted(KeyLine("Value", "-1"))}},
        EndCase{"MessageAndEnd",
                "!!!!!\n" + Block("Ending option", "PAIR") + Quit(),
                {"     In line 3 of COMMAND.DAT:", Quoted(KeyLine("Ending option", "PAIR"))}},
        EndCase{
            "OptionNotAvailable",
            "!!!!!\n" + Block("Optical disk surface", "DISK") + Quit(),
            {"     In line 3 of COMMAND.DAT:", Quoted(KeyLine("Optical disk surface", "DISK"))}},
        EndCase{"EndedBeforeQuit",
                "!!!!!\n" + Block("Initial distribution", "BEAM"),
                {"", "     After line 3 of COMMAND.DAT, its last line"}},
        EndCase{"ReaderNamesTheLineItself",
                "!!!!!\n" + Block("Refusing option", "REFU") + KeyLine("Value", "x") + Quit(),
                {"line 4 of COMMAND.DAT:"}}),
    [](const auto& info) { return info.param.name; });

// In a run over several subdirectories the fatal end says which one.
TEST(FatalEndsTest, NameTheSubdirectoryInARunOverSeveral) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  dir.Write("W2/COMMAND.DAT", "!!!!!\n" + Block("Ending option", "PAIR") + Quit());
  ScriptedTerminal terminal("");
  const int status =
      RunEngine({"W1,W2", "ZOOM", "32", "101"}, terminal.console, Services(), dir.path());
  EXPECT_EQ(status, kExitFatalInput);
  const std::string log = ReadSessionLog(dir, "W2");
  EXPECT_NE(log.find("     In line 3 of COMMAND.DAT (subdirectory <W2>):\n"), std::string::npos)
      << log;
  EXPECT_NE(ReadSessionLog(dir, "W1").find("LUMAVERT terminated normally"), std::string::npos);
}

// A place text fits in one record, so that an option may log it as it stands (a record cannot
// hold a line end); an ABORT text still puts the quoted line on a record of its own.
struct AbortCase {
  std::string name;
  std::string text;
  std::vector<std::string> records;
};

class AbortTexts : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortTexts, QuoteTheLineOnARecordOfItsOwn) {
  EXPECT_EQ(AbortRecords(GetParam().text), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AbortTexts,
    ::testing::Values(AbortCase{"NoPlace",
                                "ABORT: COMMAND.DAT ended before its QUIT line",
                                {"", "     ABORT: COMMAND.DAT ended before its QUIT line",
                                 "     " + std::string(45, '*'), ""}},
                      AbortCase{"CommandLine",
                                "ABORT: 2 numbers expected in line 4 of COMMAND.DAT:   Z: 1.0   #",
                                {"", "     ABORT: 2 numbers expected in line 4 of COMMAND.DAT:",
                                 "     " + std::string(51, '*'), "       Z: 1.0   #", ""}},
                      AbortCase{"FileFromMemory",
                                "ABORT: x in line 1 of the file being read: A: 1",
                                {"", "     ABORT: x in line 1 of the file being read:",
                                 "     " + std::string(42, '*'), "     A: 1", ""}},
                      AbortCase{
                          "WordLineIsNoPlace",
                          "ABORT: the file ended after line 2 while a line was expected",
                          {"", "     ABORT: the file ended after line 2 while a line was expected",
                           "     " + std::string(60, '*'), ""}}),
    [](const auto& info) { return info.param.name; });

TEST(AbortTextsTest, DescribedLineHasNoLineEnd) {
  const RecordReader file = [] {
    RecordReader reader = RecordReader::FromText("first\n  Value: 1   #\n");
    reader.Next();
    reader.Next();
    return reader;
  }();
  EXPECT_EQ(DescribeLine(file), "line 2 of the file being read:   Value: 1   #");
}

// A reason too long for one stderr line is cut, but the lines of COMMAND.DAT it names past the
// cut stay: they say where the slip is, whatever the length of the text before them.
TEST(FatalReasonTest, CutReasonKeepsTheLinesItNames) {
  const std::string head(380, 'x');
  EXPECT_EQ(ShortenedReason(head + " in line 12"), head + " in line 12");
  const std::string longer = head + " from the values of line 123 of COMMAND.DAT and line 7";
  EXPECT_EQ(ShortenedReason(longer),
            longer.substr(0, 397) + "... (line 123 of COMMAND.DAT, line 7)");
  // A naming the cut would split stays whole.
  const std::string near(392, 'y');
  EXPECT_EQ(ShortenedReason(near + " line 12345 of COMMAND.DAT: too many points"),
            (near + " line").substr(0, 397) + "... (line 12345 of COMMAND.DAT)");
  EXPECT_EQ(ShortenedReason(std::string(500, 'z')), std::string(397, 'z') + "...");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
