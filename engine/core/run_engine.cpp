#include "engine/core/run_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/core/command_line.h"
#include "engine/core/display_arrays.h"
#include "engine/core/initial_settings.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/screen_layout.h"
#include "engine/core/session_files.h"
#include "engine/core/settings_log.h"
#include "engine/core/working_directories.h"
#include "engine/platform/console.h"
#include "engine/platform/file_error.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/stop_signals.h"

namespace lumavert {
namespace {

constexpr int kSystemTableColumns = 55;

void SetUpWindows(EngineContext& context) {
  Console& console = *context.io.console;
  console.SetAboutText("LUMAVERT 7.9: diffraction and polarization of coherent light");
  const std::filesystem::path logo = std::filesystem::path(context.sessdir.STARTDIR) / "LOGO.BMP";
  if (std::filesystem::exists(logo) &&
      console.ShowPicture(Window::kDialogue, logo.string(), 20, 30)) {
    console.Sleep(std::chrono::seconds(1));
  }
  const FrameSize frame = console.Frame();
  SetScreenLayout(context.graphic, frame.width, frame.height);
  BuildPalettes(context.graphic);
  const GRAPHIC& g = context.graphic;
  console.PlaceWindow(Window::kDialogue, 8, 2, g.TEXTROWS - 7, g.TEXTCOLS - 21);
  console.SetTitle(Window::kDialogue,
                   FormatRecord("\"LUMAVERT \", F3.1, \" (Dialogue Window)\"", {kVersion}));
  console.Clear(Window::kDialogue);
  console.SetTitle(Window::kGuidance, "Guiding Information");
  console.PlaceWindow(Window::kGuidance, 20, 0, g.TEXTROWS - 5, g.TEXTCOLS - 23);
  console.SetTitle(Window::kGraphics, "Graphics Window");
  console.PlaceWindow(Window::kGraphics, 0, 4, g.TEXTROWS - 9, g.TEXTCOLS - 23);
  console.Clear(Window::kGraphics);
  console.Focus(Window::kDialogue);
}

// Sizes are multiplied in 64 bits before allocation so that no product wraps around.
template <typename Array>
bool Allocate1D(Array& array, long long n) {
  if (n > INT32_MAX) return false;
  return array.Allocate(static_cast<int>(n));
}

template <typename Array>
bool Allocate2D(Array& array, long long n1, long long n2) {
  if (n1 > INT32_MAX || n2 > INT32_MAX) return false;
  return array.Allocate(static_cast<int>(n1), static_cast<int>(n2));
}

void AllocationFailed(EngineContext& context) {
  ShowMessage(context, 15);
  EndSession(context, kExitFatalInput);
}

// Group 1: the system table, sized by SETTINGS.LOG. The display arrays wait for NDSP.
void AllocateSystemTable(EngineContext& context) {
  if (!Allocate2D(context.arrays.SYSTAB, context.sizes.ITEMS, kSystemTableColumns)) {
    AllocationFailed(context);
  }
}

void AllocateBeamArrays(EngineContext& context) {
  EngineSizes& s = context.sizes;
  EngineArrays& a = context.arrays;
  s.NDIMR = s.RAYTRACE ? s.NDIM : 1;
  // NDIM may be as large as SETTINGS.LOG allows: a work size beyond int fails as allocation.
  const long long nwork = 6LL * s.NDIM + 150;
  s.NWORK = static_cast<int>(std::min<long long>(nwork, INT32_MAX));
  const bool ok = AllocateDisplayArrays(a, s.NDSP) && Allocate1D(a.IWORK, nwork) &&
                  Allocate1D(a.WORK, nwork) && Allocate2D(a.AX, s.NDIM, s.NDIM) &&
                  Allocate2D(a.AY, s.NDIM, s.NDIM) && Allocate2D(a.BX, s.NDIMR, s.NDIMR) &&
                  Allocate2D(a.BY, s.NDIMR, s.NDIMR) && Allocate2D(a.AZ, s.NDIM, s.NDIM) &&
                  Allocate2D(a.WRKY, s.NDIM, s.NDIM) && a.LINEBUF.Allocate(s.NDIM);
  if (!ok) AllocationFailed(context);
}

void WriteSizesGuidance(EngineContext& context) {
  Console& console = *context.io.console;
  console.Focus(Window::kGuidance);
  if (!console.ShowsGuidance()) return;  // nobody would read it: not composed
  const std::string text = FormatRecord(
      "5X, 69(\"_\") /"
      " 5X, \"Linear dimensions of the main array, NDIM, and of the display array,\" /"
      " 5X, \"NDSP, must be set prior to program execution. (Upper bounds on these\" /"
      " 5X, \"parameters are presently NDIM = \", I4, \" and NDSP = \", I3, \".) Also, disabling\" "
      "/"
      " 5X, \"the ray-trace features of LUMAVERT will help reduce allocated memory\" /"
      " 5X, \"by about 30%. If you intend to use any ray-trace options during the\" /"
      " 5X, \"session you must enable ray-tracing at this point, otherwise disable\" /"
      " 5X, \"this feature to save memory.\" / /"
      " 5X, \"In the non-interactive mode you may choose to STEP or ZOOM through\" /"
      " 5X, \"COMMAND.DAT. With the first option the program will pause at the end\" /"
      " 5X, \"of each screen and sound a tone. You must then press RETURN in order\" /"
      " 5X, \"to continue.\" / 5X, 69(\"_\")",
      {context.sizes.NDIM0, context.sizes.NDSP0});
  console.WriteRecord(Window::kGuidance, text);
}

// A wrong mode or size argument brings up the Initial Settings form. When nobody can correct
// it, the form would run on its defaults (or in Interactive mode, recording over the user's
// COMMAND.DAT): the run ends before anything is written, naming the argument. So does a Step or
// Zoom run over a working subdirectory that is missing, has no COMMAND.DAT or cannot be written,
// and any run whose argument 1 names no folder at all (`..`). A folder that another engine holds
// ends any run given its folders, at a terminal too: its session could not begin when its turn
// came, and the folders after it would never be reached.
void RefuseUnrunnableArguments(EngineContext& context, const std::vector<std::string>& args) {
  if (args.empty()) return;
  std::optional<std::string> fault;
  if (!context.io.console->CanCorrectForms()) {
    EngineSizes sizes = context.sizes;
    MODES modes = context.modes;
    const CommandLineResult parsed = ParseCommandLine(args, sizes.NDIM0, sizes.NDSP0, sizes, modes);
    // Without a folder nothing else can matter: that is told first.
    fault = NoWorkingDirectoryNamed(args[0]);
    if (!fault && !parsed.fault.empty()) fault = parsed.fault;
    if (!fault && !modes.INTERACTIVE) {
      // Step and Zoom read every session's COMMAND.DAT: a name that has none would be created
      // and its session ended at once, after the sessions before it had run.
      fault = UnusableBatchDirectory(StartDirectory(context), args[0]);
    }
  }
  if (!fault) fault = HeldWorkingDirectory(StartDirectory(context), args[0]);
  if (!fault) return;
  ReportOnStandardError(*fault);
  std::vector<std::string> names = SplitWorkingDirectoryNames(args[0]);
  if (names.size() > kMaxWorkingDirectories) names.resize(kMaxWorkingDirectories);
  if (const std::optional<std::string> notRun = FoldersNotRun(names); notRun && names.size() > 1) {
    ReportOnStandardError(*notRun);
  }
  throw SessionEnded(kExitFatalInput);
}

void StartUp(EngineContext& context, const std::vector<std::string>& args) {
  context.units = {20, 30, 40};
  context.main.JUMPCOUNT = 0;
  context.main.DIRINDEX = 1;
  context.beamst.NVIRON = 1.0f;
  context.geosys.SYSNAME = "    ";
  context.modes.MANUALSTART = args.empty();
  SetUpWindows(context);

  const FixedParameters fixed = ReadSettingsLog(context.sessdir.STARTDIR);
  EngineSizes& sizes = context.sizes;
  sizes.NDIM0 = fixed.NDIM0;
  sizes.NDSP0 = fixed.NDSP0;
  sizes.ITEMS = fixed.ITEMS;
  sizes.LAYER = fixed.LAYER;
  sizes.JUMPS = fixed.JUMPS;
  RefuseUnrunnableArguments(context, args);
  if (!fixed.fileFound && context.modes.MANUALSTART) ShowMessage(context, 14);
  AllocateSystemTable(context);

  Console& console = *context.io.console;
  WriteBanner(console);
  for (const std::string& note : fixed.notes) {
    console.WriteRecord(Window::kDialogue, "     " + note);
    context.io.files->runNotes.push_back("     " + note);
  }
  if (!context.sessdir.STARTDIR.empty()) {
    console.WriteRecord(Window::kDialogue, "");
    console.WriteRecord(Window::kDialogue, "     Current Directory: " + context.sessdir.STARTDIR);
    console.WriteRecord(Window::kDialogue, "");
  }
  if (context.modes.MANUALSTART) ShowMessage(context, 13);
  ShowMessage(context, 19);
  console.Focus(Window::kDialogue);

  ChooseWorkingDirectories(context, args);
  context.sessdir.HOME = context.main.DIRLIST[0];
  if (context.modes.MANUALSTART) ShowHomeDirectoryNote(context);
  WriteSizesGuidance(context);

  const CommandLineResult parsed =
      ParseCommandLine(args, sizes.NDIM0, sizes.NDSP0, sizes, context.modes);
  for (int message : parsed.messages) ShowMessage(context, message);
  if (!parsed.settled) ShowInitialSettingsDialog(context);
  console.Focus(Window::kDialogue);
  AllocateBeamArrays(context);
}

// Ends the run after a failure that has no message of its own: it is told in the dialogue
// window, SESSION.DAT (unless that is the file that failed) and the standard error stream, then
// the files are closed in order. `lineOpen`: a prompt still waits for its answer on the
// dialogue's last line.
int EndAfterFailure(EngineContext& context, const std::string& what, bool lineOpen = false) {
  const std::string record = "     Error: " + what;
  if (context.io.console != nullptr) {
    if (lineOpen) context.io.console->Write(Window::kDialogue, "\n");
    context.io.console->WriteRecord(Window::kDialogue, record);
  }
  SetFatalReason(context, what);
  try {
    LogRecord(context, record);
  } catch (const FileError&) {
    // The log has just failed; its reason is the one reported above or the next one.
  }
  if (const std::optional<std::string> broken = BrokenSessionFile(context);
      broken && *broken != what) {
    TellOnStandardError(context, *broken);
  }
  try {
    EndSession(context, kExitFatalInput);
  } catch (const SessionEnded& ended) {
    return ended.status();
  }
}

// Ends the run after a stop signal: the reason goes to the dialogue window, SESSION.DAT and the
// standard error stream, and the files are closed in order (a file being written to a temporary
// name has been removed on the way here).
int EndAfterStop(EngineContext& context, int signal, bool lineOpen) {
  TakeStopSignal();
  const std::string reason = "Stopped by " + SignalName(signal) + "; the run ends here";
  if (context.io.console != nullptr) {
    if (lineOpen) context.io.console->Write(Window::kDialogue, "\n");
    context.io.console->WriteRecord(Window::kDialogue, "     " + reason);
  }
  SetFatalReason(context, reason);
  try {
    LogRecord(context, "");
    LogRecord(context, "     " + reason);
  } catch (const FileError&) {
    // The end block is still tried; the log's own failure is reported there.
  }
  try {
    EndSession(context, StoppedExitStatus(signal));
  } catch (const SessionEnded& ended) {
    return ended.status();
  }
}

}  // namespace

int RunEngine(const std::vector<std::string>& args, Console& console,
              const EngineServices& services, const std::filesystem::path& startDirectory) {
  auto context = std::make_unique<EngineContext>();
  SessionFiles files;
  context->io.console = &console;
  context->io.files = &files;
  context->sessdir.STARTDIR = startDirectory.string();
  try {
    StartUp(*context, args);
    RunSessions(*context, services);
  } catch (const SessionEnded& ended) {
    return ended.status();
  } catch (const RunStopped& stopped) {
    return EndAfterStop(*context, stopped.signal(), true);
  } catch (const EndOfInput& error) {
    // A closed window or a keyboard read cut short by a stop signal.
    if (const int signal = TakeStopSignal()) return EndAfterStop(*context, signal, true);
    return EndAfterFailure(*context, error.what(), true);
  } catch (const FileError& error) {
    return EndAfterFailure(*context, error.what());
  } catch (const UnexpectedOptionResult& error) {
    console.WriteRecord(Window::kDialogue, std::string("     Internal error: ") + error.what());
    return kExitInternal;
  }
}

}  // namespace lumavert
