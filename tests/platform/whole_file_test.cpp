#include "engine/platform/whole_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// The message of the FileError that reading `path` throws, or "" when it throws none.
std::string Refusal(const std::filesystem::path& path) {
  try {
    ReadWholeFile(path);
  } catch (const FileError& error) {
    return error.what();
  }
  return "";
}

TEST(WholeFileTest, ReadsEveryByteAsItStands) {
  TempDir dir;
  std::string bytes("a\r\nb\rc\n", 7);
  bytes += std::string("\0\xFF", 2);
  bytes += std::string(200000, 'x');  // more than one chunk
  dir.Write("DATA.DAT", bytes);
  EXPECT_EQ(ReadWholeFile(dir / "DATA.DAT"), bytes);
  dir.Write("EMPTY.DAT", "");
  EXPECT_EQ(ReadWholeFile(dir / "EMPTY.DAT"), "");
}

TEST(WholeFileTest, DirectoryAndMissingFileAreRefusedByName) {
  TempDir dir;
  std::filesystem::create_directory(dir / "G.DAT");
  const std::string directory = Refusal(dir / "G.DAT");
  EXPECT_NE(directory.find((dir / "G.DAT").string() + " is a directory"), std::string::npos)
      << directory;
  const std::string missing = Refusal(dir / "NONE.DAT");
  EXPECT_NE(missing.find("Cannot open " + (dir / "NONE.DAT").string() + ": "), std::string::npos)
      << missing;
}

// A file that opens but whose first read fails (here the process's own memory at address 0) is
// refused with the reason, not thrown past the reader as a stream failure.
TEST(WholeFileTest, ReadFailureIsRefusedWithItsReason) {
  const std::filesystem::path memory = "/proc/self/mem";
  if (!std::filesystem::exists(memory)) GTEST_SKIP() << "no " << memory;
  const std::string refused = Refusal(memory);
  EXPECT_NE(refused.find("Cannot read /proc/self/mem: "), std::string::npos) << refused;
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
