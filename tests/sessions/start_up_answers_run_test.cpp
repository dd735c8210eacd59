// Whole runs of the engine binary through its start-up: the end of the keyboard input at the
// questions before a session (the first question, the Initial Settings form and the boxes that
// confirm a typed folder), the folder a cancelled run made, the size of the display arrays, and
// the notes on a SETTINGS.LOG whose values cannot be taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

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
        EndCase{"AtTheFormAfterSizeArguments", {"W1", "64", "101"}, ""},
        // The first question, the subdirectory's name, used to end with status 1 where the
        // box after it cancels.
        EndCase{"AtTheFirstQuestion", {}, "\n\n"}),
    [](const auto& info) { return info.param.name; });

// --- a folder the run made for a typed name ---

struct MadeFolderCase {
  std::string name;
  std::string input;
  bool existedBefore;  // the typed folder was there (empty) before the run
};

class CancelAfterATypedName : public ::testing::TestWithParam<MadeFolderCase> {};

// The folder made for a new name used to stay behind, empty, after a Cancel at the form.
TEST_P(CancelAfterATypedName, LeavesNoFolderTheRunMade) {
  TempDir dir;
  if (GetParam().existedBefore) std::filesystem::create_directory(dir / "NEW");
  const EngineRun run = RunEngineBinary(dir.path(), {}, GetParam().input);
  EXPECT_EQ(run.exitStatus, 3) << run.out << run.err;
  EXPECT_EQ(dir.Exists("NEW"), GetParam().existedBefore);
  EXPECT_FALSE(dir.Exists("NEW/SESSION.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CancelAfterATypedName,
    ::testing::Values(
        // The SETTINGS.LOG warning and the note on units, the name, "Are you sure" and the note
        // on the home directory are answered; then the form.
        MadeFolderCase{"CancelPressedAtTheForm", "\n\nNEW\n\n\n2\n", false},
        MadeFolderCase{"EndOfInputAtTheForm", "\n\nNEW\n\n\n", false},
        // A folder that was there is the user's: it stays, empty as it was ("already exists"
        // is answered too).
        MadeFolderCase{"FolderThatWasThere", "\n\nNEW\n\n\n\n", true}),
    [](const auto& info) { return info.param.name; });

// --- the display arrays ---

// They used to be NDSP0 points a side whatever the run's NDSP, and each plot cleared them
// whole: with NDSP0 at its bound 9999 a plot of 101 points took over a gigabyte more.
TEST(DisplayArrays, FollowTheRunsPlotSizeNotItsBound) {
  const std::string commands = "!!!!!\n" +
                               SimpleGaussianBlock({.radii = "10 10",
                                                    .aperture = "40 0",
                                                    .polarization = "45 0",
                                                    .points = "64 64",
                                                    .lengths = "256 256"}) +
                               SavedIntensityPlotBlock() + Quit();
  long peak[2] = {0, 0};
  for (int bounded = 0; bounded < 2; ++bounded) {
    TempDir dir;
    if (bounded == 1) dir.Write("SETTINGS.LOG", std::string(59, ' ') + "NDSP0  9999\n");
    dir.Write("W1/COMMAND.DAT", commands);
    const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    ASSERT_TRUE(dir.Exists("W1/IX01.DAT"));
    peak[bounded] = run.peakKiB;
  }
  // Three real arrays of 9999 x 9999 are 1.2 GB; a tenth of that is room for what else differs.
  EXPECT_LT(peak[1] - peak[0], 120L * 1024) << peak[0] << " KiB, " << peak[1] << " KiB";
}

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
  EXPECT_NE(ReadSessionLog(dir, "W1").find("NDSP= 101\n"), std::string::npos);
  EXPECT_NE(ReadSessionLog(dir, "W1").find(record), std::string::npos) << ReadSessionLog(dir, "W1");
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
                     "default NDSP0=150 is taken"},
        // Keys in small letters were passed over without the note a key one column off gets.
        SettingsCase{"KeyInSmallLetters", Setting("ndsp0", "300"),
                     "Note: SETTINGS.LOG line 2: NDSP0 is written \"ndsp0\", where keys are read "
                     "in capitals; the default NDSP0=150 is taken"},
        SettingsCase{"KeyInSmallLettersOneColumnLeft", std::string(58, ' ') + "Layer   70\n",
                     "Note: SETTINGS.LOG line 2: LAYER stands in columns 59-63, one column off "
                     "its place in columns 60-64 and is written \"Layer\", where keys are read in "
                     "capitals; the default LAYER=50 is taken"},
        // A value running on past column 75 was quoted cut to the digits before it.
        SettingsCase{"ValueBeyondColumn75", Setting("NDSP0", "99999999999"),
                     "Note: SETTINGS.LOG asks for NDSP0=99999999999; NDSP has at most four "
                     "digits, so NDSP0 is set to 9999."}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
