/*
 * Checks how AppSettings turns stored text into typed fields and writes those fields back. A
 * typical test fills a MemorySettingsStore, builds AppSettings over it with the fixed kFolders,
 * calls ReadAll and compares the public fields or the store's own entries. The LUVN entry picks
 * the configuration first, and its number becomes the suffix of the SETTINGS and LUMALAUNCH groups
 * that the remaining values come from. The store is separate from the settings object, so a second
 * object can be built on it to show what really was stored.
 */
#include "frontend/base/core/app_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// The first folder is the base of the default log path and model directory, the second of the
// default engine path. Neither ends in a slash while the expected results do, so the cases also
// show that AppSettings adds it.
const SettingsFolders kFolders{"/home/u/.local/share/LumavertGUI", "/opt/lumavert/bin"};

// One stored entry and the field it should end up in. The groups ending in 79 fit because these
// cases leave LUVN unset there, which selects configuration 79.
struct ProfileCase {
  const char* name;
  const char* group;
  const char* key;
  const char* stored;  // nullptr: missing
  // What the settings hold afterwards, as text.
  std::string (*read)(const AppSettings&);
  // Text, so that int, double and string fields fit one table. std::to_string gives a double six
  // decimals, hence "5.000000" for a scale of 5.
  const char* expected;
};

std::string Configuration(const AppSettings& s) { return std::to_string(s.configuration); }
std::string DistanceScale(const AppSettings& s) { return std::to_string(s.distanceScale); }
std::string EnginePath(const AppSettings& s) { return s.enginePath; }
std::string DefaultDistance(const AppSettings& s) { return std::to_string(s.defaultDistance); }
std::string Remote(const AppSettings& s) { return std::to_string(s.remote); }
std::string LogPath(const AppSettings& s) { return s.logPath; }
std::string ModelDirectory(const AppSettings& s) { return s.modelDirectory; }
std::string EngineName(const AppSettings& s) { return s.engineName; }

class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};

// Runs the whole of ReadAll for a single entry, so each case also passes through the choice of the
// configuration before its own key is looked up.
TEST_P(ProfileTable, ReadsTheStoredTextByItsRule) {
  MemorySettingsStore store;
  const ProfileCase& c = GetParam();
  // A null text leaves the key out of the store altogether, so the case tests the default for a
  // missing entry and not the reading of a stored one.
  if (c.stored != nullptr) store.Write(c.group, c.key, c.stored);
  AppSettings settings(store, kFolders);
  settings.ReadAll();
  EXPECT_EQ(c.read(settings), c.expected);
}

// The numeric keys follow different rules. DSCALE takes a leading number, so "2.5pix" gives 2.5,
// and falls back to 5 for "0" or "abc". DEFDIST wants the whole text to be a number: "12px" gives
// the default 100, while " -40 " is accepted with its blanks. LUMAREMOTE is folded to a switch, so
// 7 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Profile, ProfileTable,
    ::testing::Values(
        ProfileCase{"FreshProfileIs79", "LUNF", "LUVN", nullptr, Configuration, "79"},
        ProfileCase{"Luvn0Is79", "LUNF", "LUVN", "0", Configuration, "79"},
        ProfileCase{"Luvn77", "LUNF", "LUVN", "77", Configuration, "77"},
        ProfileCase{"LuvnAbcIs79", "LUNF", "LUVN", "abc", Configuration, "79"},
        ProfileCase{"Luvn78Is79", "LUNF", "LUVN", "78", Configuration, "79"},
        ProfileCase{"Dscale0IsDefault", "SETTINGS79", "DSCALE", "0", DistanceScale, "5.000000"},
        ProfileCase{"DscaleAbcIsDefault", "SETTINGS79", "DSCALE", "abc", DistanceScale, "5.000000"},
        ProfileCase{"DscaleLeadingNumber", "SETTINGS79", "DSCALE", "2.5pix", DistanceScale,
                    "2.500000"},
        ProfileCase{"LumapathGetsSlash", "LUMALAUNCH79", "LUMAPATH", "/srv/engine", EnginePath,
                    "/srv/engine/"},
        ProfileCase{"LumapathDefaultBesideProgram", "LUMALAUNCH79", "LUMAPATH", nullptr, EnginePath,
                    "/opt/lumavert/bin/"},
        ProfileCase{"DefdistNotANumberIsDefault", "SETTINGS79", "DEFDIST", "12px", DefaultDistance,
                    "100"},
        ProfileCase{"DefdistNumber", "SETTINGS79", "DEFDIST", " -40 ", DefaultDistance, "-40"},
        ProfileCase{"RemoteNonZeroIsOne", "LUMALAUNCH79", "LUMAREMOTE", "7", Remote, "1"},
        ProfileCase{"LogPathDefault", "SETTINGS79", "LOGPATH", nullptr, LogPath,
                    "/home/u/.local/share/LumavertGUI/"},
        ProfileCase{"ModelDirectoryDefault", "SETTINGS79", "MODELDIR", nullptr, ModelDirectory,
                    "/home/u/.local/share/LumavertGUI/MODELS/"},
        ProfileCase{"EngineNameDefault", "LUMALAUNCH79", "LUMANAME", nullptr, EngineName,
                    "LUMAVERT"}),
    [](const auto& info) { return std::string(info.param.name); });

// "0" falls back to 79 just as "78" and "abc" do, but silently; the warning is kept for values
// that name no known configuration.
TEST(AppSettings, OnlyConfigurationsOtherThan0_77_79AreWarnedAbout) {
  for (const auto& [stored, warned] : std::vector<std::pair<std::string, bool>>{
           {"78", true}, {"abc", true}, {"0", false}, {"77", false}}) {
    // A new store and settings object for each value keep one warning from being counted for the
    // next.
    MemorySettingsStore store;
    store.Write("LUNF", "LUVN", stored);
    AppSettings settings(store, kFolders);
    settings.ReadAll();
    const std::vector<std::string> warnings = settings.TakeReadWarnings();
    EXPECT_EQ(warnings.size(), warned ? 1u : 0u) << stored;
    // Taking the warnings also empties the list, so a second call must return none.
    EXPECT_TRUE(settings.TakeReadWarnings().empty());
  }
}

// Both WAVUNIT entries are present with different values, so "um" can come from the 77 section and
// not from the 79 one. The launch group and the application name must follow the same number.
TEST(AppSettings, Configuration77ReadsTheSectionsOf77) {
  MemorySettingsStore store;
  store.Write("LUNF", "LUVN", "77");
  store.Write("SETTINGS77", "WAVUNIT", "um");
  store.Write("SETTINGS79", "WAVUNIT", "nm");
  store.Write("LUMALAUNCH77", "LUMANMAX", "512");
  AppSettings settings(store, kFolders);
  settings.ReadAll();
  EXPECT_EQ(settings.wavelengthUnit, "um");
  EXPECT_EQ(settings.launchMeshSize, 512);
  EXPECT_EQ(settings.GetAppName(), "LumavertGUI(77)");
}

TEST(AppSettings, WrittenSectionsReadBackEqual) {
  MemorySettingsStore store;
  AppSettings written(store, kFolders);
  // Gives the fields that are not assigned below their defaults, among them modelDirectory, which
  // is written too and compared at the end.
  written.ReadAll();
  written.logName = "RUN.LOG";
  written.translationStep = 2.5;
  written.wavelength = 0.6328;
  written.wavelengthUnit = "um";
  written.rayColour = 0x00FF00;
  written.autoTrace = 0;
  written.enginePath = "/srv/engine/";
  written.launchDisplaySize = 151;
  written.lastWorkingDirectory = "RUN1";
  written.WriteSettings();
  written.WriteLaunchSettings();
  // Numbers are stored in short form, "2.5" and not "2.500000". The "?" stands in for a missing
  // key, so its absence shows as a plain mismatch.
  EXPECT_EQ(store.Read("SETTINGS79", "TRANSTEP").value_or("?"), "2.5");
  EXPECT_EQ(store.Read("SETTINGS79", "WAVLEN").value_or("?"), "0.6328");
  // The exact count also shows that ReadAll stores no defaults and that neither writer adds the
  // LUVN entry.
  EXPECT_EQ(store.values.size(), 23u);  // thirteen settings and ten launch keys

  // A second object on the same store can know the values from the stored text alone, not from the
  // fields set above.
  AppSettings read(store, kFolders);
  read.ReadAll();
  EXPECT_EQ(read.logName, "RUN.LOG");
  EXPECT_EQ(read.translationStep, 2.5);
  EXPECT_EQ(read.wavelength, 0.6328);
  EXPECT_EQ(read.wavelengthUnit, "um");
  EXPECT_EQ(read.rayColour, 0x00FF00);
  EXPECT_EQ(read.autoTrace, 0);
  EXPECT_EQ(read.enginePath, "/srv/engine/");
  EXPECT_EQ(read.launchDisplaySize, 151);
  EXPECT_EQ(read.lastWorkingDirectory, "RUN1");
  EXPECT_EQ(read.modelDirectory, written.modelDirectory);
}

// Leaving without a switch stores just the configuration number. With nextConfiguration set to 77,
// the launch values in memory still belong to 79 and go to that section, while LUVN gets 77 for
// the next start.
TEST(AppSettings, ASwitchWritesTheOldLaunchSectionAndTheNewConfigurationAtExit) {
  MemorySettingsStore store;
  AppSettings settings(store, kFolders);
  settings.ReadAll();
  settings.WriteOnExit();
  EXPECT_EQ(store.Read("LUNF", "LUVN").value_or("?"), "79");
  EXPECT_FALSE(store.Read("LUMALAUNCH79", "LUMAPATH"));
  settings.nextConfiguration = 77;
  settings.WriteOnExit();
  EXPECT_EQ(store.Read("LUNF", "LUVN").value_or("?"), "77");
  EXPECT_EQ(store.Read("LUMALAUNCH79", "LUMAPATH").value_or("?"), "/opt/lumavert/bin/");
  // The launch section of the new configuration must stay untouched, or the values of 79 would
  // replace its own.
  EXPECT_FALSE(store.Read("LUMALAUNCH77", "LUMAPATH"));
}

TEST(AppSettings, RecentFilesKeepFullPathsInOrder) {
  MemorySettingsStore store;
  AppSettings settings(store, kFolders);
  settings.WriteRecentFiles({"/r/A/COMMAND.DAT", "/r/B/COMMAND.DAT"});
  EXPECT_EQ(store.Read("Recent File List", "File1").value_or("?"), "/r/A/COMMAND.DAT");
  EXPECT_EQ(store.Read("Recent File List", "File8").value_or("?"), "");
  // Two paths go in and two come out in the same order; slots without a path, up to File8, add no
  // entries.
  EXPECT_EQ(settings.ReadRecentFiles(),
            (std::vector<std::string>{"/r/A/COMMAND.DAT", "/r/B/COMMAND.DAT"}));
}

TEST(AppSettings, TextsAndLogPath) {
  MemorySettingsStore store;
  AppSettings settings(store, kFolders);
  settings.ReadAll();
  EXPECT_EQ(AppSettings::GetVersionText(), "1.190");
  EXPECT_EQ(settings.GetAppName(), "LumavertGUI(79)");
  EXPECT_EQ(settings.GetLogFilePath(), "/home/u/.local/share/LumavertGUI/LOGFILE.TXT");
  settings.logPath = "";
  settings.logName = "";
  // This fallback is the program folder, unlike the default that ReadAll puts into logPath, which
  // lies in the settings folder.
  EXPECT_EQ(settings.GetLogFilePath(), "/opt/lumavert/bin/LOGFILE.TXT");
  // A folder given without its closing slash gets one before the file name is joined to it.
  settings.logPath = "/var/log/lv";
  settings.logName = "X.TXT";
  EXPECT_EQ(settings.GetLogFilePath(), "/var/log/lv/X.TXT");
  // Each call advances a counter in the settings object, so these two lines depend on their order.
  // The first serial handed out is 2.
  EXPECT_EQ(settings.NextDocumentSerial(), 2);
  EXPECT_EQ(settings.NextDocumentSerial(), 3);
}

// Blanks around the number and a leading sign are allowed, any other remainder is not. A number
// too large for an int is refused, where ParseLeadingInt would clamp it.
TEST(ParseWholeInt, AcceptsOnlyWholeNumbers) {
  EXPECT_EQ(ParseWholeInt("42"), 42);
  EXPECT_EQ(ParseWholeInt(" +7 "), 7);
  EXPECT_EQ(ParseWholeInt("-3"), -3);
  EXPECT_FALSE(ParseWholeInt(""));
  EXPECT_FALSE(ParseWholeInt("4.5"));
  EXPECT_FALSE(ParseWholeInt("99999999999"));
  EXPECT_FALSE(ParseWholeInt("x1"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
