// The engine binary run in Zoom mode on a hand-written COMMAND.DAT, with the numbers of every
// status block that SESSION.DAT holds (one after each recomputation of the beam statistics).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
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
  std::string signalsText;  // SIGNALS.DAT, when the session kept one
};

// Whether a run ended with status 0 and its log holds status blocks: `count` of them when given,
// else at least one. A failure shows the dialogue or the log.
inline ::testing::AssertionResult Ran(const ZoomRun& run,
                                      std::optional<std::size_t> count = std::nullopt) {
  if (run.engine.exitStatus != 0) {
    return ::testing::AssertionFailure() << "exit status " << run.engine.exitStatus << "\n"
                                         << run.engine.out;
  }
  if (count ? run.blocks.size() != *count : run.blocks.empty()) {
    return ::testing::AssertionFailure() << run.blocks.size() << " status blocks\n" << run.log;
  }
  return ::testing::AssertionSuccess();
}

// ASSERT_RAN(run) or ASSERT_RAN(run, count): stops the test unless Ran holds.
#define ASSERT_RAN(...) ASSERT_TRUE(::lumavert::testing::Ran(__VA_ARGS__))

// The status block that ends the log; nothing when the log holds none.
inline std::optional<StatusBlock> LastStatusBlock(const std::string& log) {
  const std::vector<StatusBlock> blocks = StatusBlocks(log);
  if (blocks.empty()) return std::nullopt;
  return blocks.back();
}

// Runs LUMAVERT with `args` on `commandFile` as COMMAND.DAT of the working subdirectory args[0]
// in a fresh directory. `inspect`, when given, sees that subdirectory before it is removed.
inline ZoomRun RunSession(
    const std::string& commandFile, const std::vector<std::string>& args,
    const std::function<void(const std::filesystem::path& workDir)>& inspect = nullptr) {
  TempDir dir;
  const std::string work = args.at(0);
  dir.Write(work + "/COMMAND.DAT", commandFile);
  ZoomRun run;
  run.engine = RunEngineBinary(dir.path(), args);
  run.log = ReadSessionLog(dir, work);
  run.blocks = StatusBlocks(run.log);
  run.hasSignals = dir.Exists(work + "/SIGNALS.DAT");
  run.signalsText = dir.Read(work + "/SIGNALS.DAT");
  if (inspect) inspect(dir / work);
  return run;
}

struct SignalRecord {
  int id = 0;
  double value = 0, tag1 = 0, tag2 = 0;
};

// The records of SIGNALS.DAT (as PSIG prints them), read by their columns.
inline std::vector<SignalRecord> SignalRecords(const std::string& text) {
  std::vector<SignalRecord> records;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() != 68 || line.substr(0, 5) != "     " || !std::isdigit(line[6])) continue;
    records.push_back({std::stoi(line.substr(5, 2)), std::stod(line.substr(11, 16)),
                       std::stod(line.substr(33, 16)), std::stod(line.substr(52, 16))});
  }
  return records;
}

// The printed signals of a run by their IDs.
inline std::map<int, double> Signals(const ZoomRun& run) {
  std::map<int, double> values;
  for (const SignalRecord& r : SignalRecords(run.signalsText)) values[r.id] = r.value;
  return values;
}

// Runs "LUMAVERT RUN ZOOM 256 101 NoRays" on `commandFile` as RUN/COMMAND.DAT.
inline ZoomRun RunZoomSession(const std::string& commandFile) {
  return RunSession(commandFile, {"RUN", "ZOOM", "256", "101", "NoRays"});
}

}  // namespace lumavert::testing
