/*
 * Keeps a matrix as a vector of rows and checks indices at both levels: the table tests the row,
 * the row tests the column, so rows of uneven width each apply their own limit.
 */
#include "frontend/viewers/core/double_table.h"

namespace lumavert::fe {

void CDoubleRow::SetSize(int size) {
  values_.resize(size > 0 ? static_cast<std::size_t>(size) : 0, 0.0);
}

double CDoubleRow::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) return 0.0;
  return values_[static_cast<std::size_t>(index)];
}

void CDoubleRow::SetAt(int index, double value) {
  if (index < 0 || index >= GetSize()) return;
  values_[static_cast<std::size_t>(index)] = value;
}

int CDoubleRow::Add(double value) {
  values_.push_back(value);
  return GetSize() - 1;
}

void CDoubleTable::SetSize(int rows, int cols) {
  cols_ = cols;
  rows_.resize(rows > 0 ? static_cast<std::size_t>(rows) : 0);
  for (CDoubleRow& row : rows_) row.SetSize(cols);
}

int CDoubleTable::GetCols() const { return rows_.empty() ? cols_ : rows_.front().GetSize(); }

double CDoubleTable::GetAt(int row, int col) const {
  if (row < 0 || row >= GetRows()) return 0.0;
  return Row(row).GetAt(col);
}

void CDoubleTable::SetAt(int row, int col, double value) {
  if (row < 0 || row >= GetRows()) return;
  Row(row).SetAt(col, value);
}

int CDoubleTable::InsertRow(int index) {
  const int count = GetRows();
  const bool append = index < 0 || index > count - 1;
  const int at = append ? count : index;
  rows_.insert(rows_.begin() + at, CDoubleRow());
  int width = cols_;
  // Read after the insert, while the new row is still empty. At index 0 the new row is itself
  // Row(0), so the width comes from Row(1), the row it pushed down; elsewhere Row(0) is an old
  // row.
  if (GetRows() > 1) width = at == 0 ? Row(1).GetSize() : Row(0).GetSize();
  Row(at).SetSize(width);
  return at;
}

}  // namespace lumavert::fe
