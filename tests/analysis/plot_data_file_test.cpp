/*
 * Checks how a square part of a real array becomes plot data text and then a file on disk. The
 * text is compared literally on a tiny grid, and a non-finite value must stop both the text and
 * the file step with a FileError. A large grid then goes through the file and is parsed back field
 * by field. The tests that touch the disk work in a TempDir of their own, where an older file of
 * the target name already stands.
 */
#include "engine/analysis/plot_data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(PlotDataFile, LinesAreRowsOfE14_6FieldsEndingWithCrLf) {
  RealArray values;
  values.Allocate(4, 4);  // a display array larger than the grid
  values(1, 1) = 1.234567f;
  values(2, 1) = -0.005f;
  values(1, 2) = 3.0e-20f;
  values(2, 2) = 0.0f;
  values(3, 3) = 99.0f;  // outside the 2 x 2 grid
  EXPECT_EQ(PlotDataText(values, 2),
            "  0.123457E+01 -0.500000E-02\r\n"
            "  0.300000E-19  0.000000E+00\r\n");
}

// A plot file holding NaN or Infinity reads back as no matrix; the writers refuse it, and an
// older file of the name stays as it was.
class NonFiniteValue : public ::testing::TestWithParam<float> {};

TEST_P(NonFiniteValue, IsRefusedAndLeavesTheOlderFile) {
  testing::TempDir dir;
  RealArray values;
  values.Allocate(3, 3);
  // The bad value sits in the last row, after two rows of good ones, so a writer that emptied the
  // file before meeting it would lose the older text.
  values(2, 3) = GetParam();
  EXPECT_THROW(PlotDataText(values, 3), FileError);
  const auto path = dir.path() / "IX01.DAT";
  { std::ofstream(path) << "older"; }
  EXPECT_THROW(WritePlotDataFile(path, values, 3), FileError);
  std::ifstream in(path);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "older");
  values(2, 3) = 0.0f;
  EXPECT_NO_THROW(PlotDataText(values, 3));
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteValue,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()),
                         [](const auto& info) {
                           // NaN is asked for first: it compares false with 0 and would otherwise
                           // be named MinusInfinity, a second time in the suite.
                           return std::isnan(info.param) ? std::string("NaN")
                                  : info.param > 0       ? std::string("PlusInfinity")
                                                         : std::string("MinusInfinity");
                         });

TEST(PlotDataFile, WrittenWholeAndReadBackAsAMatrix) {
  testing::TempDir dir;
  const int ndsp = 150;
  RealArray values;
  values.Allocate(ndsp, ndsp);
  // Each cell gets its own value, so a swap of rows and columns shows: (2,3) holds -2998 and (3,2)
  // holds -1997. The largest magnitude is 149999, six digits, which a field holds exactly.
  for (int j = 1; j <= ndsp; ++j)
    for (int i = 1; i <= ndsp; ++i) values(i, j) = float(i) - 1000.0f * float(j);
  const auto path = dir.path() / PlotFileName("IX", 7, ".DAT");
  { std::ofstream(path) << "older"; }
  WritePlotDataFile(path, values, ndsp);

  // Binary mode keeps the CR on platforms whose text mode would drop it.
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    ++rows;
    ASSERT_EQ(line.size(), 14u * ndsp + 1) << "line " << rows;  // the CR stays
    std::istringstream fields(line);
    for (int i = 1; i <= ndsp; ++i) {
      double v;
      ASSERT_TRUE(fields >> v);
      EXPECT_NEAR(v, values(i, rows), 1e-6 * std::abs(values(i, rows)) + 1e-9);
    }
  }
  EXPECT_EQ(rows, ndsp);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(PlotDataFile, NamesCarryTwoDigitIdentifiers) {
  EXPECT_EQ(PlotFileName("IX", 7, ".DAT"), "IX07.DAT");
  EXPECT_EQ(PlotFileName("QS", 0, ".BMP"), "QS00.BMP");
  EXPECT_EQ(PlotFileName("EL", 99, ".DAT"), "EL99.DAT");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
