// Started without arguments and without a keyboard, the engine greets, asks for a working
// subdirectory, finds no answer and ends: it never waits for ever.
#include <gtest/gtest.h>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(EngineStart, BannerThenEndOfInputAtTheSubdirectoryPromptEndsTheRun) {
  TempDir dir;
  const EngineRun run = RunEngineBinary(dir.path(), {});
  EXPECT_EQ(run.exitStatus, 3) << run.err;  // cancelled: nobody is there to name a folder
  EXPECT_NE(run.out.find("$$$  LUMAVERT  7.9  $$$"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Current Directory: " + dir.path().string()), std::string::npos);
  EXPECT_NE(run.out.find("Enter the name of a working subdirectory (XXXX): "), std::string::npos);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
