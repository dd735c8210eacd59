/*
 * Saves the present beam to a named file and brings a saved one back. Both options obtain a file
 * name, record it once it is settled, call the stored-beam code, and log only after that
 * succeeded. Whether the file exists decides the questions: saving asks before replacing,
 * retrieving asks for another name. A command-file run is asked neither question.
 */
#include "engine/analysis/stored_distribution.h"

#include <chrono>
#include <string>

#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/file_lookup.h"
#include "engine/waveoptics/stored_beam.h"

namespace lumavert {
namespace {

constexpr int kRetrieved = 0;
constexpr int kNothingRetrieved = 1;

void WriteShownAndLogged(EngineContext& context, const std::string& record) {
  context.io.console->WriteRecord(Window::kDialogue, record);
  LogRecord(context, record);
}

// The path is the one the session gives the name, the same that the save and the load use.
bool Exists(const EngineContext& context, const std::string& file) {
  return FindExistingPath(SessionPath(context, file)).has_value();
}

// Interactive mode: an existing file is replaced only after the user's OK.
std::string AskFileToWrite(EngineContext& context) {
  for (;;) {
    const std::string file = AskStoredBeamName(
        context, "     Saving beam's cross-section in XXXX.DST. Enter the filename (XXXX): ");
    if (!context.modes.INTERACTIVE || !Exists(context, file)) return file;
    context.io.console->Tone();
    // Any answer but OK returns to the name prompt, so the loop ends only with a new name or a
    // confirmed one.
    if (ShowComposedBox(context, "Warning", BoxKind::kOkCancelWarningCancelDefault,
                        file + " already exists. Press OK to overwrite.") == kBoxOk) {
      return file;
    }
  }
}

}  // namespace

int StoreDistribution(EngineContext& context) {
  ShowMessage(context, 595);
  if (context.modes.ATTENDED) ShowMessage(context, 596);
  const std::string file = AskFileToWrite(context);
  WriteEchoLine(context, "File name", "A8", {file});
  ShowMessage(context, 600);
  try {
    // Only FileError is handled here; an exception of another type passes to the caller. A failed
    // save also returns 1, but without the log line.
    SaveEngineBeam(SessionPath(context, file), context);
  } catch (const FileError& error) {
    ReportFailure(context, error.what());
    ReportStoredBeamFault(context, "Cannot open the file", file, error.what());
    AfterStoredBeamFault(context);
    return 1;
  }
  LogValues(context, "/, 5X, \"Distribution stored in \", A8", {file});
  return 1;
}

int RetrieveDistribution(EngineContext& context) {
  // Spans the whole option. It is cancelled only when the user gives up the search for a file, not
  // when a file that was found is refused.
  RecordedBlock block(context);
  ShowMessage(context, 1090);
  if (context.modes.ATTENDED) ShowMessage(context, 1100);
  std::string file;
  for (;;) {
    file = ReadableStoredBeamName(
        context, AskStoredBeamName(context,
                                   "     Reading beam's cross-section from XXXX.DST. "
                                   "Enter the filename (XXXX): "));
    if (Exists(context, file)) break;
    if (!context.modes.INTERACTIVE) {
      // The reason goes to the window and to the log before the session ends, set between blank
      // lines.
      for (const std::string& record :
           {std::string(), "     ABORT: Input file " + file + " does not exist",
            "     " + std::string(41, '*'), std::string()}) {
        WriteShownAndLogged(context, record);
      }
      EndSession(context, kExitFatalInput);
    }
    if (ShowComposedBox(context, "Warning", BoxKind::kYesNoQuestion,
                        file + " does not exist. Enter another filename?") != kBoxYes) {
      block.Cancel();
      return kNothingRetrieved;
    }
  }
  WriteEchoLine(context, "File name", "A8", {file});
  ShowMessage(context, 230);
  // True only when both sizes agree; LoadStoredBeam receives it with the path.
  const bool rays = context.sizes.NDIMR == context.sizes.NDIM;
  try {
    LoadStoredBeam(context, SessionPath(context, file), rays);
  } catch (const StoredBeamError& error) {
    // A beam that is too large has its own message and ends a command-file run right here; other
    // faults go through the shared reporting below.
    if (error.kind() == StoredBeamError::Kind::kTooLarge) {
      ShowMessage(context, 248);
      if (!context.modes.INTERACTIVE) EndSession(context, kExitFatalInput);
      return kNothingRetrieved;
    }
    ReportStoredBeamFault(context, error, file);
    AfterStoredBeamFault(context);
    return kNothingRetrieved;
  }
  LogValues(context, "/, 5X, \"Distribution retrieved from \", A8", {file});
  return kRetrieved;
}

}  // namespace lumavert
