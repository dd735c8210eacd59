/*
 * Checks how an existing file is moved aside under a numbered name, so that a new one can be
 * written without losing the old. The number replaces the last three characters of the name, and
 * numbers are tried from 000 upwards until one is free in any mixture of case. The rename can be
 * passed in, which lets the tests force a failure or a race with another process. When no number
 * is left, a separate error tells the caller to drop copy 000 and ask again.
 */
#include "engine/platform/backup_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/platform/file_error.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"
#include "tests/support/without_root.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

namespace fs = std::filesystem;
using lumavert::testing::TempDir;

struct NameCase {
  const char* name;
  int number;
  const char* expected;
};

class NumberedBackupNameTest : public ::testing::TestWithParam<NameCase> {};

// The number is padded to three digits, so the new name is as long as the old one without its
// trailing blanks.
TEST_P(NumberedBackupNameTest, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(NumberedBackupName(GetParam().name, GetParam().number), GetParam().expected);
}

// Trailing blanks go first, or COMMAND.DAT with three of them would lose the blanks and not its
// extension. A name without an extension is cut all the same: README loses DME and becomes REA001.
INSTANTIATE_TEST_SUITE_P(Cases, NumberedBackupNameTest,
                         ::testing::Values(NameCase{"SESSION.DAT", 0, "SESSION.000"},
                                           NameCase{"SIGNALS.DAT", 42, "SIGNALS.042"},
                                           NameCase{"COMMAND.DAT   ", 999, "COMMAND.999"},
                                           NameCase{"run/LOG.TXT", 7, "run/LOG.007"},
                                           NameCase{"README", 1, "REA001"}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in case names,
                           // and these file names hold points, blanks and a slash.
                           return ::lumavert::testing::CaseName(info.param.name, info.param.number);
                         });

// Two characters leave nothing to replace three of, and 1000 would need a fourth digit.
TEST(NumberedBackupNameTest, RefusesShortNamesAndBadNumbers) {
  EXPECT_THROW(NumberedBackupName("AB", 0), std::invalid_argument);
  EXPECT_THROW(NumberedBackupName("SESSION.DAT", 1000), std::invalid_argument);
  EXPECT_THROW(NumberedBackupName("SESSION.DAT", -1), std::invalid_argument);
}

TEST(BackupExistingFileTest, NoFileNoBackup) {
  TempDir dir;
  EXPECT_FALSE(BackupExistingFile(dir / "SESSION.DAT"));
}

TEST(BackupExistingFileTest, TakesTheFirstFreeNumberEvenBelowAGap) {
  TempDir dir;
  dir.Write("SESSION.DAT", "log");
  dir.Write("SESSION.000", "0");
  dir.Write("SESSION.002", "2");
  // With 000 and 002 taken the answer is 001: the search stops at the first gap and does not
  // continue after the highest number.
  EXPECT_EQ(BackupExistingFile(dir / "SESSION.DAT"), dir / "SESSION.001");
  EXPECT_EQ(dir.Read("SESSION.001"), "log");
  EXPECT_FALSE(dir.Exists("SESSION.DAT"));
  EXPECT_EQ(dir.Read("SESSION.002"), "2");
}

TEST(BackupExistingFileTest, NamesOfAnyCaseCountAsTaken) {
  TempDir dir;
  dir.Write("session.dat", "log");
  dir.Write("session.000", "0");
  dir.Write("Session.001", "1");
  // session.000 and Session.001 block their numbers although the case differs. The copy follows
  // the spelling asked for, SESSION.002, not that of session.dat on disk.
  EXPECT_EQ(BackupExistingFile(dir / "SESSION.DAT"), dir / "SESSION.002");
  EXPECT_EQ(dir.Read("SESSION.002"), "log");
  EXPECT_EQ(dir.Read("session.000"), "0");
  EXPECT_FALSE(dir.Exists("session.dat"));
}

TEST(BackupExistingFileTest, AllNumbersTakenLeavesEverythingInPlace) {
  TempDir dir;
  dir.Write("SIGNALS.DAT", "current");
  for (int number = 0; number < kBackupNumbers; ++number) {
    // Each copy holds its own number, so a later read of 000 shows whether it was overwritten.
    dir.Write(NumberedBackupName("SIGNALS.DAT", number).string(), std::to_string(number));
  }
  // Caught by hand because the message is checked as well as the type.
  try {
    BackupExistingFile(dir / "SIGNALS.DAT");
    FAIL() << "expected a FileError";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("SIGNALS.000 to SIGNALS.999 are taken"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(dir.Read("SIGNALS.DAT"), "current");
  EXPECT_EQ(dir.Read("SIGNALS.000"), "0");
}

TEST(BackupExistingFileTest, FailedRenameIsAnErrorAndKeepsTheFile) {
  TempDir dir;
  dir.Write("COMMAND.DAT", "recorded");
  // The rename reports failure by returning an errno value. This one moves nothing, so the file
  // must still be there under its old name.
  const auto failing = [](const fs::path&, const fs::path&) { return EACCES; };
  EXPECT_THROW(BackupExistingFile(dir / "COMMAND.DAT", failing), FileError);
  EXPECT_EQ(dir.Read("COMMAND.DAT"), "recorded");
  EXPECT_FALSE(dir.Exists("COMMAND.000"));
}

TEST(BackupExistingFileTest, ANameThatAppearsMeanwhileIsNeverReplaced) {
  TempDir dir;
  dir.Write("COMMAND.DAT", "recorded");
  // Another process takes COMMAND.000 between the check and the rename.
  const auto racing = [&dir](const fs::path& from, const fs::path& to) {
    // The name is taken just before the real rename, which refuses to replace it; the search then
    // goes on to 001. A plain rename would have overwritten the other process's file.
    if (to.filename() == "COMMAND.000") dir.Write("COMMAND.000", "theirs");
    return RenameNoReplace(from, to);
  };
  EXPECT_EQ(BackupExistingFile(dir / "COMMAND.DAT", racing), dir / "COMMAND.001");
  EXPECT_EQ(dir.Read("COMMAND.000"), "theirs");
  EXPECT_EQ(dir.Read("COMMAND.001"), "recorded");
}

// Root may rename in a read-only directory, so root sets its rights aside for the attempt.
TEST(BackupExistingFileTest, ReadOnlyDirectoryGivesAnError) {
  TempDir dir;
  dir.Write("RUN/SESSION.DAT", "log");
  testing::LetEveryoneIn(dir.path());
  // Renaming needs write permission on the directory, not on the file. Both owner and others lose
  // it, so the attempt is refused for an ordinary user and for root without its rights.
  fs::permissions(dir / "RUN", fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  {
    // The block limits the reduced rights to this one attempt; the permissions are restored after
    // it.
    const testing::WithoutRootRights user;
    EXPECT_THROW(BackupExistingFile(dir / "RUN/SESSION.DAT"), FileError);
  }
  // Files cannot be deleted from a directory without write permission, so it is given back before
  // the test ends.
  fs::permissions(dir / "RUN", fs::perms::owner_all);
  EXPECT_EQ(dir.Read("RUN/SESSION.DAT"), "log");
}

// When all 1000 names are taken, the caller drops the copy numbered 000 and tries again.
struct DropCase {
  std::string name;
  std::string oldest;  // the copy on disk
  // False means that the call must throw.
  bool dropped;
};

class DropOldestBackupTest : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropOldestBackupTest, DeletesTheCopyNumberedZeroOfAnyCase) {
  TempDir dir;
  dir.Write("SIGNALS.DAT", "current");
  dir.Write("SIGNALS.001", "1");
  if (!GetParam().oldest.empty()) dir.Write(GetParam().oldest, "0");
  // With no copy 000 there is nothing to drop: the call fails and does not fall back on
  // SIGNALS.001.
  if (!GetParam().dropped) {
    EXPECT_THROW(DropOldestBackup(dir / "SIGNALS.DAT"), FileError);
    return;
  }
  // The returned path has the spelling found on disk, signals.000 in the second case.
  EXPECT_EQ(DropOldestBackup(dir / "SIGNALS.DAT"), dir / GetParam().oldest);
  EXPECT_FALSE(dir.Exists(GetParam().oldest));
  EXPECT_EQ(dir.Read("SIGNALS.DAT"), "current");
  EXPECT_EQ(dir.Read("SIGNALS.001"), "1");
}

INSTANTIATE_TEST_SUITE_P(Table, DropOldestBackupTest,
                         ::testing::Values(DropCase{"SameCase", "SIGNALS.000", true},
                                           DropCase{"OtherCase", "signals.000", true},
                                           DropCase{"NoCopyZero", "", false}),
                         [](const auto& info) { return info.param.name; });

TEST(BackupExistingFileTest, AllNumbersTakenIsItsOwnError) {
  TempDir dir;
  dir.Write("LOG.DAT", "current");
  for (int number = 0; number < kBackupNumbers; ++number) {
    dir.Write(NumberedBackupName("LOG.DAT", number).string(), "old");
  }
  // The type of its own lets a caller tell full numbering from other file errors. It can still be
  // caught as a FileError.
  EXPECT_THROW(BackupExistingFile(dir / "LOG.DAT"), BackupNamesExhausted);
  DropOldestBackup(dir / "LOG.DAT");
  // Dropping 000 freed the one number available, so the second attempt takes it.
  EXPECT_EQ(BackupExistingFile(dir / "LOG.DAT"), dir / "LOG.000");
  EXPECT_EQ(dir.Read("LOG.000"), "current");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
