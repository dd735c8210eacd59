#include "engine/core/settings_log.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumavert
