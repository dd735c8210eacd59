/*
 * Works out how the engine is to be launched and puts its outcome into words; no process is
 * started here. BuildLaunchPlan checks the folders and yields either a refusal or the program, its
 * arguments and any warnings. FillLaunchSettings and StoreLaunchSettings carry the launch fields
 * from settings and document to an editable copy and back, with an open document's values taking
 * precedence on the way out. The remaining functions explain a failed start or the way a run
 * ended.
 */
#include "frontend/shell/core/engine_launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <tuple>
#include <utility>

#include "common/text.h"

namespace lumavert::fe {

namespace {

// The engine reads at most four digits of a size.
constexpr int kLargestReadableSize = 9999;
constexpr const char* kDefaultEngine = "LUMAVERT";

// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
// examined counts as none.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The regular-file test is needed because directories usually carry execute permission as well.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The engine splits its first argument into several directories at these characters.
std::string SeparatorRefusal(const std::string& name) {
  // The first separator found is the one named: "run a:b" is refused for its blank, not its colon.
  // As the slash is in the list, a working directory is a single folder name, never a path.
  const std::size_t at = name.find_first_of(" ,;:/\\\t");
  if (at == std::string::npos) return {};
  const char c = name[at];
  const std::string what = c == ' '    ? "a blank"
                           : c == '\t' ? "a tab"
                                       : std::string("the character '") + c + "'";
  return "The working directory \"" + name + "\" contains " + what +
         ", which LUMAVERT reads as a separator between directory names.\nRename the folder "
         "to launch LUMAVERT on it.";
}

// A mode other than step or zoom gives ACTV.
std::string ModeWord(int mode) {
  if (mode == kLaunchStep) return "STEP";
  if (mode == kLaunchZoom) return "ZOOM";
  return "ACTV";
}

// An absolute name is taken as it is, without a check. Another name must be an executable file in
// engineFolder, which has to end in a slash because the two are simply joined. An empty or
// unusable name falls back to the default engine in the front end's folder.
std::string ChooseProgram(const std::string& name, const std::string& engineFolder,
                          const std::string& frontEndFolder) {
  if (!name.empty() && name.front() == '/') return name;
  if (!name.empty() && IsExecutableFile(engineFolder + name)) return engineFolder + name;
  return WithTrailingSlash(frontEndFolder) + kDefaultEngine;
}

}  // namespace

// An empty path stays empty, since a slash alone would name the root directory. "/data" becomes
// "/data/", and "/data/" is left alone.
std::string WithTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// Callers must look at refusal first: when it is set, the function has returned early and the
// program, folders and arguments are still unset. Warnings, in contrast, come with a complete
// plan.
LaunchPlan BuildLaunchPlan(const AppSettings& settings, const LaunchDocumentFields* document,
                           int mode, const std::string& frontEndFolder) {
  LaunchPlan plan;
  std::string enginePath = settings.enginePath;
  std::string workingDirectory = settings.lastWorkingDirectory;
  int meshSize = 256;
  int displaySize = settings.launchDisplaySize;
  std::string raysWord = "UseRay";
  if (document != nullptr) {
    enginePath = document->enginePath;
    workingDirectory = document->workingSubdirectory;
    meshSize = document->meshSize;
    displaySize = document->displaySize;
    raysWord = document->rays ? "UseRays" : "NoRays";
  }
  enginePath = WithTrailingSlash(enginePath);
  // The stored default is a single blank: blanks alone name no directory.
  workingDirectory = std::string(TrimBlanksAndTabs(workingDirectory));
  if (workingDirectory.empty()) {
    plan.refusal = "No working directory specified !";
    return plan;
  }
  if (std::string refusal = SeparatorRefusal(workingDirectory); !refusal.empty()) {
    plan.refusal = std::move(refusal);
    return plan;
  }
  // The empty test comes first because WithTrailingSlash leaves an empty path empty.
  if (enginePath.empty() || !IsDirectory(enginePath)) {
    plan.refusal = "Unable to locate the directory: " + enginePath;
    return plan;
  }
  plan.engineFolder = enginePath;
  // enginePath ends in a slash by now, so "/lv/" and "run1" give "/lv/run1".
  plan.runFolder = enginePath + workingDirectory;
  plan.program = ChooseProgram(settings.engineName, enginePath, frontEndFolder);
  // The order is fixed by position: folder, mode, mesh size, display size, rays. A document with
  // sizes 256 and 512 and rays on gives "run1 STEP 256 512 UseRays" in step mode.
  plan.arguments = {workingDirectory, ModeWord(mode), std::to_string(meshSize),
                    std::to_string(displaySize), raysWord};
  // Joined with blanks and without quoting; plan.arguments keeps the words separate.
  plan.commandLine = plan.program;
  for (const std::string& argument : plan.arguments) plan.commandLine += " " + argument;
  plan.logLine = "LAUNCH: " + plan.commandLine;
  for (const auto& [name, value] : {std::pair{"NDIM", meshSize}, {"NDSP", displaySize}}) {
    // An oversized value is passed on unchanged with a warning: 9999 is accepted silently, while
    // 10000 would be read as 1000.
    if (value > kLargestReadableSize) {
      plan.warnings.push_back(std::string(name) + " " + std::to_string(value) +
                              " has more than four digits; LUMAVERT reads only the first four.");
    }
  }
  return plan;
}

// An explicit "desktop" or "terminal" wins. Any other request is decided by the Qt platform name,
// where "offscreen" and "minimal" stand for running without a visible screen.
bool EngineUsesOwnWindows(const std::string& requestedConsole, const std::string& platformName) {
  if (requestedConsole == "desktop") return true;
  if (requestedConsole == "terminal") return false;
  return platformName != "offscreen" && platformName != "minimal";
}

// Tests the start folder, then the program's presence, then its permission, and returns the first
// reason found; empty means that none of these explains the failure.
std::string LaunchFailureReason(const std::string& program, const std::string& folder) {
  if (!folder.empty() && !IsDirectory(folder)) return "The specified path was not found.";
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the folder is empty and its
    // test is skipped. "/lv/engine" gives "/lv/".
    const std::string programFolder = program.substr(0, program.rfind('/') + 1);
    return !programFolder.empty() && !IsDirectory(programFolder)
               ? "The specified path was not found."
               : "The specified file was not found.";
  }
  if (!IsExecutableFile(program)) return "The file is not an executable program.";
  return {};
}

// The settings supply the defaults, then a document replaces its own five fields. The program
// name, window class and remote fields stay those of the settings.
LaunchSettingsFields FillLaunchSettings(const AppSettings& settings,
                                        const LaunchDocumentFields* document) {
  LaunchSettingsFields fields;
  fields.executableName = settings.engineName;
  fields.enginePath = settings.enginePath;
  fields.workingDirectory = settings.lastWorkingDirectory;
  fields.windowClass = settings.engineClass;
  fields.remotePath = settings.remotePath;
  fields.remoteName = settings.remoteName;
  fields.remote = settings.remote;
  fields.meshSize = settings.launchMeshSize;
  fields.displaySize = settings.launchDisplaySize;
  if (document != nullptr) {
    fields.workingDirectory = document->workingSubdirectory;
    fields.meshSize = document->meshSize;
    fields.displaySize = document->displaySize;
    fields.enginePath = document->enginePath;
    fields.rays = document->rays;
  }
  return fields;
}

// Writes the shared fields to both targets, so a document's values also become the defaults for
// later launches without one. The engine path gets its closing slash here, which lets folder and
// name be joined directly.
void StoreLaunchSettings(const LaunchSettingsFields& fields, AppSettings& settings,
                         LaunchDocumentFields* document) {
  const std::string enginePath = WithTrailingSlash(fields.enginePath);
  settings.remotePath = fields.remotePath;
  settings.remoteName = fields.remoteName;
  settings.enginePath = enginePath;
  settings.engineName = fields.executableName;
  settings.remote = fields.remote != 0 ? 1 : 0;
  settings.lastWorkingDirectory = fields.workingDirectory;
  settings.launchMeshSize = fields.meshSize;
  settings.engineClass = fields.windowClass;
  settings.launchDisplaySize = fields.displaySize;
  if (document == nullptr) return;
  document->workingSubdirectory = fields.workingDirectory;
  document->meshSize = fields.meshSize;
  document->displaySize = fields.displaySize;
  document->enginePath = enginePath;
  document->rays = fields.rays;
}

namespace {

// The folder keeps its slash, so joining the two parts restores the path: "/opt/lv/run" splits
// into "/opt/lv/" and "run". A path without a slash is all name.
std::pair<std::string, std::string> SplitFolderAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

void ApplyChosenExecutable(const std::string& path, LaunchSettingsFields& fields) {
  // Programs on Linux carry no extension to drop: the name is the file's whole name.
  std::tie(fields.enginePath, fields.executableName) = SplitFolderAndName(path);
}

void ApplyChosenRemoteScript(const std::string& path, LaunchSettingsFields& fields) {
  std::tie(fields.remotePath, fields.remoteName) = SplitFolderAndName(path);
}

// Looks at the last line alone, after trailing line ends are removed: "start\nLUMAVERT: no grid\n"
// yields "no grid". A last line without the prefix yields an empty string, even if an earlier line
// has it.
std::string LastEngineReport(std::string_view output) {
  constexpr std::string_view kPrefix = "LUMAVERT: ";
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
    output.remove_suffix(1);
  }
  const std::size_t start = output.find_last_of('\n') + 1;  // 0 when there is one line
  const std::string_view line = output.substr(start);
  if (line.substr(0, kPrefix.size()) != kPrefix) return "";
  return std::string(line.substr(kPrefix.size()));
}

// code is a signal number when crashed is set and an exit status otherwise.
std::string EngineEndText(const std::string& folder, bool crashed, int code,
                          const std::string& report) {
  const std::string head = "LUMAVERT in " + folder;
  if (crashed) {
    // strsignal may return null, in which case the sentence gives the number alone.
    const char* name = ::strsignal(code);
    return head + " was ended by signal " + std::to_string(code) +
           (name != nullptr ? std::string(" (") + name + ")" : std::string()) + ".";
  }
  std::string meaning;
  switch (code) {
    case 0:
      meaning = "normal end";
      break;
    case 1:
      // A report from the engine replaces the pointer to the session file, since it already states
      // the reason.
      if (!report.empty())
        return head + " ended with status 1: fatal input or file error.\n" + report;
      meaning = "fatal input or file error (the reason is in SESSION.DAT)";
      break;
    case 2:
      meaning = "internal error";
      break;
    case 3:
      meaning = "cancelled at Initial Settings";
      break;
    default:
      meaning = "no documented meaning";
  }
  return head + " ended with status " + std::to_string(code) + ": " + meaning + ".";
}

}  // namespace lumavert::fe
