/*
 * Copies values between the application's settings and small per-dialog structs, and checks typed
 * numbers. A StoreFields overload reverses each copy, so a field added to a struct needs a line in
 * both directions. The stores check nothing themselves, so CheckDistanceText and CheckPositiveText
 * have to pass first. StartLogFile works on the settings directly and opens the log at the path
 * they give.
 */
#include "frontend/base/core/settings_dialog_fields.h"

#include <filesystem>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"

namespace lumavert::fe {

View3DSettingsFields View3DFieldsOf(const AppSettings& settings) {
  return {settings.defaultDistance, settings.modelDirectory};
}

void StoreFields(const View3DSettingsFields& fields, AppSettings& settings) {
  settings.defaultDistance = fields.defaultDistance;
  settings.modelDirectory = fields.modelDirectory;
}

LoggerSettingsFields LoggerFieldsOf(const AppSettings& settings) {
  // Filled by position: both members are texts, so swapping them here or in the struct would still
  // compile and exchange name and path.
  return {settings.logName, settings.logPath};
}

void StoreFields(const LoggerSettingsFields& fields, AppSettings& settings) {
  settings.logName = fields.logName;
  settings.logPath = fields.logPath;
}

GeoSysSettingsFields GeoSysFieldsOf(const AppSettings& settings) {
  GeoSysSettingsFields fields;
  fields.angularStep = settings.angularStep;
  fields.translationStep = settings.translationStep;
  fields.distanceScale = settings.distanceScale;
  fields.surfaceModelDirectory = settings.surfaceModelDirectory;
  // The settings hold this flag as a number: a stored 2 reads as on and is written back as 1.
  fields.rayTracer = settings.rayTracer != 0;
  fields.autoTrace = settings.autoTrace != 0;
  fields.rayColour = settings.rayColour;
  return fields;
}

void StoreFields(const GeoSysSettingsFields& fields, AppSettings& settings) {
  settings.angularStep = fields.angularStep;
  settings.translationStep = fields.translationStep;
  settings.distanceScale = fields.distanceScale;
  settings.surfaceModelDirectory = fields.surfaceModelDirectory;
  settings.rayColour = fields.rayColour;
  settings.rayTracer = fields.rayTracer ? 1 : 0;
  settings.autoTrace = fields.autoTrace ? 1 : 0;
}

FieldCheck CheckDistanceText(const std::string& text, int& value) {
  const std::optional<int> number = ParseWholeInt(text);
  if (!number) return {false, "Please enter an integer."};
  if (*number <= 0) return {false, "Please enter a distance of at least 1 pixel."};
  // Reached only when both tests passed; a refused text leaves the caller's value as it was.
  value = *number;
  return {true, ""};
}

FieldCheck CheckPositiveText(const std::string& text, double& value) {
  // The whole text, blanks aside, must be one number in the C locale.
  const std::optional<double> number = ParseWholeDouble(text);
  if (!number) return {false, "Please enter a number."};
  // Written as a negated comparison so that NaN is refused too; `<= 0` would let it through.
  if (!(*number > 0)) return {false, "Please enter a number above 0."};
  value = *number;
  return {true, ""};
}

// The size test keeps the root and guards back() on an empty text: "/data//" gives "/data", "///"
// gives "/".
std::string FolderWithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void StartLogFile(AppSettings& settings) {
  const std::string path = settings.GetLogFilePath();
  // A missing log folder (a fresh profile, a new folder typed in the logger settings) is made
  // rather than leaving the front end without log.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  GetErrorLogger().StartNewLogFile(path, "Logfile started");
  // Logged after the new file is started, so that the warnings land in it.
  for (const std::string& warning : settings.TakeReadWarnings()) {
    LogMessage(kLogWarning, warning);
  }
}

}  // namespace lumavert::fe
