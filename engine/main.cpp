// LUMAVERT engine entry point: builds the console (the desktop windows when a display is there,
// else the terminal) and the option dispatch table, then runs the engine from the current
// directory. The program links no GUI library: the desktop windows are a module opened here when
// they are chosen, and without it the run stays at the terminal.
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/option_table.h"
#include "engine/platform/console_choice.h"
#include "engine/platform/runtime_modules.h"
#include "engine/platform/stop_signals.h"
#include "engine/platform/terminal_console.h"
#include "engine/waveoptics/fftw_wisdom.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  // A file that reaches the size limit fails its write, which the engine reports and survives,
  // instead of killing the program with its files half closed.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ctrl+C, a kill or a lost terminal end the run through its end block (status 128 + signal).
  lumavert::InstallStopHandlers();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> status = lumavert::AnswerDashArguments(args, std::cout, std::cerr)) {
    return *status;
  }
  std::error_code error;
  std::filesystem::path start = std::filesystem::current_path(error);
  if (error) start.clear();
  lumavert::KeepFftwWisdom(lumavert::FftwWisdomFileFromEnvironment());
  const lumavert::ConsoleChoice choice = lumavert::ChooseConsoleBackend(std::getenv);
  if (!choice.note.empty()) std::cerr << choice.note << "\n";
  if (choice.backend == lumavert::ConsoleBackend::kDesktop) {
    std::string problem;
    if (lumavert::DesktopModuleEntry* runOnDesktop = lumavert::LoadDesktopBackend(problem)) {
      return runOnDesktop([&](lumavert::Console& console) {
        return lumavert::RunEngine(args, console, lumavert::EngineProgramServices(), start);
      });
    }
    std::cerr << "LUMAVERT: the desktop windows cannot be opened, for their module cannot be "
                 "loaded ("
              << problem << "); the terminal is used\n";
  }
  auto console = lumavert::TerminalConsole::FromEnvironment();
  return lumavert::RunEngine(args, *console, lumavert::EngineProgramServices(), start);
}
