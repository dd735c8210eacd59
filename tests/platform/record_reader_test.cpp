/*
 * Checks a reader that splits text into records of fixed width and moves over them as Fortran
 * moves over a sequential file. Next makes a record current, while Backspace and Rewind only
 * change what the following Next will read. Reaching the end is a state of its own, which
 * Backspace has to leave before it can step over a record. The last tests cut columns out of
 * records and look up settings with them.
 */
#include "engine/platform/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/file_error.h"
#include "engine/platform/list_directed.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;

// Starts at the present position, not at the first record, and leaves the reader in its
// end-of-file state, which several tests build on.
std::vector<std::string> ReadAll(RecordReader& reader) {
  std::vector<std::string> records;
  while (reader.Next()) records.push_back(reader.Record());
  return records;
}

struct LineEndCase {
  const char* name;
  std::string text;
  std::vector<std::string> records;
};

class RecordReaderLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(RecordReaderLineEndTest, SplitsPadsAndCuts) {
  auto reader = RecordReader::FromText(GetParam().text, 4);
  EXPECT_EQ(ReadAll(reader), GetParam().records);
  EXPECT_TRUE(reader.AtEnd());
  // The Next that failed at the end is not counted.
  EXPECT_EQ(reader.RecordNumber(), static_cast<int>(GetParam().records.size()));
}

// CR LF is one line end and a lone CR is one too, so "c\r\rd" has a blank record in the middle. A
// line end at the very end starts no further record, and text after the last one is still a
// record.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordReaderLineEndTest,
    ::testing::Values(LineEndCase{"Lf", "ab\ncdef\n", {"ab  ", "cdef"}},
                      LineEndCase{"CrLf", "ab\r\ncdefgh\r\n", {"ab  ", "cdef"}},
                      LineEndCase{"LoneCr", "ab\rc\r\rd", {"ab  ", "c   ", "    ", "d   "}},
                      LineEndCase{"Mixed", "a\r\nb\rc\n\n", {"a   ", "b   ", "c   ", "    "}},
                      LineEndCase{"NoFinalEnd", "abcdefg", {"abcd"}},
                      LineEndCase{"CrLfAtEnd", "x\r", {"x   "}}, LineEndCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordReaderTest, BackspaceRereadsAndDoesNothingAtTheStart) {
  auto reader = RecordReader::FromText("one\ntwo\n", 5);
  EXPECT_FALSE(reader.Backspace());
  EXPECT_EQ(reader.RecordNumber(), 0);
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.RecordNumber(), 2);
  EXPECT_TRUE(reader.Backspace());
  EXPECT_EQ(reader.RecordNumber(), 1);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.Record(), "two  ");
}

TEST(RecordReaderTest, BackspaceAfterEndOfFileBehavesLikeASequentialFile) {
  auto reader = RecordReader::FromText("one\ntwo\n", 3);
  ReadAll(reader);
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.Record(), "   ");
  EXPECT_TRUE(reader.Backspace());  // leaves the end-of-file state only
  EXPECT_FALSE(reader.AtEnd());
  // The position is still behind the last record, so this fails and sets the end-of-file state
  // again. That is why two calls of Backspace follow: one to leave the state, one to step back
  // over "two".
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.Backspace());
  EXPECT_TRUE(reader.Backspace());
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.Record(), "two");
}

TEST(RecordReaderTest, PreviousRecordIsTheOneBeforeTheLastRead) {
  auto reader = RecordReader::FromText("one\ntwo\nsix\n", 4);
  EXPECT_EQ(reader.PreviousRecord(), "    ");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.PreviousRecord(), "    ");  // the first record has none before it
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.PreviousRecord(), "one ");
  reader.Rewind();  // as a jump does, then reading on to its target
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  ASSERT_TRUE(reader.Next());
  // Counted by place in the file: the third record is current again, so the second is its previous
  // one.
  EXPECT_EQ(reader.PreviousRecord(), "two ");
  EXPECT_FALSE(reader.Next());
  EXPECT_EQ(reader.PreviousRecord(), "    ");
}

TEST(RecordReaderTest, RewindStartsOverAndClearsEndOfFile) {
  auto reader = RecordReader::FromText("one\ntwo\n", 3);
  ReadAll(reader);
  reader.Rewind();
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.RecordNumber(), 0);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"one", "two"}));
}

TEST(RecordReaderTest, OpensIgnoringCaseWithTheGivenWidth) {
  TempDir dir;
  // The 59 dots put the key in columns 60 to 64 and the value from column 67 on. The record has 70
  // characters and is padded to 75.
  dir.Write("settings.log", std::string(59, '.') + "NDIM0 =2048\r\n");
  auto reader = RecordReader::Open(dir / "SETTINGS.LOG", kSettingsRecordWidth);
  // The path is the name found on disk, not the spelling asked for.
  EXPECT_EQ(reader.Path(), dir / "settings.log");
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.Record().size(), 75u);
  EXPECT_EQ(Columns(reader.Record(), 60, 64), "NDIM0");
  EXPECT_EQ(Columns(reader.Record(), 67, 75), "2048     ");
}

// An editor's byte-order mark is no part of the first record (its columns would move by three);
// one further on is text.
TEST(RecordReaderTest, SkipsALeadingByteOrderMark) {
  TempDir dir;
  // The width counts bytes: the second mark takes three of the eight, the "!" one and padding
  // four.
  dir.Write("MIRR.SYS", "\xEF\xBB\xBF$TAGS\n\xEF\xBB\xBF!\n");
  auto reader = RecordReader::Open(dir / "MIRR.SYS", 8);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"$TAGS   ", "\xEF\xBB\xBF!    "}));
}

TEST(RecordReaderTest, MissingFileDirectoryAndBadWidthAreRefused) {
  TempDir dir;
  EXPECT_THROW(RecordReader::Open(dir / "COMMAND.DAT"), FileError);
  std::filesystem::create_directory(dir / "SYSTEM.SYS");
  EXPECT_THROW(RecordReader::Open(dir / "SYSTEM.SYS"), FileError);
  EXPECT_THROW(RecordReader::FromText("x", 0), std::invalid_argument);
}

// Columns count from 1 and both ends belong to the range. A range is cut to the record, so 0 to 1
// gives "a", and a reversed one is empty. A single column outside the record reads as a blank.
TEST(RecordReaderTest, ColumnsStayInsideTheRecord) {
  const std::string record = "abcdef";
  EXPECT_EQ(Columns(record, 2, 4), "bcd");
  EXPECT_EQ(Columns(record, 5, 80), "ef");
  EXPECT_EQ(Columns(record, 7, 80), "");
  EXPECT_EQ(Columns(record, 0, 1), "a");
  EXPECT_EQ(Columns(record, 4, 3), "");
  EXPECT_EQ(Column(record, 6), 'f');
  EXPECT_EQ(Column(record, 7), ' ');
  EXPECT_EQ(Column(record, 0), ' ');
}

// The settings file read as the engine reads it: find the key in columns 60
// to 64, step back to that record and read the integer from column 67 on.
int SettingsValue(RecordReader& reader, std::string_view key) {
  // Starting over lets the keys be asked for in any order. The first record with the key decides.
  reader.Rewind();
  while (reader.Next()) {
    if (Columns(reader.Record(), 60, 64) != key) continue;
    reader.Backspace();
    reader.Next();
    int value = 0;
    const auto result = ReadListDirected(Columns(reader.Record(), 67, kSettingsRecordWidth), value);
    // -999 marks a value that cannot be read, apart from the 0 for a key that is not there.
    return result.ok() ? value : -999;
  }
  return 0;
}

TEST(RecordReaderTest, SettingsFileKeysAndValues) {
  auto reader =
      RecordReader::Open(LUMAVERT_FIXTURES_DIR "/records/settings.log", kSettingsRecordWidth);
  EXPECT_EQ(SettingsValue(reader, "NDIM0"), 2048);
  EXPECT_EQ(SettingsValue(reader, "NDSP0"), -5);
  EXPECT_EQ(SettingsValue(reader, "ITEMS"), 123456789);  // the value is cut at column 75
  EXPECT_EQ(SettingsValue(reader, "LAYER"), 60);
  EXPECT_EQ(SettingsValue(reader, "NONE0"), 0);
  // Holds because the lookup of the absent key just before ran through the whole file.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.RecordNumber(), 5);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
