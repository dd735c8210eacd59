// Whole runs of the engine binary: sessions opened, headed, backed up and closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {

// Starts the engine binary as a user or batch job would and checks what it leaves behind: exit
// status, messages, and the session and command files in the working subdirectory. Zoom runs take
// their commands from a COMMAND.DAT written beforehand, whereas the interactive and STEP runs get
// answers as keyboard input. Logs compared line by line first have date and time masked, then are
// split by Lines. The command text here ends its QUIT record with "#" in column 75 (10 + 20 + 44 +
// 1).
const std::string kQuitOnly =
    "!!!!!!!!!!\n" + std::string(10, ' ') + "End of session: QUIT" + std::string(44, ' ') + "#\n";

// Empty lines are kept, as the expected log contains several. Text ending in a newline yields no
// extra entry: "a\n" gives one line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string Blanks(int n) { return std::string(n, ' '); }

// Returns the 16 lines of a log whose session did nothing but quit. Only the subdirectory line and
// its underline depend on the argument; the array sizes are fixed to match the 256 and 101 the
// caller passes to the engine.
std::vector<std::string> ExpectedQuitOnlyLog(const std::string& home) {
  const std::string subdirectory = "Designated Working Subdirectory: <" + home + ">";
  return {Blanks(19) + std::string(38, '$'),
          Blanks(19) + "$$ LUMAVERT 7.9    File SESSION.DAT $$",
          Blanks(19) + "$$ Date: <DATE>     Time: <TIME> $$",
          Blanks(19) + std::string(38, '$'),
          "",
          Blanks(5) + "ALL LENGTHS ARE IN UNITS OF WAVELENGTH; ALL ANGLES ARE IN DEGREES",
          Blanks(5) + std::string(65, '_'),
          "",
          Blanks(19) + "Array dimensions: NDIM= 256, NDSP= 101",
          Blanks(19) + std::string(38, '*'),
          Blanks(18) + subdirectory,
          Blanks(18) + std::string(subdirectory.size(), '*'),
          "",
          "",
          Blanks(5) + "End of session: LUMAVERT terminated normally",
          Blanks(5) + std::string(44, '*')};
}

TEST(Sessions, ZoomRunOverTwoSubdirectoriesWritesHeadedLogsAndKeepsOldOnes) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", kQuitOnly);
  dir.Write("W2/COMMAND.DAT", kQuitOnly);
  const std::vector<std::string> args = {"W1,W2", "ZOOM", "256", "101", "NoRays"};

  const EngineRun first = RunEngineBinary(dir.path(), args);
  // Fatal on purpose: without a normal end the logs read next might not exist, and the engine's
  // own output explains more than their absence.
  ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;
  for (const std::string home : {"W1", "W2"}) {
    EXPECT_EQ(Lines(MaskVolatile(dir.Read(home + "/SESSION.DAT"), dir.path())),
              ExpectedQuitOnlyLog(home))
        << home;
    EXPECT_FALSE(dir.Exists(home + "/SIGNALS.DAT")) << "an empty SIGNALS.DAT is removed";
  }

  // Has to be taken between the two runs, since the second one renames the file to SESSION.000 and
  // starts a new SESSION.DAT.
  const std::string firstLog = dir.Read("W1/SESSION.DAT");
  const EngineRun second = RunEngineBinary(dir.path(), args);
  ASSERT_EQ(second.exitStatus, 0) << second.out << second.err;
  EXPECT_EQ(dir.Read("W1/SESSION.000"), firstLog);
  EXPECT_NE(second.out.find("Note: The existing SESSION.DAT has been renamed SESSION.000"),
            std::string::npos)
      << second.out;
}

// With nobody at a terminal the subdirectory is refused before its session starts (at a
// terminal the session's own message ends it, see the core's RunEngine tests).
TEST(Sessions, ZoomRunWithoutCommandFileEndsWithStatusOne) {
  TempDir dir;
  // Gives the run an existing subdirectory whose only content is not a command file.
  dir.Write("W1/.keep", "");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_EQ(run.err,
            "LUMAVERT: Working subdirectory W1 holds no COMMAND.DAT; nothing was created\n");
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
}

TEST(Sessions, CommandFileWithoutQuitEndsClearly) {
  TempDir dir;
  // A single "!" line and no QUIT block, so the engine reaches the end of its commands while the
  // session is open.
  dir.Write("W1/COMMAND.DAT", "!!!!!\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  EXPECT_NE(dir.Read("W1/SESSION.DAT").find("COMMAND.DAT ended before its QUIT line"),
            std::string::npos);
}

TEST(Sessions, InteractiveRunRecordsHeaderQuitBlockAndTerminator) {
  TempDir dir;
  // Answers: the "no COMMAND.DAT" warning box, the Initial Settings dialog (OK), the option.
  const EngineRun run = RunEngineBinary(dir.path(), {"W1"}, "\n\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::vector<std::string> recorded =
      Lines(MaskVolatile(dir.Read("W1/COMMAND.DAT"), dir.path()));
  // The checks below cover the first line and the last four; the lines between are held only by
  // this count, which also keeps the indexes in range.
  ASSERT_EQ(recorded.size(), 21u) << dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(recorded[0], "!" + std::string(73, '@') + "#");
  EXPECT_EQ(recorded[17], std::string(74, '!') + "#");
  EXPECT_EQ(recorded[18], "$" + Blanks(73) + "#");
  EXPECT_EQ(recorded[19], Blanks(10) + "End of session: QUIT" + Blanks(44) + "#");
  // The terminator is identical to the opening line of the recording: "!", 73 "@" and "#".
  EXPECT_EQ(recorded[20], "!" + std::string(73, '@') + "#");
}

TEST(Sessions, CancelAtInitialSettingsEndsWithStatusThree) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "STEP"}, "Cancel\n");
  // Cancelling has its own status, 3, apart from the 1 of a run that fails, and it comes before a
  // SESSION.DAT is created.
  EXPECT_EQ(run.exitStatus, 3) << run.out << run.err;
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
}

}  // namespace
}  // namespace lumavert::testing
