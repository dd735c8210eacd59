// Whole runs of the engine binary over several working subdirectories, one session each, where
// one of them ends with an error: the run ends there, and the folders it did not reach are named
// on stderr and in the log of the session it ended in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string Beam() {
  return SimpleGaussianBlock({.radii = "10 10",
                              .aperture = "40 0",
                              .polarization = "45 0",
                              .points = "32 32",
                              .lengths = "256 256"});
}

std::string GoodRun() { return "!!!!!\n" + Beam() + Quit(); }

// The same with a lens whose option word is misspelt, which ends the run at that line.
std::string BadRun() { return "!!!!!\n" + Beam() + Block("Lens", "LENZ") + Quit(); }

struct BatchCase {
  std::string name;
  std::string folders;              // argument 1; the folder BAD holds the misspelt word
  std::vector<std::string> ran;     // ended normally, before BAD
  std::vector<std::string> notRun;  // after BAD, named in the "Not run" line
};

class FatalEndInABatch : public ::testing::TestWithParam<BatchCase> {};

// GOOD2 used to be left without a word: status 1, the error of BAD, and nothing saying that the
// folders after it never ran.
TEST_P(FatalEndInABatch, NamesTheFoldersNotRun) {
  const BatchCase& c = GetParam();
  TempDir dir;
  for (const std::string folder : {"GOOD1", "GOOD2", "GOOD3"}) {
    dir.Write(folder + "/COMMAND.DAT", GoodRun());
  }
  dir.Write("BAD/COMMAND.DAT", BadRun());
  const EngineRun run = RunEngineBinary(dir.path(), {c.folders, "ZOOM", "64", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  for (const std::string& folder : c.ran) {
    EXPECT_NE(ReadSessionLog(dir, folder).find("terminated normally"), std::string::npos) << folder;
  }
  const std::string log = ReadSessionLog(dir, "BAD");
  EXPECT_NE(log.find("Unknown option word \"LENZ\""), std::string::npos) << log;
  // The reason first, with the folder it ended in (it used to be on the screen and in the log
  // only): the heading after the beam's lines and the "$" line.
  const std::string prefix = "!!!!!\n" + Beam();
  const auto heading = std::count(prefix.begin(), prefix.end(), '\n') + 2;
  std::vector<std::string> expected = {"LUMAVERT: Unknown option word \"LENZ\" in line " +
                                       std::to_string(heading) +
                                       " of COMMAND.DAT (working subdirectory BAD)"};
  if (!c.notRun.empty()) {
    std::string names;
    for (const std::string& folder : c.notRun) {
      names += (names.empty() ? "" : ", ") + folder;
      EXPECT_FALSE(dir.Exists(folder + "/SESSION.DAT")) << folder << " ran";
    }
    const std::string line = "Not run: " + names + " (the run ended before " +
                             (c.notRun.size() > 1 ? "their sessions" : "its session") +
                             "; a fatal end ends the whole run)";
    expected.push_back("LUMAVERT: " + line);
    // The log of the session it ended in says so before its end block.
    const std::size_t at = log.find("     " + line + "\n");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_LT(at, log.find("End of session: LUMAVERT terminated after an error")) << log;
    EXPECT_NE(run.out.find("     " + line + "\n"), std::string::npos) << run.out;
  }
  EXPECT_EQ(EngineLines(run.err), expected) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalEndInABatch,
    ::testing::Values(BatchCase{"InTheMiddle", "GOOD1,BAD,GOOD2", {"GOOD1"}, {"GOOD2"}},
                      BatchCase{"First", "BAD,GOOD1,GOOD2", {}, {"GOOD1", "GOOD2"}},
                      BatchCase{"Last", "GOOD1,GOOD2,BAD", {"GOOD1", "GOOD2"}, {}},
                      BatchCase{"OnlyFolder", "BAD", {}, {}}),
    [](const auto& info) { return info.param.name; });

// Every folder runs when none fails: no "Not run" line.
TEST(FatalEndInABatch, NoneWhenEveryFolderRuns) {
  TempDir dir;
  for (const std::string folder : {"GOOD1", "GOOD2"}) dir.Write(folder + "/COMMAND.DAT", GoodRun());
  const EngineRun run = RunEngineBinary(dir.path(), {"GOOD1,GOOD2", "ZOOM", "64", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(EngineLines(run.err), std::vector<std::string>{}) << run.err;
  EXPECT_EQ(run.err.find("Not run"), std::string::npos) << run.err;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
