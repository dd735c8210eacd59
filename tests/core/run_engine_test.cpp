#include "engine/core/run_engine.h"

#include <gtest/gtest.h>

#include "engine/core/session_files.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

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

// At a terminal a Zoom run over a subdirectory without COMMAND.DAT gets the session's own
// message and end block (a run with nobody there is refused before it starts).
TEST(RunEngineStartUp, ZoomSessionWithoutCommandFileAtATerminalEndsWithItsMessage) {
  testing::TempDir dir;
  dir.Write("W1/.keep", "");
  testing::ScriptedTerminal terminal("\n\n\n\n", true);
  const int status = RunEngine({"W1", "ZOOM", "64", "101", "NoRays"}, terminal.console,
                               EngineServices{}, dir.path());
  EXPECT_EQ(status, kExitFatalInput) << terminal.Dialogue() << terminal.Screen();
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("The file COMMAND.DAT does not exist. LUMAVERT needs this file"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos)
      << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
