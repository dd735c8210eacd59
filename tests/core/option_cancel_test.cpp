// The step-back contract, run through the real session loop with a test option: an option that
// is cancelled after it recorded its answers leaves no trace of its block in COMMAND.DAT.
#include <gtest/gtest.h>

#include "engine/core/main_menu.h"
#include "engine/core/parameter_input.h"
#include "engine/core/run_engine.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Asks a distance and whether to go on; "N" cancels the whole block.
int TestOption(EngineContext& context) {
  RecordedBlock block(context);
  ReadReal(context, {.prompt = "     Distance: ", .echo = "Distance"});
  const std::string go = ReadKeyword(
      context, {.prompt = "     Go on (Y/N)? ", .echo = "Go on", .check = IsOneOf("YN")}, 1);
  if (go == "Y") return 1;
  block.Cancel();
  return 2;
}

EngineServices TestServices() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext&) {};
  services.options = {{"TEST", "Test option", ResultGroup::kA, TestOption}};
  return services;
}

// "OK" in the answers goes on past the empty-mesh warning.
InteractiveRun RunInteractive(const std::string& answers) {
  return RunRecordedInteractive(TestServices(), answers);
}

TEST(OptionCancel, CancelledBlockLeavesNoTraceInTheRecording) {
  const InteractiveRun quitOnly = RunInteractive("QUIT\n");
  const InteractiveRun cancelled = RunInteractive("TEST\nOK\n2.5\nx\nN\nQUIT\n");
  const InteractiveRun done = RunInteractive("TEST\nOK\n2.5\nY\nQUIT\n");
  ASSERT_EQ(quitOnly.status, 0) << quitOnly.dialogue;
  ASSERT_EQ(cancelled.status, 0) << cancelled.dialogue;
  ASSERT_EQ(done.status, 0) << done.dialogue;
  EXPECT_EQ(cancelled.recorded, quitOnly.recorded);
  const auto second =
      cancelled.dialogue.find("Go on (Y/N)? ", cancelled.dialogue.find("Go on") + 1);
  EXPECT_NE(second, std::string::npos) << "a refused letter asks again: " << cancelled.dialogue;
  // The same answers not cancelled do record the block, so the comparison above means something.
  EXPECT_NE(done.recorded.find("             Test option: TEST"), std::string::npos)
      << done.recorded;
  EXPECT_NE(done.recorded.find("                   Go on: Y"), std::string::npos) << done.recorded;
}

TEST(OptionCancel, EndOfKeyboardInputAtAnOptionPromptEndsTheRun) {
  const InteractiveRun run = RunInteractive("TEST\nOK\n");
  EXPECT_EQ(run.status, 1) << run.dialogue;
  EXPECT_NE(run.dialogue.find("End of keyboard input"), std::string::npos) << run.dialogue;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
