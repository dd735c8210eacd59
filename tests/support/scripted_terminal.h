// A terminal console whose keyboard is a script and whose windows are strings, for tests of
// everything that speaks to the user. Header only: users link lumavert_platform themselves.
#pragma once

#include <sstream>
#include <string>

#include "engine/platform/terminal_console.h"

namespace lumavert::testing {

struct ScriptedTerminal {
  explicit ScriptedTerminal(const std::string& keys, bool atTerminal = false, FrameSize frame = {})
      : keyboard(keys), console(Streams(atTerminal, frame)) {}

  std::string Dialogue() const { return dialogue.str(); }
  std::string Guidance() const { return guidance.str(); }
  std::string Screen() const { return screen.str(); }

  std::istringstream keyboard;
  std::ostringstream dialogue;
  std::ostringstream guidance;
  std::ostringstream screen;
  TerminalConsole console;

 private:
  TerminalStreams Streams(bool atTerminal, FrameSize frame) {
    TerminalStreams streams;
    streams.frame = frame;
    streams.keyboard = &keyboard;
    streams.dialogue = &dialogue;
    streams.guidance = &guidance;
    streams.screen = &screen;
    streams.keyboardIsTerminal = atTerminal;
    streams.screenIsTerminal = atTerminal;
    streams.noWait = true;
    return streams;
  }
};

}  // namespace lumavert::testing
