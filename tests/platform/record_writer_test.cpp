/*
 * Checks a writer that adds text records to a file and can take the latest of them back. The tests
 * build it over a file in a TempDir and read that file back through the directory, usually while
 * the writer is still alive, so they compare what has reached the file and not what the writer
 * holds in memory. A parameterized test then breaks a writer with a failed write and checks that a
 * later call of each kind leaves the file alone.
 */
#include "engine/platform/record_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/platform/file_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::FileSizeLimit;
using lumavert::testing::TempDir;

TEST(RecordWriterTest, EveryRecordIsOnDiskAtOnce) {
  TempDir dir;
  RecordWriter writer(dir / "SESSION.DAT");
  writer.Write(" first");
  EXPECT_EQ(dir.Read("SESSION.DAT"), " first\n");
  writer.WritePartial("Prompt: ");
  EXPECT_EQ(dir.Read("SESSION.DAT"), " first\nPrompt: ");
  writer.Write("ANSWER");
  EXPECT_EQ(dir.Read("SESSION.DAT"), " first\nPrompt: ANSWER\n");
  // Two, not three: the partial text belongs to the record that the next Write completes.
  EXPECT_EQ(writer.RecordsWritten(), 2);
}

TEST(RecordWriterTest, StepBackRestoresTheEarlierContents) {
  TempDir dir;
  RecordWriter writer(dir / "COMMAND.DAT");
  writer.Write("header");
  writer.WritePartial("kept ");
  writer.Write("line");
  writer.Write("echo 1");
  writer.WritePartial("Distance: ");
  writer.Write("2.5");
  writer.WritePartial("open");
  // Four records are complete here: "header", "kept line", "echo 1" and "Distance: 2.5". The open
  // text goes first and is not counted, then the last two records go, which leaves two.
  writer.StepBack(2);
  EXPECT_EQ(dir.Read("COMMAND.DAT"), "header\nkept line\n");
  EXPECT_EQ(writer.RecordsWritten(), 2);
  EXPECT_FALSE(writer.LineOpen());
  writer.Write("next");
  EXPECT_EQ(dir.Read("COMMAND.DAT"), "header\nkept line\nnext\n");
}

TEST(RecordWriterTest, StepBackZeroDropsOnlyTheOpenLine) {
  TempDir dir;
  RecordWriter writer(dir / "COMMAND.DAT");
  writer.Write("a");
  writer.WritePartial("b");
  writer.StepBack(0);
  EXPECT_EQ(dir.Read("COMMAND.DAT"), "a\n");
}

// The old contents end without a line end: appending starts a new line.
TEST(RecordWriterTest, SteppingBackOverAppendedRecordsOnly) {
  TempDir dir;
  dir.Write("LOG.DAT", "old");
  RecordWriter writer(dir / "LOG.DAT", RecordWriter::Mode::kAppend);
  writer.Write("new");
  // The file holds two lines, but only "new" came from this writer, so the limit is one. A refused
  // step must leave the contents as they are.
  EXPECT_THROW(writer.StepBack(2), std::out_of_range);
  EXPECT_THROW(writer.StepBack(-1), std::out_of_range);
  EXPECT_EQ(dir.Read("LOG.DAT"), "old\nnew\n");
  writer.StepBack(1);
  // The line end added after "old" stays: stepping back returns to where "new" began, not to the
  // file's first length.
  EXPECT_EQ(dir.Read("LOG.DAT"), "old\n");
}

TEST(RecordWriterTest, ReplaceModeEmptiesTheExistingFileOfAnyCase) {
  TempDir dir;
  dir.Write("signals.dat", "stale contents\n");
  RecordWriter writer(dir / "SIGNALS.DAT");
  writer.Write("fresh");
  // The writer takes over the name found on disk, so no second file differing only in case
  // appears.
  EXPECT_EQ(writer.Path(), dir / "signals.dat");
  EXPECT_EQ(dir.Read("signals.dat"), "fresh\n");
  EXPECT_FALSE(dir.Exists("SIGNALS.DAT"));
}

TEST(RecordWriterTest, CloseEndsAnOpenLine) {
  TempDir dir;
  {
    RecordWriter writer(dir / "A.DAT");
    writer.WritePartial("prompt");
  }
  EXPECT_EQ(dir.Read("A.DAT"), "prompt\n");
}

TEST(RecordWriterTest, LineEndsInsideARecordAndMissingDirectoriesAreRefused) {
  TempDir dir;
  RecordWriter writer(dir / "A.DAT");
  EXPECT_THROW(writer.Write("a\nb"), std::invalid_argument);
  EXPECT_THROW(writer.WritePartial("a\r"), std::invalid_argument);
  // A refused text is refused whole: the "a" before the line end is not written either.
  EXPECT_EQ(dir.Read("A.DAT"), "");
  EXPECT_THROW(RecordWriter(dir / "NO/A.DAT"), FileError);
}

// The call made after the failure. Each one gets a test of its own, so it meets a writer that has
// just been broken.
enum class Later { kWrite, kWritePartial, kStepBack, kClose };

struct BrokenCase {
  std::string name;
  Later later;
};

class BrokenWriter : public ::testing::TestWithParam<BrokenCase> {};

// The first failed write throws and marks the writer broken; whatever comes later skips the
// file quietly, so that closing the program's other files cannot fail on it again.
TEST_P(BrokenWriter, SkipsEverythingAfterItsFirstFailedWrite) {
  TempDir dir;
  RecordWriter writer(dir / "SESSION.DAT");
  writer.Write("header");
  {
    // "header" and its line end take 7 bytes, so another 100 cannot fit under 64. The limit object
    // lives for this block only.
    FileSizeLimit limit(64);
    EXPECT_THROW(writer.Write(std::string(100, 'x')), FileError);
  }
  EXPECT_TRUE(writer.Broken());
  EXPECT_NE(writer.Failure().find("SESSION.DAT"), std::string::npos) << writer.Failure();
  // Taken after the failure, because the test does not fix how much of the failed record got into
  // the file, only that nothing changes from here on.
  const std::string contents = dir.Read("SESSION.DAT");
  switch (GetParam().later) {
    case Later::kWrite:
      EXPECT_NO_THROW(writer.Write("more"));
      break;
    case Later::kWritePartial:
      EXPECT_NO_THROW(writer.WritePartial("Prompt: "));
      break;
    case Later::kStepBack:
      // On a sound writer this would take "header" back.
      EXPECT_NO_THROW(writer.StepBack(1));
      break;
    case Later::kClose:
      EXPECT_NO_THROW(writer.Close());
      break;
  }
  EXPECT_EQ(dir.Read("SESSION.DAT"), contents);
  EXPECT_TRUE(writer.Broken());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenWriter,
                         ::testing::Values(BrokenCase{"Write", Later::kWrite},
                                           BrokenCase{"WritePartial", Later::kWritePartial},
                                           BrokenCase{"StepBack", Later::kStepBack},
                                           BrokenCase{"Close", Later::kClose}),
                         [](const auto& info) { return info.param.name; });

TEST(RecordWriterTest, SoundWriterIsNotBroken) {
  TempDir dir;
  RecordWriter writer(dir / "SESSION.DAT");
  writer.Write("header");
  EXPECT_FALSE(writer.Broken());
  EXPECT_EQ(writer.Failure(), "");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
