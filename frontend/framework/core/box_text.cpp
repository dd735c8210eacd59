#include "frontend/framework/core/box_text.h"

#include <string_view>

namespace lumavert::fe {
namespace {

// One line of a box, `line` (no line end in it), broken as WrapForBox says.
void WrapBoxLine(std::string_view line, std::size_t columns, std::string& out) {
  while (line.size() > columns) {
    // The last break that keeps the line within the columns: a blank (dropped) or just after a
    // '/' (kept on the line).
    std::size_t cut = std::string_view::npos;
    std::size_t next = 0;
    for (std::size_t i = 1; i <= columns && i < line.size(); ++i) {
      if (line[i] == ' ') {
        cut = i;
        next = i + 1;
      } else if (line[i - 1] == '/' && line[i] != '/') {
        cut = i;
        next = i;
      }
    }
    if (cut == std::string_view::npos) {
      // A word longer than a line: it stands alone, broken only where it ends.
      std::size_t end = columns;
      while (end < line.size() && line[end] != ' ' && !(line[end - 1] == '/' && line[end] != '/')) {
        ++end;
      }
      if (end >= line.size()) break;
      cut = end;
      next = line[end] == ' ' ? end + 1 : end;
    }
    out.append(line.substr(0, cut));
    out += '\n';
    line.remove_prefix(next);
  }
  out.append(line);
}

}  // namespace

std::string WrapForBox(const std::string& text, std::size_t columns) {
  if (columns == 0) return text;
  std::string out;
  std::string_view rest(text);
  while (true) {
    const std::size_t end = rest.find('\n');
    WrapBoxLine(rest.substr(0, end), columns, out);
    if (end == std::string_view::npos) break;
    out += '\n';
    rest.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace lumavert::fe
