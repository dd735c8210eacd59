// An engine context for tests of the command-file readers, the parameter input and the control
// lines: a scripted terminal, an in-memory SESSION.DAT and a COMMAND.DAT held in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/session_files.h"
#include "engine/core/session_log.h"
#include "engine/platform/record_reader.h"
#include "tests/support/command_lines.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert::testing {

enum class RunMode { kInteractive, kStep, kZoom };

class CommandFileContext {
 public:
  explicit CommandFileContext(const std::string& commandText, RunMode mode = RunMode::kZoom,
                              const std::string& keys = "")
      : terminal(keys) {
    context.modes.INTERACTIVE = mode == RunMode::kInteractive;
    context.modes.RECORDING = mode == RunMode::kInteractive;
    context.modes.STEP = mode == RunMode::kStep;
    context.modes.ATTENDED = mode != RunMode::kZoom;
    context.io.console = &terminal.console;
    context.io.sessionLog = &log;
    context.io.files = &files;
    if (mode != RunMode::kInteractive) files.commands.emplace(RecordReader::FromText(commandText));
  }

  // Runs `read`; the exit status when it ended the run, nothing when it returned.
  std::optional<int> EndStatusOf(const std::function<void()>& read) {
    try {
      read();
    } catch (const SessionEnded& ended) {
      return ended.status();
    }
    return std::nullopt;
  }

  std::string Dialogue() const { return terminal.Dialogue(); }
  std::string Log() const {
    std::string text;
    for (const std::string& record : log.records) text += record + "\n";
    return text;
  }

  ScriptedTerminal terminal;
  MemorySessionLog log;
  SessionFiles files;
  EngineContext context;
};

}  // namespace lumavert::testing
