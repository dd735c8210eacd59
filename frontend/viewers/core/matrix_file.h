// Reading matrix text files (the engine's plot data files, FMAN's files, any table of numbers)
// into a table of doubles. One line is one row; tokens are separated by runs of blanks, tabs and
// line-end characters; a token is read for its leading number in the C locale (0.0 without one),
// so "Infinity" and "NaN" stay in the table as such. Lines may be of any length.
#pragma once

#include <string>

#include "frontend/viewers/core/double_table.h"

namespace lumavert::fe {

enum class RowPlacement {
  kFirstLineLast,   // each line goes in front: the file's last line ends as row 0
  kFirstLineFirst,  // each line is appended: row 0 is the file's first line
};

inline constexpr int kMatrixRead = 0;
inline constexpr int kMatrixCannotOpen = -1;
inline constexpr int kMatrixNoLine = -2;

// Replaces `table` by the matrix of the file at `path`. The token count of the first line is the
// column count: further tokens of a line are dropped, missing ones stay 0.0, an empty line is a
// row of zeros. Returns kMatrixRead, kMatrixCannotOpen (table untouched) or kMatrixNoLine for a
// file without a line (table untouched).
int ReadMatrixFile(const std::string& path, CDoubleTable& table, RowPlacement placement);

// The number of tokens of `line` by the rule above.
int CountMatrixTokens(const std::string& line);

}  // namespace lumavert::fe
