/*
 * Moves settings between the public fields and a key/value store, one section at a time, and
 * builds a few texts from those fields. Reading goes through ReadText, ReadInt and ReadDouble,
 * which fall back to a default key by key. The current configuration number is part of two group
 * names, so ReadInfoSection has to run before the launch and settings sections are read. Each
 * section writer ends with a flush.
 */
#include "frontend/base/core/app_settings.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

constexpr const char* kInfoGroup = "LUNF";
constexpr const char* kRecentGroup = "Recent File List";

// An empty folder stays empty, since a slash alone would name the root folder.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// Parses into a long and then checks the int range, so 3000000000 gives none instead of a wrapped
// value. The plus sign is removed by hand because from_chars does not accept one.
std::optional<int> ParseWholeInt(const std::string& text) {
  std::string_view digits = TrimSpaces(text);
  if (digits.empty()) return std::nullopt;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end test refuses "12abc" and "1.5", whose leading digits alone would parse.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

AppSettings::AppSettings(SettingsStore& store, SettingsFolders folders)
    : store_(store), folders_(std::move(folders)) {
  // The parameter has been moved from by now, so the paths are built from the member. Nothing here
  // reads the store, which lets ReadSettings and ReadLaunchSettings construct a second object just
  // for its defaults.
  logPath = WithSlash(folders_.data);
  modelDirectory = WithSlash(folders_.data) + "MODELS/";
  surfaceModelDirectory = WithSlash(folders_.data) + "GEOMODELS/";
  enginePath = WithSlash(folders_.program);
  remotePath = enginePath;
}

std::string AppSettings::ReadText(const std::string& group, const std::string& key,
                                  const std::string& fallback) const {
  return store_.Read(group, key).value_or(fallback);
}

int AppSettings::ReadInt(const std::string& group, const std::string& key, int fallback) const {
  const std::optional<std::string> text = store_.Read(group, key);
  if (!text) return fallback;
  return ParseWholeInt(*text).value_or(fallback);
}

double AppSettings::ReadDouble(const std::string& group, const std::string& key,
                               double fallback) const {
  const std::optional<std::string> text = store_.Read(group, key);
  if (!text) return fallback;
  const double value = ParseLeadingDouble(*text);
  // ParseLeadingDouble gives 0 for unreadable text, so a stored 0 cannot be told from a failure
  // and both take the fallback. The finite check catches "inf" and "nan", which from_chars reads
  // as numbers.
  return value == 0.0 || !std::isfinite(value) ? fallback : value;
}

void AppSettings::WriteInt(const std::string& group, const std::string& key, int value) {
  store_.Write(group, key, FormatC("%d", value));
}

std::string AppSettings::SettingsGroup() const { return FormatC("SETTINGS%d", configuration); }
std::string AppSettings::LaunchGroup() const { return FormatC("LUMALAUNCH%d", configuration); }

void AppSettings::ReadInfoSection() {
  const std::string text = ReadText(kInfoGroup, "LUVN", "79");
  const std::optional<int> number = ParseWholeInt(text);
  configuration = 79;
  // An optional without a value is unequal to every int, so unreadable text fails this test,
  // passes the next one and ends in the warning, while 0 becomes 79 silently.
  if (number == 77 || number == 79) {
    configuration = *number;
  } else if (number != 0) {
    warnings_.push_back("Configuration \"" + text +
                        "\" in the profile is neither 77 nor 79; 79 is used");
  }
  nextConfiguration = configuration;
}

void AppSettings::WriteInfoSection() {
  // From here on SettingsGroup and LaunchGroup name the new configuration's groups, so anything
  // meant for the old one must be written earlier.
  configuration = nextConfiguration;
  WriteInt(kInfoGroup, "LUVN", configuration);
  store_.Flush();
}

void AppSettings::ReadSettings() {
  const std::string group = SettingsGroup();
  // The defaults come from a fresh object, not from this one's fields, so a missing key gets the
  // built-in value and not one left from an earlier read or edit.
  const AppSettings defaults(store_, folders_);
  logPath = ReadText(group, "LOGPATH", defaults.logPath);
  logName = ReadText(group, "LOGNAME", defaults.logName);
  defaultDistance = ReadInt(group, "DEFDIST", defaults.defaultDistance);
  distanceScale = ReadDouble(group, "DSCALE", defaults.distanceScale);
  angularStep = ReadDouble(group, "ANGSTEP", defaults.angularStep);
  translationStep = ReadDouble(group, "TRANSTEP", defaults.translationStep);
  wavelength = ReadDouble(group, "WAVLEN", defaults.wavelength);
  wavelengthUnit = ReadText(group, "WAVUNIT", defaults.wavelengthUnit);
  modelDirectory = ReadText(group, "MODELDIR", defaults.modelDirectory);
  surfaceModelDirectory = ReadText(group, "GEOMODELDIR", defaults.surfaceModelDirectory);
  rayColour = ReadInt(group, "RAYRGB", defaults.rayColour);
  rayTracer = ReadInt(group, "RAYTRACER", defaults.rayTracer);
  autoTrace = ReadInt(group, "AUTOTRACE", defaults.autoTrace);
}

void AppSettings::WriteSettings() {
  const std::string group = SettingsGroup();
  store_.Write(group, "LOGPATH", logPath);
  store_.Write(group, "LOGNAME", logName);
  WriteInt(group, "DEFDIST", defaultDistance);
  // %G keeps six significant digits: 5.0 is stored as "5" and 1234567 as "1.23457E+06", and
  // ParseLeadingDouble reads both forms.
  store_.Write(group, "DSCALE", FormatC("%G", distanceScale));
  store_.Write(group, "ANGSTEP", FormatC("%G", angularStep));
  store_.Write(group, "TRANSTEP", FormatC("%G", translationStep));
  store_.Write(group, "WAVLEN", FormatC("%G", wavelength));
  store_.Write(group, "WAVUNIT", wavelengthUnit);
  store_.Write(group, "MODELDIR", modelDirectory);
  store_.Write(group, "GEOMODELDIR", surfaceModelDirectory);
  WriteInt(group, "RAYRGB", rayColour);
  WriteInt(group, "RAYTRACER", rayTracer);
  WriteInt(group, "AUTOTRACE", autoTrace);
  store_.Flush();
}

void AppSettings::ReadLaunchSettings() {
  const std::string group = LaunchGroup();
  const AppSettings defaults(store_, folders_);
  enginePath = WithSlash(ReadText(group, "LUMAPATH", defaults.enginePath));
  engineName = ReadText(group, "LUMANAME", defaults.engineName);
  engineClass = ReadText(group, "LUMACLASS", defaults.engineClass);
  remotePath = ReadText(group, "REMPATH", defaults.remotePath);
  remoteName = ReadText(group, "REMNAME", defaults.remoteName);
  engineParameters = ReadText(group, "LUMAPARS", defaults.engineParameters);
  lastWorkingDirectory = ReadText(group, "LASTLUMAWDIR", defaults.lastWorkingDirectory);
  // Any nonzero number counts as 1, so a stored 5 is written back as 1.
  remote = ReadInt(group, "LUMAREMOTE", defaults.remote) != 0 ? 1 : 0;
  launchMeshSize = ReadInt(group, "LUMANMAX", defaults.launchMeshSize);
  launchDisplaySize = ReadInt(group, "LUMANDSP", defaults.launchDisplaySize);
}

void AppSettings::WriteLaunchSettings() {
  const std::string group = LaunchGroup();
  store_.Write(group, "LUMAPATH", enginePath);
  store_.Write(group, "LUMANAME", engineName);
  store_.Write(group, "LUMACLASS", engineClass);
  store_.Write(group, "REMPATH", remotePath);
  store_.Write(group, "REMNAME", remoteName);
  store_.Write(group, "LUMAPARS", engineParameters);
  store_.Write(group, "LASTLUMAWDIR", lastWorkingDirectory);
  WriteInt(group, "LUMAREMOTE", remote);
  WriteInt(group, "LUMANMAX", launchMeshSize);
  WriteInt(group, "LUMANDSP", launchDisplaySize);
  store_.Flush();
}

std::vector<std::string> AppSettings::ReadRecentFiles() const {
  std::vector<std::string> paths;
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const std::string path = ReadText(kRecentGroup, FormatC("File%d", i), "");
    // Empty slots are skipped: File1 and File3 alone give a list of two.
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

void AppSettings::WriteRecentFiles(const std::vector<std::string>& paths) {
  // All eight slots are written even for a shorter list: with three paths, File4 to File8 become
  // empty, so entries of an earlier, longer list do not come back. Paths past the eighth are
  // dropped.
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const size_t index = static_cast<size_t>(i - 1);
    store_.Write(kRecentGroup, FormatC("File%d", i), index < paths.size() ? paths[index] : "");
  }
  store_.Flush();
}

void AppSettings::ReadAll() {
  ReadInfoSection();
  ReadLaunchSettings();
  ReadSettings();
}

void AppSettings::WriteOnExit() {
  // This must precede WriteInfoSection, which overwrites configuration: a switch from 77 to 79
  // writes LUMALAUNCH77 first, then LUVN as 79.
  if (nextConfiguration != configuration) WriteLaunchSettings();
  WriteInfoSection();
}

std::string AppSettings::GetVersionText() {
  // The remainder is padded with zeros to three digits: 1190 gives "1.190", and 1005 would give
  // "1.005".
  return FormatC("%d.%3.3d", kVersion / 1000, kVersion % 1000);
}

std::string AppSettings::GetAppName() const { return FormatC("LumavertGUI(%d)", configuration); }

std::string AppSettings::GetLogFilePath() const {
  const std::string folder = logPath.empty() ? WithSlash(folders_.program) : WithSlash(logPath);
  return folder + (logName.empty() ? std::string("LOGFILE.TXT") : logName);
}

std::vector<std::string> AppSettings::TakeReadWarnings() { return std::exchange(warnings_, {}); }

}  // namespace lumavert::fe
