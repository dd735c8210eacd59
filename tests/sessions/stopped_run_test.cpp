// Whole runs of the engine binary stopped from outside: SIGTERM, SIGINT (Ctrl+C) and SIGHUP (the
// terminal went away) end the run through its end block, with status 128 + the signal, whether
// it waits at the keyboard or works through a command file; files written to a temporary name
// leave nothing behind, and a session removes what a run killed outright left.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Hidden files of the folder: what a run leaves when it stops half-way through writing.
std::vector<std::string> HiddenFiles(const std::filesystem::path& folder) {
  std::vector<std::string> hidden;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && !name.starts_with(".engine-")) hidden.push_back(name);
  }
  return hidden;
}

// A scan that never ends, storing a beam at every pass.
std::string EndlessScan() {
  return "!!!!!\n" + KeyLine("Counter", "0.0", "11") + "$" + std::string(73, ' ') + "#10\n" +
         SimpleGaussianBlock(
             {.radii = "10 10", .aperture = "40 0", .points = "64 64", .lengths = "256 256"}) +
         Block("Store distribution", "SAVE") + KeyLine("File name", "SCAN") +
         ControlRecord("$INCREMENT#11,ITEM1...BY", "1.0") +
         ControlRecord("$JUMP#10_IF#11,ITEM1.GE.", "0.0") + Quit();
}

struct StopCase {
  std::string name;
  int signal;
  bool atTheKeyboard;  // else in the endless scan of a Zoom run
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StoppedRuns : public ::testing::TestWithParam<StopCase> {};

// The default action of these signals used to kill the run on the spot: SESSION.DAT had no end
// block, an empty SIGNALS.DAT stayed, a recording had no terminator.
TEST_P(StoppedRuns, EndThroughTheEndBlockWithTheSignalsStatus) {
  const StopCase& c = GetParam();
  TempDir dir;
  EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}, .stopSignal = c.signal};
  EngineRun run;
  if (c.atTheKeyboard) {
    dir.Write("W1/.keep", "");
    options.stopWhen = "Enter desired option: ";
    // The box about the missing COMMAND.DAT and the Initial Settings form; then the menu waits.
    run = RunEngineBinary(dir.path(), {"W1", "64", "101", "NoRays"}, "\n\n", options);
  } else {
    dir.Write("W1/COMMAND.DAT", EndlessScan());
    // Once the first SAVE has its file name: the stop is noticed at the next read, after the
    // beam is stored, however long the option takes to show its heading.
    options.stopWhen = "Storing in progress";
    run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"}, "", options);
  }
  const std::string name = c.signal == SIGINT    ? "SIGINT"
                           : c.signal == SIGTERM ? "SIGTERM"
                                                 : "SIGHUP";
  EXPECT_EQ(run.exitStatus, 128 + c.signal) << run.err;
  EXPECT_NE(run.err.find("LUMAVERT: Stopped by " + name + "; the run ends here"), std::string::npos)
      << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_TRUE(log.ends_with("     Stopped by " + name +
                            "; the run ends here\n\n"
                            "     End of session: LUMAVERT stopped by a signal\n"
                            "     ********************************************\n"))
      << log.substr(log.size() > 400 ? log.size() - 400 : 0);
  EXPECT_EQ(HiddenFiles(dir / "W1"), std::vector<std::string>(c.atTheKeyboard ? 1 : 0, ".keep"));
  if (c.atTheKeyboard) {
    EXPECT_TRUE(dir.Read("W1/COMMAND.DAT").ends_with("!" + std::string(73, '@') + "#\n"));
  } else {
    EXPECT_FALSE(dir.Exists("W1/SIGNALS.DAT"));  // it received no signal record
    EXPECT_TRUE(dir.Exists("W1/SCAN.DST"));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StoppedRuns,
                         ::testing::Values(StopCase{"TermAtTheKeyboard", SIGTERM, true},
                                           StopCase{"InterruptAtTheKeyboard", SIGINT, true},
                                           StopCase{"HangupAtTheKeyboard", SIGHUP, true},
                                           StopCase{"TermInACommandFileScan", SIGTERM, false},
                                           StopCase{"InterruptInACommandFileScan", SIGINT, false}),
                         [](const auto& info) { return info.param.name; });

// The end of SESSION.DAT after a stop by SIGTERM.
constexpr std::string_view kTermEndBlock =
    "     Stopped by SIGTERM; the run ends here\n\n"
    "     End of session: LUMAVERT stopped by a signal\n"
    "     ********************************************\n";

std::string Tail(const std::string& log) {
  return log.substr(log.size() > 400 ? log.size() - 400 : 0);
}

class RepeatedTerm : public ::testing::TestWithParam<int> {};

// coreutils `timeout` signals the engine and then its own process group, which holds the engine:
// the second SIGTERM, a moment after the first, used to kill the run outright in most runs,
// leaving SESSION.DAT cut in the middle of a block and stderr empty. It is the same request.
TEST_P(RepeatedTerm, WithinASecondIsTheSameRequest) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", EndlessScan());
  const EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}},
                                 .stopSignal = SIGTERM,
                                 .stopWhen = "Storing in progress",
                                 .repeatStopAfterMicroseconds = GetParam()};
  const EngineRun run =
      RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"}, "", options);
  EXPECT_EQ(run.exitStatus, 128 + SIGTERM) << run.err;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_TRUE(log.ends_with(kTermEndBlock)) << Tail(log);
  ASSERT_EQ(EngineLines(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(EngineLines(run.err)[0].starts_with(
      "LUMAVERT: Stopped by SIGTERM; the run ends here (working subdirectory W1, line "))
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, RepeatedTerm, ::testing::Values(0, 1000, 5000),
                         [](const auto& info) { return std::to_string(info.param / 1000) + "ms"; });

// The same through coreutils `timeout` itself, as a batch script would stop a run.
TEST(StoppedRun, UnderCoreutilsTimeoutEndsThroughTheEndBlock) {
  const std::filesystem::path timeout = "/usr/bin/timeout";
  if (!std::filesystem::exists(timeout)) GTEST_SKIP() << "coreutils timeout is missing";
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", EndlessScan());
  const EngineRunOptions options{.environment = {{"LUMAVERT_GUIDANCE", "off"}}, .binary = timeout};
  const EngineRun run = RunEngineBinary(
      dir.path(), {"-s", "TERM", "3", LUMAVERT_ENGINE_BINARY, "W1", "ZOOM", "64", "101", "NoRays"},
      "", options);
  EXPECT_EQ(run.exitStatus, 124) << run.err;  // timeout's status for a command it stopped
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_TRUE(log.ends_with(kTermEndBlock)) << Tail(log);
  EXPECT_TRUE(dir.Exists("W1/SCAN.DST"));
  EXPECT_EQ(HiddenFiles(dir / "W1"), std::vector<std::string>{});
}

// A run killed outright (SIGKILL) cannot clean up: the next session in the folder removes the
// temporaries of the files the engine writes whole, and nothing else.
TEST(StoppedRun, NextSessionRemovesTheTemporariesAKilledRunLeft) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + Quit());
  for (const char* name : {".OLD.DST.abC123", ".IX01.DAT.Zz9Yy8", ".COMMAND.DAT.abc123",
                           ".notes.txt.abcdef", ".OLD.DST.abc", "OLD.DST.abc123"}) {
    dir.Write(std::string("W1/") + name, "left");
  }
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  std::vector<std::string> hidden = HiddenFiles(dir / "W1");
  std::sort(hidden.begin(), hidden.end());
  EXPECT_EQ(hidden,
            (std::vector<std::string>{".COMMAND.DAT.abc123", ".OLD.DST.abc", ".notes.txt.abcdef"}));
  EXPECT_TRUE(dir.Exists("W1/OLD.DST.abc123"));
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("     Note: removed .IX01.DAT.Zz9Yy8, a file an earlier run left unfinished\n"
                     "     Note: removed .OLD.DST.abC123, a file an earlier run left unfinished\n"),
            std::string::npos)
      << log;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
