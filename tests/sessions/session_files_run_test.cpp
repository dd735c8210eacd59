// Whole runs of the engine binary: sessions opened, headed, backed up and closed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// Runs the engine binary in a temporary folder and judges it from outside, by exit status, console
// text and the files left in the working subdirectories. A test writes a command file or passes
// keyboard answers, runs the engine, then reads SESSION.DAT, SIGNALS.DAT or the recorded
// COMMAND.DAT, split into lines where the layout matters. Two table-driven suites close the code:
// one starts sessions over an older SIGNALS.DAT, the other hands single records to AsteriskFields
// without starting the engine. In this command file 10 blanks, 20 characters of text and 44 blanks
// put the "#" in column 75.
const std::string kQuitOnly =
    "!!!!!!!!!!\n" + std::string(10, ' ') + "End of session: QUIT" + std::string(44, ' ') + "#\n";

// Splits at each newline and keeps empty lines, so "a\n\nb" gives "a", "", "b". A final newline
// adds no empty entry, and a last line without one is still returned.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The count must not be negative: it is converted to an unsigned size, and std::string would throw
// on the huge result.
std::string Blanks(int n) { return std::string(n, ' '); }

// The whole log of a session that only quits, with date and time as the placeholders MaskVolatile
// leaves. NDIM and NDSP are the 256 and 101 passed as arguments, so a caller with other sizes
// needs other text here.
std::vector<std::string> ExpectedQuitOnlyLog(const std::string& home) {
  // Kept in a variable because the asterisks beneath it follow its length: for W1 that is 34 + 2 +
  // 1 = 37.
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
  // One argument names both subdirectories, separated by a comma; a single run must then write a
  // log in W1 and in W2.
  const std::vector<std::string> args = {"W1,W2", "ZOOM", "256", "101", "NoRays"};

  const EngineRun first = RunEngineBinary(dir.path(), args);
  ASSERT_EQ(first.exitStatus, 0) << first.out << first.err;
  for (const std::string home : {"W1", "W2"}) {
    EXPECT_EQ(Lines(MaskVolatile(ReadSessionLog(dir, home), dir.path())), ExpectedQuitOnlyLog(home))
        << home;
    EXPECT_FALSE(dir.Exists(home + "/SIGNALS.DAT")) << "an empty SIGNALS.DAT is removed";
  }

  // Read before the second run, which moves this file away. It is left unmasked, so the backup
  // must match it byte for byte, date and time included.
  const std::string firstLog = ReadSessionLog(dir, "W1");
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
  // The placeholder file makes W1 exist while it holds no COMMAND.DAT, which is the condition the
  // message below reports.
  dir.Write("W1/.keep", "");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  // Compares the whole of stderr, so an additional line would fail the test too.
  EXPECT_EQ(run.err,
            "LUMAVERT: Working subdirectory W1 holds no COMMAND.DAT; nothing was created\n");
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
}

TEST(Sessions, CommandFileWithoutQuitEndsClearly) {
  TempDir dir;
  dir.Write("W1/COMMAND.DAT", "!!!!!\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
  // The status is 1, as for a refused subdirectory, but here the session has begun, and the reason
  // is therefore looked for in its SESSION.DAT.
  EXPECT_NE(ReadSessionLog(dir, "W1").find("COMMAND.DAT ended before its QUIT line"),
            std::string::npos);
}

TEST(Sessions, InteractiveRunRecordsHeaderQuitBlockAndTerminator) {
  TempDir dir;
  // Answers: the "no COMMAND.DAT" warning box, the Initial Settings dialog (OK), the option.
  const EngineRun run = RunEngineBinary(dir.path(), {"W1"}, "\n\nQUIT\n");
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  const std::vector<std::string> recorded =
      Lines(MaskVolatile(dir.Read("W1/COMMAND.DAT"), dir.path()));
  // Stops the test on a wrong count, since the indexes up to 20 below would otherwise read past
  // the end of the vector.
  ASSERT_EQ(recorded.size(), 21u) << dir.Read("W1/COMMAND.DAT");
  EXPECT_EQ(recorded[0], "!" + std::string(73, '@') + "#");
  EXPECT_EQ(recorded[17], std::string(74, '!') + "#");
  EXPECT_EQ(recorded[18], "$" + Blanks(73) + "#");
  // The same text as the second line of kQuitOnly: what a recording session writes for QUIT is
  // what the command files here supply. The records compared around it are 75 characters long as
  // well, ending in "#".
  EXPECT_EQ(recorded[19], Blanks(10) + "End of session: QUIT" + Blanks(44) + "#");
  EXPECT_EQ(recorded[20], "!" + std::string(73, '@') + "#");
}

TEST(Sessions, CancelAtInitialSettingsEndsWithStatusThree) {
  TempDir dir;
  // With a command file present, the box about a missing one does not come up and use the single
  // answer meant for the Initial Settings dialog.
  dir.Write("W1/COMMAND.DAT", "!!!!!\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "STEP"}, "Cancel\n");
  EXPECT_EQ(run.exitStatus, 3) << run.out << run.err;
  EXPECT_FALSE(dir.Exists("W1/SESSION.DAT"));
}

struct SignalsCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  std::string name;
  bool printsASignal;
};

class OlderSignalsFile : public ::testing::TestWithParam<SignalsCase> {};

// A SIGNALS.DAT of a former run is kept under a numbered name when the session starts, whether
// or not this session prints a signal; a new one is there only when a signal was printed, and
// then it starts with its header.
TEST_P(OlderSignalsFile, IsKeptAtTheStartAndANewOneHoldsOnlyPrintedSignals) {
  TempDir dir;
  // The PSIG block asks for signal 3 and goes ahead of the QUIT block; the other case runs the
  // same session without it.
  const std::string print =
      GetParam().printsASignal
          ? Block("Process signals", "PSIG",
                  {{"Action", "P"}, {"Print S(i)            i", "3"}, {"Action", "E"}})
          : "";
  dir.Write("W1/COMMAND.DAT", "!!!!!\n" + print + Quit());
  dir.Write("W1/SIGNALS.DAT", "a former run's signals\n");
  const EngineRun run = RunEngineBinary(dir.path(), {"W1", "ZOOM", "256", "101", "NoRays"});
  ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
  EXPECT_EQ(dir.Read("W1/SIGNALS.000"), "a former run's signals\n");
  const std::size_t note =
      run.out.find("Note: The existing SIGNALS.DAT has been renamed SIGNALS.000");
  EXPECT_NE(note, std::string::npos) << run.out;
  // Compares positions in the output: the renaming note must come before the first option prompt.
  // A missing note fails here as well, because npos is the largest value.
  EXPECT_LT(note, run.out.find("Enter desired option")) << "the older file is kept at the start";
  if (!GetParam().printsASignal) {
    EXPECT_FALSE(dir.Exists("W1/SIGNALS.DAT"));
    return;
  }
  const std::vector<std::string> lines =
      Lines(MaskVolatile(dir.Read("W1/SIGNALS.DAT"), dir.path()));
  // One printed signal leaves nine lines, the last being the signal's own record; the count also
  // guards the index 8 below.
  ASSERT_EQ(lines.size(), 9u) << dir.Read("W1/SIGNALS.DAT");
  EXPECT_EQ(lines[1], Blanks(15) + "$$ LUMAVERT 7.9    File SIGNALS.DAT $$");
  EXPECT_EQ(lines[2], Blanks(15) + "$$ Date: <DATE>     Time: <TIME> $$");
  // The signal number asked for, right-aligned in seven columns; the values after it are not
  // compared.
  EXPECT_EQ(lines[8].substr(0, 7), "      3");
}

INSTANTIATE_TEST_SUITE_P(Table, OlderSignalsFile,
                         ::testing::Values(SignalsCase{"NoSignalPrinted", false},
                                           SignalsCase{"OneSignalPrinted", true}),
                         [](const auto& info) { return info.param.name; });

// The check every test's SESSION.DAT goes through finds a value written as asterisks wherever a
// field stands, the one-wide fields after a number sign among them, and takes no heading's
// underline or formula for one.
struct AsteriskRecord {
  const char* name;
  // A complete log line with its leading blanks, because the test expects the line back unchanged.
  const char* record;
  // True when the asterisks stand for a value and the record must be reported.
  bool field;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AsteriskRecord. Without it a failure would show the struct's raw bytes.
void PrintTo(const AsteriskRecord& c, std::ostream* out) { *out << c.name; }

class AsteriskFieldsOfALog : public ::testing::TestWithParam<AsteriskRecord> {};

TEST_P(AsteriskFieldsOfALog, AreFoundWhereAFieldStands) {
  const AsteriskRecord& c = GetParam();
  const std::vector<std::string> found = AsteriskFields("header\n" + std::string(c.record) + "\n");
  // A hit is reported as the entire line, not just its asterisks: "     ID=*" must come back as
  // that one string. The "header" line put before it must never appear.
  EXPECT_EQ(found, c.field ? std::vector<std::string>{c.record} : std::vector<std::string>{});
}

// The pairs mark the boundary: ten asterisks after "RA=" are a field, while nine alone on a line
// are an underline; "#*" is a field, while "#1", the products in a formula and a listed "*" sign
// are not.
INSTANTIATE_TEST_SUITE_P(
    Records, AsteriskFieldsOfALog,
    ::testing::Values(AsteriskRecord{"WideField", "     RA=**********", true},
                      AsteriskRecord{"AfterEquals", "     ID=*", true},
                      AsteriskRecord{"AfterParenthesis", "     (X=   1.0,Y=*)", true},
                      AsteriskRecord{"PrismNumber", "     Prism #*:", true},
                      AsteriskRecord{"ItemNumber", "     Line#12_Item#*   E= 1.0E+00", true},
                      AsteriskRecord{"Underline", "     *********", false},
                      AsteriskRecord{"Formula", "     W = a1*c1 + a2*c2", false},
                      AsteriskRecord{"NumberSignThenValue", "     Prism #1:    PCX=  0.00", false},
                      AsteriskRecord{"ListedSign",
                                     "     ABORT: Unknown action \"X\" (+, -, *, /, =, A, P or E)",
                                     false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
