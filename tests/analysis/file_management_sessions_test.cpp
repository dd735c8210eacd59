// FMAN in whole engine runs: the session loop runs in this process with the real option, on data
// files the tests write (a Gaussian intensity pattern of NDSP 101, small arrays), and its results
// are read back from the files it writes and from SESSION.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis/file_management.h"
#include "engine/analysis/plot_data_file.h"
#include "engine/analysis/plot_screen.h"
#include "engine/analysis/temp_array_files.h"
#include "engine/core/main_menu.h"
#include "engine/core/run_engine.h"
#include "engine/platform/graphics_canvas.h"
#include "engine/waveoptics/beam_statistics.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_modules.h"
#include "tests/support/picture_readers.h"
#include "tests/support/recorded_run.h"
#include "tests/support/scripted_terminal.h"
#include "tests/support/session_log_checks.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::Block;
using testing::KeyLine;
using testing::ScriptedTerminal;
using testing::TempDir;

// The count is odd so that one sample falls on the centre: Position(51) is exactly 0. It is also
// passed to the engine as an argument of the run, and Matrix reads files back with it, so the two
// must stay equal.
constexpr int kNdsp = 101;
constexpr double kWaist = 12.0;  // 1/e^2 intensity radius of the test pattern
constexpr double kHalfWindow = 30.0;

// The index counts from 1: Position(1) = -30, Position(51) = 0 and Position(101) = 30, in steps of
// 0.6. The product starts with a double, so the division by kNdsp - 1 is not an integer one.
double Position(int i) { return -kHalfWindow + 2 * kHalfWindow * (i - 1) / (kNdsp - 1); }

// exp(-2 r^2 / w^2) on the plot window, as a plot of a Gaussian beam writes it.
RealArray Gaussian(int rows = kNdsp) {
  RealArray a;
  a.Allocate(kNdsp, kNdsp);
  // Rows beyond the argument are not assigned here and keep whatever Allocate leaves in them.
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= kNdsp; ++c) {
      const double rr = Position(c) * Position(c) + Position(r) * Position(r);
      // The column is the first index and the row the second. The centre (51, 51) gets exactly 1,
      // which the tests rely on as the maximum of the file.
      a(c, r) = static_cast<float>(std::exp(-2 * rr / (kWaist * kWaist)));
    }
  }
  return a;
}

// The option table holds FMAN alone, so a session in these tests can use no other option besides
// leaving by QUIT. The statistics go in as a lambda that forwards the context.
EngineServices Services() {
  EngineServices services;
  services.computeBeamStatistics = [](EngineContext& context) { ComputeBeamStatistics(context); };
  services.options = {{"FMAN", "File management/Graphics", ResultGroup::kC, ManageTempArray}};
  return services;
}

std::string Actions(const testing::KeyLines& lines) {
  return Block("File management/Graphics", "FMAN", lines) + Block("End of session", "QUIT");
}

class FmanRun {
 public:
  // Both files come from the same pattern. SHRT.DAT stops after 100 of the 101 rows, so its
  // columns fit and the row count is the one thing that makes it incompatible.
  FmanRun() {
    dir_.Write("W1/IX01.DAT", MatrixDataText(Gaussian(), kNdsp, kNdsp));
    dir_.Write("W1/SHRT.DAT", MatrixDataText(Gaussian(), kNdsp, kNdsp - 1));
  }

  // Writes COMMAND.DAT anew before starting the engine, so one FmanRun can run several times on
  // the same directory and finds the data files of earlier runs there. The result is the exit
  // status: the tests expect 0 for a completed session and 1 for one ended by an error.
  int Run(const testing::KeyLines& actions, const std::string& mode = "ZOOM") {
    dir_.Write("W1/COMMAND.DAT", "!!!!!\n" + Actions(actions));
    return RunEngine({"W1", mode, "64", std::to_string(kNdsp), "NoRays"}, terminal_.console,
                     Services(), dir_.path());
  }

  // A data file the run wrote, read back with the file reader.
  RealArray Matrix(const std::string& name, int rows = kNdsp) const {
    // The checks are EXPECT and not ASSERT because a fatal assertion needs a function returning
    // void. After a failed load the array is still returned, so the caller's comparisons may fail
    // as well; the fault printed here is the one to look at first.
    RealArray a;
    a.Allocate(kNdsp, kNdsp);
    const TempDataLoad load = ReadTempDataFile(dir_ / ("W1/" + name), kNdsp, a);
    EXPECT_TRUE(load.ok()) << name << ": " << load.fault;
    EXPECT_EQ(load.rows, rows);
    return a;
  }
  std::string Log() const { return ReadSessionLog(dir_, "W1"); }
  std::string Dialogue() const { return terminal_.Dialogue(); }
  const TempDir& dir() const { return dir_; }
  ScriptedTerminal& terminal() { return terminal_; }

 private:
  TempDir dir_;
  // No keyboard answers are supplied, so the command file has to carry the whole session.
  ScriptedTerminal terminal_{""};
};

const testing::KeyLines kLoad = {{"Action", "L"}, {"Data-file loaded to TEMP", "IX01.DAT"}};

// The first list is taken by value and extended, which leaves shared constants such as kLoad
// unchanged. Nested calls read from the inside out, in the order in which the session meets the
// lines.
testing::KeyLines With(testing::KeyLines lines, const testing::KeyLines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// The name may come without an extension: COPY is written as COPY.DAT.
testing::KeyLines SaveAs(const std::string& name) {
  return {{"Action", "F"}, {"Saving TEMP in data-file", name}};
}

const testing::KeyLines kQuit = {{"Action", "Q"}};

TEST(FmanSession, LoadShowsTheFileExtremesAndSaveGivesTheFileBack) {
  FmanRun run;
  ASSERT_EQ(run.Run(With(With(kLoad, SaveAs("COPY")), kQuit)), 0) << run.Dialogue();
  const std::string log = run.Log();
  // The corners hold exp(-2 (30^2 + 30^2) / 12^2) = exp(-25).
  EXPECT_NE(log.find("     Action: Load data-file IX01.DAT into an empty TEMP array"),
            std::string::npos);
  // The counts are found from the file itself. The maximum is the centre sample, where the
  // exponent is 0.
  EXPECT_NE(log.find("          Number of Rows: 101\n          Number of Columns: 101\n"
                     "          Minimum Value:  0.138879E-10\n"
                     "          Maximum Value:  0.100000E+01\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("          COPY.DAT is successfully created and written to disk"),
            std::string::npos);
  // The comparison is byte for byte, so number format, column widths and line ends of the writer
  // must agree with MatrixDataText, and a value must survive the trip through a float without
  // changing a printed digit.
  EXPECT_EQ(run.dir().Read("W1/COPY.DAT"), run.dir().Read("W1/IX01.DAT"));
}

// The file is added to a TEMP that already holds the same file, so factor is 1 + weight: -1 gives
// 0, 0 gives 1 and 1 gives 2. The logged text keeps the blank that stands in the place of a minus
// sign.
struct WeightCase {
  std::string name;
  std::string weight;
  float factor;        // TEMP after the action, in units of the file
  std::string logged;  // the weight as SESSION.DAT shows it
};

// GoogleTest finds this by the namespace of its argument and prints the case name in failure
// messages in place of the raw bytes of the struct.
void PrintTo(const WeightCase& c, std::ostream* out) { *out << c.name; }

class FmanWeightTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(FmanWeightTest, LoadAndAddScalesTheFileOntoTemp) {
  FmanRun run;
  const testing::KeyLines add = {{"Action", "A"},
                                 {"Data-file added to TEMP", "IX01.DAT"},
                                 {"Weight Factor", GetParam().weight}};
  ASSERT_EQ(run.Run(With(With(With(kLoad, add), SaveAs("SUMS")), kQuit)), 0) << run.Dialogue();
  const RealArray sum = run.Matrix("SUMS.DAT");
  const RealArray file = run.Matrix("IX01.DAT");
  // Steps of 10 from 1 take in both edges and the centre: 1, 11, ..., 51, ..., 101.
  for (int r = 1; r <= kNdsp; r += 10) {
    for (int c = 1; c <= kNdsp; c += 10) {
      // The files carry six digits, so rounding can shift a value such as 0.100000E+01 by up to
      // 5e-6 of itself; hence a relative tolerance. For the weight -1 the tolerance becomes 0 and
      // the sum must be exactly zero.
      EXPECT_NEAR(sum(c, r), GetParam().factor * file(c, r),
                  5e-6 * std::fabs(GetParam().factor * file(c, r)))
          << c << "," << r;
    }
  }
  EXPECT_NE(run.Log().find("                    (Weight Factor=" + GetParam().logged + ")"),
            std::string::npos)
      << run.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Weights, FmanWeightTest,
    ::testing::Values(WeightCase{"MinusOneGivesZeros", "-1", 0.0f, "-0.100000E+01"},
                      WeightCase{"ZeroKeepsTheValues", "0", 1.0f, " 0.000000E+00"},
                      WeightCase{"OneDoubles", "1", 2.0f, " 0.100000E+01"}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

// A command-file run ends at the name of a file it cannot add: what it would go on to save is not
// what the file describes. The weight line after the name is not read.
TEST(FmanSession, AddingAFileOfOtherRowsEndsTheRunAtItsName) {
  FmanRun run;
  const testing::KeyLines add = {
      {"Action", "A"}, {"Data-file added to TEMP", "SHRT.DAT"}, {"Weight Factor", "5"}};
  ASSERT_EQ(run.Run(With(With(With(kLoad, add), SaveAs("KEPT")), kQuit)), 1) << run.Dialogue();
  const std::string log = run.Log();
  EXPECT_NE(log.find("     Action: Load-and-add data-file SHRT.DAT into the TEMP array\n\n"
                     "     ***************************************************\n"
                     "     ABORT: Attempting to load TEMP array with an empty,\n"
                     "     non-existent or dimensionally incompatible SHRT.DAT\n"
                     "     ***************************************************\n"
                     "     SHRT.DAT: it has 100 lines, TEMP has 101 rows\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("     In line 7 of COMMAND.DAT:\n"
                     "      Data-file added to TEMP: SHRT.DAT"),
            std::string::npos)
      << log;
  // TEMP held good data from kLoad, so a run that went on would have written this file. Its
  // absence shows that the run stopped.
  EXPECT_FALSE(run.dir().Exists("W1/KEPT.DAT"));
}

TEST(FmanSession, LogarithmFollowsTheGaussianExponentDownToTheCutoff) {
  FmanRun run;
  const testing::KeyLines log = {{"Action", "C"}, {"Logarithmic SCALE", "-3"}};
  ASSERT_EQ(run.Run(With(With(With(kLoad, log), SaveAs("LOGS")), kQuit)), 0) << run.Dialogue();
  const RealArray result = run.Matrix("LOGS.DAT");
  // The base-10 logarithm of exp(-2 r^2 / w^2) is -(2 / ln 10) r^2 / w^2, and the centre gives 0.
  // The cutoff of -3 is reached at r^2 / w^2 = 3 / 0.8686 = 3.45, that is at r = 22.3, so the
  // samples cover both the parabola and the flat part towards the edges at 30.
  const double slope = 2 / std::log(10.0);  // 0.8686
  for (int r = 1; r <= kNdsp; r += 5) {
    for (int c = 1; c <= kNdsp; c += 5) {
      // Already divided by the squared waist, unlike the variable of the same name in Gaussian.
      const double rr = (Position(c) * Position(c) + Position(r) * Position(r)) / (kWaist * kWaist);
      EXPECT_NEAR(result(c, r), std::max(-slope * rr, -3.0), 2e-6 * 3) << c << "," << r;
    }
  }
  EXPECT_NE(run.Log().find("          Minimum Value: -0.300000E+01\n"
                           "          Maximum Value:  0.000000E+00\n"),
            std::string::npos);
}

// A letter FMAN does not know is a line out of place (a name or a weight shifted onto the
// action's line reads as one just as well): the run ends naming it, before the files after it.
TEST(FmanSession, UnknownLetterEndsTheRunNamingItsLine) {
  FmanRun run;
  ASSERT_EQ(run.Run(With(With({{"Action", "X"}}, kLoad), With(SaveAs("NEXT"), kQuit))), 1)
      << run.Dialogue();
  EXPECT_NE(run.Log().find("ABORT: An FMAN action is one of the letters S,L,A,B,C,D,F,T,Q, in "
                           "line 4 of COMMAND.DAT"),
            std::string::npos)
      << run.Log();
  EXPECT_FALSE(run.dir().Exists("W1/NEXT.DAT"));
}

struct BadFileCase {
  std::string name;
  std::string text;  // the file BAD.DAT; empty: a directory of that name
  std::string why;
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

class FmanBadFileTest : public ::testing::TestWithParam<BadFileCase> {};

// An empty text selects the directory, so a file without content cannot be asked for here. The
// case "Empty" uses a single line end for that reason.
void WriteBadFile(const TempDir& dir, const std::string& text) {
  if (text.empty()) {
    std::filesystem::create_directories(dir / "W1/BAD.DAT");
  } else {
    dir.Write("W1/BAD.DAT", text);
  }
}

TEST_P(FmanBadFileTest, IsAnAbortNamingTheFaultThatEndsACommandFileRun) {
  FmanRun run;
  WriteBadFile(run.dir(), GetParam().text);
  const testing::KeyLines load = {{"Action", "L"}, {"Data-file loaded to TEMP", "BAD.DAT"}};
  // A good load precedes the bad one, so TEMP is not empty when the refusal comes. Had the run
  // continued, the save to SAME would have succeeded; its absence is thus a sign of the stop and
  // not of missing data.
  ASSERT_EQ(run.Run(With(With(kLoad, load), With(SaveAs("SAME"), kQuit))), 1) << run.Dialogue();
  EXPECT_NE(run.Log().find("     BAD.DAT: " + GetParam().why), std::string::npos) << run.Log();
  EXPECT_NE(run.Dialogue().find("     BAD.DAT: " + GetParam().why), std::string::npos);
  EXPECT_NE(run.Log().find("     In line 7 of COMMAND.DAT:\n"), std::string::npos) << run.Log();
  EXPECT_FALSE(run.dir().Exists("W1/SAME.DAT"));
}

// At the keyboard the menu comes back after the refusal, and TEMP still holds what it held.
TEST_P(FmanBadFileTest, AtTheKeyboardTempKeepsItsData) {
  // The session gets the directory name as its one argument and takes its answers from the
  // terminal, so FmanRun, which writes a command file, does not fit here.
  TempDir dir;
  dir.Write("W1/IX01.DAT", MatrixDataText(Gaussian(), kNdsp, kNdsp));
  WriteBadFile(dir, GetParam().text);
  ScriptedTerminal terminal(
      "\n\nFMAN\n"
      "L\nIX01\n\n"
      "L\n\nBAD\n\n"  // TEMP is not empty: OK in the box; the refusal's pause
      "F\nSAME\n\n"
      "Q\nQUIT\n");
  ASSERT_EQ(RunEngine({"W1"}, terminal.console, Services(), dir.path()), 0) << terminal.Dialogue();
  EXPECT_NE(terminal.Dialogue().find("     BAD.DAT: " + GetParam().why), std::string::npos)
      << terminal.Dialogue();
  // A refused load must not leave part of the bad file in TEMP. The case "Word" tests this
  // hardest: its first line and the first value of its second line are valid numbers, and the
  // fault shows up after them.
  EXPECT_EQ(dir.Read("W1/SAME.DAT"), dir.Read("W1/IX01.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FmanBadFileTest,
    ::testing::Values(BadFileCase{"Word", "  0.100000E+01  0.200000E+01\n      1.0     seven\n",
                                  "line 2, value 2: \"seven\" is not a number"},
                      BadFileCase{"Empty", "\n", "its first line is empty"},
                      BadFileCase{"Directory", "", "it is a directory"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST(FmanSession, AFileThatCannotBeWrittenIsNamedAndEndsACommandFileRun) {
  FmanRun run;
  // A directory takes the place of the output file. The entry inside keeps it from being removed
  // or replaced like an empty directory, so the failure does not depend on how the writer creates
  // its file.
  std::filesystem::create_directories(run.dir() / "W1/BUSY.DAT/inside");
  EXPECT_EQ(run.Run(With(With(kLoad, SaveAs("BUSY")), kQuit)), 1);
  const std::string log = run.Log();
  EXPECT_NE(log.find("          ABORT: BUSY.DAT cannot be written\n"), std::string::npos) << log;
  EXPECT_NE(log.find("BUSY.DAT"), std::string::npos);
  EXPECT_NE(log.find("terminated after an error"), std::string::npos);
}

TEST(FmanSession, TiffOfThreeByTwoIsReadByPillowAndLibtiff) {
  FmanRun run;
  // Row 1: 0 1 2, row 2: 3 4 6.
  run.dir().Write("W1/TINY.DAT",
                  "  0.000000E+00  0.100000E+01  0.200000E+01\r\n"
                  "  0.300000E+01  0.400000E+01  0.600000E+01\r\n");
  // A file of 3 columns and 2 rows is accepted although the run is set up for 101, and the picture
  // takes the size of the file.
  const testing::KeyLines actions = {{"Action", "L"},
                                     {"Data-file loaded to TEMP", "TINY.DAT"},
                                     {"Action", "T"},
                                     {"Saving TEMP in TIFF-file", "TINY.TIF"},
                                     {"Action", "Q"}};
  ASSERT_EQ(run.Run(actions), 0) << run.Dialogue();
  const std::string bytes = run.dir().Read("W1/TINY.TIF");
  // The two texts fill bytes 110 to 148 without a separator, and 155 - 149 = 6 bytes remain, as
  // many as there are pixels.
  ASSERT_EQ(bytes.size(), 155u);
  EXPECT_EQ(bytes.substr(110, 39), "LUMAVERT engineCreated by LUMAVERT 7.7.");
  // The range 0 to 6 is spread over 0 to 255 and halves round up: 3 gives 127.5 and so 128, 4
  // gives 170, 1 gives 42.5 and so 43, 2 gives 85. The file's second row is on top because rows
  // count upwards.
  const std::vector<int> pixels = {128, 170, 255, 0, 43, 85};  // the top row (row 2) first
  // Where one of the two readers gives no result its comparison is passed over; the size and text
  // checks above hold without them.
  if (const auto pillow = testing::PillowGreyPixels(run.dir() / "W1/TINY.TIF")) {
    EXPECT_EQ(*pillow, pixels);
  }
  if (const auto libtiff = testing::LibtiffStripBytes(run.dir() / "W1/TINY.TIF")) {
    EXPECT_EQ(*libtiff, pixels);
  }
}

// On an empty TEMP, C ends in its ABORT and F or T in their "is not created" line: a command-file
// run ends there, naming the line, and writes no file.
TEST(FmanSession, EmptyTempEndsACommandFileRunAtTheFirstActionThatNeedsData) {
  FmanRun run;
  const testing::KeyLines actions = {{"Action", "C"},
                                     {"Logarithmic SCALE", "3"},
                                     {"Action", "T"},
                                     {"Saving TEMP in TIFF-file", "NONE"},
                                     {"Action", "Q"}};
  ASSERT_EQ(run.Run(actions), 1) << run.Dialogue();
  const std::string log = run.Log();
  EXPECT_NE(log.find("     ABORT: TEMP array is either empty or contains negative numbers"),
            std::string::npos);
  EXPECT_NE(log.find("     In line 4 of COMMAND.DAT:\n                       Action: C"),
            std::string::npos)
      << log;
  EXPECT_FALSE(run.dir().Exists("W1/NONE.TIF"));

  ASSERT_EQ(run.Run({actions.begin() + 2, actions.end()}), 1) << run.Dialogue();
  EXPECT_NE(run.Log().find("          ABORT: NONE.TIF is not created because TEMP array is empty"),
            std::string::npos);
  EXPECT_NE(run.Log().find("     In line 5 of COMMAND.DAT:\n"), std::string::npos) << run.Log();
  EXPECT_FALSE(run.dir().Exists("W1/NONE.TIF"));
}

// The display in Step mode: a 100 x 50 file after a square one shows zeros, not the square
// file's values, above its 50 rows; the screen dump of B is the picture of the panel.
TEST(FmanSession, DisplayShowsZerosBeyondTheLoadedRowsAndBSavesIt) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  FmanRun run;
  std::string square, wide;
  for (int r = 1; r <= 100; ++r) {
    // The constant 5 is half of the 10 that the second file reaches. Left over in the upper rows
    // it would appear as a middle colour there, clearly different from the entry for zero.
    for (int c = 1; c <= 100; ++c) square += "  0.500000E+01";
    square += "\n";
  }
  for (int r = 1; r <= 50; ++r) {
    for (int c = 1; c <= 100; ++c) {
      char field[16];
      // Values rise from 0 in column 1 to 10 in column 100 and are the same in each row. The field
      // is 14 characters wide, so 16 bytes hold it with its terminator.
      std::snprintf(field, sizeof field, "%14.6E", 10.0 * (c - 1) / 99.0);
      wide += field;
    }
    wide += "\n";
  }
  run.dir().Write("W1/SQUA.DAT", square);
  run.dir().Write("W1/WIDE.DAT", wide);
  const testing::KeyLines actions = {{"Action", "L"}, {"Data-file loaded to TEMP", "SQUA.DAT"},
                                     {"Action", "L"}, {"Data-file loaded to TEMP", "WIDE.DAT"},
                                     {"Action", "D"}, {"Color or Gray-scale", "C"},
                                     {"Action", "B"}, {"Dump screen to BMP-file", "WIDE.BMP"},
                                     {"Action", "Q"}};
  // Step mode is needed because Zoom mode writes no screen dumps.
  ASSERT_EQ(run.Run(actions, "STEP"), 0) << run.Dialogue();
  const GraphicsCanvas& canvas = run.terminal().console.Graphics();
  GRAPHIC graphic;
  graphic.PLOTGAP = 25;
  graphic.PLOTBAND = 150;
  // Rebuilds the layout that the display is expected to use: (1024 - 100) / 3 = 308 is smaller
  // than 768 - 200 = 568, so the width decides. If the engine's layout changes, these numbers must
  // follow, or the pixels below are taken from the wrong places.
  graphic.PLOTSIZE = std::min(768 - 200, (1024 - 100) / 3);
  const PixelRectangle panel = PanelRectangle(graphic, 1);
  const int x = (panel.x0 + panel.x1) / 2;
  // The column x is the middle of the panel, where the loaded rows have values near 5. Ten pixels
  // below the top edge lie the rows that WIDE.DAT does not fill; ten above the bottom edge lie
  // rows that it does.
  EXPECT_EQ(canvas.Pixel(x, panel.y0 + 10), 1) << "zero, the bottom of the scale";
  EXPECT_GT(canvas.Pixel(x, panel.y1 - 10), 100) << "the middle of the data's range";
  EXPECT_TRUE(run.dir().Exists("W1/WIDE.BMP"));
  EXPECT_NE(run.Dialogue().find("          Graphics Window is saved to WIDE.BMP"),
            std::string::npos);
}

// The keyboard's way through every action: refused answers are asked again and never recorded,
// an existing file is not replaced, and the recorded file replays to the same results.
TEST(FmanSession, InteractiveRecordingReplaysToTheSameFiles) {
  if (const auto missing = testing::MissingTextModule()) GTEST_SKIP() << *missing;
  TempDir dir;
  dir.Write("W1/IX01.DAT", MatrixDataText(Gaussian(), kNdsp, kNdsp));
  const std::string answers =
      "\n\nFMAN\n"
      "L\nix01\n\n"          // load
      "A\nIX01\nabc\n1\n\n"  // an unreadable weight is asked again
      "C\n0\n-3\n\n"         // a SCALE of 0 is asked again
      "D\nX\nG\n\n"          // only C or G
      "F\nOUT1\n\n"
      "F\nOUT1\n\n"  // exists: the box, nothing written, no pause
      "T\nPIC1\n\n"
      "B\nSHOT\n\n"
      "S\n\n"  // the box; no terminal, so no shell
      "Q\nQUIT\n";
  ScriptedTerminal terminal(answers);
  ASSERT_EQ(RunEngine({"W1"}, terminal.console, Services(), dir.path()), 0) << terminal.Dialogue();
  const std::string recorded = dir.Read("W1/COMMAND.DAT");
  std::string expected;
  // The lines are joined and searched for as one piece, so a refused answer recorded between them
  // would break the match. The second F is missing here on purpose, names appear in capitals with
  // their extension, and the SCALE typed as -3 is recorded as 3.
  for (const auto& [name, value] : testing::KeyLines{{"Action", "L"},
                                                     {"Data-file loaded to TEMP", "IX01.DAT"},
                                                     {"Action", "A"},
                                                     {"Data-file added to TEMP", "IX01.DAT"},
                                                     {"Weight Factor", "   1.0000000    "},
                                                     {"Action", "C"},
                                                     {"Logarithmic SCALE", "   3.0000000    "},
                                                     {"Action", "D"},
                                                     {"Color or Gray-scale", "G"},
                                                     {"Action", "F"},
                                                     {"Saving TEMP in data-file", "OUT1.DAT"},
                                                     {"Action", "T"},
                                                     {"Saving TEMP in TIFF-file", "PIC1.TIF"},
                                                     {"Action", "B"},
                                                     {"Dump screen to BMP-file", "SHOT.BMP"},
                                                     {"Action", "S"},
                                                     {"Action", "Q"}}) {
    expected += KeyLine(name, value);
  }
  EXPECT_NE(recorded.find(expected), std::string::npos) << recorded;
  EXPECT_NE(terminal.Screen().find("OUT1.DAT already exists. Choose a different filename"),
            std::string::npos);
  EXPECT_NE(terminal.Dialogue().find("A command shell needs a terminal"), std::string::npos);
  EXPECT_NE(ReadSessionLog(dir, "W1").find("     Action: Switch to command shell"),
            std::string::npos);
  EXPECT_TRUE(dir.Exists("W1/SHOT.BMP"));

  // Supplies a fresh directory with the same IX01.DAT. RunEngine is called directly because Run
  // would overwrite the recorded COMMAND.DAT with a list of its own.
  FmanRun replay;
  replay.dir().Write("W1/COMMAND.DAT", recorded);
  ScriptedTerminal zoom("");
  // Status 0 also shows that the recorded B and S lines do not stop a command-file run.
  ASSERT_EQ(RunEngine({"W1", "ZOOM", "64", std::to_string(kNdsp), "NoRays"}, zoom.console,
                      Services(), replay.dir().path()),
            0)
      << zoom.Dialogue();
  EXPECT_EQ(replay.dir().Read("W1/OUT1.DAT"), dir.Read("W1/OUT1.DAT"));
  EXPECT_EQ(replay.dir().Read("W1/PIC1.TIF"), dir.Read("W1/PIC1.TIF"));
  EXPECT_FALSE(replay.dir().Exists("W1/SHOT.BMP")) << "Zoom mode writes no screen dumps";
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
