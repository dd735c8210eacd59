#include "engine/core/command_line.h"

#include <gtest/gtest.h>

#include "engine/core/working_directories.h"
#include "engine/platform/console.h"
#include "tests/support/scripted_terminal.h"

namespace lumavert {
namespace {

struct CommandLineCase {
  std::vector<std::string> args;
  int ndim0;
  bool settled;
  int ndim, ndsp;
  bool raytrace, interactive, recording, step, attended;
  std::vector<int> messages;
};

class ParseCommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ParseCommandLineTest, SettlesModeSizesAndRays) {
  const CommandLineCase& c = GetParam();
  EngineSizes sizes;
  MODES modes;
  modes.MANUALSTART = c.args.empty();
  const CommandLineResult result = ParseCommandLine(c.args, c.ndim0, 150, sizes, modes);
  EXPECT_EQ(result.settled, c.settled);
  EXPECT_EQ(modes.MANUALSTART, !c.settled);
  EXPECT_EQ(sizes.NDIM, c.ndim);
  EXPECT_EQ(sizes.NDSP, c.ndsp);
  EXPECT_EQ(sizes.RAYTRACE, c.raytrace);
  EXPECT_EQ(modes.INTERACTIVE, c.interactive);
  EXPECT_EQ(modes.RECORDING, c.recording);
  EXPECT_EQ(modes.STEP, c.step);
  EXPECT_EQ(modes.ATTENDED, c.attended);
  EXPECT_EQ(result.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        // args, NDIM0, settled, NDIM, NDSP, rays, interactive, recording, step, attended, msgs
        CommandLineCase{{"WORK1", "ZOOM", "512", "150", "NORAYS"},
                        1024,
                        true,
                        512,
                        150,
                        false,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "zoom", "256", "101", "NoRays"},
                        1024,
                        true,
                        256,
                        101,
                        false,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "ZOOMING", "256", "101", "UseRays"},
                        1024,
                        true,
                        256,
                        101,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "STEP", "512", "150"},
                        1024,
                        false,
                        512,
                        150,
                        true,
                        false,
                        false,
                        true,
                        true,
                        {}},
        CommandLineCase{{"WORK1", "512", "150", "NORAYS"},
                        1024,
                        false,
                        512,
                        150,
                        false,
                        true,
                        true,
                        false,
                        false,
                        {}},
        CommandLineCase{{"WORK1", "ZOOM", "2048", "150"},
                        1024,
                        false,
                        256,
                        150,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36}},
        CommandLineCase{{"WORK1", "ZOOM", "2048", "150"},
                        2048,
                        true,
                        2048,
                        150,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        CommandLineCase{
            {"WORK1", "ZOOM", "512"}, 1024, false, 512, 101, true, false, false, false, false, {}},
        CommandLineCase{{"WORK1", "ZOOM", "1", "151"},
                        1024,
                        false,
                        256,
                        101,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36, 38}},
        CommandLineCase{{"WORK1", "ZOOM", "abc", "100"},
                        1024,
                        false,
                        256,
                        100,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {}},
        // Five digits are not cut to four: "25600" is refused, never read as 2560.
        CommandLineCase{{"WORK1", "ZOOM", "25600", "100"},
                        8192,
                        false,
                        256,
                        100,
                        true,
                        false,
                        false,
                        false,
                        false,
                        {36}},
        CommandLineCase{{"WORK1"}, 1024, false, 256, 101, true, true, true, false, false, {}},
        CommandLineCase{{}, 1024, false, 256, 101, true, true, true, false, false, {}}));

TEST(WorkingDirectoryNames, SplitsCleansAndUpperCases) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(SplitWorkingDirectoryNames("C:\\RUNS\\A,B"), (Names{"C", "RUNS", "A", "B"}));
  EXPECT_EQ(SplitWorkingDirectoryNames("run.1"), (Names{"RUN1"}));
  EXPECT_EQ(SplitWorkingDirectoryNames("  w1;w2 / w3:w1 "), (Names{"W1", "W2", "W3", "W1"}));
  EXPECT_EQ(SplitWorkingDirectoryNames("a\"b'c|d?e~f`g=h<i>j"), (Names{"ABCDEFGHIJ"}));
  EXPECT_EQ(SplitWorkingDirectoryNames("abcdefghijklmnopqrstuvwxyz"),
            (Names{"ABCDEFGHIJKLMNOPQRST"}));
  EXPECT_EQ(SplitWorkingDirectoryNames(std::string(255, ' ') + "AB"), (Names{"A"}));
  EXPECT_TRUE(SplitWorkingDirectoryNames(" ,;").empty());
}

TEST(WorkingDirectoryNames, RefusesTheProgramsOwnFolders) {
  for (const char* name : {"RAINBOW", "TEMPLATES", "STACK", "STACKS", "SYSTEMS", "SYSTEM"}) {
    EXPECT_TRUE(IsRefusedWorkingDirectory(name)) << name;
  }
  EXPECT_FALSE(IsRefusedWorkingDirectory("SYSTEMX"));
  EXPECT_FALSE(IsRefusedWorkingDirectory("system"));  // names arrive upper-cased
}

// A blank first argument settles nothing, so the names are asked for at the keyboard; with the
// keyboard at its end the run ends instead of asking the argument again for ever.
TEST(WorkingDirectoryChoice, BlankFirstArgumentTurnsToTheKeyboard) {
  testing::ScriptedTerminal terminal("");
  EngineContext context;
  context.io.console = &terminal.console;
  EXPECT_THROW(ChooseWorkingDirectories(context, {"   ", "S"}), EndOfInput);
  EXPECT_TRUE(context.modes.MANUALSTART);
}

}  // namespace
}  // namespace lumavert
