/*
 * Replaces texts, takes names like "GRP_12" apart and reads bracketed index ranges. ReplaceAll and
 * ReplaceToken share one loop and differ only in the test that accepts an occurrence. The name and
 * index functions cut at the last '_', so they agree on where a word divides.
 */
#include "frontend/base/core/text_helpers.h"

#include <cctype>
#include <string_view>

#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

constexpr std::string_view kTokenDelimiters = "+-*^/!|& ,()@#=";

// The replacing loop of ReplaceAll and ReplaceToken; `accept` decides, on the current text,
// whether the occurrence at a position is replaced.
template <typename Accept>
std::string ReplaceOccurrences(std::string text, const std::string& find,
                               const std::string& replacement, Accept accept) {
  // An empty `find` would match at every position.
  if (find.empty()) return text;
  // Replacing "x" by "xx" in "ax" gives "axx" with insertedEnd 3; the "x" found next at 2 ends at
  // 3 and is skipped, which ends the loop.
  size_t insertedEnd = 0;  // end of the text inserted last; nothing inserted yet
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + 1)) {
    if (at + find.size() <= insertedEnd) continue;  // made of inserted text alone
    if (!accept(text, at)) continue;
    text.replace(at, find.size(), replacement);
    insertedEnd = at + replacement.size();
  }
  return text;
}

}  // namespace

std::string ReplaceAll(std::string text, const std::string& find, const std::string& replacement) {
  return ReplaceOccurrences(std::move(text), find, replacement,
                            [](const std::string&, size_t) { return true; });
}

std::string ReplaceToken(std::string text, const std::string& find,
                         const std::string& replacement) {
  return ReplaceOccurrences(
      std::move(text), find, replacement, [&find](const std::string& current, size_t at) {
        // Looks at the current text, with earlier replacements in it. "A" by "B" in "A1+A" gives
        // "A1+B": '1' is no delimiter, and the second "A" ends the text.
        const size_t next = at + find.size();
        return next == current.size() || kTokenDelimiters.find(current[next]) != std::string::npos;
      });
}

std::string GetNamePart(const std::string& word) {
  // The last '_' counts: "A_B_3" has the name part "A_B" and the index part "3".
  const size_t underscore = word.rfind('_');
  return underscore == std::string::npos ? word : word.substr(0, underscore);
}

std::string GetIndexPart(const std::string& word) {
  if (word.empty()) return {};
  const size_t underscore = word.rfind('_');
  if (underscore == std::string::npos || underscore + 1 == word.size()) return "0";
  return word.substr(underscore + 1);
}

int GetIndexNumber(const std::string& word) { return ParseLeadingInt(GetIndexPart(word)); }

std::string ParseIndexRange(const std::string& text, int& from, int& to, int& kind) {
  // The search starts at 1 so that the name is never empty: "[2]" comes back whole with kNoIndex.
  const size_t open = text.find('[', 1);
  const size_t close = open == std::string::npos ? open : text.find(']', open + 1);
  if (close == std::string::npos) {
    kind = kNoIndex;
    return text;
  }
  // For "Sig[2:5]" open is 3 and close 7, so inner is the three characters "2:5". Text behind the
  // ']' is dropped.
  const std::string inner = text.substr(open + 1, close - open - 1);
  // A ':' in first place does not count as a separator, so "Sig[:5]" is read as a single index.
  const size_t colon = inner.find(':', 1);
  if (colon != std::string::npos) {
    from = ParseLeadingInt(inner.substr(0, colon));
    to = ParseLeadingInt(inner.substr(colon + 1));
    kind = kIndexRange;
  } else {
    from = 0;
    to = ParseLeadingInt(inner);
    kind = kSingleIndex;
  }
  return text.substr(0, open);
}

}  // namespace lumavert::fe
