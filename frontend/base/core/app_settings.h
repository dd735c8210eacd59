// AppSettings: every setting of the front end in memory, with the rules by which they are read
// from and written to the profile. The application object owns one; the document, the views and
// the settings dialogs read it and, after changing a value, write its section again.
//
// Profile layout (groups of the settings store):
//   "LUNF"               LUVN: the configuration, 77 or 79 (the engine version the front end
//                        writes command files for); it chooses the two sections below.
//   "SETTINGS<N>"        the thirteen keys of the views, the log and the model folders.
//   "LUMALAUNCH<N>"      the ten keys of the engine launch.
//   "Recent File List"   File1 .. File8, full paths.
//
// Reading rules: a missing key takes its default. Integers must be whole decimal numbers (an
// optional sign and digits); any other text takes the default. The four decimal settings take the
// number that starts the text; a text that starts with no number, or the value 0, takes the
// default. LUVN "0" means 79; 77 and 79 are the only configurations, and any other value becomes 79
// with a warning that the application logs once its log file is open. A non-empty engine path gets
// a trailing '/'.
//
// Defaults on Linux: the log, the model folders (MODELS/, GEOMODELS/) under the user's data
// folder; the engine path is the program's own folder and the engine is LUMAVERT.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/base/core/settings_store.h"

namespace lumavert::fe {

// The two folders the defaults are made from; both without a trailing '/'.
struct SettingsFolders {
  std::string data;     // the user's data folder of the front end
  std::string program;  // the folder of the LumavertGUI binary
};

class AppSettings {
 public:
  static constexpr int kVersion = 1190;
  static constexpr int kRecentFileCount = 8;

  AppSettings(SettingsStore& store, SettingsFolders folders);

  // --- Sections --------------------------------------------------------------------------------
  // "LUNF": the configuration; the next configuration follows it.
  void ReadInfoSection();
  // "LUNF" with the next configuration, which becomes the current one.
  void WriteInfoSection();
  void ReadSettings();
  void WriteSettings();
  void ReadLaunchSettings();
  void WriteLaunchSettings();
  std::vector<std::string> ReadRecentFiles() const;
  void WriteRecentFiles(const std::vector<std::string>& paths);

  // Start-up order: info section, launch section, settings section.
  void ReadAll();
  // At exit: after a configuration switch the launch section of the old configuration is
  // written; then "LUNF" with the new one.
  void WriteOnExit();

  // --- Derived texts ---------------------------------------------------------------------------
  // "1.190"
  static std::string GetVersionText();
  // "LumavertGUI(79)": the title of the main window and of every message box.
  std::string GetAppName() const;
  // The log file: LOGNAME (LOGFILE.TXT when empty) in LOGPATH, or in the program's folder when
  // LOGPATH is empty.
  std::string GetLogFilePath() const;
  // Warnings found while reading (a configuration that is not 77 or 79), for the log; emptied.
  std::vector<std::string> TakeReadWarnings();

  // The document counter: starts at 1 and is incremented before each document takes its value,
  // so the first document of a run has serial 2.
  int NextDocumentSerial() { return ++documentCounter; }

  SettingsStore& Store() { return store_; }
  const SettingsFolders& Folders() const { return folders_; }

  // "LUNF"
  int configuration = 79;
  int nextConfiguration = 79;
  // "SETTINGS<N>"
  std::string logPath;
  std::string logName = "LOGFILE.TXT";
  int defaultDistance = 100;          // DEFDIST, pixels between inserted objects
  double distanceScale = 5;           // DSCALE
  double angularStep = 10;            // ANGSTEP
  double translationStep = 10;        // TRANSTEP
  double wavelength = 1;              // WAVLEN, in wavelengthUnit
  std::string wavelengthUnit = "mm";  // WAVUNIT
  std::string modelDirectory;         // MODELDIR
  std::string surfaceModelDirectory;  // GEOMODELDIR
  int rayColour = 255;                // RAYRGB, 0x00BBGGRR
  int rayTracer = 1;                  // RAYTRACER
  int autoTrace = 1;                  // AUTOTRACE
  // "LUMALAUNCH<N>"
  std::string enginePath;  // LUMAPATH, with a trailing '/'
  std::string engineName = "LUMAVERT";
  std::string engineClass;  // LUMACLASS
  std::string remotePath;   // REMPATH
  std::string remoteName = "remote.txt";
  std::string engineParameters = " ";      // LUMAPARS
  std::string lastWorkingDirectory = " ";  // LASTLUMAWDIR
  int remote = 0;                          // LUMAREMOTE, 0 or 1
  int launchMeshSize = 256;                // LUMANMAX
  int launchDisplaySize = 99;              // LUMANDSP

  int scriptNotePending = 1;  // the script view shows its note once per run
  int documentCounter = 1;

 private:
  std::string SettingsGroup() const;
  std::string LaunchGroup() const;
  std::string ReadText(const std::string& group, const std::string& key,
                       const std::string& fallback) const;
  int ReadInt(const std::string& group, const std::string& key, int fallback) const;
  double ReadDouble(const std::string& group, const std::string& key, double fallback) const;
  void WriteInt(const std::string& group, const std::string& key, int value);

  SettingsStore& store_;
  SettingsFolders folders_;
  std::vector<std::string> warnings_;
};

// Whole decimal numbers only: optional blanks, an optional sign, digits, optional blanks. None for
// anything else or a value outside int.
std::optional<int> ParseWholeInt(const std::string& text);

}  // namespace lumavert::fe
