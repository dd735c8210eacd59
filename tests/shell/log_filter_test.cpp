/*
 * Checks how a log is cut down to the lines of one document. The number at the start of a line is
 * parsed, lines with the wanted number are kept under a header, and a loader does the same to a
 * file on disk, or to its last part when the file is long. A loader remembers the file it last
 * read, so the order of Load calls within a test matters.
 */
#include "frontend/shell/core/log_filter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

struct NumberCase {
  std::string name;
  std::string line;
  // Empty means the line carries no number at all, which is not the same as the number 0 of "000
  // Logfile".
  std::optional<int> number;
};

class LogLineNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LogLineNumberTest, ReadsDigitsUpToTheBlank) {
  EXPECT_EQ(LogLineNumber(GetParam().line), GetParam().number);
}

// Digits count only when a blank ends them: "002" alone gives nothing, and the date line stops at
// its slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineNumberTest,
    ::testing::Values(NumberCase{"ThreeDigits", "002 ERROR x", 2},
                      NumberCase{"FourDigits", "1002 Open /tmp/a", 1002},
                      NumberCase{"Zero", "000 Logfile", 0}, NumberCase{"CutLine", "2 ERROR x", 2},
                      NumberCase{"Continuation", "second line of a message", std::nullopt},
                      NumberCase{"DateLine", "09/26/2002  14:20  Logfile started", std::nullopt},
                      NumberCase{"NoBlank", "002", std::nullopt},
                      NumberCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(FilterLogTest, ShowsHeaderAndTheDocumentsLinesOnly) {
  // The last line follows a line of document 2 but has no number of its own, so it is dropped with
  // the line of document 3.
  const std::string log =
      "09/26/2002  14:20  Logfile started\r\n002 ERROR a\r\n003 b\r\n002 c\r\ncontinued\r\n";
  EXPECT_EQ(FilterLog(log, 2, "command.dat"),
            "doc:command.dat pid:002 \r\n002 ERROR a\r\n002 c\r\n");
}

TEST(FilterLogTest, FourDigitSerialIsNotTakenForItsFirstThreeDigits) {
  EXPECT_EQ(FilterLog("100 a\n1000 b\n1001 c\n", 1000, "X"), "doc:X pid:1000 \r\n1000 b\r\n");
  EXPECT_EQ(FilterLog("100 a\n1000 b\n", 100, "X"), "doc:X pid:100 \r\n100 a\r\n");
}

TEST(FilterLogTest, TailHeaderSaysMore) {
  // "2 cut" is what remains of a numbered line when the tail begins in the middle of it; it still
  // counts as document 2.
  EXPECT_EQ(FilterLog("2 cut\n002 d\n", 2, "X", true),
            " pid:002..... more .... \r\n2 cut\r\n002 d\r\n");
}

class LogFileLoaderTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir / "LOGFILE.TXT").string(); }
  lumavert::testing::TempDir dir;
};

TEST_F(LogFileLoaderTest, DisabledLoggerAndMissingFile) {
  LogFileLoader loader;
  EXPECT_EQ(loader.Load("", 2, "X"), "Logger is deactivated. ");
  EXPECT_EQ(loader.Load(Path(), 2, "X"), "Can't load logfile " + Path());
}

TEST_F(LogFileLoaderTest, LongLogShowsOnlyItsTail) {
  std::string log;
  int n = 0;
  while (log.size() < 50000) log += (n++ % 2 ? "003 other line of text\n" : "002 line of text\n");
  dir.Write("LOGFILE.TXT", log);
  LogFileLoader loader;
  std::optional<std::string> text = loader.Load(Path(), 2, "X");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind(" pid:002..... more .... \r\n", 0), 0u);
  // The tail is measured in bytes, not lines, so its first line may be a fragment.
  EXPECT_EQ(*text,
            FilterLog(std::string_view(log).substr(log.size() - kLogTailBytes), 2, "X", true));
}

TEST_F(LogFileLoaderTest, LineLoggedWithinTheSameSecondAppears) {
  dir.Write("LOGFILE.TXT", "002 a\n");
  LogFileLoader loader;
  ASSERT_EQ(loader.Load(Path(), 2, "X"), "doc:X pid:002 \r\n002 a\r\n");
  EXPECT_EQ(loader.Load(Path(), 2, "X"), std::nullopt) << "unchanged file is not read again";
  // Keep the modification time exactly as it was: only the size tells of the new line.
  const auto stamp = std::filesystem::last_write_time(Path());
  dir.Write("LOGFILE.TXT", "002 a\n002 b\n");
  // The write moved the time, so it is set back; the size still grows from 6 to 12 bytes.
  std::filesystem::last_write_time(Path(), stamp);
  EXPECT_EQ(loader.Load(Path(), 2, "X"), "doc:X pid:002 \r\n002 a\r\n002 b\r\n");
}

TEST_F(LogFileLoaderTest, LogOlderThanADayStaysUnreadUntilItChanges) {
  dir.Write("LOGFILE.TXT", "002 a\n");
  std::filesystem::last_write_time(Path(), LogFileLoader::Clock::now() - std::chrono::hours(25));
  LogFileLoader loader;
  EXPECT_EQ(loader.Load(Path(), 2, "X"), std::nullopt);
  // This write renews both the time and the size, so the same loader now reads the file.
  dir.Write("LOGFILE.TXT", "002 a\n002 b\n");
  EXPECT_EQ(loader.Load(Path(), 2, "X"), "doc:X pid:002 \r\n002 a\r\n002 b\r\n");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
