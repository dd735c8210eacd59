// Guidance that nobody sees is not composed. Turning it off must change nothing else: the same
// runs with the guidance on stderr and with LUMAVERT_GUIDANCE=off write the same SESSION.DAT and
// the same dialogue, and leave the same files behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Runs each case's command text through the engine binary twice, each time in its own temporary
// directory, first without a guidance override and then with one. RunWithGuidance reduces a run to
// an Outcome of masked text and file names, so that the test can compare the two by plain
// equality. The stderr text is kept but not compared, since that is where the two runs are meant
// to differ.
struct GuidanceCase {
  std::string name;
  std::string commands;  // W1/COMMAND.DAT
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's bytes.
void PrintTo(const GuidanceCase& c, std::ostream* out) { *out << c.name; }

struct Outcome {
  EngineRun run;
  std::string log;
  std::set<std::string> files;  // what W1 holds after the run
};

// An empty environment adds no override; otherwise only its first element is used, as the value of
// LUMAVERT_GUIDANCE.
Outcome RunWithGuidance(const GuidanceCase& c, const std::vector<std::string>& environment) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", c.commands);
  EngineRunOptions options;
  if (!environment.empty()) options.environment = {{"LUMAVERT_GUIDANCE", environment.front()}};
  Outcome outcome{
      RunEngineBinary(dir.path(), {"W1", "ZOOM", "64", "101", "NoRays"}, "", options), {}, {}};
  // The two runs have different directories, so a path left in the text would make equal runs
  // compare unequal.
  outcome.log = MaskVolatile(ReadSessionLog(dir, "W1"), dir.path());
  outcome.run.out = MaskVolatile(outcome.run.out, dir.path());
  // Directory order is unspecified; the set makes the comparison independent of it. Only names are
  // gathered, not contents.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "W1")) {
    outcome.files.insert(entry.path().filename().string());
  }
  return outcome;
}

class GuidanceOff : public ::testing::TestWithParam<GuidanceCase> {};

TEST_P(GuidanceOff, ChangesNeitherTheLogNorTheDialogue) {
  const Outcome shown = RunWithGuidance(GetParam(), {});
  const Outcome off = RunWithGuidance(GetParam(), {"off"});
  // Two runs that failed alike would pass the equality checks below.
  ASSERT_EQ(shown.run.exitStatus, 0) << shown.run.out << shown.run.err;
  ASSERT_EQ(off.run.exitStatus, 0) << off.run.out << off.run.err;
  // Without this the test would also pass if guidance never appeared at all.
  EXPECT_FALSE(shown.run.err.empty()) << "the run shows guidance when it is on";
  EXPECT_EQ(off.log, shown.log);
  EXPECT_EQ(off.run.out, shown.run.out);
  EXPECT_EQ(off.files, shown.files);
  // Equal sets could both hold the file, so its absence needs its own check.
  EXPECT_EQ(off.files.count("SIGNALS.DAT"), 0u) << "a SIGNALS.DAT without a signal is removed";
}

// The lambda ends each test's name with the case name, as in /QuitOnly, so names must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, GuidanceOff,
    ::testing::Values(GuidanceCase{"QuitOnly", "!!!!!\n" + Block("End of session", "QUIT")},
                      GuidanceCase{"BeamThenQuit", "!!!!!\n" +
                                                       SimpleGaussianBlock({.radii = "10 10",
                                                                            .aperture = "40 0",
                                                                            .points = "64 64",
                                                                            .lengths = "256 256"}) +
                                                       Block("End of session", "QUIT")}),
    [](const ::testing::TestParamInfo<GuidanceCase>& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
