// LUMAVERT engine entry point: builds the console and the option dispatch table, then runs the
// engine from the current directory.
#include <clocale>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/option_table.h"
#include "engine/platform/terminal_console.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/fftw_wisdom.h"

namespace {

// Recomputes the beam statistics and logs the status block when a beam was present. A wisdom
// file the option's first transform could not use is noted first.
void RecomputeStatistics(lumavert::EngineContext& context) {
  for (const std::string& note : lumavert::TakeFftwWisdomNotes()) {
    lumavert::LogRecord(context, note);
  }
  if (!lumavert::ComputeBeamStatistics(context)) return;
  for (const std::string& record :
       lumavert::BeamStatusBlock(context.mesh, context.beamst, context.bstats)) {
    lumavert::LogRecord(context, record);
  }
}

lumavert::EngineServices MakeServices() {
  lumavert::EngineServices services;
  services.computeBeamStatistics = RecomputeStatistics;
  services.options = lumavert::EngineOptionTable();
  return services;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  // A file that reaches the size limit fails its write, which the engine reports and survives,
  // instead of killing the program with its files half closed.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> status = lumavert::AnswerDashArguments(args, std::cout, std::cerr)) {
    return *status;
  }
  std::error_code error;
  std::filesystem::path start = std::filesystem::current_path(error);
  if (error) start.clear();
  lumavert::KeepFftwWisdom(lumavert::FftwWisdomFileFromEnvironment());
  auto console = lumavert::TerminalConsole::FromEnvironment();
  return lumavert::RunEngine(args, *console, MakeServices(), start);
}
