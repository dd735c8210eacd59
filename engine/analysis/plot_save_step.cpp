/*
 * Runs the save dialogue as a chain that can stop early: the Y/N answer, the identifier, the
 * screen dump, opening the data files, writing them. RunPlotSaveStep drives it, and a stage that
 * fails has already reported through FileFailure when it returns false or nothing, so the caller
 * simply leaves. The answer and the identifier stay in context.plot.saves between calls, under the
 * request's dump prefix. The order of request.files is kept through the names and the open files,
 * and it alone links a file to its array.
 */
#include "engine/analysis/plot_save_step.h"

#include <memory>
#include <optional>

#include "common/plot_rules.h"
#include "engine/analysis/plot_data_file.h"
#include "engine/analysis/plot_screen.h"
#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/file_lookup.h"

namespace lumavert {
namespace {

constexpr char kIndent[] = "     ";
constexpr char kIdentifierPrompt[] = "     Enter 1-2 digit file-identifier (0-99): ";

void ToDialogue(EngineContext& context, const std::string& record) {
  context.io.console->WriteRecord(Window::kDialogue, record);
}

bool ValidIdentifier(const int& identifier) {
  return plot_rules::FileIdentifierAccepted(identifier);
}

int AskIdentifier(EngineContext& context, const std::string& prompt) {
  // The echo line is written once the identifier is settled, so that a recording never keeps
  // an identifier whose files already existed.
  return ReadInteger(context, {.prompt = prompt,
                               .echo = "",
                               .check = ValidIdentifier,
                               .checkFileValues = true,
                               .rule = "a file identifier from 0 to 99"});
}

// 'Y' or 'N'; in Step and Zoom mode every answer but N counts as yes.
char AskSaveAnswer(EngineContext& context, const PlotSaveMemory& memory) {
  const std::string answer =
      ReadKeyword(context,
                  {.prompt = "\nSave data-file(s) for later plotting (Y/N)? ",
                   .echo = "Save data files (Y/N)",
                   .echoFormat = "A1",
                   .check = IsOneOf("YN")},
                  1);
  // An empty answer counts as yes and is settled before its first character is looked at.
  if (answer.empty() || plot_rules::FilesSaved(answer[0])) return 'Y';
  if (!context.modes.INTERACTIVE) ReadCommandValue(context);  // the identifier line goes with it
  // The identifier just read from the command file is dropped; the echo carries the one remembered
  // from this routine's last save, so a recorded No also has its second line.
  WriteEchoLine(context, "File identifier", "I2", {memory.identifier});
  return 'N';
}

std::vector<std::string> FileNames(const PlotSaveRequest& request, int identifier) {
  std::vector<std::string> names;
  for (const PlotDataOutput& file : request.files)
    names.push_back(PlotFileName(file.prefix, identifier, ".DAT"));
  return names;
}

// Interactive mode never overwrites: the first name of the identifier that exists already.
std::optional<std::string> FirstTakenName(EngineContext& context, const PlotSaveRequest& request,
                                          int identifier) {
  std::vector<std::string> names = FileNames(request, identifier);
  // The dump name is tested even when no dump will be made, and last, so a data file that exists
  // is the one named in the prompt.
  names.push_back(PlotFileName(request.dumpPrefix, identifier, ".BMP"));
  for (const std::string& name : names) {
    if (ExistsIgnoringCase(SessionPath(context, name))) return name;
  }
  return std::nullopt;
}

int SettleIdentifier(EngineContext& context, const PlotSaveRequest& request) {
  int identifier = AskIdentifier(context, kIdentifierPrompt);
  if (!context.modes.INTERACTIVE) return identifier;
  // Each new identifier is tested against all names again, without a limit on tries. With IX07.DAT
  // on disk, 7 is asked for again; 8 is accepted only if no data file and no dump of number 8
  // exists.
  while (const std::optional<std::string> taken = FirstTakenName(context, request, identifier)) {
    identifier = AskIdentifier(context, std::string("\n") + kIndent + *taken +
                                            " already exists. Enter another file-identifier "
                                            "(0-99): ");
  }
  return identifier;
}

// A file that cannot be written: Interactive mode reports it and the routine goes on without
// it; a command-file run ends.
void FileFailure(EngineContext& context, const std::string& what, const std::string& name,
                 const std::string& reason = "") {
  const std::string record = kIndent + what + name;
  // A full disk or a file-size limit is the user's to mend, outside the engine.
  ReportFailure(context, what + name + (reason.empty() ? "" : " (" + reason + ")"));
  if (!context.modes.INTERACTIVE) {
    LogRecord(context, "");
    LogRecord(context, record);
    EndSession(context);
  }
  ReportRecord(context, "");
  ReportRecord(context, record);
  ShowMessage(context, 100);
}

std::filesystem::path WritablePath(EngineContext& context, const std::string& name) {
  return ResolvePathForWriting(SessionPath(context, name));
}

bool SaveDump(EngineContext& context, const PlotSaveRequest& request, int identifier) {
  const std::string name = PlotFileName(request.dumpPrefix, identifier, ".BMP");
  if (!SaveScreenDump(context, WritablePath(context, name).string())) {
    FileFailure(context, "Error writing ", name);
    return false;
  }
  ReportRecord(context, "");
  ReportRecord(context,
               kIndent + ("Latest screen (" + request.dumpSubject + ") dumped in ") + name);
  // Only the log gets its empty line here; RunPlotSaveStep gives the dialogue window its own once
  // the data files are open.
  if (request.report == SaveReport::kComponents) LogRecord(context, "");
  return true;
}

// The vector owns the files: when a later name cannot be opened, returning from OpenFiles destroys
// those opened before it. The name is kept for the messages.
struct OpenFile {
  std::string name;
  std::unique_ptr<AtomicFile> file;
};

// Opens every file before writing any, so that a name that cannot be written stops the step
// before anything is replaced.
std::optional<std::vector<OpenFile>> OpenFiles(EngineContext& context,
                                               const std::vector<std::string>& names) {
  std::vector<OpenFile> open;
  for (const std::string& name : names) {
    try {
      open.push_back({name, std::make_unique<AtomicFile>(WritablePath(context, name))});
    } catch (const FileError& error) {
      FileFailure(context, "Error opening ", name, error.what());
      return std::nullopt;
    }
  }
  return open;
}

// Expects `open` to come from the same request, since open[f] receives request.files[f], whose
// `values` must not be null. Files are committed one by one: if the second fails, the first stays
// on disk under its final name and the rest are not written.
bool WriteFiles(EngineContext& context, const PlotSaveRequest& request, std::vector<OpenFile>& open,
                int ndsp) {
  for (std::size_t f = 0; f < open.size(); ++f) {
    try {
      open[f].file->Write(PlotDataText(*request.files[f].values, ndsp));
      open[f].file->Commit();
    } catch (const FileError& error) {
      FileFailure(context, "Error writing ", open[f].name, error.what());
      return false;
    }
    // Polarization files are announced together by RunPlotSaveStep, after both have been
    // committed.
    if (request.report != SaveReport::kPolarization) {
      ReportRecord(context, kIndent + request.files[f].storedMessage + open[f].name);
    }
  }
  return true;
}

}  // namespace

void ReportRecord(EngineContext& context, const std::string& record) {
  ToDialogue(context, record);
  LogRecord(context, record);
}

void RunPlotSaveStep(EngineContext& context, const PlotSaveRequest& request, int ndsp) {
  PlotSaveMemory& memory = context.plot.saves[request.dumpPrefix];
  memory.answer = AskSaveAnswer(context, memory);
  if (memory.answer == 'N') return;

  const int identifier = SettleIdentifier(context, request);
  // Stored before anything is written, so an identifier whose dump or files fail is still the one
  // remembered.
  memory.identifier = identifier;
  WriteEchoLine(context, "File identifier", "I2", {identifier});

  // Without ATTENDED the dump is skipped and the step goes on; a dump that fails ends it before
  // any data file is opened.
  if (context.modes.ATTENDED && !SaveDump(context, request, identifier)) return;
  std::optional<std::vector<OpenFile>> open = OpenFiles(context, FileNames(request, identifier));
  if (!open) return;
  if (request.report == SaveReport::kComponents) ToDialogue(context, "");
  if (request.report == SaveReport::kRays) ReportRecord(context, "");
  if (!WriteFiles(context, request, *open, ndsp)) return;
  // The lines name the files by position, rotation first and ellipticity second, so they are
  // written only for exactly two files.
  if (request.report == SaveReport::kPolarization && open->size() == 2) {
    ReportRecord(context, "");
    ReportRecord(context, kIndent + std::string("Polarization rotation angle is stored in ") +
                              (*open)[0].name);
    ReportRecord(context,
                 kIndent + std::string("Polarization ellipticity is stored in ") + (*open)[1].name);
  }
  // A failed step has returned before this point, after FileFailure's own pause, so the user does
  // not meet two.
  if (context.modes.INTERACTIVE && !context.beamst.AZON) ShowMessage(context, 100);
}

}  // namespace lumavert
