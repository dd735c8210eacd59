// The values of the three settings dialogs of the View menu (View3D, logger, GeoSys), how they are
// taken from and stored into the application's settings, and the checks their number fields pass
// before OK is accepted. The dialogs only move text between these fields and their controls.
#pragma once

#include <string>

#include "frontend/base/core/app_settings.h"

namespace lumavert::fe {

struct View3DSettingsFields {
  int defaultDistance = 0;     // pixels between inserted objects
  std::string modelDirectory;  // stored as chosen
};

struct LoggerSettingsFields {
  std::string logName;
  std::string logPath;  // a chosen folder gets a trailing '/'
};

struct GeoSysSettingsFields {
  double angularStep = 0;
  double translationStep = 0;
  double distanceScale = 0;  // pixels per unit
  std::string surfaceModelDirectory;
  bool rayTracer = false;
  bool autoTrace = false;
  int rayColour = 255;  // 0x00BBGGRR, red
};

View3DSettingsFields View3DFieldsOf(const AppSettings& settings);
void StoreFields(const View3DSettingsFields& fields, AppSettings& settings);
LoggerSettingsFields LoggerFieldsOf(const AppSettings& settings);
void StoreFields(const LoggerSettingsFields& fields, AppSettings& settings);
GeoSysSettingsFields GeoSysFieldsOf(const AppSettings& settings);
void StoreFields(const GeoSysSettingsFields& fields, AppSettings& settings);

// The number an edit holds, or the message that refuses it. Every number of these dialogs must be
// above 0: a 0 stored in the profile would be read back as the default, and a negative distance or
// step makes no sense for the views that use them.
struct FieldCheck {
  bool ok = false;
  std::string message;
};
FieldCheck CheckDistanceText(const std::string& text, int& value);
FieldCheck CheckPositiveText(const std::string& text, double& value);

// The folder a folder chooser returns: without a trailing '/', except the root "/".
std::string FolderWithoutTrailingSlash(std::string folder);

// Starts the log file named by the settings with "Logfile started", making its folder when it is
// missing, and logs the warnings found while reading the settings.
void StartLogFile(AppSettings& settings);

}  // namespace lumavert::fe
