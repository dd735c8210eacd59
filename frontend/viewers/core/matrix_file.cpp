/*
 * Splits each line into tokens and fills a table whose width the first line fixes. Counting and
 * filling share ForEachToken, so both see the same tokens. The rows gather in a local table that
 * is moved to the caller only at the end, which is why the early returns leave the caller's table
 * alone.
 */
#include "frontend/viewers/core/matrix_file.h"

#include <fstream>
#include <string_view>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {

namespace {

constexpr std::string_view kSeparators = " \t\n\r";

// Calls `take` with each token of `line` in order.
template <typename Take>
void ForEachToken(std::string_view line, Take take) {
  std::size_t at = line.find_first_not_of(kSeparators);
  while (at != std::string_view::npos) {
    const std::size_t end = line.find_first_of(kSeparators, at);
    take(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    // After the last token `end` may be npos; the search from there finds nothing and ends the
    // loop.
    at = line.find_first_not_of(kSeparators, end);
  }
}

}  // namespace

int CountMatrixTokens(const std::string& line) {
  int count = 0;
  ForEachToken(line, [&count](std::string_view) { ++count; });
  return count;
}

int ReadMatrixFile(const std::string& path, CDoubleTable& table, RowPlacement placement) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kMatrixCannotOpen;
  std::string line;
  if (!std::getline(in, line)) return kMatrixNoLine;
  CDoubleTable read;
  read.SetSize(0, CountMatrixTokens(line));
  // The first line is already read for the column count, so the body runs before the next getline.
  do {
    const int row = read.InsertRow(placement == RowPlacement::kFirstLineLast ? 0 : -1);
    CDoubleRow& cells = read.Row(row);
    int col = 0;
    ForEachToken(line,
                 [&](std::string_view token) { cells.SetAt(col++, ParseLeadingDouble(token)); });
  } while (std::getline(in, line));
  table = std::move(read);
  return kMatrixRead;
}

}  // namespace lumavert::fe
