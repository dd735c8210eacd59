/*
 * Checks how ReadMatrixFile turns lines of text into a CDoubleTable: the order of rows, the width,
 * the parsing of tokens, long lines and refused files. Tests of readable text go through ReadText,
 * which writes a temporary file, expects kMatrixRead and returns the table. The last test calls
 * the reader directly, as it needs the error codes and a table filled beforehand.
 */
#include "frontend/viewers/core/matrix_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::TempDir;

// The table read from a file holding `text`; empty when the reader refused the file.
CDoubleTable ReadText(const std::string& text,
                      RowPlacement placement = RowPlacement::kFirstLineFirst) {
  TempDir dir;
  dir.Write("m.dat", text);
  CDoubleTable table;
  // ASSERT_EQ can't be used in a function that returns a value, so after a failure here the
  // caller's own checks still run.
  EXPECT_EQ(ReadMatrixFile((dir / "m.dat").string(), table, placement), kMatrixRead);
  return table;
}

TEST(ReadMatrixFile, PutsTheLastLineFirstOrTheFirstLineFirst) {
  const std::string text = "1 2 3\r\n4 5 6\r\n7 8 9\r\n";
  const CDoubleTable plot = ReadText(text, RowPlacement::kFirstLineLast);
  EXPECT_EQ(plot.GetRows(), 3);
  EXPECT_EQ(plot.GetCols(), 3);
  // With kFirstLineLast the line "7 8 9" becomes row 0, and the 3 that ends the first line moves
  // to the last row.
  EXPECT_EQ(plot.GetAt(0, 0), 7.0);
  EXPECT_EQ(plot.GetAt(2, 2), 3.0);
  const CDoubleTable relief = ReadText(text, RowPlacement::kFirstLineFirst);
  EXPECT_EQ(relief.GetAt(0, 0), 1.0);
  EXPECT_EQ(relief.GetAt(2, 2), 9.0);
}

TEST(ReadMatrixFile, TheFirstLineSetsTheWidth) {
  // The blanks after the 2 don't count as a third column.
  const CDoubleTable table = ReadText("1\t2  \n3 4 5\n\n6\n");
  // Must stop the test on failure, since the checks below read rows up to 3.
  ASSERT_EQ(table.GetRows(), 4);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(table.Row(row).GetSize(), 2) << row;
  EXPECT_EQ(table.GetAt(1, 1), 4.0);  // 5 is beyond the width
  EXPECT_EQ(table.GetAt(2, 0), 0.0);  // the empty line is a row of zeros
  EXPECT_EQ(table.GetAt(3, 1), 0.0);  // a missing token stays 0
}

TEST(ReadMatrixFile, TokensGiveTheirLeadingNumber) {
  const CDoubleTable table = ReadText("abc 2.5kg -0.123457E+01 +4\n");
  EXPECT_EQ(table.GetAt(0, 0), 0.0);
  EXPECT_EQ(table.GetAt(0, 1), 2.5);
  EXPECT_DOUBLE_EQ(table.GetAt(0, 2), -1.23457);
  EXPECT_EQ(table.GetAt(0, 3), 4.0);
}

TEST(ReadMatrixFile, NonFiniteTokensStayInTheTable) {
  const CDoubleTable table = ReadText("NaN Infinity -Infinity 1\n");
  EXPECT_TRUE(std::isnan(table.GetAt(0, 0)));
  EXPECT_EQ(table.GetAt(0, 1), HUGE_VAL);
  EXPECT_EQ(table.GetAt(0, 2), -HUGE_VAL);
}

// 300 values of 14 characters make lines of 4200 characters: one row each, however long.
TEST(ReadMatrixFile, ReadsLinesOfAnyLength) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += "  0.100000E+01";
  const CDoubleTable table = ReadText(line + "\r\n" + line + "\r\n" + line + "\r\n");
  EXPECT_EQ(table.GetRows(), 3);
  EXPECT_EQ(table.GetCols(), 300);
  // The last cell of the last line is in place only if no line was split or cut.
  EXPECT_EQ(table.GetAt(2, 299), 1.0);
}

TEST(ReadMatrixFile, MissingAndEmptyFilesLeaveTheTable) {
  TempDir dir;
  dir.Write("empty.dat", "");
  CDoubleTable table;
  table.SetSize(1, 1);
  // A marker value, checked after both refusals, so clearing the table in either one would show.
  table.SetAt(0, 0, 5.0);
  EXPECT_EQ(ReadMatrixFile((dir / "none.dat").string(), table, RowPlacement::kFirstLineLast),
            kMatrixCannotOpen);
  EXPECT_EQ(ReadMatrixFile((dir / "empty.dat").string(), table, RowPlacement::kFirstLineLast),
            kMatrixNoLine);
  EXPECT_EQ(table.GetAt(0, 0), 5.0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
