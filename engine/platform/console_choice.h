// Which console backend a run uses: the desktop windows or the terminal. LUMAVERT_CONSOLE
// chooses ("desktop" or "terminal"); unset, the windows are used when a display is there
// (DISPLAY or WAYLAND_DISPLAY) and QT_QPA_PLATFORM does not ask for the off-screen platform.
// A desktop request without a display falls back to the terminal with a note saying so; with
// QT_QPA_PLATFORM=offscreen the desktop is drawn off screen, as its tests need.
#pragma once

#include <functional>
#include <string>

namespace lumavert {

enum class ConsoleBackend { kTerminal, kDesktop };

struct ConsoleChoice {
  ConsoleBackend backend = ConsoleBackend::kTerminal;
  std::string note;  // why a request was not followed; empty when it was
};

// `environment` gives a variable's value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

ConsoleChoice ChooseConsoleBackend(const EnvironmentLookup& environment);

}  // namespace lumavert
