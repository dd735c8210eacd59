#include "engine/core/settings_log.h"

#include <gtest/gtest.h>

#include "tests/core/catalogue_context.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {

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

}  // namespace
}  // namespace lumavert
