#include "engine/platform/record_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {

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
  EXPECT_THROW(writer.StepBack(2), std::out_of_range);
  EXPECT_THROW(writer.StepBack(-1), std::out_of_range);
  EXPECT_EQ(dir.Read("LOG.DAT"), "old\nnew\n");
  writer.StepBack(1);
  EXPECT_EQ(dir.Read("LOG.DAT"), "old\n");
}

TEST(RecordWriterTest, ReplaceModeEmptiesTheExistingFileOfAnyCase) {
  TempDir dir;
  dir.Write("signals.dat", "stale contents\n");
  RecordWriter writer(dir / "SIGNALS.DAT");
  writer.Write("fresh");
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
  EXPECT_EQ(dir.Read("A.DAT"), "");
  EXPECT_THROW(RecordWriter(dir / "NO/A.DAT"), FileError);
}

}  // namespace
}  // namespace lumavert
