// The engine starts, greets with its banner and ends cleanly without a display.
#include <gtest/gtest.h>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

TEST(EngineStart, PrintsBannerWithVersion) {
  TempDir dir;
  const EngineRun run = RunEngine(dir.path(), {});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("$$$  LUMAVERT  7.9  $$$"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lumavert::testing
