// Every seed of the fuzzing corpora and every input that once made a harness fail, fed again to
// the same entry points: the readers' robustness is checked by each ordinary test run, without
// clang or libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/command_lines.h"

namespace lumavert::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> BuiltTargetNames() {
  std::vector<std::string> names;
  std::stringstream list(LUMAVERT_FUZZ_TARGET_NAMES);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<std::string> {};

void Replay(const FuzzTarget& target, const fs::path& file) {
  SCOPED_TRACE(file.string());
  const std::string bytes = ReadBytes(file);
  Finding finding;
  EXPECT_NO_THROW(
      finding = target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_FALSE(finding) << *finding;
}

TEST_P(FuzzReplay, SeedCorpusRunsClean) {
  const FuzzTarget* target = FindFuzzTarget(GetParam());
  ASSERT_NE(target, nullptr);
  const std::vector<fs::path> seeds = FilesIn(fs::path(LUMAVERT_FUZZ_DIR) / "corpus" / GetParam());
  EXPECT_FALSE(seeds.empty()) << "every target has seeds";
  for (const fs::path& seed : seeds) Replay(*target, seed);
}

TEST_P(FuzzReplay, RegressionInputsRunClean) {
  const FuzzTarget* target = FindFuzzTarget(GetParam());
  ASSERT_NE(target, nullptr);
  for (const fs::path& input : FilesIn(fs::path(LUMAVERT_FUZZ_FIXTURES_DIR) / GetParam())) {
    Replay(*target, input);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(BuiltTargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// The build's list of executables and the entry points name the same targets, so that no
// harness is built without seeds being replayed, nor replayed without being fuzzed.
TEST(FuzzTargets, BuildListMatchesEntryPoints) {
  std::vector<std::string> entryPoints;
  for (const FuzzTarget& target : FuzzTargets()) entryPoints.emplace_back(target.name);
  EXPECT_EQ(BuiltTargetNames(), entryPoints);
}

// The engine ends a scan that jumps for ever once the harness's budget is spent: an abort, no
// finding.
TEST(FuzzTargets, EndlessJumpIsEndedByTheBudget) {
  using namespace lumavert::testing;
  const std::string commands = "!!!!!\n" + KeyLine("Counter", "0.0", "11") +
                               ControlRecord("$", "", "10") +
                               ControlRecord("$JUMP#10_IF#11,ITEM1.GE.", "0.0") + BlockStart() +
                               KeyLine("End of session", "QUIT");
  const Finding finding =
      FindFuzzTarget("command_file")
          ->run(reinterpret_cast<const std::uint8_t*>(commands.data()), commands.size());
  EXPECT_FALSE(finding);
}

}  // namespace
}  // namespace lumavert::fuzz
