#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {

using lumavert::testing::TempDir;

int EntryCount(const std::filesystem::path& directory) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
  return count;
}

TEST(AtomicFileTest, OldContentsStayUntilCommit) {
  TempDir dir;
  dir.Write("IX01.DAT", "old");
  AtomicFile file(dir / "IX01.DAT");
  file.Write("new ");
  file.Write("contents");
  EXPECT_EQ(dir.Read("IX01.DAT"), "old");
  EXPECT_TRUE(std::filesystem::exists(file.TemporaryPath()));
  EXPECT_EQ(file.TemporaryPath().parent_path(), dir.path());
  file.Commit();
  EXPECT_EQ(dir.Read("IX01.DAT"), "new contents");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(AtomicFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.Write("ix01.dat", "old");
  {
    AtomicFile file(dir / "IX01.DAT");
    file.Write("half");
  }
  EXPECT_EQ(dir.Read("ix01.dat"), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(AtomicFileTest, FailedRenameReportsAndKeepsWhatWasThere) {
  TempDir dir;
  std::filesystem::create_directories(dir / "BEAM.DST" / "inside");
  AtomicFile file(dir / "BEAM.DST");
  file.Write("data");
  EXPECT_THROW(file.Commit(), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BEAM.DST" / "inside"));
  EXPECT_EQ(EntryCount(dir.path()), 1);
  EXPECT_THROW(file.Write("more"), std::logic_error);
}

TEST(AtomicFileTest, WholeFileHelperReplacesTheCaseInsensitiveMatch) {
  TempDir dir;
  dir.Write("stack.stk", "old");
  WriteFileAtomically(dir / "STACK.STK", "new");
  EXPECT_EQ(dir.Read("stack.stk"), "new");
  EXPECT_EQ(EntryCount(dir.path()), 1);
  EXPECT_THROW(WriteFileAtomically(dir / "NO/STACK.STK", "x"), FileError);
}

}  // namespace
}  // namespace lumavert
