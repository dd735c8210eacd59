/*
 * Cuts texts into tokens or pieces by using up a string_view from the front. TakeUntil returns the
 * next piece and moves the view past the separator, so the loops end when the view is empty. The
 * views point into the caller's text; the results are copied into strings.
 */
#include "frontend/base/core/text_split.h"

namespace lumavert::fe {
namespace {

void SkipLeading(std::string_view& text, char c) {
  const size_t first = text.find_first_not_of(c);
  text.remove_prefix(first == std::string_view::npos ? text.size() : first);
}

// Cuts `text` at the next `separator`: returns what lies before it and leaves `text` at what
// follows it (empty when there is no separator).
std::string_view TakeUntil(std::string_view& text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) {
    const std::string_view piece = text;
    text = {};
    return piece;
  }
  const std::string_view piece = text.substr(0, at);
  text.remove_prefix(at + 1);
  return piece;
}

}  // namespace

int SplitTokens(std::string_view line, std::vector<std::string>& tokens) {
  SkipLeading(line, ' ');
  while (!line.empty()) {
    char separator = ' ';
    // "a 'b c'd" gives "a", "b c" and "d". Without a closing quote the token runs to the end of
    // the line.
    if (line.front() == '\'' || line.front() == '"') {
      separator = line.front();
      SkipLeading(line, separator);
    }
    const std::string_view token = TakeUntil(line, separator);
    // Keeps the front of the line non-blank for the quote test, and trailing blanks from giving an
    // empty token.
    SkipLeading(line, ' ');
    tokens.emplace_back(token);
  }
  return static_cast<int>(tokens.size());
}

int SplitString(std::string_view text, char separator, std::vector<std::string>& pieces) {
  int count = 0;
  // "a,,b," gives "a", "" and "b": after the last comma nothing is left and the loop ends.
  while (!text.empty()) {
    pieces.emplace_back(TakeUntil(text, separator));
    ++count;
  }
  return count;
}

std::vector<std::string> SplitClipboardLines(const std::string& text) {
  std::string unified;
  unified.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      unified += text[i];
      continue;
    }
    unified += '\n';
    // Skips the LF of a CR-LF, which would otherwise add an empty line.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  std::vector<std::string> lines;
  SplitString(unified, '\n', lines);
  return lines;
}

}  // namespace lumavert::fe
