/*
 * Checks how a path is matched against the names on disk when upper and lower case differ. Each
 * test builds a small tree in a temporary folder and compares the path found, spelled as on disk,
 * with the expected one. Tests that write two names differing only in case need a case-sensitive
 * file system.
 */
#include "engine/platform/file_lookup.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

TEST(FileLookupTest, ExactMatchWinsOverCaseVariants) {
  TempDir dir;
  dir.Write("session.dat", "lower");
  dir.Write("SESSION.DAT", "upper");
  EXPECT_EQ(FindExistingPath(dir / "SESSION.DAT"), dir / "SESSION.DAT");
  EXPECT_EQ(FindExistingPath(dir / "session.dat"), dir / "session.dat");
}

TEST(FileLookupTest, MatchesEveryComponentIgnoringCase) {
  TempDir dir;
  dir.Write("Work/Run1/command.dat", "x");
  EXPECT_EQ(FindExistingPath(dir / "WORK/RUN1/COMMAND.DAT"), dir / "Work/Run1/command.dat");
  // "." and ".." stay in the result as given; only real names take the spelling on disk.
  EXPECT_EQ(FindExistingPath(dir / "work/./run1/../Run1/Command.Dat"),
            dir / "Work/./Run1/../Run1/command.dat");
  EXPECT_TRUE(ExistsIgnoringCase(dir / "WORK"));
}

// "S" sorts before "s" in byte order, so the result does not depend on the order of the directory
// listing.
TEST(FileLookupTest, SeveralCaseVariantsWithoutExactMatchPickFirstInByteOrder) {
  TempDir dir;
  dir.Write("session.DAT", "b");
  dir.Write("Session.dat", "a");
  EXPECT_EQ(FindExistingPath(dir / "SESSION.DAT"), dir / "Session.dat");
}

TEST(FileLookupTest, MissingComponentFindsNothing) {
  TempDir dir;
  dir.Write("A/B.DAT", "x");
  EXPECT_FALSE(FindExistingPath(dir / "A/C.DAT"));
  EXPECT_FALSE(FindExistingPath(dir / "X/B.DAT"));
  EXPECT_FALSE(FindExistingPath(""));
  EXPECT_FALSE(ExistsIgnoringCase(dir / "B.DA"));
}

// An existing folder is matched even when the file is new: RUN becomes Run while IX02.DAT stays as
// given.
TEST(FileLookupTest, WritingReusesAnExistingMatchOrKeepsTheGivenName) {
  TempDir dir;
  dir.Write("Run/ix01.dat", "x");
  EXPECT_EQ(ResolvePathForWriting(dir / "RUN/IX01.DAT"), dir / "Run/ix01.dat");
  EXPECT_EQ(ResolvePathForWriting(dir / "RUN/IX02.DAT"), dir / "Run/IX02.DAT");
  EXPECT_EQ(ResolvePathForWriting(dir / "NEW/IX02.DAT"), dir / "NEW/IX02.DAT");
}

TEST(FileLookupTest, RelativeNamesResolveAgainstTheCurrentDirectory) {
  TempDir dir;
  dir.Write("Settings.Log", "x");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto found = FindExistingPath("SETTINGS.LOG");
  // Restored before the check, since the current directory is shared by the whole process.
  std::filesystem::current_path(previous);
  EXPECT_EQ(found, std::filesystem::path("Settings.Log"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
