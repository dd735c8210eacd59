#include "engine/core/run_engine.h"

#include <gtest/gtest.h>

#include "engine/core/session_files.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {

// SETTINGS.LOG may allow a main array far beyond memory. Such a size typed at Initial Settings
// ends the run with the allocation message; the work arrays' length (six times NDIM) no longer
// overflows int on the way there.
TEST(RunEngineStartUp, MainArrayBeyondIntWorkSizeEndsAsFailedAllocation) {
  testing::TempDir dir;
  dir.Write("SETTINGS.LOG", std::string(59, '.') + "NDIM0 =400000000\r\n");
  dir.Write("RUN/COMMAND.DAT", "");
  testing::ScriptedTerminal terminal("1000=400000000\n\n");
  const int status = RunEngine({"RUN"}, terminal.console, EngineServices{}, dir.path());
  EXPECT_EQ(status, kExitFatalInput) << terminal.Dialogue() << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Unacceptable Array Dimensions"), std::string::npos)
      << terminal.Screen();
}

}  // namespace
}  // namespace lumavert
