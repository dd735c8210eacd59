// Whole runs of the engine binary through its start-up: the end of the keyboard input at the
// questions before a session (the Initial Settings form and the boxes that confirm a typed
// folder), and the notes on a SETTINGS.LOG whose values cannot be taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

// --- the end of the input before a session ---

struct EndCase {
  std::string name;
  std::vector<std::string> args;
  std::string input;  // the lines given before the input ends
};

class EndOfInputAtStartUp : public ::testing::TestWithParam<EndCase> {};

// The end of the input used to confirm: the form pressed OK and started a recording session,
// which moved the folder's COMMAND.DAT to COMMAND.000 and wrote a header-only one in its place.
TEST_P(EndOfInputAtStartUp, CancelsTheRunAndLeavesTheCommandFile) {
  TempDir dir;
  const std::string commands = "!!!!!\n" + Quit();
  dir.Write("W1/COMMAND.DAT", commands);
  const EngineRun run = RunEngineBinary(dir.path(), GetParam().args, GetParam().input);
  EXPECT_EQ(run.exitStatus, 3) << run.out << run.err;
  EXPECT_EQ(dir.Read("W1/COMMAND.DAT"), commands);
  EXPECT_FALSE(dir.Exists("W1/COMMAND.000"));
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndOfInputAtStartUp,
    ::testing::Values(
        // Started at the keyboard: the SETTINGS.LOG warning, the note on units, the name, "Are
        // you sure", "already exists" and the home-directory note are answered; then the form.
        EndCase{"AtTheForm", {}, "\n\nW1\n\n\n\n"},
        EndCase{"AtTheAlreadyExistsBox", {}, "\n\nW1\n\n"},
        EndCase{"AtTheAreYouSureBox", {}, "\n\nW1\n"},
        // Sizes without a mode word: the form comes preset to Interactive.
        EndCase{"AtTheFormAfterSizeArguments", {"W1", "64", "101"}, ""}),
    [](const auto& info) { return info.param.name; });

// --- SETTINGS.LOG ---

// A settings record: free text in columns 1-59, the key from column 60 (one column off with
// `shift`), the value from column 67.
std::string Setting(const std::string& key, const std::string& value, int shift = 0) {
  return std::string(59 + shift, ' ') + key + std::string(2 - shift, ' ') + value + "\n";
}

struct SettingsCase {
  std::string name;
  std::string record;
  std::string note;
};

class SettingsLogNotes : public ::testing::TestWithParam<SettingsCase> {};

// A value that does not read as a number used to be passed over without a word: the bound the
// user meant to set was silently the default.
TEST_P(SettingsLogNotes, NameTheKeyAndTheDefaultInSessionLog) {
  TempDir dir;
  dir.Write("SETTINGS.LOG", Setting("NDIM0", "512") + GetParam().record);
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::string record = "     " + GetParam().note + "\n";
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find("NDSP= 101\n"), std::string::npos);
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find(record), std::string::npos)
      << dir.Read("W1/SESSION.DAT");
  EXPECT_NE(run.out.find(record), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLogNotes,
    ::testing::Values(
        SettingsCase{"Word", Setting("NDSP0", "abc"),
                     "Note: SETTINGS.LOG line 2: the value of NDSP0, \"abc\", does not read as a "
                     "whole number; the default NDSP0=150 is taken"},
        SettingsCase{"Fraction", Setting("ITEMS", "2048.5"),
                     "Note: SETTINGS.LOG line 2: the value of ITEMS, \"2048.5\", does not read "
                     "as a whole number; the default ITEMS=99 is taken"},
        SettingsCase{"KeyOneColumnRight", Setting("LAYER", "70", 1),
                     "Note: SETTINGS.LOG line 2: LAYER stands in columns 61-65, one column off "
                     "its place in columns 60-64; the default LAYER=50 is taken"},
        SettingsCase{"ValueOneColumnLeft", std::string(59, ' ') + "JUMPS 500\n",
                     "Note: SETTINGS.LOG line 2: the value of JUMPS begins in column 66, one "
                     "column early (\"500\"); the default JUMPS=99999 is taken"},
        SettingsCase{"NoValue", Setting("NDSP0", ""),
                     "Note: SETTINGS.LOG line 2: NDSP0 has no value from column 67; the "
                     "default NDSP0=150 is taken"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumavert::testing
