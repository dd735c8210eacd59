// One command file run through the engine binary and judged by its exit status and SESSION.DAT:
// the case type of the tables that run a file with one slip in it, and the run that checks it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {

struct CommandFileCase {
  std::string name;
  std::string commands;             // RUN/COMMAND.DAT
  int status;                       // the exit status the run ends with
  std::vector<std::string> logged;  // parts of SESSION.DAT, in order
};

inline void PrintTo(const CommandFileCase& c, std::ostream* out) { *out << c.name; }

// Runs the case's file in `dir` (ZOOM 256 101 NoRays unless `rays` says UseRays) and checks its
// status, the parts of its SESSION.DAT, the end block and (as ReadSessionLog does for every log)
// that no value is logged as asterisks; returns SESSION.DAT.
inline std::string RunCommandFileCase(const CommandFileCase& c, TempDir& dir,
                                      const std::string& rays = "NoRays") {
  dir.Write("RUN/COMMAND.DAT", c.commands);
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "256", "101", rays});
  const std::string log = ReadSessionLog(dir, "RUN");
  EXPECT_EQ(run.exitStatus, c.status) << log << run.err;
  ExpectInOrder(log, c.logged);
  ExpectEndBlock(log, c.status);
  return log;
}

}  // namespace lumavert::testing
