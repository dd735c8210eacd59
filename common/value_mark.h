// Where a command-file line carries its value mark: the ':' of column 25 that makes a line a
// value line. Both programs must agree on a line whose ':' slipped one column (a character of its
// prompt deleted, a blank typed in front of it): the engine ends the run there rather than pass
// over it and take the next line's value in its place, and the front end shows it marked rather
// than as a line that reads.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumavert {

// The 1-based column of the value mark.
inline constexpr int kValueMarkColumn = 25;

// The column (24 or 26) of a ':' one column off the value mark, in a line that is neither a
// remark ("!" in column 1) nor a "$" line and has no ':' in column 25; 0 for any other line.
constexpr int ValueMarkOneColumnOff(std::string_view line) {
  const auto at = [line](int column) {
    const std::size_t index = static_cast<std::size_t>(column - 1);
    return index < line.size() ? line[index] : ' ';
  };
  if (at(1) == '!' || at(1) == '$' || at(kValueMarkColumn) == ':') return 0;
  for (const int column : {kValueMarkColumn - 1, kValueMarkColumn + 1}) {
    if (at(column) == ':') return column;
  }
  return 0;
}

}  // namespace lumavert
