/*
 * Asks for an action and carries it out, going round again only after an inspection or an
 * interactive definition; other paths return whether the beam was replaced. The action functions
 * do the optical work, while the loop here keeps the recorded session in step with them. A block
 * that comes to nothing has its records taken back, two or three of them depending on whether the
 * action's key line was already written. After a completed definition a fresh heading is recorded,
 * since a block holds one action.
 */
#include "engine/rayoptics/geometric_optics_menu.h"

#include <string>

#include "common/text.h"
#include "engine/core/answer_check.h"
#include "engine/core/command_readers.h"
#include "engine/core/main_menu.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/rayoptics/incident_ray_trace.h"
#include "engine/rayoptics/system_definition.h"
#include "engine/rayoptics/system_input.h"
#include "engine/rayoptics/system_ray_probe.h"

namespace lumavert {
namespace {

constexpr int kBeamUnchanged = 1;
constexpr int kBeamReplaced = 0;
constexpr int kNoSystemToInspect = 1;
// Records GEOP takes back: the block's start and heading, and the action's key line.
constexpr int kBlockHeading = 2;
constexpr int kBlockWithAction = 3;

// A name of spaces alone means that no system is resident.
bool SystemResident(const EngineContext& context) { return !OnlySpaces(context.geosys.SYSNAME); }

const RecordReader& CommandFile(const EngineContext& context) {
  return *context.io.files->commands;
}

// The action word: typed until it is one of the four, or from the next key line of COMMAND.DAT,
// where only NSYS and TRAY (the latter with a resident system) are acceptable.
std::string AskAction(EngineContext& context) {
  Console& console = *context.io.console;
  for (;;) {
    console.WriteRecord(Window::kDialogue, "");
    console.Write(Window::kDialogue, "     Enter desired action (INSP/TRAY/NSYS/QUIT): ");
    if (!context.modes.INTERACTIVE) {
      const std::string word = ReadCommandText(context, 4);
      console.WriteRecord(Window::kDialogue, word);
      if (word != "NSYS" && word != "TRAY") EndNamingLine(context, CommandFile(context), 1212);
      if (word == "TRAY" && !SystemResident(context)) {
        EndNamingLine(context, CommandFile(context), 1214);
      }
      return word;
    }
    std::string word = console.ReadKeyboard().substr(0, 4);
    // Exactly four characters are compared: "TRAYS" is cut to "TRAY", and an empty answer becomes
    // four spaces.
    word.resize(4, ' ');
    if (NormalizeAnswer(context, word) != 0) continue;
    if (word == "INSP" || word == "TRAY" || word == "NSYS" || word == "QUIT") return word;
  }
}

void RecordNewBlock(EngineContext& context) {
  SessionFiles* files = context.io.files;
  if (!context.modes.RECORDING || files == nullptr || !files->recording) return;
  for (const std::string& record : BlockHeading("Geometric-optical system", "GEOP")) {
    files->recording->Write(record);
  }
}

// TRAY without rays to trace: the reason, then back to the main menu (Interactive) or the end of
// the run.
int TraceWithoutRays(EngineContext& context) {
  context.io.console->Clear(Window::kDialogue);
  ShowMessage(context, 1185);
  // Equal NDIM and NDIMR select message 85, any other pair 715.
  ShowMessage(context, context.sizes.NDIM == context.sizes.NDIMR ? 85 : 715);
  if (!context.modes.INTERACTIVE) EndNamingLine(context, CommandFile(context), 0);
  ShowMessage(context, 1195);
  // TRAY's key line has not been echoed yet at this point, so only the two heading records go.
  StepBackRecording(context, kBlockHeading);
  return kBeamUnchanged;
}

}  // namespace

int RunGeometricOpticsMenu(EngineContext& context) {
  Console& console = *context.io.console;
  // Interactively, with no system resident, the first pass skips the question and goes straight to
  // NSYS. The flag is set again below, so later passes ask.
  bool showMenu = !(context.modes.INTERACTIVE && !SystemResident(context));
  for (;;) {
    std::string action = "NSYS";
    if (showMenu) {
      if (context.modes.INTERACTIVE) {
        console.Clear(Window::kDialogue);
        ShowMessage(context, 1170);
        ShowMessage(context, 1171);
      }
      action = AskAction(context);
    }
    showMenu = true;
    if (action == "NSYS") {
      WriteEchoLine(context, "Define a new system", "A4", {action});
      const int result = DefineGeometricSystem(context);
      if (result == kImportAbandoned) {
        StepBackRecording(context, kBlockWithAction);
        return kBeamUnchanged;
      }
      // Unlike an abandoned import, this exit leaves the recorded block in place.
      if (result == kRowLimitReached) return kBeamUnchanged;
      if (!context.modes.INTERACTIVE) {
        // Keeps the range of command-file records that hold the definition, from the option's line
        // to the record just read.
        context.geosys.DEFFIRST = context.main.OPTIONLINE;
        context.geosys.DEFLAST = CommandFile(context).RecordNumber();
      }
      // If the user then quits, this heading is what the two-record step back removes.
      RecordNewBlock(context);
      if (context.modes.INTERACTIVE) continue;
      ShowMessage(context, 1195);
      return kBeamUnchanged;
    }
    if (action == "INSP") {
      if (InspectGeoSystem(context) == kNoSystemToInspect) {
        StepBackRecording(context, kBlockHeading);
        return kBeamUnchanged;
      }
      continue;
    }
    if (action == "TRAY") {
      // Tested before the echo, because TraceWithoutRays counts on the key line being absent.
      if (!context.beamst.RAYSON) return TraceWithoutRays(context);
      WriteEchoLine(context, "Trace all incident rays", "A4", {action});
      if (TraceAllIncidentRays(context) == kBeamUnchanged) {
        StepBackRecording(context, kBlockWithAction);
        return kBeamUnchanged;
      }
      return kBeamReplaced;
    }
    // Only QUIT gets here.
    ShowMessage(context, 1195);
    StepBackRecording(context, kBlockHeading);
    return kBeamUnchanged;
  }
}

}  // namespace lumavert
