// Starting the engine from the front end, without a window: what program to run with which
// arguments in which folder, checked before anything starts, and the texts that report the start
// and the end of a run.
//
// The engine is run as a program with an argument list (never through a shell): the working
// subdirectory, STEP or ZOOM, NDIM, NDSP and the rays word. Its current directory is the engine
// folder (the parent of the document's folder); the front end's own current directory never
// changes. The program is the executable name of the launch settings when that is an absolute
// path, else that name in the engine folder when it is executable there, else LUMAVERT beside
// LumavertGUI.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/base/core/app_settings.h"

namespace lumavert::fe {

inline constexpr int kLaunchStep = 1;
inline constexpr int kLaunchZoom = 2;

// The launch fields of the active document.
struct LaunchDocumentFields {
  std::string workingSubdirectory;
  std::string enginePath;
  int meshSize = 256;
  int displaySize = 99;
  bool rays = false;
};

struct LaunchPlan {
  // Empty when the engine can be started; otherwise the box that stops the launch.
  std::string refusal;
  std::string program;
  std::vector<std::string> arguments;
  std::string engineFolder;  // the engine's current directory, with a trailing '/'
  std::string runFolder;     // the working subdirectory in it, where SESSION.DAT is written
  std::string commandLine;   // program and arguments separated by blanks
  std::string logLine;       // "LAUNCH: " + command line
  std::vector<std::string> warnings;
};

// The plan of a launch in `mode` (kLaunchStep, kLaunchZoom; any other mode is ACTV) from the
// launch settings and, when a document is active, its launch fields. `frontEndFolder` holds the
// LumavertGUI binary.
LaunchPlan BuildLaunchPlan(const AppSettings& settings, const LaunchDocumentFields* document,
                           int mode, const std::string& frontEndFolder);

// Whether a run shows its dialogue in windows of its own (the engine's desktop console) rather
// than writing it to its output, which the run view shows. The front end tells the engine its
// choice through LUMAVERT_CONSOLE: a user's "desktop" or "terminal" there is kept; unset (or
// anything else) the windows are used when the front end itself runs on a screen, that is when its
// window platform `platformName` is neither "offscreen" nor "minimal".
bool EngineUsesOwnWindows(const std::string& requestedConsole, const std::string& platformName);
// The console word given to the engine for that choice.
inline const char* EngineConsoleWord(bool ownWindows) {
  return ownWindows ? "desktop" : "terminal";
}
// What the run view says when the run has windows of its own.
inline constexpr const char* kOwnWindowsNote =
    "LUMAVERT shows this run in its own windows (the dialogue window, \"Guiding Information\" "
    "and \"Graphics Window\"): follow it there. Anything else it writes follows here.\n";

// The reason given after "Error reported by operating system.\n" when `program` could not be
// started in `folder`; empty when none of the known reasons applies.
std::string LaunchFailureReason(const std::string& program, const std::string& folder);

// What the end of a run in `folder` means: status 0 to 3 as the engine documents them, or the
// signal that ended it. `report`: the engine's last words (LastEngineReport), which for status 1
// replace the pointer to SESSION.DAT.
std::string EngineEndText(const std::string& folder, bool crashed, int code,
                          const std::string& report = "");

// The engine's report line ("LUMAVERT: " and a reason, written on its standard error stream)
// when it is the last line of a run's output, without its prefix; empty otherwise. An engine
// that refuses to start a session (another run holds the folder, an argument names nothing)
// ends so, and has then written no SESSION.DAT of its own that could give the reason.
std::string LastEngineReport(std::string_view output);

// What the launch settings dialog edits: the launch section of the profile and, with a document,
// the document's launch fields. The remote fields and the window class are kept and stored but
// used for nothing else.
struct LaunchSettingsFields {
  std::string executableName;
  std::string enginePath;
  std::string workingDirectory;
  std::string windowClass;
  std::string remotePath;
  std::string remoteName;
  int remote = 0;
  int meshSize = 256;
  int displaySize = 99;
  bool rays = false;
};

// The dialog's values: the launch settings, with the document's working directory, sizes, engine
// path and rays flag in place of the settings' when a document is active.
LaunchSettingsFields FillLaunchSettings(const AppSettings& settings,
                                        const LaunchDocumentFields* document);
// After OK: the values go into the settings (the caller writes the section) and, with a document,
// into its launch fields. The engine path gets a trailing '/'.
void StoreLaunchSettings(const LaunchSettingsFields& fields, AppSettings& settings,
                         LaunchDocumentFields* document);
// "Name..." chose the engine `path`: its file name becomes the executable name, its folder (with
// '/') the engine path.
void ApplyChosenExecutable(const std::string& path, LaunchSettingsFields& fields);
// "Name..." of the remote script chose `path`: likewise for the remote script name and path.
void ApplyChosenRemoteScript(const std::string& path, LaunchSettingsFields& fields);

// Appends '/' to a non-empty path without one.
std::string WithTrailingSlash(std::string path);

}  // namespace lumavert::fe
