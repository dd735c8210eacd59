/*
 * Picks the backend from four environment variables, read through the caller's lookup. A known
 * request is settled first; an unknown one leaves a note and falls through to the choice by
 * display.
 */
#include "engine/platform/console_choice.h"

#include <string_view>

namespace lumavert {
namespace {

// An empty variable counts as unset, so DISPLAY="" is no display.
bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

ConsoleChoice ChooseConsoleBackend(const EnvironmentLookup& environment) {
  const bool display = IsSet(environment("DISPLAY")) || IsSet(environment("WAYLAND_DISPLAY"));
  const char* platform = environment("QT_QPA_PLATFORM");
  // A prefix test, because Qt allows options after the platform's name, as in
  // "offscreen:key=value".
  const bool offscreen = IsSet(platform) && std::string_view(platform).starts_with("offscreen");
  const char* requested = environment("LUMAVERT_CONSOLE");
  const std::string_view request = IsSet(requested) ? requested : "";

  ConsoleChoice choice;
  if (request == "terminal") return choice;
  if (request == "desktop") {
    if (display || offscreen) {
      choice.backend = ConsoleBackend::kDesktop;
    } else {
      choice.note =
          "LUMAVERT_CONSOLE=desktop: no display (DISPLAY or WAYLAND_DISPLAY) to open the windows "
          "on; the terminal is used";
    }
    return choice;
  }
  if (!request.empty()) {
    choice.note = "LUMAVERT_CONSOLE=" + std::string(request) +
                  " is neither desktop nor terminal; the console is chosen as if it were unset";
  }
  // Without a request, offscreen outweighs a display: DISPLAY=:0 with offscreen gives the
  // terminal.
  if (display && !offscreen) choice.backend = ConsoleBackend::kDesktop;
  return choice;
}

}  // namespace lumavert
