#include "engine/core/session_files.h"

#include <chrono>

#include "engine/core/control_lines.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_texts.h"
#include "engine/platform/backup_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

constexpr float kInitialMeshLength = 10000.0f;  // wavelengths

SessionFiles& Files(EngineContext& context) { return *context.io.files; }

bool CommandFileMode(const EngineContext& context) { return !context.modes.INTERACTIVE; }

void WriteRecords(RecordWriter& writer, const std::vector<std::string>& records) {
  for (const auto& record : records) writer.Write(record);
}

// A fatal file problem: the user is told in the dialogue window, SESSION.DAT and a box, then
// the run ends; nothing on disk is overwritten.
[[noreturn]] void FileFailure(EngineContext& context, const std::string& text) {
  Console& console = *context.io.console;
  const std::string record = "     Error: " + text;
  console.WriteRecord(Window::kDialogue, record);
  LogRecord(context, record);
  console.Tone();
  ShowComposedBox(context, "Error", BoxKind::kOkStop, text);
  EndSession(context, kExitFatalInput);
}

// Opens a new session file (its older copy was kept already); a failure ends the run.
void OpenWriter(EngineContext& context, std::optional<RecordWriter>& slot, std::string_view name) {
  try {
    slot.emplace(SessionPath(context, name));
  } catch (const FileError& error) {
    FileFailure(context, error.what());
  }
}

void CloseRecording(EngineContext& context) {
  SessionFiles& files = Files(context);
  if (!files.recording) return;
  files.recording->Write(CommandFileTerminator());
  files.recording.reset();
}

// The files of Step and Zoom mode. SIGNALS.DAT stays only when it received a signal record.
void CloseCommandFileModeFiles(EngineContext& context) {
  SessionFiles& files = Files(context);
  files.commands.reset();
  if (!files.signals) return;
  const std::filesystem::path path = files.signals->Path();
  files.signals.reset();
  if (context.sigtab.SIGEMPTY) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

// Writes the end block and closes SESSION.DAT; false when it was not open.
bool CloseLog(EngineContext& context) {
  SessionFiles& files = Files(context);
  if (!files.log) return false;
  WriteRecords(*files.log, SessionEndBlock());
  context.io.sessionLog = nullptr;
  files.logSink.reset();
  files.log.reset();
  return true;
}

}  // namespace

void WriteBanner(Console& console) {
  for (Window window : {Window::kDialogue, Window::kGuidance}) {
    for (const auto& record : BannerRecords()) console.WriteRecord(window, record);
  }
}

void ShowHomeDirectoryNote(EngineContext& context) {
  const std::string text = "<" + context.sessdir.HOME +
                           "> is the designated home directory for the current session. All "
                           "data-files created by the program will be recorded here; all "
                           "data-files requested by the program are expected to reside here.";
  ShowComposedBox(context, "Note", BoxKind::kOkInformation, text);
}

namespace {

void ResetBeam(EngineContext& context) {
  const int ndim = context.sizes.NDIM;
  context.mesh.Set(ndim, ndim, kInitialMeshLength, kInitialMeshLength);
  context.beamst.XC = 0;
  context.beamst.YC = 0;
  context.beamst.AXON = false;
  context.beamst.AYON = false;
  context.beamst.AZON = false;
  context.beamst.CR = 0.0;
}

}  // namespace

std::filesystem::path StartDirectory(const EngineContext& context) {
  return context.sessdir.STARTDIR.empty() ? std::filesystem::path(".")
                                          : std::filesystem::path(context.sessdir.STARTDIR);
}

std::filesystem::path SessionDirectory(const EngineContext& context) {
  const std::filesystem::path home = StartDirectory(context) / context.sessdir.HOME;
  return FindExistingPath(home).value_or(home);
}

std::filesystem::path SessionPath(const EngineContext& context, std::string_view name) {
  return SessionDirectory(context) / std::string(name);
}

void LogRecord(EngineContext& context, std::string_view record) {
  if (context.io.sessionLog != nullptr) context.io.sessionLog->WriteRecord(record);
}

void AbortRun(EngineContext& context, std::string_view text) {
  const std::string body = "     " + std::string(text);
  const std::string rule = "     " + std::string(text.size(), '*');
  for (const std::string& record : {std::string(), body, rule, std::string()}) {
    if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
  EndSession(context, kExitFatalInput);
}

void BackupExistingFile(EngineContext& context, std::string_view name) {
  std::optional<std::filesystem::path> renamed;
  try {
    renamed = BackupExistingFile(SessionPath(context, name));
  } catch (const FileError& error) {
    FileFailure(context, std::string("The existing ") + std::string(name) +
                             " file could not be kept under a numbered name: " + error.what());
  }
  if (!renamed) return;
  const std::string newName = renamed->filename().string();
  Console& console = *context.io.console;
  if (context.modes.INTERACTIVE || context.modes.STEP) {
    const std::string text =
        "The existing " + std::string(name) + " file has been renamed " + newName;
    ShowComposedBox(context, "Note", BoxKind::kOkInformation, text);
    return;
  }
  console.WriteRecord(Window::kDialogue, "     Note: The existing " + std::string(name) +
                                             " has been renamed " + newName);
  console.Sleep(std::chrono::seconds(2));
}

void OpenSessionFiles(EngineContext& context) {
  SessionFiles& files = Files(context);
  BackupExistingFile(context, "SESSION.DAT");
  if (context.modes.ATTENDED) ShowMessage(context, 210);
  const SessionClock clock = ReadSessionClock();

  OpenWriter(context, files.log, "SESSION.DAT");
  files.logSink.emplace(*files.log);
  context.io.sessionLog = &*files.logSink;
  WriteRecords(*files.log, SessionLogHeader(clock));
  ShowMessage(context, 220);
  WriteRecords(*files.log,
               SessionArrayBlock(context.sizes.NDIM, context.sizes.NDSP, context.sessdir.HOME));

  if (context.modes.INTERACTIVE && context.modes.RECORDING) {
    BackupExistingFile(context, "COMMAND.DAT");
    OpenWriter(context, files.recording, "COMMAND.DAT");
    WriteRecords(*files.recording, CommandFileHeader(clock));
  }

  if (CommandFileMode(context)) {
    if (!ExistsIgnoringCase(SessionPath(context, "COMMAND.DAT"))) {
      ShowMessage(context, 18);
      EndSession(context, kExitFatalInput);
    }
    try {
      files.commands.emplace(RecordReader::Open(SessionPath(context, "COMMAND.DAT")));
    } catch (const FileError& error) {
      FileFailure(context, error.what());
    }
    ScanCommandControls(context);
    BackupExistingFile(context, "SIGNALS.DAT");
    OpenWriter(context, files.signals, "SIGNALS.DAT");
    WriteRecords(*files.signals, SignalsFileHeader(clock));
    context.sigtab.SIGEMPTY = true;
  }
  ResetBeam(context);
}

int StartNextSession(EngineContext& context) {
  if (context.sessdir.HOME.empty()) EndSession(context, kExitNormal);
  CloseRecording(context);
  if (CommandFileMode(context)) CloseCommandFileModeFiles(context);
  CloseLog(context);
  Console& console = *context.io.console;
  console.Clear(Window::kGraphics);
  console.Clear(Window::kGuidance);
  console.Clear(Window::kDialogue);
  WriteBanner(console);
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowHomeDirectoryNote(context);
  return 1;
}

void EndSession(EngineContext& context, int status) {
  if (context.io.files != nullptr) {
    CloseRecording(context);
    if (CommandFileMode(context)) CloseCommandFileModeFiles(context);
    if (CloseLog(context) && context.modes.MANUALSTART && context.io.console != nullptr) {
      ShowMessage(context, 310);
    }
  }
  throw SessionEnded(status);
}

}  // namespace lumavert
