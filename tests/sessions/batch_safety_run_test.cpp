// Whole runs of the engine binary where a batch run used to report success for a run that did
// not do what it was asked, or crashed: a log that cannot be written, misspelt option words,
// wrong command-line arguments with nobody at a terminal, and a recording cut off by the end of
// the keyboard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string SmallBeam(const std::string& word = "BEAM") {
  return SimpleGaussianBlock({.word = word,
                              .radii = "10 10",
                              .aperture = "40 0",
                              .polarization = "45 0",
                              .points = "32 32",
                              .lengths = "256 256"});
}

// --- a log that cannot be written ---

// A scan that never ends (the counter is always >= 0) and logs a beam at every pass: with files
// limited to 8 KiB, SESSION.DAT fills after a few passes. The run used to be killed (or abort
// when the failed write was reported to the same log); now it ends with status 1, says why on
// stderr, and closes its other files, removing the SIGNALS.DAT that received no signal.
TEST(BatchSafety, FullSessionLogEndsTheRunWithStatusOneAndTheReason) {
  TempDir dir;
  // The counter's line stands in the header, where the control lines find it and the menu never
  // reads it.
  const std::string commands = KeyLine("Counter", "0.0", "11") + "!!!!!\n" + "$" +
                               std::string(73, ' ') + "#10\n" + SmallBeam() +
                               ControlRecord("$INCREMENT#11,ITEM1...BY", "1.0") +
                               ControlRecord("$JUMP#10_IF#11,ITEM1.GE.", "0.0") + Quit();
  dir.Write("W1/COMMAND.DAT", commands);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"), "",
                                        {.environment = {{"LUMAVERT_GUIDANCE", "off"}},
                                         .fileSizeLimit = 8192,
                                         .discardDialogue = true});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.err.find("LUMAVERT: Cannot write"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("SESSION.DAT"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.Exists("W1/SIGNALS.DAT"));
  EXPECT_EQ(dir.Read("W1/COMMAND.DAT"), commands);
  EXPECT_TRUE(dir.Exists("W1/SESSION.DAT"));
}

// --- option words of a command file ---

// A block whose word is misspelt used to be skipped with the rest of its block, and the run
// ended with status 0 on a different beam.
TEST(BatchSafety, MisspeltOptionWordEndsTheRunNamingWordAndLine) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam("beam") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ABORT: Unknown option word \"beam\" in line 3 of COMMAND.DAT"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("terminated normally"), std::string::npos) << log;
}

// A number met by the menu after a jump back to a labelled value line is skipped, as the file
// format allows, but no longer silently. (After a block, with no jump before it, the same line is
// left over from that block, and ends the run.)
TEST(BatchSafety, SkippedValueLineGetsANoteAndTheRunEndsNormally) {
  TempDir dir;
  const std::string counter = "!!!!!\n" + Block("Counter", "PSIG", {{"Action", "E"}}) +
                              KeyLine("Counter", "0.0", "11") +
                              ControlRecord("$INCREMENT#11,ITEM1...BY", "1.0") +
                              ControlRecord("$JUMP#11_IF#11,ITEM1.LT.", "2.0") + Quit();
  const std::string jumpedTo = "!!!!!\n" + ControlRecord("$JUMP#11_IF#11,ITEM1.XX.", "0.0") +
                               Block("Counter", "PSIG", {{"Action", "E"}}) +
                               KeyLine("Counter", "0.0", "11") +
                               ControlRecord("$INCREMENT#11,ITEM1...BY", "1.0") +
                               ControlRecord("$JUMP#11_IF#11,ITEM1.LT.", "2.0") + Quit();
  dir.Write("W1/COMMAND.DAT", jumpedTo);
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_EQ(Occurrences(log, "Note: Line 6 of COMMAND.DAT, \"0.0\" is no option word; skipped"), 2)
      << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated normally"), std::string::npos);

  dir.Write("W1/COMMAND.DAT", counter);
  const EngineRun unread = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(unread.exitStatus, 1) << unread.out;
  EXPECT_NE(ReadSessionLog(dir, "W1").find(
                "ABORT: line 5 is left over after the PSIG block of line 3: that block read "
                "fewer lines than the file gives it"),
            std::string::npos)
      << ReadSessionLog(dir, "W1");
}

// A word at a block heading (the line after a "$" line) that is no option: three letters, a
// number or a non-finite number used to be skipped, and the block's lines after it, one Note each;
// the rest ran on an empty mesh and the run ended normally.
struct HeadingWordCase {
  std::string name;
  std::string word;
};

void PrintTo(const HeadingWordCase& c, std::ostream* out) { *out << c.name; }

class UnknownHeadingWords : public ::testing::TestWithParam<HeadingWordCase> {};

TEST_P(UnknownHeadingWords, EndTheRunNamingWordAndLine) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam(GetParam().word) + SmallBeam() + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ABORT: Unknown option word \"" + GetParam().word +
                     "\" at a block heading, in line 3 of COMMAND.DAT:"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Note: Line"), std::string::npos) << log;
  EXPECT_EQ(log.find("INCIDENT AMPLITUDE DISTRIBUTION"), std::string::npos) << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

INSTANTIATE_TEST_SUITE_P(Table, UnknownHeadingWords,
                         ::testing::Values(HeadingWordCase{"ThreeLetters", "BEA"},
                                           HeadingWordCase{"Number", "1.5"},
                                           HeadingWordCase{"NotANumber", "nan"},
                                           HeadingWordCase{"MinusInfinity", "-inf"},
                                           HeadingWordCase{"Punctuated", "BE.M"}),
                         [](const auto& info) { return info.param.name; });

// Only four characters count, so a heading word that begins with an option's word selects it.
TEST(BatchSafety, HeadingWordLongerThanFourLettersSelectsItsOption) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam("BEAMS") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(ReadSessionLog(dir, "W1").find("INCIDENT AMPLITUDE DISTRIBUTION"), std::string::npos);
}

// A jump to a labelled "$" line meets the heading after it: the block runs again.
TEST(BatchSafety, JumpToALabelledBlockStartRunsTheBlockAgain) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", KeyLine("Counter", "0.0", "11") + "!!!!!\n" + "$" +
                                  std::string(73, ' ') + "#10\n" + SmallBeam().substr(76) +
                                  ControlRecord("$INCREMENT#11,ITEM1...BY", "1.0") +
                                  ControlRecord("$JUMP#10_IF#11,ITEM1.LT.", "2.0") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_EQ(Occurrences(log, "INCIDENT AMPLITUDE DISTRIBUTION"), 2) << log;
}

// --- command-line arguments with nobody at a terminal ---

struct ArgumentCase {
  std::string name;
  std::vector<std::string> args;
  std::string named;   // the one line on stderr names this
  std::string notRun;  // the folders a second line names as not run, when there are several
};

class WrongArguments : public ::testing::TestWithParam<ArgumentCase> {};

// The Initial Settings form would come up and, at the end of the input, run on its defaults
// (or record over COMMAND.DAT in Interactive mode) and end with status 0.
TEST_P(WrongArguments, EndTheRunAtOnceNamingTheArgument) {
  TempDir dir;
  const std::string commands = "!!!!!\n" + Quit();
  dir.Write("W1/COMMAND.DAT", commands);
  const EngineRun run = RunEngineBinary(dir.path(), GetParam().args);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_EQ(run.err, "LUMAVERT: " + GetParam().named + "\n");
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
  EXPECT_FALSE(dir.Exists("W1/COMMAND.000"));
  EXPECT_EQ(dir.Read("W1/COMMAND.DAT"), commands);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrongArguments,
    ::testing::Values(ArgumentCase{"NdimAboveBound",
                                   {"W1", "ZOOM", "2048", "101"},
                                   "NDIM \"2048\" is out of bounds (2 to 1024)"},
                      ArgumentCase{"NdimNotANumber",
                                   {"W1", "ZOOM", "abc", "101"},
                                   "NDIM \"abc\" is not a number"},
                      ArgumentCase{"NdspAboveBound",
                                   {"W1", "ZOOM", "64", "500"},
                                   "NDSP \"500\" is out of bounds (2 to 150)"},
                      ArgumentCase{"MisspeltMode",
                                   {"W1", "ZOMM", "64", "101"},
                                   "Mode \"ZOMM\" is not STEP or ZOOM"}),
    [](const auto& info) { return info.param.name; });

class WrongWorkingDirectories : public ::testing::TestWithParam<ArgumentCase> {};

// The run used to create every name as a folder (WORK and A for "work/A", a misspelt W2), leave
// a SESSION.DAT in each and end with status 1 only at the session that had no COMMAND.DAT.
TEST_P(WrongWorkingDirectories, EndTheRunBeforeAnyFolderOrFileIsMade) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  dir.Write("work/A/COMMAND.DAT", "!!!!!\n" + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), GetParam().args);
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  // The reason, then the folders of argument 1, none of which ran.
  const std::vector<std::string> lines = EngineLines(run.err);
  ASSERT_EQ(lines.size(), 2u) << run.err;
  EXPECT_EQ(lines[0], "LUMAVERT: " + GetParam().named);
  EXPECT_EQ(lines[1].rfind("LUMAVERT: Not run: " + GetParam().notRun + " (", 0), 0u) << lines[1];
  EXPECT_EQ(run.err, lines[0] + "\n" + lines[1] + "\n");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    entries.push_back(std::filesystem::relative(entry.path(), dir.path()).string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"W1", "W1/COMMAND.DAT", "work", "work/A",
                                               "work/A/COMMAND.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrongWorkingDirectories,
    ::testing::Values(
        ArgumentCase{"PathSplitAtTheSlash",
                     {"work/A", "ZOOM", "64", "101", "NoRays"},
                     "Working subdirectory WORK holds no COMMAND.DAT (argument 1 is \"work/A\": "
                     "names are separated by , ; : / \\ or blanks, so it is no path); nothing "
                     "was created",
                     "WORK, A"},
        ArgumentCase{"MisspeltSecondName",
                     {"W1,W2", "STEP", "64", "101", "NoRays"},
                     "Working subdirectory W2 does not exist; nothing was created",
                     "W1, W2"}),
    [](const auto& info) { return info.param.name; });

TEST(BatchSafety, HelpPrintsTheUsageAndMakesNoFolder) {
  for (const std::string option : {"--help", "-h"}) {
    TempDir dir;
    const EngineRun run = RunEngineBinary(dir.path(), {option});
    EXPECT_EQ(run.exitStatus, 0) << option;
    EXPECT_EQ(run.out.rfind("Usage: LUMAVERT", 0), 0u) << run.out;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << option;
  }
}

TEST(BatchSafety, OtherDashArgumentIsRefused) {
  TempDir dir;
  const EngineRun run = RunEngineBinary(dir.path(), {"--zoom", "W1"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("unknown option \"--zoom\""), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// --- a recording cut off by the end of the keyboard input ---

// The input ends inside PROP, after its heading was recorded: the half block used to stay before
// the terminator, so the recording could not be replayed. Now the recording ends with the last
// complete block.
TEST(BatchSafety, EndOfInputInsideAnOptionTakesItsBlockBackFromTheRecording) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "64", "101", "NoRays"},
                                        "\n\nBEAM\nsg\n\n0 0\n10 10\n40 0\nN\n45 0\n\nPROP\n");
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  EXPECT_NE(recorded.find("Initial distribution: BEAM"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("PROP"), std::string::npos) << recorded;
  const std::string terminator = "!" + std::string(73, '@') + "#\n";
  ASSERT_GE(recorded.size(), terminator.size());
  EXPECT_EQ(recorded.substr(recorded.size() - terminator.size()), terminator);
  // The last block is whole: its last line comes right before the terminator.
  const std::size_t lastLine = recorded.rfind('\n', recorded.size() - terminator.size() - 2);
  EXPECT_NE(recorded.find("LMAX,LMAY", lastLine), std::string::npos) << recorded;
  // The end-of-input error starts a line of its own, not after the open prompt.
  EXPECT_NE(run.out.find("\n     Error: End of keyboard input"), std::string::npos) << run.out;
}

// --- names of stored beams ---

struct StoredNameCase {
  std::string name;
  std::string given;
  std::string file;
};

class StoredBeamFileNames : public ::testing::TestWithParam<StoredNameCase> {};

// SAVE used to create "focu.DST" at the keyboard and "QVA .DST" for a short name; the file is
// now named in capitals without blanks, and READ finds it again.
TEST_P(StoredBeamFileNames, AreCapitalsWithoutBlanksAndReadBack) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam() + Block("Store distribution", "SAVE") +
                                  KeyLine("File name", GetParam().given) +
                                  Block("Retrieve a distribution", "READ") +
                                  KeyLine("File name", GetParam().given) + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  std::vector<std::string> stored;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "W1")) {
    if (entry.path().extension() == ".DST") stored.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(stored, std::vector<std::string>{GetParam().file});
  EXPECT_NE(ReadSessionLog(dir, "W1").find("Distribution retrieved from"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredBeamFileNames,
                         ::testing::Values(StoredNameCase{"SmallLetters", "focu", "FOCU.DST"},
                                           StoredNameCase{"ThreeLetters", "QVA", "QVA.DST"}),
                         [](const auto& info) { return info.param.name; });

// A stored beam of an older run, named with the blank of a short name, is still found.
TEST(BatchSafety, ReadFindsTheOlderSpellingOfAShortName) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam() + Block("Store distribution", "SAVE") +
                                  KeyLine("File name", "QVA") + Quit());
  ASSERT_EQ(RunEngineBinary(dir.path(), ZoomArgs("64")).exitStatus, 0);
  std::filesystem::rename(dir / "W1/QVA.DST", dir / "W1/QVA .DST");
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Block("Retrieve a distribution", "READ") +
                                  KeyLine("File name", "QVA") + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_NE(ReadSessionLog(dir, "W1").find("Distribution retrieved from QVA .DST"),
            std::string::npos)
      << ReadSessionLog(dir, "W1");
}

// --- backups ---

// With SESSION.000 to SESSION.999 all present, every later run in the folder used to refuse to
// start. The oldest copy now goes, with a warning naming it.
TEST(BatchSafety, AllBackupNamesTakenDropsTheOldestWithAWarning) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  dir.Write("W1/SESSION.DAT", "previous log");
  for (int number = 0; number < 1000; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "W1/SESSION.%03d", number);
    dir.Write(name, "copy " + std::to_string(number));
  }
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  EXPECT_EQ(dir.Read("W1/SESSION.000"), "previous log");
  EXPECT_EQ(dir.Read("W1/SESSION.001"), "copy 1");
  const std::string warning =
      "     Warning: All 1000 numbered copies of SESSION.DAT existed; the oldest, SESSION.000, "
      "was deleted";
  EXPECT_NE(ReadSessionLog(dir, "W1").find(warning), std::string::npos)
      << ReadSessionLog(dir, "W1");
  EXPECT_NE(run.out.find(warning), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
