#include "engine/core/settings_log.h"

#include <gtest/gtest.h>

#include "tests/core/catalogue_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

// A settings record: free text in columns 1-59, the key in 60-64, a character in 66, the value
// from column 67.
std::string Setting(const std::string& key, const std::string& value, int shift = 0) {
  std::string record = std::string(59 + shift, '.') + key + " =" + value;
  return record + "\r\n";
}

TEST(SettingsLog, DefaultsWhenTheFileIsMissing) {
  testing::TempDir dir;
  const FixedParameters p = ReadSettingsLog(dir.path());
  EXPECT_FALSE(p.fileFound);
  EXPECT_EQ(p.NDIM0, 1024);
  EXPECT_EQ(p.NDSP0, 150);
  EXPECT_EQ(p.ITEMS, 99);
  EXPECT_EQ(p.LAYER, 50);
  EXPECT_EQ(p.JUMPS, 99999);
}

TEST(SettingsLog, TakesPositiveValuesAndKeepsDefaultsOtherwise) {
  testing::TempDir dir;
  dir.Write("settings.log",  // found whatever its case
            "LUMAVERT fixed parameters\r\n" + Setting("NDIM0", "2048") + Setting("NDSP0", "-5") +
                Setting("ITEMS", "abc") + Setting("layer", "70") + Setting("LAYER", "80", 1));
  const FixedParameters p = ReadSettingsLog(dir.path());
  EXPECT_TRUE(p.fileFound);
  EXPECT_EQ(p.NDIM0, 2048);  // raised
  EXPECT_EQ(p.NDSP0, 150);   // not positive
  EXPECT_EQ(p.ITEMS, 99);    // not a number
  EXPECT_EQ(p.LAYER, 50);    // lower-case key and shifted key are not found
}

TEST(SettingsLog, ZeroAndMalformedRecordsKeepDefaults) {
  testing::TempDir dir;
  dir.Write("SETTINGS.LOG", Setting("NDSP0", "0") + "short line\n" + Setting("ITEMS", " 120 ,7"));
  const FixedParameters p = ReadSettingsLog(dir.path());
  EXPECT_EQ(p.NDSP0, 150);
  EXPECT_EQ(p.ITEMS, 120);
}

// Message 14 (no SETTINGS.LOG) tells a Linux user how to write the file: each key it names, put
// where it says, is read.
struct KeyCase {
  std::string key;
  int FixedParameters::*field;
};

class MissingSettingsMessage : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MissingSettingsMessage, DescribesTheFileTheReaderReads) {
  testing::SpeakingContext t(testing::SpeakMode::kInteractive, "\n");
  ShowMessage(t.context, 14);
  // The box's lines joined again, as one text.
  std::string screen = t.terminal.Screen();
  for (auto at = screen.find("\n  | "); at != std::string::npos; at = screen.find("\n  | ", at)) {
    screen.replace(at, 5, " ");
  }
  EXPECT_EQ(screen.find("SETTINGS.EXE"), std::string::npos) << screen;
  for (const char* part : {"SETTINGS.LOG", "columns 60 to 64", "from column 67"}) {
    EXPECT_NE(screen.find(part), std::string::npos) << part << screen;
  }
  EXPECT_NE(screen.find(GetParam().key), std::string::npos) << screen;

  testing::TempDir dir;
  dir.Write("SETTINGS.LOG", std::string(59, ' ') + GetParam().key + "  7");
  EXPECT_EQ(ReadSettingsLog(dir.path()).*GetParam().field, 7);
}

INSTANTIATE_TEST_SUITE_P(Table, MissingSettingsMessage,
                         ::testing::Values(KeyCase{"NDIM0", &FixedParameters::NDIM0},
                                           KeyCase{"NDSP0", &FixedParameters::NDSP0},
                                           KeyCase{"ITEMS", &FixedParameters::ITEMS},
                                           KeyCase{"LAYER", &FixedParameters::LAYER},
                                           KeyCase{"JUMPS", &FixedParameters::JUMPS}),
                         [](const auto& info) { return info.param.key; });

TEST(SettingsLog, LayersAboveWhatAStackCanNumberAreCutTo99) {
  testing::TempDir dir;
  dir.Write("SETTINGS.LOG", Setting("LAYER", "150"));
  const FixedParameters p = ReadSettingsLog(dir.path());
  EXPECT_EQ(p.LAYER, 99);
  EXPECT_EQ(p.layersAsked, 150);
  dir.Write("SETTINGS.LOG", Setting("LAYER", "99"));
  EXPECT_EQ(ReadSettingsLog(dir.path()).LAYER, 99);
  EXPECT_EQ(ReadSettingsLog(dir.path()).layersAsked, 0);
}

// What is taken from one record, and the notes the run tells about it.
struct NoteCase {
  std::string name;
  std::string record;
  int FixedParameters::*field;
  int value;
  std::vector<std::string> notes;
};

class SettingsNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(SettingsNotes, TellWhatWasNotTakenAsWritten) {
  testing::TempDir dir;
  dir.Write("SETTINGS.LOG", "LUMAVERT fixed parameters\n" + GetParam().record);
  const FixedParameters p = ReadSettingsLog(dir.path());
  EXPECT_EQ(p.*GetParam().field, GetParam().value);
  EXPECT_EQ(p.notes, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsNotes,
    ::testing::Values(
        // NDSP has four digits, and the display arrays take about 12 NDSP0^2 bytes.
        NoteCase{"Ndsp0AboveFourDigits",
                 Setting("NDSP0", "50000"),
                 &FixedParameters::NDSP0,
                 9999,
                 {"Note: SETTINGS.LOG asks for NDSP0=50000; NDSP has at most four digits, so "
                  "NDSP0 is set to 9999."}},
        NoteCase{"Ndsp0OfFourDigits", Setting("NDSP0", "9999"), &FixedParameters::NDSP0, 9999, {}},
        NoteCase{"LayersAboveWhatAStackNumbers",
                 Setting("LAYER", "150"),
                 &FixedParameters::LAYER,
                 99,
                 {"Note: SETTINGS.LOG asks for LAYER=150; a stack holds at most 99 layers, which "
                  "LAYER is set to."}},
        NoteCase{"Word",
                 Setting("NDIM0", "abc"),
                 &FixedParameters::NDIM0,
                 1024,
                 {"Note: SETTINGS.LOG line 2: the value of NDIM0, \"abc\", does not read as a "
                  "whole number; the default NDIM0=1024 is taken"}},
        NoteCase{"Fraction",
                 Setting("NDSP0", "2048.5"),
                 &FixedParameters::NDSP0,
                 150,
                 {"Note: SETTINGS.LOG line 2: the value of NDSP0, \"2048.5\", does not read as "
                  "a whole number; the default NDSP0=150 is taken"}},
        NoteCase{"KeyOneColumnLeft",
                 Setting("ITEMS", "120", -1),
                 &FixedParameters::ITEMS,
                 99,
                 {"Note: SETTINGS.LOG line 2: ITEMS stands in columns 59-63, one column off its "
                  "place in columns 60-64; the default ITEMS=99 is taken"}},
        // A digit where the separator belongs: only "00" would be read from column 67.
        NoteCase{"ValueOneColumnEarly",
                 std::string(59, ' ') + "JUMPS 500\n",
                 &FixedParameters::JUMPS,
                 99999,
                 {"Note: SETTINGS.LOG line 2: the value of JUMPS begins in column 66, one column "
                  "early (\"500\"); the default JUMPS=99999 is taken"}},
        // Not above 0: the file's own way to keep a default, taken without a note.
        NoteCase{"Zero", Setting("NDSP0", "0"), &FixedParameters::NDSP0, 150, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
