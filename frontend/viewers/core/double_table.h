// Rows and tables of doubles: the matrices that the result viewers read from engine result files
// or compute from other matrices. Both are lenient: out-of-range reads give 0.0 and out-of-range
// writes are dropped, so a ragged or short file never reads outside memory.
#pragma once

#include <cstddef>
#include <vector>

namespace lumavert::fe {

// A growable array of doubles indexed from 0; new elements are 0.0. Copying a row replaces the
// destination's elements by the source's.
class CDoubleRow {
 public:
  CDoubleRow() = default;
  explicit CDoubleRow(int size) { SetSize(size); }

  int GetSize() const { return static_cast<int>(values_.size()); }
  bool IsEmpty() const { return values_.empty(); }
  // Grows with zeros or cuts to `size` elements; a negative size empties the row.
  void SetSize(int size);
  void RemoveAll() { values_.clear(); }

  // 0.0 outside 0..size-1.
  double GetAt(int index) const;
  // Does nothing outside 0..size-1.
  void SetAt(int index, double value);
  // Appends and returns the new element's index.
  int Add(double value);

  // Unchecked access for loops that already know the size.
  double& operator[](int index) { return values_[static_cast<std::size_t>(index)]; }
  double operator[](int index) const { return values_[static_cast<std::size_t>(index)]; }

  const std::vector<double>& Values() const { return values_; }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

  bool operator==(const CDoubleRow&) const = default;

 private:
  std::vector<double> values_;
};

// A list of rows of doubles, row 0 first. SetSize and InsertRow keep all rows one width; every
// accessor tolerates rows of different widths all the same.
class CDoubleTable {
 public:
  // Exactly `rows` rows of `cols` cells each: old values kept up to the new width, new cells
  // 0.0; 0 rows frees every row. The width is remembered for an empty table.
  void SetSize(int rows, int cols);
  int GetRows() const { return static_cast<int>(rows_.size()); }
  // The width of row 0, or the width given to the last SetSize while the table has no row.
  int GetCols() const;
  // 0.0 outside the table or outside that row's width.
  double GetAt(int row, int col) const;
  // Does nothing outside the table or outside that row's width.
  void SetAt(int row, int col, double value);
  // Inserts a row of zeros at `index` and returns where it went: an index outside
  // 0..rows-1 appends. The new row is as wide as the remembered width when it is the only row,
  // else as wide as the row it displaced (row 1 after an insert at 0) or row 0.
  int InsertRow(int index);

  const CDoubleRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  CDoubleRow& Row(int row) { return rows_[static_cast<std::size_t>(row)]; }

  bool operator==(const CDoubleTable&) const = default;

 private:
  std::vector<CDoubleRow> rows_;
  int cols_ = 0;
};

}  // namespace lumavert::fe
