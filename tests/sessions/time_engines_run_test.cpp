// scripts/time-engines as the README gives it: two engine binaries, each named, timed on whole
// runs of the options asked for; every case runs to status 0 and the table compares them.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(TimeEngines, ComparesTwoBinariesOnWholeRunsOfEachOption) {
  TempDir dir;
  EngineRunOptions options;
  options.binary = "/usr/bin/python3";
  const std::string engine = LUMAVERT_ENGINE_BINARY;
  const EngineRun run = RunEngineBinary(
      dir.path(),
      {LUMAVERT_SOURCE_DIR "/scripts/time-engines", "--points", "128", "--rounds", "1", "--case",
       "beam", "--case", "PFOC APRX", "old=" + engine, "new=" + engine},
      "", options);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // A case that ends otherwise than with status 0 is reported on stderr and left out.
  EXPECT_EQ(run.err.find("status"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("| case | old | new | new/old |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("| beam | "), std::string::npos) << run.out;
  // The option's own cost, the run less BEAM alone, stands beside each whole run.
  EXPECT_NE(run.out.find("| PFOC APRX | "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(") | "), std::string::npos) << run.out;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
