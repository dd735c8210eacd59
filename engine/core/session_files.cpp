#include "engine/core/session_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

#include "common/text.h"
#include "engine/core/command_readers.h"
#include "engine/core/control_lines.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_texts.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/backup_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/whole_file.h"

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
  SetFatalReason(context, text);
  Console& console = *context.io.console;
  const std::string record = "     Error: " + text;
  console.WriteRecord(Window::kDialogue, record);
  LogRecord(context, record);
  console.Tone();
  ShowComposedBox(context, "Error", BoxKind::kOkStop, text);
  EndSession(context, kExitFatalInput);
}

// A warning of the session files: in the dialogue window and SESSION.DAT, which may not be open
// yet (its own backup comes first), so it waits there to follow the header.
void TellWarning(EngineContext& context, const std::string& text) {
  const std::string record = "     " + text;
  context.io.console->WriteRecord(Window::kDialogue, record);
  if (context.io.sessionLog != nullptr) {
    LogRecord(context, record);
  } else {
    Files(context).pendingLogRecords.push_back(record);
  }
}

// Opens a new session file (its older copy was kept already); a failure ends the run.
void OpenWriter(EngineContext& context, std::optional<RecordWriter>& slot, std::string_view name) {
  try {
    slot.emplace(SessionPath(context, name));
  } catch (const FileError& error) {
    FileFailure(context, error.what());
  }
}

void CloseRecording(EngineContext& context, bool dropOpenBlock = false) {
  SessionFiles& files = Files(context);
  if (!files.recording) return;
  RecordWriter& recording = *files.recording;
  const int start = files.openBlockStart.value_or(recording.RecordsWritten());
  files.openBlockStart.reset();
  if (dropOpenBlock && (start < recording.RecordsWritten() || recording.LineOpen())) {
    recording.StepBack(std::max(0, recording.RecordsWritten() - start));
  }
  recording.Write(CommandFileTerminator());
  files.recording.reset();
}

// The files of Step and Zoom mode. SIGNALS.DAT stays only when it received a signal record.
void CloseCommandFileModeFiles(EngineContext& context) {
  SessionFiles& files = Files(context);
  files.commands.reset();
  files.signalsDate.reset();
  if (!files.signals) return;
  // A SIGNALS.DAT without a signal is removed, so it is not synced first.
  if (context.sigtab.SIGEMPTY) files.signals->Discard();
  files.signals.reset();
}

// Writes the end block and closes SESSION.DAT; false when it was not open.
bool CloseLog(EngineContext& context, SessionEnd end = SessionEnd::kNormal) {
  SessionFiles& files = Files(context);
  if (!files.log) return false;
  WriteRecords(*files.log, SessionEndBlock(end));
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

namespace {

bool SeveralWorkingDirectories(const EngineContext& context) {
  const auto& list = context.main.DIRLIST;
  return std::count_if(list.begin(), list.end(),
                       [](const std::string& name) { return !OnlySpaces(name); }) > 1;
}

const RecordReader* CommandFileBeingRead(const EngineContext& context) {
  if (context.io.files == nullptr || context.modes.INTERACTIVE) return nullptr;
  const std::optional<RecordReader>& commands = context.io.files->commands;
  return commands && commands->RecordNumber() > 0 ? &*commands : nullptr;
}

}  // namespace

void NameWhereTheRunEnded(EngineContext& context) {
  if (context.io.files == nullptr) return;
  SessionFiles& files = Files(context);
  // The message the run ends on, when it went to the screen or a box only: it says why.
  if (context.io.sessionLog != nullptr) {
    std::string reason;
    for (const std::string& record : context.io.sessionLog->TakeUnlogged()) {
      LogRecord(context, record);
      reason += (reason.empty() ? "" : "\n") + record;
    }
    if (!reason.empty()) SetFatalReason(context, reason);
  }
  std::vector<std::string> records;
  if (files.fatalDetail && !files.lineNamed) records.push_back("     " + *files.fatalDetail);
  const std::string home(TrimTrailingSpaces(context.sessdir.HOME));
  const std::string subdirectory =
      SeveralWorkingDirectories(context) && !home.empty() ? " (subdirectory <" + home + ">)" : "";
  const RecordReader* file = CommandFileBeingRead(context);
  // The values that broke the rule may name the line that holds them, before the one being read.
  const bool detailNamesLine =
      file != nullptr && files.fatalDetail && NamesLineOf(*file, *files.fatalDetail);
  if (file != nullptr && !files.lineNamed && !detailNamesLine) {
    if (file->AtEnd()) {
      records.push_back("     After " + LineName(*file) + ", its last line" + subdirectory);
    } else {
      records.push_back("     In " + LineName(*file) + subdirectory + ":");
      records.push_back("     " + std::string(TrimTrailingSpaces(file->Record())));
    }
  } else if (!subdirectory.empty()) {
    records.push_back("     In subdirectory <" + home + ">");
  }
  files.lineNamed = true;
  // Where the run ended is no message of its own: the last message stays the reason.
  if (context.io.sessionLog != nullptr) context.io.sessionLog->HoldLastMessage(true);
  for (const std::string& record : records) {
    if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
  if (context.io.sessionLog != nullptr) context.io.sessionLog->HoldLastMessage(false);
}

namespace {

// Where a text's quoted line starts: after the first "line N of NAME: " (see DescribeLine).
std::size_t QuoteStart(std::string_view text) {
  for (std::size_t at = text.find("line "); at != std::string_view::npos;
       at = text.find("line ", at + 1)) {
    std::size_t i = at + 5;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == digits || text.substr(i, 4) != " of ") continue;
    const std::size_t colon = text.find(": ", i + 4);
    if (colon == std::string_view::npos) continue;
    const std::string_view name = text.substr(i + 4, colon - (i + 4));
    if (name.find(' ') != std::string_view::npos && name != "the file being read") continue;
    return colon + 2;
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string> AbortRecords(std::string_view text) {
  const std::size_t quote = QuoteStart(text);
  const std::string_view body = quote == std::string_view::npos ? text : text.substr(0, quote - 1);
  std::vector<std::string> records = {"", "     " + std::string(body),
                                      "     " + std::string(body.size(), '*')};
  if (quote != std::string_view::npos) {
    records.push_back("     " + std::string(text.substr(quote)));
  }
  records.emplace_back();
  return records;
}

void AbortRun(EngineContext& context, std::string_view text) {
  const std::size_t quote = QuoteStart(text);
  SetFatalReason(context,
                 std::string(quote == std::string_view::npos ? text : text.substr(0, quote - 2)));
  if (const RecordReader* file = CommandFileBeingRead(context);
      file != nullptr && NamesLineOf(*file, text)) {
    Files(context).lineNamed = true;
  }
  for (const std::string& record : AbortRecords(text)) {
    if (context.io.console != nullptr) context.io.console->WriteRecord(Window::kDialogue, record);
    LogRecord(context, record);
  }
  EndSession(context, kExitFatalInput);
}

void BackupExistingFile(EngineContext& context, std::string_view name) {
  std::optional<std::filesystem::path> renamed;
  const std::filesystem::path path = SessionPath(context, name);
  try {
    try {
      renamed = BackupExistingFile(path);
    } catch (const BackupNamesExhausted&) {
      // Every number is taken: the oldest copy goes, so that runs in this folder go on.
      const std::filesystem::path dropped = DropOldestBackup(path);
      TellWarning(context, "Warning: All 1000 numbered copies of " + std::string(name) +
                               " existed; the oldest, " + dropped.filename().string() +
                               ", was deleted");
      renamed = BackupExistingFile(path);
    }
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

namespace {

// A second engine in the folder would share SESSION.DAT and SIGNALS.DAT with this one and take
// its live temporaries for leftovers: the session starts only once it holds the folder, and a
// folder another run holds ends this run before anything there is touched.
void HoldSessionFolder(EngineContext& context) {
  SessionFiles& files = Files(context);
  files.folderLock.Release();  // the session before, if any, is over
  const std::filesystem::path folder = SessionDirectory(context);
  pid_t holder = 0;
  std::optional<FolderLock> lock;
  try {
    lock = FolderLock::TryTake(folder, holder);
  } catch (const FileError& error) {
    FileFailure(context, "Working subdirectory " + folder.string() +
                             " cannot be held for this run: " + error.what());
  }
  if (lock) {
    files.folderLock = std::move(*lock);
    return;
  }
  const std::string text = FolderInUse(folder.string(), holder) + "; this run leaves it untouched";
  context.io.console->WriteRecord(Window::kDialogue, "     Error: " + text);
  ReportOnStandardError(text);  // it names the folder; no line of it was read
  files.fatalEndTold = true;
  EndSession(context, kExitFatalInput);
}

// A COMMAND.DAT saved as UTF-16 holds a zero byte beside every character: read on, its lines
// would be cut at each line end's second byte and none would read as written, and the run would
// end far on, at twice its number of lines. It ends at its first line instead, saying how to save
// it.
void RefuseUtf16CommandFile(EngineContext& context, RecordReader& file) {
  const bool utf16 = file.Next() && SavedAsUtf16(file.Record());
  if (!utf16) {
    file.Rewind();
    return;
  }
  AbortRun(context,
           "ABORT: COMMAND.DAT is saved as UTF-16 (two bytes a character); save it as plain "
           "text in ASCII or UTF-8 (an editor's Save As with the encoding UTF-8, or iconv -f "
           "UTF-16 -t UTF-8), in line 1 of COMMAND.DAT");
}

}  // namespace

void OpenSessionFiles(EngineContext& context) {
  SessionFiles& files = Files(context);
  files.lineNamed = false;
  HoldSessionFolder(context);
  BackupExistingFile(context, "SESSION.DAT");
  // A run killed outright cannot clean up; its half-written files go when the next one starts
  // (only the holder of the folder gets here, so none of them is still being written).
  for (const std::string& name : RemoveLeftTemporaries(SessionDirectory(context))) {
    files.pendingLogRecords.push_back("     Note: removed " + name +
                                      ", a file an earlier run left unfinished");
  }
  if (context.modes.ATTENDED) ShowMessage(context, 210);
  const SessionClock clock = ReadSessionClock();

  OpenWriter(context, files.log, "SESSION.DAT");
  files.logSink.emplace(*files.log);
  context.io.sessionLog = &*files.logSink;
  WriteRecords(*files.log, SessionLogHeader(clock));
  ShowMessage(context, 220);
  WriteRecords(*files.log,
               SessionArrayBlock(context.sizes.NDIM, context.sizes.NDSP, context.sessdir.HOME));
  WriteRecords(*files.log, files.runNotes);
  WriteRecords(*files.log, files.pendingLogRecords);
  files.pendingLogRecords.clear();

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
    if (context.io.console != nullptr) context.io.console->TellFatalEndsOnOneLine();
    RefuseUtf16CommandFile(context, *files.commands);
    ScanCommandControls(context);
    // An older SIGNALS.DAT is kept now, whether or not this session prints a signal.
    BackupExistingFile(context, "SIGNALS.DAT");
    files.signalsDate = clock;
    context.sigtab.SIGEMPTY = true;
  }
  ResetBeam(context);
}

RecordWriter* SignalsFile(EngineContext& context) {
  if (context.io.files == nullptr) return nullptr;
  SessionFiles& files = Files(context);
  if (!files.signals && files.signalsDate) {
    OpenWriter(context, files.signals, "SIGNALS.DAT");
    WriteRecords(*files.signals, SignalsFileHeader(*files.signalsDate));
  }
  return files.signals ? &*files.signals : nullptr;
}

int StartNextSession(EngineContext& context) {
  if (context.sessdir.HOME.empty()) EndSession(context, kExitNormal);
  CloseRecording(context);
  if (CommandFileMode(context)) CloseCommandFileModeFiles(context);
  CloseLog(context);
  Files(context).folderLock.Release();
  Console& console = *context.io.console;
  console.Clear(Window::kGraphics);
  console.Clear(Window::kGuidance);
  console.Clear(Window::kDialogue);
  WriteBanner(console);
  if (context.modes.INTERACTIVE || context.modes.STEP) ShowHomeDirectoryNote(context);
  return 1;
}

std::optional<std::string> BrokenSessionFile(const EngineContext& context) {
  if (context.io.files == nullptr) return std::nullopt;
  const SessionFiles& files = *context.io.files;
  for (const std::optional<RecordWriter>* writer : {&files.log, &files.recording, &files.signals}) {
    if (*writer && (*writer)->Broken()) return (*writer)->Failure();
  }
  return std::nullopt;
}

std::string FolderInUse(const std::string& folder, pid_t holder) {
  return "Working subdirectory " + folder + " is in use by another LUMAVERT run" +
         (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string());
}

std::optional<std::string> FoldersNotRun(const std::vector<std::string>& names) {
  if (names.empty()) return std::nullopt;
  std::string line = "Not run: ";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i > 0 ? ", " : "") + names[i];
  return line + " (the run ended before " + (names.size() > 1 ? "their sessions" : "its session") +
         "; a fatal end ends the whole run)";
}

namespace {

// The working subdirectories after the one the run ended in: their sessions never began.
std::vector<std::string> NamesNotRun(const EngineContext& context) {
  std::vector<std::string> names;
  const auto& list = context.main.DIRLIST;
  for (std::size_t i = static_cast<std::size_t>(std::max(0, context.main.DIRINDEX));
       i < list.size(); ++i) {
    const std::string name(TrimTrailingSpaces(list[i]));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// After a run that did not end normally: the folders it did not reach, on the screen, in the
// log of the session it ended in, and on the standard error stream, so that a batch over
// several folders says which of them still need a run.
void TellFoldersNotRun(EngineContext& context) {
  const std::optional<std::string> line = FoldersNotRun(NamesNotRun(context));
  if (!line) return;
  if (context.io.console != nullptr)
    context.io.console->WriteRecord(Window::kDialogue, "     " + *line);
  LogRecord(context, "     " + *line);
  ReportOnStandardError(*line);
}

// Working subdirectories this run made in which no session wrote: a run cancelled at the form,
// or ended before their turn, leaves none of them behind.
void RemoveFoldersLeftEmpty(EngineContext& context) {
  for (const std::filesystem::path& folder : Files(context).madeFolders) {
    std::error_code error;
    if (std::filesystem::is_empty(folder, error) && !error) std::filesystem::remove(folder, error);
  }
  Files(context).madeFolders.clear();
}

}  // namespace

void ReportOnStandardError(std::string_view reason) {
  std::cerr << "LUMAVERT: " << reason << std::endl;
}

std::string LineWhereTheRunStands(const EngineContext& context, std::string_view text) {
  const RecordReader* file = CommandFileBeingRead(context);
  if (file == nullptr || NamesLineOf(*file, text)) return "";
  return file->AtEnd() ? "after " + LineName(*file) + ", its last line" : LineName(*file);
}

std::string WhereTheRunStands(const EngineContext& context, std::string_view text) {
  std::vector<std::string> where;
  const std::string home(TrimTrailingSpaces(context.sessdir.HOME));
  if (!home.empty()) where.push_back("working subdirectory " + home);
  if (std::string line = LineWhereTheRunStands(context, text); !line.empty()) {
    where.push_back(std::move(line));
  }
  std::string shown;
  for (std::size_t i = 0; i < where.size(); ++i) shown += (i == 0 ? " (" : ", ") + where[i];
  return where.empty() ? shown : shown + ")";
}

void TellOnStandardError(const EngineContext& context, std::string_view text) {
  ReportOnStandardError(std::string(text) + WhereTheRunStands(context, text));
}

namespace {

std::string LinesOf(const BlockLines& block) {
  const std::string first = "line " + std::to_string(block.first);
  return block.last > block.first ? first + " to line " + std::to_string(block.last) : first;
}

bool MeshEmpty(const EngineContext& context) {
  return !(context.bstats.XPOWER > 0) && !(context.bstats.YPOWER > 0);
}

}  // namespace

namespace {

std::string CauseOfEmptyMesh(const MainVariables& main) {
  if (!main.EMPTIED) return "the mesh has been empty from the session's start (no BEAM or READ)";
  const EmptyMeshOrigin& origin = *main.EMPTIED;
  const BlockLines& by = origin.emptiedBy;
  const std::string cause = "the mesh has been empty since " + by.word + " (" + LinesOf(by) +
                            " of COMMAND.DAT)" + (origin.why.empty() ? "" : ": " + origin.why);
  if (by.word == "BEAM" || by.word == "READ") return cause + ", which put no light on it";
  std::string lit;
  for (const BlockLines& block : origin.litBy) {
    lit += (lit.empty() ? "" : " through ") + block.word + " (" + LinesOf(block) + ")";
  }
  return lit.empty() ? cause : cause + "; its light came from " + lit;
}

}  // namespace

std::optional<std::string> EmptyMeshCause(const EngineContext& context) {
  if (context.modes.INTERACTIVE || context.main.RANEMPTY.empty() || !MeshEmpty(context)) {
    return std::nullopt;
  }
  return CauseOfEmptyMesh(context.main);
}

void EndEmptyStretch(EngineContext& context) {
  MainVariables& main = context.main;
  if (!context.modes.INTERACTIVE && !main.RANEMPTY.empty()) {
    std::string words;
    for (const std::string& word : main.RANEMPTY) words += (words.empty() ? "" : ", ") + word;
    main.HELDWARNINGS.emplace_back(
        "Warning: " + CauseOfEmptyMesh(main) + "; " + words + " ran on it, every result zero", "");
  }
  main.RANEMPTY.clear();
  main.EMPTIED.reset();
}

void TellHeldWarnings(EngineContext& context) {
  EndEmptyStretch(context);
  const std::string home(TrimTrailingSpaces(context.sessdir.HOME));
  for (const auto& [text, line] : context.main.HELDWARNINGS) {
    std::vector<std::string> where;
    if (!home.empty()) where.push_back("working subdirectory " + home);
    if (!line.empty()) where.push_back(line);
    std::string shown;
    for (const std::string& w : where) shown += (shown.empty() ? " (" : ", ") + w;
    ReportOnStandardError(text + (shown.empty() ? "" : shown + ")"));
  }
  context.main.HELDWARNINGS.clear();
}

void WarnOnStandardError(EngineContext& context, std::string_view text) {
  if (context.modes.INTERACTIVE || CommandFileBeingRead(context) == nullptr) {
    TellOnStandardError(context, text);
    return;
  }
  context.main.HELDWARNINGS.emplace_back(std::string(text), LineWhereTheRunStands(context, text));
}

std::string HeldWarningsFolded(const EngineContext& context) {
  std::string folded;
  for (const auto& [text, line] : context.main.HELDWARNINGS) {
    folded += "; earlier, " + text + (line.empty() ? "" : " (" + line + ")");
  }
  return folded;
}

void SetFatalReason(EngineContext& context, std::string reason) {
  if (context.io.files == nullptr || Files(context).fatalReason) return;
  Files(context).fatalReason = std::move(reason);
}

void SetFatalDetail(EngineContext& context, std::string detail, std::string unlessHeld) {
  if (context.io.files == nullptr || Files(context).fatalDetail) return;
  Files(context).fatalDetail = std::move(detail);
  Files(context).fatalDetailUnlessHeld = std::move(unlessHeld);
}

void DropFatalDetail(EngineContext& context) {
  if (context.io.files == nullptr) return;
  Files(context).fatalDetail.reset();
  Files(context).fatalDetailUnlessHeld.clear();
}

void ReportFailure(EngineContext& context, const std::string& reason) {
  if (context.modes.INTERACTIVE || context.io.files == nullptr) {
    TellOnStandardError(context, reason);
  } else {
    SetFatalReason(context, reason);
  }
}

namespace {

constexpr std::size_t kLongestReason = 400;
// The words a logged message of a fatal end opens with.
constexpr std::array<std::string_view, 3> kReasonWords = {"ABORT:", "Error:", "ERROR:"};

std::optional<std::string_view> ReasonWordOf(std::string_view text) {
  for (const std::string_view word : kReasonWords) {
    if (text.starts_with(word)) return word;
  }
  return std::nullopt;
}

// Whether `text` holds each of the blank-separated `words` (none: false): a message that
// names the values itself needs them no second time.
bool HoldsEveryWord(std::string_view text, std::string_view words) {
  bool any = false;
  while (!(words = TrimSpaces(words)).empty()) {
    const std::string_view word = words.substr(0, words.find(' '));
    if (text.find(word) == std::string_view::npos) return false;
    any = true;
    words.remove_prefix(word.size());
  }
  return any;
}

// The "line N" and "line N of FILE" namings of `text`, each with the place it ends at.
std::vector<std::pair<std::string, std::size_t>> LineNamings(std::string_view text) {
  std::vector<std::pair<std::string, std::size_t>> namings;
  for (std::size_t at = text.find("line "); at != std::string_view::npos;
       at = text.find("line ", at + 1)) {
    std::size_t end = at + 5;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at + 5) continue;
    if (text.substr(end).starts_with(" of ")) {
      std::size_t file = end + 4;
      while (file < text.size() && (std::isalnum(static_cast<unsigned char>(text[file])) ||
                                    text[file] == '.' || text[file] == '_')) {
        ++file;
      }
      if (file > end + 4 && text[file - 1] == '.') --file;
      if (file > end + 4) end = file;
    }
    namings.emplace_back(std::string(text.substr(at, end - at)), end);
  }
  return namings;
}

// The reason of a fatal end on one line: the one given, else the message the run ended on (one
// shown but not logged, or the last one logged), without its "ABORT:" or "Error:" word.
std::string FatalReason(EngineContext& context) {
  std::vector<std::string> texts;
  if (Files(context).fatalReason) {
    std::istringstream lines(*Files(context).fatalReason);
    for (std::string line; std::getline(lines, line);) texts.push_back(line);
  } else if (context.io.sessionLog != nullptr) {
    texts = context.io.sessionLog->Unlogged();
    if (texts.empty()) texts = context.io.sessionLog->LastMessage();
  }
  // A message logged right under an option's heading or values starts at its ABORT or Error.
  const auto start = std::find_if(texts.rbegin(), texts.rend(), [](const std::string& text) {
    return ReasonWordOf(TrimSpaces(text)).has_value();
  });
  if (start != texts.rend()) texts.erase(texts.begin(), std::prev(start.base()));
  std::string reason;
  for (const std::string& text : texts) {
    const std::string_view trimmed = TrimSpaces(text);
    if (!trimmed.empty() && !IsUnderlineRecord(trimmed)) {
      reason += (reason.empty() ? "" : " ") + std::string(trimmed);
    }
  }
  if (const auto word = ReasonWordOf(reason)) {
    reason = std::string(TrimSpaces(std::string_view(reason).substr(word->size())));
  }
  while (!reason.empty() && (reason.back() == ':' || reason.back() == ' ')) reason.pop_back();
  const SessionFiles& files = Files(context);
  const bool held = reason.find(files.fatalDetail.value_or("")) != std::string::npos ||
                    HoldsEveryWord(reason, files.fatalDetailUnlessHeld);
  if (files.fatalDetail && !held) reason += (reason.empty() ? "" : ": ") + *files.fatalDetail;
  reason = ShortenedReason(reason);
  return reason.empty() ? "the run ended after an error (see SESSION.DAT)" : reason;
}

// The one line a fatal end writes on stderr, so that among many runs under xargs or parallel
// each failed one says where and why.
void TellFatalEnd(EngineContext& context, const std::string& reason) {
  SessionFiles& files = Files(context);
  if (files.fatalEndTold) return;
  files.fatalEndTold = true;
  // A failure on an empty mesh names where the mesh went empty besides its own line: the line
  // that emptied it may lie far above.
  const std::optional<std::string> cause = EmptyMeshCause(context);
  ReportOnStandardError(reason + WhereTheRunStands(context, reason) +
                        (cause ? "; " + *cause : std::string()) + HeldWarningsFolded(context));
}

}  // namespace

std::string ShortenedReason(const std::string& reason) {
  if (reason.size() <= kLongestReason) return reason;
  const std::string kept = reason.substr(0, kLongestReason - 3);
  std::vector<std::string> named;
  for (const auto& [naming, end] : LineNamings(reason)) {
    if (end > kept.size() && std::find(named.begin(), named.end(), naming) == named.end()) {
      named.push_back(naming);
    }
  }
  std::string shown;
  for (const std::string& naming : named) shown += (shown.empty() ? " (" : ", ") + naming;
  return kept + "..." + (shown.empty() ? "" : shown + ")");
}

void EndSession(EngineContext& context, int status) {
  // The files are closed from here on whatever happens: a stop signal that arrives meanwhile (or
  // waits untaken) must not cut that short.
  TakeStopSignal();
  if (context.io.files != nullptr) {
    // A session file that fails now (or failed before) cannot stop the others from being
    // closed, and the run cannot end as a success.
    if (status == kExitNormal && BrokenSessionFile(context)) status = kExitFatalInput;
    bool logClosed = false;
    const auto guarded = [&](const auto& step) {
      try {
        step();
      } catch (const FileError& error) {
        TellOnStandardError(context, error.what());
        if (status == kExitNormal) status = kExitFatalInput;
      }
    };
    const bool fatal = status == kExitFatalInput || status >= kExitStoppedBase;
    const std::string reason = fatal ? FatalReason(context) : std::string();
    if (status == kExitFatalInput) guarded([&] { NameWhereTheRunEnded(context); });
    if (fatal) TellFatalEnd(context, reason);
    // Folders not reached are told only when the run did not end as asked: not at a Cancel,
    // which ends before every session.
    if (status != kExitNormal && status != kExitCancelled) {
      guarded([&] { TellFoldersNotRun(context); });
    }
    guarded([&] { CloseRecording(context, status != kExitNormal); });
    Files(context).recording.reset();
    if (CommandFileMode(context)) guarded([&] { CloseCommandFileModeFiles(context); });
    guarded([&] {
      logClosed = CloseLog(context, status == kExitNormal        ? SessionEnd::kNormal
                                    : status >= kExitStoppedBase ? SessionEnd::kStopped
                                                                 : SessionEnd::kAfterError);
    });
    if (Files(context).log) {
      context.io.sessionLog = nullptr;
      Files(context).logSink.reset();
      Files(context).log.reset();
    }
    Files(context).folderLock.Release();
    RemoveFoldersLeftEmpty(context);
    if (logClosed && context.modes.MANUALSTART && context.io.console != nullptr) {
      ShowMessage(context, 310);
    }
  }
  throw SessionEnded(status);
}

}  // namespace lumavert
