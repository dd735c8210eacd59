/*
 * Checks what a table of doubles and its single rows do when they are resized, when rows are
 * inserted and when cells outside them are read or written. Several table tests start from Filled,
 * whose values encode their position, and compare whole rows through RowValues, so a value that
 * lands in the wrong cell is noticed. Each test builds its own objects, so their order does not
 * matter.
 */
#include "frontend/viewers/core/double_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

// Runs to the row's own size, not GetCols(), so comparing the result also checks the width of a
// ragged row.
std::vector<double> RowValues(const CDoubleTable& table, int row) {
  std::vector<double> values;
  for (int col = 0; col < table.Row(row).GetSize(); ++col) values.push_back(table.GetAt(row, col));
  return values;
}

// Cell (1, 0) holds 11 and (0, 0) holds 1; no cell is 0, so a zero seen later is padding or an
// outside read.
CDoubleTable Filled(int rows, int cols) {
  CDoubleTable table;
  table.SetSize(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table.SetAt(r, c, 10.0 * r + c + 1);
  return table;
}

TEST(CDoubleTable, SizedToNoRowsKeepsTheWidthAndReadsZero) {
  CDoubleTable table = Filled(2, 3);
  table.SetSize(0, 7);
  EXPECT_EQ(table.GetRows(), 0);
  EXPECT_EQ(table.GetCols(), 7);
  EXPECT_EQ(table.GetAt(0, 0), 0.0);
}

TEST(CDoubleTable, InsertAtZeroIntoAnEmptyTableAppendsThenPrepends) {
  CDoubleTable table;
  table.SetSize(0, 7);
  // Without rows, index 0 is past the end and appends; the second call finds a row there and
  // pushes the 5.0 down to row 1.
  EXPECT_EQ(table.InsertRow(0), 0);
  table.SetAt(0, 6, 5.0);
  EXPECT_EQ(table.InsertRow(0), 0);
  ASSERT_EQ(table.GetRows(), 2);
  EXPECT_EQ(RowValues(table, 0), std::vector<double>(7, 0.0));
  EXPECT_EQ(table.GetAt(1, 6), 5.0);
  EXPECT_EQ(table.GetCols(), 7);
}

TEST(CDoubleTable, InsertOutsideTheRowsAppends) {
  CDoubleTable table = Filled(2, 2);
  // The result is the index where the row landed, not the one asked for.
  EXPECT_EQ(table.InsertRow(-1), 2);
  EXPECT_EQ(table.InsertRow(table.GetRows()), 3);
  EXPECT_EQ(table.GetRows(), 4);
  EXPECT_EQ(RowValues(table, 0), (std::vector<double>{1, 2}));
  EXPECT_EQ(RowValues(table, 3), (std::vector<double>{0, 0}));
}

TEST(CDoubleTable, InsertInsideMovesTheRowsDown) {
  CDoubleTable table = Filled(3, 2);
  EXPECT_EQ(table.InsertRow(1), 1);
  EXPECT_EQ(RowValues(table, 0), (std::vector<double>{1, 2}));
  EXPECT_EQ(RowValues(table, 1), (std::vector<double>{0, 0}));
  EXPECT_EQ(RowValues(table, 2), (std::vector<double>{11, 12}));
}

TEST(CDoubleTable, InsertTakesTheWidthOfTheNeighbouringRow) {
  CDoubleTable table;
  table.SetSize(0, 3);
  table.InsertRow(-1);
  table.Row(0).SetSize(5);  // a ragged table: rows are not resized afterwards
  EXPECT_EQ(table.InsertRow(0), 0);
  EXPECT_EQ(table.Row(0).GetSize(), 5);  // the width of the row it displaced
  EXPECT_EQ(table.InsertRow(-1), 2);
  EXPECT_EQ(table.Row(2).GetSize(), 5);  // the width of row 0
}

TEST(CDoubleTable, OutOfRangeWritesAreDroppedAndReadsGiveZero) {
  CDoubleTable table = Filled(2, 7);
  const CDoubleTable before = table;
  // In a flat 2 x 7 array, (0, 9) would alias (1, 2), so each index needs its own check.
  for (auto [row, col] : {std::pair{0, 9}, {1, 7}, {0, -1}, {-1, 0}, {2, 0}}) {
    table.SetAt(row, col, 99.0);
    EXPECT_EQ(table.GetAt(row, col), 0.0) << row << "," << col;
  }
  EXPECT_EQ(table, before);
}

TEST(CDoubleTable, ResizingKeepsTheValuesThatStillFit) {
  CDoubleTable table = Filled(2, 4);
  table.SetSize(3, 2);
  EXPECT_EQ(table.GetRows(), 3);
  EXPECT_EQ(table.GetCols(), 2);
  EXPECT_EQ(RowValues(table, 0), (std::vector<double>{1, 2}));
  EXPECT_EQ(RowValues(table, 1), (std::vector<double>{11, 12}));
  EXPECT_EQ(RowValues(table, 2), (std::vector<double>{0, 0}));
}

TEST(CDoubleTable, ResizingWiderPadsEveryRowWithZeros) {
  CDoubleTable table = Filled(1, 2);
  table.SetSize(1, 4);
  EXPECT_EQ(RowValues(table, 0), (std::vector<double>{1, 2, 0, 0}));
}

TEST(CDoubleRow, GrowsWithZerosAndIsLenientOutside) {
  CDoubleRow row;
  EXPECT_EQ(row.Add(3.0), 0);
  row.SetSize(4);
  row.SetAt(3, 4.0);
  EXPECT_EQ(row.Values(), (std::vector<double>{3, 0, 0, 4}));
  row.SetAt(4, 1.0);
  row.SetAt(-1, 1.0);
  EXPECT_EQ(row.GetSize(), 4);
  EXPECT_EQ(row.GetAt(4), 0.0);
  EXPECT_EQ(row.GetAt(-1), 0.0);
  // A negative size empties the row.
  row.SetSize(-2);
  EXPECT_TRUE(row.IsEmpty());
}

TEST(CDoubleRow, CopyReplacesTheDestinationsElements) {
  CDoubleRow source;
  source.Add(1.0);
  source.Add(2.0);
  CDoubleRow destination(5);
  destination = source;
  EXPECT_EQ(destination.Values(), (std::vector<double>{1, 2}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
