#include "engine/core/working_directories.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/text.h"
#include "engine/core/command_line.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/folder_lock.h"
#include "engine/platform/stop_signals.h"

namespace lumavert {
namespace {

constexpr std::string_view kPrompt = "     Enter the name of a working subdirectory (XXXX): ";

// Why a working subdirectory cannot be used; empty when it can.
std::string Inaccessible(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(directory, error);
  if (!std::filesystem::exists(status)) return "it does not exist and cannot be made";
  if (!std::filesystem::is_directory(status)) return "it is not a folder";
  if (access(directory.c_str(), R_OK | W_OK | X_OK) != 0) {
    return std::string("no permission to use it: ") + std::strerror(errno);
  }
  return "";
}

// An "Are you sure" question about a typed name. Left unanswered (end of input) it cancels the
// run as the Initial Settings form does: its Yes would lead into a session nobody confirmed.
bool Confirmed(EngineContext& context, const std::string& title, BoxKind kind,
               const std::string& text) {
  MessageBoxRequest box = BoxRequest(title, kind, text);
  box.cancelAtEnd = true;
  context.dialog.BOXANS = context.io.console->ShowBox(box);
  if (context.dialog.BOXANS == kBoxCancel) EndSession(context, kExitCancelled);
  return context.dialog.BOXANS != kBoxNo;
}

// Decides whether one name becomes a working subdirectory. Sets `retry` when the user wants
// to be asked again after an inaccessible name.
bool AcceptName(EngineContext& context, const std::string& name, int accepted, bool& retry) {
  const bool manual = context.modes.MANUALSTART;
  if (IsRefusedWorkingDirectory(name)) {
    ShowComposedBox(context, "Unacceptable Choice", BoxKind::kOkWarning,
                    "<" + name + "> is not allowed as a working directory");
    return false;
  }
  if (manual && !Confirmed(context, "Confirm", BoxKind::kYesNoQuestion,
                           "Are you sure you want <" + name + "> as a working directory?")) {
    return false;
  }
  const std::filesystem::path requested = StartDirectory(context) / name;
  const std::optional<std::filesystem::path> existing = FindExistingPath(requested);
  std::error_code error;
  const bool created = !existing && std::filesystem::create_directory(requested, error);
  if (created) context.io.files->madeFolders.push_back(requested);
  if (!created && manual &&
      !Confirmed(context, "Warning", BoxKind::kYesNoWarning,
                 "<" + name +
                     "> already exists. If it becomes the working directory some of its filenames "
                     "may be altered. Are you sure you want this as your working directory?")) {
    return false;
  }
  const std::filesystem::path directory = existing.value_or(requested);
  if (const std::string reason = Inaccessible(directory); !reason.empty()) {
    // No is the default: a batch run skips the name and goes on with the others.
    if (ShowComposedBox(context, "Error", BoxKind::kYesNoWarningNoDefault,
                        "<" + name + "> is inaccessible (" + reason +
                            "). Try another subdirectory?") == kBoxYes) {
      context.modes.MANUALSTART = true;
      retry = true;
    }
    return false;
  }
  const bool firstTyped = accepted == 0 && context.modes.MANUALSTART;
  if (!firstTyped && !ExistsIgnoringCase(directory / "COMMAND.DAT")) {
    ShowComposedBox(context, "Warning", BoxKind::kOkWarning,
                    "<" + name +
                        "> does not contain a COMMAND.DAT file. As such, it is unsuitable for a "
                        "non-interactive run, although it is acceptable otherwise.");
  }
  return true;
}

// A name of argument 1 that the filter changed runs in another folder than the one written,
// which may exist too (`RUN.1` runs in RUN1): one line on the standard error stream says which.
// A typed name is shown in the boxes that confirm it.
void TellFolderTaken(const EngineContext& context, const WorkingDirectoryName& piece) {
  std::string line =
      "Argument 1 names \"" + piece.written + "\": the working subdirectory is " + piece.name;
  const std::filesystem::path start = StartDirectory(context);
  const std::optional<std::filesystem::path> written = FindExistingPath(start / piece.written);
  const std::optional<std::filesystem::path> taken = FindExistingPath(start / piece.name);
  if (written && std::filesystem::is_directory(*written) && written != taken) {
    line += ", not the folder " + written->filename().string();
  }
  ReportOnStandardError(line + " (names drop the characters ' | \" ? . ~ ` = < > and keep 20)");
}

// The typed name of a working subdirectory. The end of the input here cancels the run, as it
// does at the boxes and the form that follow: nobody is there to answer them.
std::string ReadTypedName(EngineContext& context) {
  try {
    return context.io.console->ReadKeyboard();
  } catch (const EndOfInput&) {
    ThrowIfStopRequested();  // a stop signal that cut the read short ends the run as a stop
    context.io.console->Write(Window::kDialogue, "\n");
    EndSession(context, kExitCancelled);
  }
}

}  // namespace

std::optional<std::string> HeldWorkingDirectory(const std::filesystem::path& start,
                                                std::string_view argument) {
  std::vector<std::string> names = SplitWorkingDirectoryNames(argument);
  if (names.size() > kMaxWorkingDirectories) names.resize(kMaxWorkingDirectories);
  for (const std::string& name : names) {
    const std::optional<std::filesystem::path> found = FindExistingPath(start / name);
    if (!found || !std::filesystem::is_directory(*found)) continue;
    if (const std::optional<pid_t> holder = FolderLock::Holder(*found)) {
      // As the session would say at its turn, so that the line does not depend on the order.
      return FolderInUse(found->string(), *holder) + "; this run leaves it untouched";
    }
  }
  return std::nullopt;
}

std::optional<std::string> NoWorkingDirectoryNamed(std::string_view argument) {
  if (OnlySpaces(argument) || !SplitWorkingDirectoryNames(argument).empty()) {
    return std::nullopt;
  }
  return "Argument 1 \"" + std::string(argument) +
         "\" names no working subdirectory: the characters ' | \" ? . ~ ` = < > are dropped from "
         "names, and separators , ; : / \\ and blanks leave none; nothing was created";
}

std::optional<std::string> UnusableBatchDirectory(const std::filesystem::path& start,
                                                  std::string_view argument) {
  std::vector<std::string> names = SplitWorkingDirectoryNames(argument);
  if (names.size() > kMaxWorkingDirectories) names.resize(kMaxWorkingDirectories);
  for (const std::string& name : names) {
    if (IsRefusedWorkingDirectory(name)) continue;
    const std::optional<std::filesystem::path> found = FindExistingPath(start / name);
    std::string problem;
    if (!found || !std::filesystem::is_directory(*found)) {
      problem = "does not exist";
    } else if (!ExistsIgnoringCase(*found / "COMMAND.DAT")) {
      problem = "holds no COMMAND.DAT";
    } else if (const std::string reason = Inaccessible(*found); !reason.empty()) {
      // A session needs to write its log there; a batch run cannot be asked for another folder.
      problem = "cannot be used (" + reason + ")";
    } else {
      continue;
    }
    std::string line = "Working subdirectory " + name + " " + problem;
    if (argument.find_first_of("/\\") != std::string_view::npos) {
      line += " (argument 1 is \"" + std::string(argument) +
              "\": names are separated by , ; : / \\ or blanks, so it is no path)";
    }
    return line + "; nothing was created";
  }
  return std::nullopt;
}

void ChooseWorkingDirectories(EngineContext& context, const std::vector<std::string>& args) {
  auto& list = context.main.DIRLIST;
  list.fill("");
  int count = 0;
  Console& console = *context.io.console;
  bool finished = false;
  while (!finished) {
    bool retry = false;
    std::string buffer;
    while (OnlySpaces(buffer)) {
      console.Write(Window::kDialogue, kPrompt);
      if (context.modes.MANUALSTART) {
        buffer = ReadTypedName(context);
        continue;
      }
      buffer = args.empty() ? std::string() : args[0];
      console.WriteRecord(Window::kDialogue, buffer);
      // A blank first argument names nothing: asking it again would never end.
      if (OnlySpaces(buffer)) {
        context.modes.MANUALSTART = true;
        continue;
      }
      console.Sleep(std::chrono::seconds(1));
    }
    const bool typed = context.modes.MANUALSTART;
    for (const WorkingDirectoryName& piece : SplitWorkingDirectoryArgument(buffer)) {
      if (count == kMaxWorkingDirectories) break;
      if (!AcceptName(context, piece.name, count, retry)) continue;
      list[count++] = piece.name;
      if (!typed && NameChangesFolder(piece)) TellFolderTaken(context, piece);
    }
    finished = count == kMaxWorkingDirectories || (!retry && count > 0);
    if (count == 0) context.modes.MANUALSTART = true;
  }
  if (args.size() >= 2) context.modes.MANUALSTART = false;
}

}  // namespace lumavert
