// The engine binary run in Zoom mode on a hand-written COMMAND.DAT, with the numbers of every
// status block that SESSION.DAT holds (one after each recomputation of the beam statistics).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

struct StatusBlock {
  double lmax = 0, cenx = 0, ceny = 0, diam = 0, xpower = 0, ypower = 0, curvature = 0;
};

// The number that follows `key` after position `from`; NaN when there is none.
inline double NumberAfter(const std::string& text, std::size_t from, const std::string& key) {
  const std::size_t at = text.find(key, from);
  return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size(), 12));
}

inline std::vector<StatusBlock> StatusBlocks(const std::string& log) {
  std::vector<StatusBlock> blocks;
  for (std::size_t at = log.find("NMAX="); at != std::string::npos;
       at = log.find("NMAX=", at + 1)) {
    blocks.push_back({NumberAfter(log, at, "LMAX="), NumberAfter(log, at, "(X="),
                      NumberAfter(log, at, ",Y="), NumberAfter(log, at, "DIAM="),
                      NumberAfter(log, at, "XPOWER="), NumberAfter(log, at, "YPOWER="),
                      NumberAfter(log, at, "Curvature=")});
  }
  return blocks;
}

// The text of the last status block, from "NMAX=" up to the environment's index, for comparing
// two runs; empty when the log holds none.
inline std::string LastStatusText(const std::string& log) {
  const auto at = log.rfind("NMAX=");
  const auto end = log.find("(Environment's", at);
  return at == std::string::npos || end == std::string::npos ? "" : log.substr(at, end - at);
}

struct ZoomRun {
  EngineRun engine;
  std::string log;  // SESSION.DAT
  std::vector<StatusBlock> blocks;
  bool hasSignals = false;
  std::string signals;  // SIGNALS.DAT, when the session kept one
};

// Runs "LUMAVERT RUN ZOOM 256 101 NoRays" on `commandFile` as RUN/COMMAND.DAT.
inline ZoomRun RunZoomSession(const std::string& commandFile) {
  TempDir dir;
  dir.Write("RUN/COMMAND.DAT", commandFile);
  ZoomRun run;
  run.engine = RunEngine(dir.path(), {"RUN", "ZOOM", "256", "101", "NoRays"});
  run.log = dir.Read("RUN/SESSION.DAT");
  run.blocks = StatusBlocks(run.log);
  run.hasSignals = dir.Exists("RUN/SIGNALS.DAT");
  run.signals = dir.Read("RUN/SIGNALS.DAT");
  return run;
}

}  // namespace lumavert::testing
