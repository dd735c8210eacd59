/*
 * Checks the log writer against real files in a temporary folder. StartNewLogFile replaces the
 * file and writes a date line, then LogMessage appends numbered lines, taking the number from a
 * fixed id, from the active document or, failing both, from zero. Errors are also counted against
 * a document. When the file cannot be created or appended to, the logger turns itself off and
 * drops messages until the next start. The fixture collects what the logger would show the user in
 * a list and reads the file back after each step.
 */
#include "frontend/base/core/error_logger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Stands in for an open document: it supplies the serial number for the line and counts how often
// the logger reports an error to it.
class FakeDocument : public LogDocument {
 public:
  explicit FakeDocument(int serial) : serial_(serial) {}
  int GetSerialNumber() const override { return serial_; }
  void CountLoggedError() override { ++errors; }
  int errors = 0;

 private:
  int serial_;
};

class ErrorLoggerTest : public ::testing::Test {
 protected:
  ErrorLoggerTest() {
    // Collects the messages meant for the user in a list, so a test can check that one appeared,
    // or that none did.
    logger.SetMessageHandler([this](const std::string& message) { shown.push_back(message); });
  }

  std::string LogPath() const { return (dir / "LOGFILE.TXT").string(); }
  void Start() { logger.StartNewLogFile(LogPath(), "Logfile started"); }
  // The source keeps the bare pointer and hands it out at every query, so the document must live
  // as long as messages are being logged.
  void ShowDocument(FakeDocument* document) {
    logger.SetActiveDocumentSource([document] { return document; });
  }

  // Reads the file afresh on each call, so it shows what has reached the disk and not what the
  // logger holds in memory.
  std::vector<std::string> Lines() const {
    std::istringstream text(dir.Read("LOGFILE.TXT"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  // The message lines, after the date line.
  std::vector<std::string> Messages() const {
    std::vector<std::string> lines = Lines();
    // The guard matters because erasing the first element of an empty vector is undefined.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  lumavert::testing::TempDir dir;
  CErrorLogger logger;
  std::vector<std::string> shown;
};

struct LevelCase {
  int level;
  std::string text;
  std::string line;
  int errorsCounted;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in that base a second time.
class LogLevelTest : public ErrorLoggerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, WritesNumberPrefixAndText) {
  FakeDocument document(2);
  ShowDocument(&document);
  Start();
  logger.LogMessage(GetParam().level, GetParam().text);
  EXPECT_EQ(Messages(), std::vector<std::string>{GetParam().line});
  EXPECT_EQ(document.errors, GetParam().errorsCounted);
}

// Level 1 is the one that counts an error. Levels 1, 2 and 8 get a prefix and the others none; in
// the level 4 case, "LAUNCH:" is part of the text itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLevelTest,
    ::testing::Values(LevelCase{1, "x", "002 ERROR x", 1}, LevelCase{2, "x", "002 WARNING x", 0},
                      LevelCase{8, "x", "002 DEBUG x", 0},
                      LevelCase{4, "LAUNCH: LUMAVERT DIR ZOOM 256 101 NoRays",
                                "002 LAUNCH: LUMAVERT DIR ZOOM 256 101 NoRays", 0},
                      LevelCase{3, "x", "002 x", 0}, LevelCase{5, "x", "002 x", 0}),
    [](const auto& info) {
      return ::lumavert::testing::CaseName(info.index, "level", info.param.level);
    });

// A positive id wins over the document, whereas -1 and 0 both hand the choice back to it. Numbers
// are padded to three digits but not cut, so 1234 keeps all four.
TEST_F(ErrorLoggerTest, NumbersLinesByFixedNumberDocumentOrZero) {
  Start();
  logger.LogMessage(kLogError, "no document");
  FakeDocument document(2);
  ShowDocument(&document);
  logger.SetId(-1);  // ignored in favour of the active document
  logger.LogMessage(kLogInfo, "active");
  logger.SetId(7);
  logger.LogMessage(kLogInfo, "fixed");
  logger.SetId(0);
  FakeDocument big(1234);
  ShowDocument(&big);
  logger.LogMessage(kLogInfo, "wide");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"000 ERROR no document", "002 active",
                                                  "007 fixed", "1234 wide"}));
}

TEST_F(ErrorLoggerTest, CountsErrorsAgainstTheCurrentDocumentFirst) {
  Start();
  FakeDocument active(2);
  FakeDocument opening(3);
  ShowDocument(&active);
  // While this pointer is set, it receives the error count in place of the active document.
  // Setting it back to null returns the counting to the active one.
  logger.currentDocument = &opening;
  logger.LogMessage(kLogError, "while opening");
  logger.currentDocument = nullptr;
  logger.LogMessage(kLogError, "afterwards");
  EXPECT_EQ(opening.errors, 1);
  EXPECT_EQ(active.errors, 1);
  // The line still carries the active document's serial.
  EXPECT_EQ(Messages().front(), "002 ERROR while opening");
}

TEST_F(ErrorLoggerTest, NewLogFileReplacesTheOldOneWithADateLine) {
  // Old content that has to be gone after the start, which shows that the file is replaced and not
  // continued.
  dir.Write("LOGFILE.TXT", "old line\n");
  Start();
  logger.LogMessage(kLogInfo, "Open /tmp/a/COMMAND.DAT");
  const std::vector<std::string> lines = Lines();
  // An ASSERT, because both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  // The date and time change with every run, so the pattern checks their form and the fixed text
  // behind them.
  EXPECT_THAT(lines[0], ::testing::MatchesRegex(
                            "[0-9]{2}/[0-9]{2}/[0-9]{4}  [0-9]{2}:[0-9]{2}  Logfile started"));
  EXPECT_EQ(lines[1], "000 Open /tmp/a/COMMAND.DAT");
  EXPECT_TRUE(logger.IsEnabled());
  EXPECT_EQ(logger.GetFileName(), LogPath());
}

TEST_F(ErrorLoggerTest, EmptyPathLogsNothing) {
  // Logging before the first start must be harmless: no file appears in the folder and nothing is
  // shown.
  logger.LogMessage(kLogError, "before any start");
  logger.StartNewLogFile("", "Logfile started");
  logger.LogMessage(kLogError, "disabled");
  EXPECT_FALSE(logger.IsEnabled());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_TRUE(shown.empty());
}

TEST_F(ErrorLoggerTest, UncreatableFileIsShownAndDisablesLogging) {
  const std::string path = (dir / "missing" / "LOGFILE.TXT").string();
  logger.StartNewLogFile(path, "Logfile started");
  EXPECT_EQ(shown, std::vector<std::string>{"Can't create logfile " + path});
  EXPECT_FALSE(logger.IsEnabled());
  EXPECT_TRUE(logger.IsOff());
  // With the folder in place the file could now be created, so its absence shows that the logger
  // stayed off and did not try again.
  std::filesystem::create_directory(dir / "missing");
  logger.LogMessage(kLogError, "dropped");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ErrorLoggerTest, FailedAppendDropsLinesUntilTheNextStart) {
  const std::filesystem::path folder = dir / "logs";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "LOGFILE.TXT").string();
  logger.StartNewLogFile(path, "Logfile started");
  // Taking the folder away makes the next append fail. That message is lost, and the logger
  // switches itself off.
  std::filesystem::remove_all(folder);
  logger.LogMessage(kLogInfo, "lost");
  EXPECT_TRUE(logger.IsOff());
  // The path could be written again from here on, but the logger does not recover by itself; a new
  // start is needed.
  std::filesystem::create_directory(folder);
  logger.LogMessage(kLogInfo, "dropped while off");
  EXPECT_FALSE(std::filesystem::exists(path));
  logger.StartNewLogFile(path, "Logfile started");
  logger.LogMessage(kLogInfo, "back");
  EXPECT_FALSE(logger.IsOff());
  // Skips the date line by cutting after the first newline, which leaves the one message logged
  // since the restart.
  EXPECT_EQ(dir.Read("logs/LOGFILE.TXT").substr(dir.Read("logs/LOGFILE.TXT").find('\n') + 1),
            "000 back\n");
}

TEST(LogMessage, GoesThroughTheProcessWideLogger) {
  const lumavert::testing::TempDir dir;
  GetErrorLogger().StartNewLogFile((dir / "LOGFILE.TXT").string(), "Logfile started");
  LogMessage(kLogWarning, "w");
  // The logger is shared by the whole process, so it is taken off this temporary file before other
  // tests use it and the folder goes away.
  GetErrorLogger().StartNewLogFile("", "");
  // The newlines on both sides make sure the message forms a complete line of its own behind the
  // date line.
  EXPECT_NE(dir.Read("LOGFILE.TXT").find("\n000 WARNING w\n"), std::string::npos);
  EXPECT_EQ(&GetErrorLogger(), &GetErrorLogger());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
