// FMAN's L and A through the engine binary on data files that do not fit TEMP (150 by 150 values
// with the default settings): wider or longer than TEMP, or with a line holding fewer or more
// values than the first. Each is refused with the "dimensionally incompatible" ABORT naming the
// file and its first line that does not fit, and the command-file run ends there naming its line,
// before the save after it; files that fit load. (At the keyboard TEMP keeps what it held: see
// tests/analysis/file_management_sessions_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

// A positive value as the engine writes it (E14.6: "  0.ddddddE+ee"), so that a file saved from
// TEMP compares with the file loaded into it.
std::string Field(double value) {
  int exponent = 0;
  double mantissa = value;
  while (mantissa >= 1) {
    mantissa /= 10;
    ++exponent;
  }
  while (mantissa > 0 && mantissa < 0.1) {
    mantissa *= 10;
    --exponent;
  }
  char text[32];
  std::snprintf(text, sizeof text, "  0.%06dE%+03d", static_cast<int>(mantissa * 1e6 + 0.5),
                value == 0 ? 0 : exponent);
  return text;
}

// `rows` lines of `columns` values, value (c, r) = r + c / 1000.
std::string Matrix(int columns, int rows) {
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) text += Field(r + c / 1000.0);
    text += "\n";
  }
  return text;
}

// The 3 x 3 file loaded first: what TEMP holds when a refused file comes.
const std::string kHeld = Matrix(3, 3);

struct FitCase {
  const char* name;
  char action;        // L or A
  std::string file;   // NEXT.DAT
  std::string fault;  // empty: the file is taken
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TempFileFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TempFileFit, RefusesWhatDoesNotFitNamingTheLine) {
  const FitCase& c = GetParam();
  TempDir dir;
  dir.Write("RUN/HELD.DAT", kHeld);
  dir.Write("RUN/NEXT.DAT", c.file);
  KeyLines actions = {{"Action", "L"}, {"Data-file loaded to TEMP", "HELD.DAT"}};
  if (c.action == 'L') {
    actions.insert(actions.end(), {{"Action", "L"}, {"Data-file loaded to TEMP", "NEXT.DAT"}});
  } else {
    actions.insert(
        actions.end(),
        {{"Action", "A"}, {"Data-file added to TEMP", "NEXT.DAT"}, {"Weight Factor", "0"}});
  }
  actions.insert(actions.end(),
                 {{"Action", "F"}, {"Saving TEMP in data-file", "COPY"}, {"Action", "Q"}});
  dir.Write("RUN/COMMAND.DAT", "!!!!!\n" + Block("File management/Graphics", "FMAN", actions) +
                                   Block("End of session", "QUIT"));
  const EngineRun run = RunEngineBinary(dir.path(), {"RUN", "ZOOM", "64", "101", "NoRays"});
  const std::string log = ReadSessionLog(dir, "RUN");
  ASSERT_EQ(run.exitStatus, c.fault.empty() ? 0 : 1) << log;
  if (c.fault.empty()) {
    std::string copy = dir.Read("RUN/COPY.DAT");
    std::erase(copy, '\r');
    EXPECT_EQ(log.find("ABORT"), std::string::npos) << log;
    // Blank lines after the last row are no rows of TEMP.
    const std::string loaded = c.file.substr(0, c.file.find_last_not_of(" \n") + 2);
    EXPECT_TRUE(copy == (c.action == 'L' ? loaded : kHeld)) << "TEMP is not the file loaded";
    return;
  }
  EXPECT_NE(log.find("     ABORT: Attempting to load TEMP array with an empty,\n"
                     "     non-existent or dimensionally incompatible NEXT.DAT\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     NEXT.DAT: " + c.fault + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("     In line 7 of COMMAND.DAT:\n"), std::string::npos) << log;
  EXPECT_NE(log.find("End of session: LUMAVERT terminated after an error"), std::string::npos);
  EXPECT_FALSE(dir.Exists("RUN/COPY.DAT")) << "the run went on after the refused file";
}

std::string WithLine(std::string text, int line, const std::string& replacement) {
  std::size_t at = 0;
  for (int n = 1; n < line; ++n) at = text.find('\n', at) + 1;
  const std::size_t end = text.find('\n', at);
  return text.replace(at, end - at, replacement);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TempFileFit,
    ::testing::Values(FitCase{"WiderThanTemp", 'L', Matrix(200, 3),
                              "line 1 is wider than the 150 columns TEMP holds"},
                      FitCase{"LongerThanTemp", 'L', Matrix(3, 151),
                              "line 151 lies beyond the 150 rows TEMP holds"},
                      FitCase{"LaterLineWiderThanTemp", 'L',
                              WithLine(Matrix(3, 5), 4, Matrix(151, 1).substr(0, 151 * 14)),
                              "line 4 is wider than the 150 columns TEMP holds"},
                      FitCase{"RaggedLine", 'L', WithLine(Matrix(3, 5), 2, Field(1) + Field(2)),
                              "line 2 holds fewer than 3 values of 14 characters"},
                      FitCase{"LineLongerThanTheFirst", 'L',
                              WithLine(Matrix(3, 5), 5, Matrix(4, 1).substr(0, 56)),
                              "line 5 holds more than 3 values of 14 characters"},
                      FitCase{"FirstLineWithAPartValue", 'L', Field(1) + Field(2) + "  3.0\n",
                              "line 1 holds more than 2 values of 14 characters"},
                      FitCase{"RaggedLineAdded", 'A', WithLine(Matrix(3, 3), 3, Field(7)),
                              "line 3 holds fewer than 3 values of 14 characters"},
                      FitCase{"TempFilledExactly", 'L', Matrix(150, 150), ""},
                      FitCase{"BlankLinesBeyondTheRows", 'L', Matrix(150, 150) + "\n   \n", ""},
                      // A blank field inside a line reads as 0, as an engine-written 0 does.
                      FitCase{"ZeroInsideALine", 'L',
                              WithLine(Matrix(3, 3), 2, Field(1) + Field(0) + Field(3)), ""},
                      FitCase{"SameShapeAdded", 'A', Matrix(3, 3), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
