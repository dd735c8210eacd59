// Whole runs of the engine binary with names that must not become files: a name that reaches
// another folder or would hide its file ends a command-file run naming the line, and is asked
// again at the keyboard. Nothing is written for it anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

std::string SmallBeam() {
  return SimpleGaussianBlock(
      {.radii = "10 10", .aperture = "40 0", .points = "32 32", .lengths = "256 256"});
}

// Every stored beam below the test's folder, wherever it landed.
std::vector<std::string> StoredBeams(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().string().find(".DST") != std::string::npos) {
      found.push_back(std::filesystem::relative(entry.path(), root).string());
    }
  }
  return found;
}

struct RefusedCase {
  std::string name;  // case name
  std::string word;  // SAVE or READ
  std::string given;
  std::string file;  // as the ABORT line shows it
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.word << " " << c.given; }

class RefusedFileNames : public ::testing::TestWithParam<RefusedCase> {};

// SAVE used to write L/OU.DST into a subfolder (or through a link of that name) and ".AAA" and
// "../Z" both to the hidden ".DST"; READ read through the subfolder.
TEST_P(RefusedFileNames, EndTheCommandFileRunNamingNameAndLine) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directories(dir / "W1/L");
  const std::string heading = c.word == "SAVE" ? "Store distribution" : "Retrieve a distribution";
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + SmallBeam() + Block(heading, c.word) +
                                  KeyLine("File name", c.given) + Block("End of session", "QUIT"));
  if (c.word == "READ") {
    const EngineRun saved =
        RunEngineBinary(dir.path(), ZoomArgs("64"));  // a beam to read, if it could be
    std::filesystem::copy_file(dir / "W1/SESSION.DAT", dir / "W1/L/OU.DST");
  }
  const EngineRun run = RunEngineBinary(dir.path(), ZoomArgs("64"));
  EXPECT_EQ(run.exitStatus, 1) << run.out;
  const std::string log = ReadSessionLog(dir, "W1");
  EXPECT_NE(log.find("ABORT: \"" + c.file + "\" cannot be a file name: "), std::string::npos)
      << log;
  EXPECT_NE(log.find("In line 15 of COMMAND.DAT:"), std::string::npos) << log;
  EXPECT_NE(log.find("terminated after an error"), std::string::npos) << log;
  const std::vector<std::string> expected =
      c.word == "READ" ? std::vector<std::string>{"W1/L/OU.DST"} : std::vector<std::string>{};
  EXPECT_EQ(StoredBeams(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFileNames,
    ::testing::Values(RefusedCase{"SaveIntoSubfolder", "SAVE", "L/OU", "L/OU.DST"},
                      RefusedCase{"SaveIntoParent", "SAVE", "../Z", "../Z.DST"},
                      RefusedCase{"SaveHidden", "SAVE", ".AAA", ".AAA.DST"},
                      RefusedCase{"ReadFromSubfolder", "READ", "L/OU", "L/OU.DST"}),
    [](const auto& info) { return info.param.name; });

// At the keyboard the name is asked again, and the next one is used.
TEST(FileNameRun, TypedNameThatLeavesTheFolderIsAskedAgain) {
  TempDir dir;
  dir.Write("W1/.keep", "");
  const std::string beam = "\n\nBEAM\nsg\n\n0 0\n60 60\n240 0\nN\n45 0\n1086=64\n1088=600\n\n";
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "64", "101", "NoRays"},
                                        beam + "SAVE\n../Z\n.AAA\nGOOD\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\"../Z.DST\" cannot be a file name: a name must not begin with a point"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\".AAA.DST\" cannot be a file name"), std::string::npos) << run.out;
  EXPECT_EQ(StoredBeams(dir.path()), std::vector<std::string>{"W1/GOOD.DST"});
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
