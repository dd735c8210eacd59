// LUMAVERT engine entry point: builds the console and the option dispatch table, then runs the
// engine from the current directory.
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/run_engine.h"
#include "engine/core/session_files.h"
#include "engine/option_table.h"
#include "engine/platform/terminal_console.h"
#include "engine/waveoptics/beam_statistics.h"

namespace {

// Recomputes the beam statistics and logs the status block when a beam was present.
void RecomputeStatistics(lumavert::EngineContext& context) {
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
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code error;
  std::filesystem::path start = std::filesystem::current_path(error);
  if (error) start.clear();
  auto console = lumavert::TerminalConsole::FromEnvironment();
  return lumavert::RunEngine(args, *console, MakeServices(), start);
}
