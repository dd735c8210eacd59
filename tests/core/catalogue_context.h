// An engine context for tests of what the engine tells its user: a scripted terminal that
// counts as a real terminal (so the tone shows as BEL) and an in-memory SESSION.DAT.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_log.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert::testing {

enum class SpeakMode { kInteractive, kStep, kZoom };

inline std::string SpeakModeName(SpeakMode mode) {
  return mode == SpeakMode::kInteractive ? "Interactive"
         : mode == SpeakMode::kStep      ? "Step"
                                         : "Zoom";
}

class SpeakingContext {
 public:
  explicit SpeakingContext(SpeakMode mode, const std::string& keys = "")
      : terminal(keys, /*atTerminal=*/true) {
    context.modes.INTERACTIVE = mode == SpeakMode::kInteractive;
    context.modes.RECORDING = mode == SpeakMode::kInteractive;
    context.modes.STEP = mode == SpeakMode::kStep;
    context.modes.ATTENDED = mode != SpeakMode::kZoom;
    context.io.console = &terminal.console;
    context.io.sessionLog = &log;
  }

  bool Toned() const { return terminal.Screen().find('\a') != std::string::npos; }
  bool BoxShown() const { return terminal.Screen().find("+--[") != std::string::npos; }

  ScriptedTerminal terminal;
  MemorySessionLog log;
  EngineContext context;
};

// The guidance window's text after the messages `ids`, shown in order to an attending user.
inline std::string GuidanceOf(std::initializer_list<int> ids) {
  SpeakingContext t(SpeakMode::kStep);
  for (int id : ids) ShowMessage(t.context, id);
  return t.terminal.Guidance();
}

}  // namespace lumavert::testing
