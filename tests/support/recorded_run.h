// An Interactive run of the engine's session loop in-process, recorded in the working
// subdirectory W1 of a temporary directory, with a scripted keyboard.
#pragma once

#include <string>

#include "engine/core/main_menu.h"
#include "engine/core/run_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

struct InteractiveRun {
  int status = -1;
  std::string recorded;  // COMMAND.DAT with the volatile parts masked
  std::string dialogue;  // the dialogue window, then the message boxes
};

// The first two answers close the "no COMMAND.DAT" box and the Initial Settings dialog, so
// `answers` starts at the first option word.
inline InteractiveRun RunRecordedInteractive(const EngineServices& services,
                                             const std::string& answers) {
  TempDir dir;
  ScriptedTerminal terminal("\n\n" + answers);
  InteractiveRun run;
  run.status = lumavert::RunEngine({"W1"}, terminal.console, services, dir.path());
  run.recorded = MaskVolatile(dir.Read("W1/COMMAND.DAT"), dir.path());
  run.dialogue = terminal.Dialogue() + terminal.Screen();
  return run;
}

// A session that starts with the test option FILL, goes on past its empty-mesh warning, gives
// `answers` and quits.
inline InteractiveRun RunAfterTestBeam(const EngineServices& services, const std::string& answers) {
  return RunRecordedInteractive(services, "FILL\nOK\n" + answers + "QUIT\n");
}

}  // namespace lumavert::testing
