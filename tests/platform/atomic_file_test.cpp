/*
 * Checks that a file is replaced as a whole or not at all, and that no temporary stays behind. An
 * AtomicFile collects its writes in a temporary beside the target, and Commit puts that in the
 * target's place; without a Commit the target keeps its old contents. The tests that write then
 * count the directory's entries, so a forgotten temporary shows up as one too many. The table at
 * the end covers what a killed run leaves: which names the cleanup may delete and which it must
 * not touch.
 */
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// Hidden names are counted too, so a temporary that starts with a point is seen; subdirectories
// count as one entry and are not entered.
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
  // The temporary must share the target's directory, since a rename cannot cross file systems.
  EXPECT_EQ(file.TemporaryPath().parent_path(), dir.path());
  file.Commit();
  EXPECT_EQ(dir.Read("IX01.DAT"), "new contents");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(AtomicFileTest, AbandonedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.Write("ix01.dat", "old");
  {
    // The inner scope ends without a Commit, so the destructor has to remove the temporary.
    AtomicFile file(dir / "IX01.DAT");
    file.Write("half");
  }
  EXPECT_EQ(dir.Read("ix01.dat"), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(AtomicFileTest, FailedRenameReportsAndKeepsWhatWasThere) {
  TempDir dir;
  // A directory with something in it cannot be replaced by a file, so the rename fails whatever
  // rights the test runs with.
  std::filesystem::create_directories(dir / "BEAM.DST" / "inside");
  AtomicFile file(dir / "BEAM.DST");
  file.Write("data");
  EXPECT_THROW(file.Commit(), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BEAM.DST" / "inside"));
  // The file object is still alive here, so the failed Commit itself has removed the temporary.
  EXPECT_EQ(EntryCount(dir.path()), 1);
  // A failed Commit also ends the object's use: a later write is a logic_error, not a FileError.
  EXPECT_THROW(file.Write("more"), std::logic_error);
}

TEST(AtomicFileTest, WholeFileHelperReplacesTheCaseInsensitiveMatch) {
  TempDir dir;
  dir.Write("stack.stk", "old");
  WriteFileAtomically(dir / "STACK.STK", "new");
  EXPECT_EQ(dir.Read("stack.stk"), "new");
  // A single entry shows that the new contents went under the existing lower-case name and no
  // second STACK.STK was made.
  EXPECT_EQ(EntryCount(dir.path()), 1);
  EXPECT_THROW(WriteFileAtomically(dir / "NO/STACK.STK", "x"), FileError);
}

// What a run killed outright leaves, and what the next session removes of it.
struct LeftFileCase {
  std::string name;  // case name
  std::string file;
  bool removed;
};

// GoogleTest finds this by argument-dependent lookup and shows the file name in its messages
// instead of the bytes of the struct.
void PrintTo(const LeftFileCase& c, std::ostream* out) { *out << c.file; }

class LeftTemporaries : public ::testing::TestWithParam<LeftFileCase> {};

TEST_P(LeftTemporaries, OnlyTheEnginesOwnAreRemoved) {
  TempDir dir;
  dir.Write(GetParam().file, "left");
  const std::vector<std::string> removed = RemoveLeftTemporaries(dir.path());
  // The count constructor gives one copy of the name if it is to be removed and an empty list
  // otherwise.
  EXPECT_EQ(removed, std::vector<std::string>(GetParam().removed ? 1 : 0, GetParam().file));
  EXPECT_EQ(dir.Exists(GetParam().file), !GetParam().removed);
}

// The removed names have a leading point, capitals, an extension and six letters or digits. The
// form alone does not decide: .COMMAND.DAT.abc123 has it too and is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, LeftTemporaries,
    ::testing::Values(LeftFileCase{"StoredBeam", ".FOCU.DST.a1B2c3", true},
                      LeftFileCase{"PlotFile", ".IX01.DAT.Zz9Yy8", true},
                      LeftFileCase{"Stack", ".GLAS.STK.000000", true},
                      LeftFileCase{"System", ".PCVX.SYS.abcdef", true},
                      LeftFileCase{"Picture", ".TEMP.TIF.ABCDEF", true},
                      LeftFileCase{"Dump", ".IS01.BMP.q1w2e3", true},
                      LeftFileCase{"FrontEndsCommandFile", ".COMMAND.DAT.abc123", false},
                      LeftFileCase{"SmallLetterExtension", ".notes.dat.abc123", false},
                      LeftFileCase{"OtherExtension", ".notes.txt.abc123", false},
                      LeftFileCase{"ShortSuffix", ".FOCU.DST.abc12", false},
                      LeftFileCase{"SuffixWithAPoint", ".FOCU.DST.ab.c12", false},
                      LeftFileCase{"NotHidden", "FOCU.DST.abc123", false},
                      LeftFileCase{"NoExtension", ".FOCU.abc123", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
