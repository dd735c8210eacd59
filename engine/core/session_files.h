// The files of a session and the ways a run ends.
//
// Each session works in one working subdirectory (HOME below STARTDIR) and owns SESSION.DAT
// (every mode), COMMAND.DAT (read in Step and Zoom mode, recorded in Interactive mode) and
// SIGNALS.DAT (Step and Zoom mode). Older copies are kept as NAME.000 .. NAME.999.
//
// The engine never changes the process's current directory: every session file is opened
// through SessionPath, so two engines can run in one process.
//
// EndSession closes everything in order and ends the run by throwing SessionEnded, which the
// main program catches; it carries the exit status.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/session_log.h"
#include "engine/core/session_texts.h"
#include "engine/platform/folder_lock.h"
#include "engine/platform/record_reader.h"
#include "engine/platform/record_writer.h"

namespace lumavert {

class Console;

// Exit statuses of the engine.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFatalInput = 1;
inline constexpr int kExitInternal = 2;
inline constexpr int kExitCancelled = 3;
// A run stopped by a signal exits with 128 + the signal's number (see stop_signals.h).
inline constexpr int kExitStoppedBase = 128;

// A number read from a command file or an imported file, and the line that gave it (as
// DescribeLine names it).
struct FileNumber {
  float value = 0;
  std::string line;
};

struct SessionFiles {
  std::optional<RecordWriter> log;         // SESSION.DAT
  std::optional<RecordWriterLog> logSink;  // the catalogue's view of it
  std::optional<RecordReader> commands;    // COMMAND.DAT read in Step and Zoom mode
  std::optional<RecordWriter> recording;   // COMMAND.DAT recorded in Interactive mode
  std::optional<RecordWriter> signals;     // SIGNALS.DAT, once its first signal record came
  // A Step or Zoom session's SIGNALS.DAT is made at its first signal record, with the date of the
  // session's start: a run that prints no signal neither writes nor removes one.
  std::optional<SessionClock> signalsDate;
  bool lineNamed = false;  // a fatal end has named the COMMAND.DAT line
  // Why the run ends, when the code that ends it knows (an ABORT text, a file that failed, a
  // stop signal, the message shown but not logged that the run ends on; records on lines of
  // their own); otherwise a fatal end takes the last message of the log. It goes on stderr once,
  // with the folder and the line.
  std::optional<std::string> fatalReason;
  bool fatalEndTold = false;  // the fatal end's line is on stderr already
  // The values that broke the rule of the message the run ends on (a catalogue message says
  // which rule, not which values): logged where the run ended and added to the stderr reason.
  std::optional<std::string> fatalDetail;
  std::string fatalDetailUnlessHeld;
  // Records of the recording before the block of the option now running (its heading
  // included); a fatal end takes the unfinished block back, so the recording still replays.
  std::optional<int> openBlockStart;
  std::vector<std::string> pendingLogRecords;  // told before SESSION.DAT was open
  std::vector<std::string> runNotes;           // told at start-up, for every session's SESSION.DAT
  // The numbers last read from files, newest last, so that a logged value the log cannot show
  // is traced back to the line that gave it.
  std::deque<FileNumber> recentNumbers;
  // The environment's indices the command file set (BEAM's, an element's emergent medium's), newest
  // last, with their lines: a medium read later and refused against the index may be named by it.
  std::vector<FileNumber> environmentIndices;
  FolderLock folderLock;  // held from the session's start until its files are closed
  // Working subdirectories this run created, in order: a run that ends before a session wrote
  // into one removes it again, so that nothing is left but what the user asked for.
  std::vector<std::filesystem::path> madeFolders;
};

// Thrown to end the run; `status` is the process exit status.
class SessionEnded : public std::runtime_error {
 public:
  explicit SessionEnded(int status) : std::runtime_error("session ended"), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The directory the run started in: STARTDIR, or the current directory when it is blank.
std::filesystem::path StartDirectory(const EngineContext& context);
// The directory of the current session (STARTDIR/HOME, matched ignoring case when it exists).
std::filesystem::path SessionDirectory(const EngineContext& context);
// A file of the current session.
std::filesystem::path SessionPath(const EngineContext& context, std::string_view name);

// Renames an existing session file to its first free numbered name and tells the user.
void BackupExistingFile(EngineContext& context, std::string_view name);

// Opens the files of a new session and resets the mesh and the beam.
void OpenSessionFiles(EngineContext& context);

// This Step or Zoom session's SIGNALS.DAT, made with its header on the first call; null in
// Interactive mode. A file that cannot be made ends the run.
RecordWriter* SignalsFile(EngineContext& context);

// Closes this session's files (the end block in SESSION.DAT) and enters the next working
// subdirectory, already in HOME. A blank HOME ends the run through EndSession.
int StartNextSession(EngineContext& context);

// The reason of the first failed write to SESSION.DAT, the recorded COMMAND.DAT or SIGNALS.DAT
// of this session; nothing while they are sound.
std::optional<std::string> BrokenSessionFile(const EngineContext& context);

// One line on the standard error stream, for reasons that must be seen even when the session
// log is the file that failed.
void ReportOnStandardError(std::string_view reason);

// Where the run stands, for a line on stderr: " (working subdirectory RUN, line 32 of
// COMMAND.DAT)", the line left out when `text` names one of the file's lines already (the one
// that holds a refused value, which may lie before the one being read) or none is being read, and
// nothing when neither is known (before the first session).
std::string WhereTheRunStands(const EngineContext& context, std::string_view text);
// The line part of it: "line 32 of COMMAND.DAT", or nothing.
std::string LineWhereTheRunStands(const EngineContext& context, std::string_view text);
// A line on stderr about the session under way (a warning, a fatal end, a file that failed),
// followed by where the run stands: among many runs under xargs or parallel each line says which
// folder and which line of its command file it concerns.
void TellOnStandardError(const EngineContext& context, std::string_view text);

// Where a command-file session's mesh went empty and from what light, once options have run on
// it and while it still is: "the mesh has been empty since GEOP (line 43 to line 48 of
// COMMAND.DAT): no qualified rays cross ...; BEAM (line 5 to line 14) had put the light on it".
std::optional<std::string> EmptyMeshCause(const EngineContext& context);
// The mesh lit again, or the session at its end: the warning of the empty stretch that ends (where
// it went empty, which options ran on it) is kept for the session's end.
void EndEmptyStretch(EngineContext& context);
// At the end of a command-file session that ended well: its held warnings on stderr, one line
// each, among them one for each stretch the mesh was empty and options ran on it (SESSION.DAT
// tells it at each of them).
void TellHeldWarnings(EngineContext& context);
// A warning for stderr. At the keyboard it is told at once; a command-file session holds it (with
// the line being read) for its end, or for the failure that ends it, whose one line on stderr
// then tells it after its own reason: a warning and a failure it may explain are one line.
void WarnOnStandardError(EngineContext& context, std::string_view text);
// "; earlier, Warning: ... (line 44 of COMMAND.DAT)" for each held warning.
std::string HeldWarningsFolded(const EngineContext& context);

// A fatal end's reason cut to one stderr line of 400 characters: the lines of the command file
// it names past the cut stay, after "...", since they say where the run ended.
std::string ShortenedReason(const std::string& reason);

// The reason of the fatal end that follows (the first one given holds). EndSession writes it on
// stderr with the folder and the line, so that a batch of runs says which failed and why.
void SetFatalReason(EngineContext& context, std::string reason);

// The values that broke the rule of the message the fatal end that follows shows ("NMAX,NMAY =
// 0 256, each 1 to 256"); the first one given holds. Left out of the reason when the message
// already holds every one of the blank-separated values `unlessHeld`.
void SetFatalDetail(EngineContext& context, std::string detail, std::string unlessHeld = "");
// Drops that detail again: a refusal that names another line than the one whose values were
// being checked holds its own values.
void DropFatalDetail(EngineContext& context);

// A failure the user must see on stderr (a file that cannot be written): at once in Interactive
// mode, where the run goes on; in a command-file run, which ends on it, as the fatal end's reason.
void ReportFailure(EngineContext& context, const std::string& reason);

// Closes every file and window in order and ends the run with `status`. A session file that
// failed turns a normal end into status 1; after a fatal end the end line says so.
[[noreturn]] void EndSession(EngineContext& context, int status = kExitFatalInput);

// The program's banner at the head of the dialogue and guidance windows.
void WriteBanner(Console& console);

// The "Note" box that names the designated home directory of the session.
void ShowHomeDirectoryNote(EngineContext& context);

// The records of an "ABORT:" text: a blank record, the text, its underline of asterisks and a
// blank record. A quoted line (what follows "line N of NAME: ", see DescribeLine) stands on a
// record of its own after the underline, so that the text and its underline keep to the
// 75 columns of the other records.
std::vector<std::string> AbortRecords(std::string_view text);

// A fatal input error with no catalogue message of its own: the text, underlined with asterisks,
// goes to the dialogue window and SESSION.DAT, then the run ends with status 1.
[[noreturn]] void AbortRun(EngineContext& context, std::string_view text);

// After the message of a fatal end: the COMMAND.DAT line being read (unless the message named
// it already) and, in a run over several working subdirectories, which one; in the dialogue
// window and SESSION.DAT. Before them, SESSION.DAT gets the message the run ends on when that
// went to the screen or a box only (SessionLog::KeepUnlogged). EndSession calls it for every
// fatal end; a caller whose message must follow the line calls it first.
void NameWhereTheRunEnded(EngineContext& context);

// "Working subdirectory NAME is in use by another LUMAVERT run (process N)": why a folder
// another engine holds cannot be used; `holder` 0 when its process is not known.
std::string FolderInUse(const std::string& folder, pid_t holder);

// "Not run: A, B": the working subdirectories of a run that ended before their sessions, for the
// standard error stream; nothing when `names` is empty.
std::optional<std::string> FoldersNotRun(const std::vector<std::string>& names);

// Writes one record to SESSION.DAT when it is open.
void LogRecord(EngineContext& context, std::string_view record);

}  // namespace lumavert
