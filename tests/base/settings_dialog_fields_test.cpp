// The settings dialogs' rules without a display: the number checks, the chosen folder's trailing
// '/', the fields taken from and stored into the settings, and the log file started anew.
#include "frontend/base/core/settings_dialog_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "frontend/base/core/error_logger.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Refused rows carry 0 as value only to fill the field; the test reads it only when ok is true.
struct NumberCase {
  const char* name;
  const char* text;
  bool ok;
  double value;
};

class PositiveNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PositiveNumberTest, AcceptsOnlyAWholeNumberAboveZero) {
  // No accepted text can give -1, so finding it afterwards proves that a refused text wrote
  // nothing.
  double value = -1;
  const FieldCheck check = CheckPositiveText(GetParam().text, value);
  EXPECT_EQ(check.ok, GetParam().ok);
  if (GetParam().ok) {
    EXPECT_DOUBLE_EQ(value, GetParam().value);
    EXPECT_EQ(check.message, "");
  } else {
    EXPECT_DOUBLE_EQ(value, -1) << "a refused text leaves the value alone";
    EXPECT_FALSE(check.message.empty());
  }
}

// Blanks around a number pass, so "  10 " gives 10, but the rest must be a number to its end:
// "2.5mm" and "2,5" are refused although both begin with one. "1e999" is beyond the range of a
// double and is refused rather than taken as infinity.
INSTANTIATE_TEST_SUITE_P(Texts, PositiveNumberTest,
                         ::testing::Values(NumberCase{"Decimal", "2.5", true, 2.5},
                                           NumberCase{"Blanks", "  10 ", true, 10},
                                           NumberCase{"PlusSign", "+0.5", true, 0.5},
                                           NumberCase{"Exponent", "1e-3", true, 1e-3},
                                           NumberCase{"Zero", "0", false, 0},
                                           NumberCase{"Negative", "-3", false, 0},
                                           NumberCase{"Empty", "", false, 0},
                                           NumberCase{"Letters", "abc", false, 0},
                                           NumberCase{"TrailingText", "2.5mm", false, 0},
                                           NumberCase{"Comma", "2,5", false, 0},
                                           NumberCase{"Infinite", "1e999", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DistanceTextTest, TakesWholePositivePixelsOnly) {
  int value = 7;
  EXPECT_TRUE(CheckDistanceText(" 150 ", value).ok);
  EXPECT_EQ(value, 150);
  for (const char* refused : {"0", "-5", "12.5", "", "x"}) {
    // Set back on each pass, because value holds 150 after the accepted text and a write in one
    // pass must not carry over into the next.
    value = 7;
    const FieldCheck check = CheckDistanceText(refused, value);
    EXPECT_FALSE(check.ok) << refused;
    EXPECT_FALSE(check.message.empty()) << refused;
    EXPECT_EQ(value, 7) << refused;
  }
  // 1.5 is above zero and fails only for not being whole, so the message has to name that rule.
  EXPECT_EQ(CheckDistanceText("1.5", value).message, "Please enter an integer.");
}

struct FolderCase {
  const char* name;
  const char* chosen;
  const char* result;
};

class ChosenFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChosenFolderTest, LosesItsTrailingSlashExceptTheRoot) {
  EXPECT_EQ(FolderWithoutTrailingSlash(GetParam().chosen), GetParam().result);
}

// Every slash at the end goes, not just one: "/tmp//" becomes "/tmp". The lone "/" stays, since
// without it the path would no longer name the root.
INSTANTIATE_TEST_SUITE_P(
    Folders, ChosenFolderTest,
    ::testing::Values(FolderCase{"Plain", "/home/u/models", "/home/u/models"},
                      FolderCase{"Trailing", "/home/u/models/", "/home/u/models"},
                      FolderCase{"Doubled", "/tmp//", "/tmp"}, FolderCase{"Root", "/", "/"},
                      FolderCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsFieldsTest : public ::testing::Test {
 protected:
  SettingsFieldsTest() : settings(store, {(dir / "data").string(), (dir / "bin").string()}) {}
  // A destructor's body runs before the members are destroyed, so the logger is called while the
  // temporary folder, where a test may have started the log, still exists.
  ~SettingsFieldsTest() override { GetErrorLogger().StartNewLogFile("", ""); }

  // The order of these members matters: settings is built from dir and store, so both must be
  // declared before it.
  lumavert::testing::TempDir dir;
  MemorySettingsStore store;
  AppSettings settings;
};

TEST_F(SettingsFieldsTest, GeoSysFieldsGoIntoTheSettingsSection) {
  GeoSysSettingsFields fields = GeoSysFieldsOf(settings);
  EXPECT_DOUBLE_EQ(fields.translationStep, settings.translationStep);
  fields.translationStep = 2.5;
  fields.angularStep = 15;
  fields.rayTracer = false;
  fields.rayColour = 0xFF0000;
  StoreFields(fields, settings);
  // StoreFields puts the edited fields into the settings object; the checks below look in the
  // store, after WriteSettings has run.
  settings.WriteSettings();
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ((store.values[{"SETTINGS79", "TRANSTEP"}]), "2.5");
  EXPECT_EQ((store.values[{"SETTINGS79", "ANGSTEP"}]), "15");
  EXPECT_EQ((store.values[{"SETTINGS79", "RAYTRACER"}]), "0");
  // The colour is stored as decimal text, so 0xFF0000 is expected as "16711680", not in
  // hexadecimal.
  EXPECT_EQ((store.values[{"SETTINGS79", "RAYRGB"}]), std::to_string(0xFF0000));
}

TEST_F(SettingsFieldsTest, View3DAndLoggerFieldsRoundTrip) {
  StoreFields(View3DSettingsFields{40, "/m"}, settings);
  EXPECT_EQ(View3DFieldsOf(settings).defaultDistance, 40);
  EXPECT_EQ(View3DFieldsOf(settings).modelDirectory, "/m");
  StoreFields(LoggerSettingsFields{"RUN.TXT", "/logs/"}, settings);
  EXPECT_EQ(LoggerFieldsOf(settings).logName, "RUN.TXT");
  // Folder and name are joined with nothing added between them: the slash at the end of "/logs/"
  // is the only one in the result.
  EXPECT_EQ(settings.GetLogFilePath(), "/logs/RUN.TXT");
}

TEST_F(SettingsFieldsTest, ANewLogFolderIsMadeAndTheLogStartedThere) {
  // Nothing here creates "new" or "logs", so StartLogFile has to make both levels. The slash is
  // added because the log path ends with one.
  settings.logPath = (dir / "new" / "logs").string() + "/";
  settings.logName = "MINE.TXT";
  StartLogFile(settings);
  LogMessage(kLogInfo, "after the switch");
  // The file is read without the logger being told to close it, so both texts must have reached
  // the file by then.
  std::ifstream file(dir / "new" / "logs" / "MINE.TXT");
  ASSERT_TRUE(file.good());
  // Without the parentheses around the first iterator this line would declare a function instead
  // of a string.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Logfile started"), std::string::npos);
  EXPECT_NE(text.find("after the switch"), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
