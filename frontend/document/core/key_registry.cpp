#include "frontend/document/core/key_registry.h"

#include <algorithm>

#include "common/text.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/command_file_model.h"

namespace lumavert::fe {
namespace {

// Keys stand in the value field, behind the ':' of column 25.
constexpr int kKeyColumn = 25;
constexpr int kMinKeyLineLength = 26;

int KeyColumnFrom(int column) { return column > kKeyColumn ? column : kKeyColumn; }

}  // namespace

CKeyRegistry::CKeyRegistry(const CKeyStyle& defaultStyle) {
  styles_.push_back(defaultStyle);
  promptStyleIndex = AddStyle("", {0, 0, 128}, {255, 255, 168}, kStyleItalic);
  lineNumberStyleIndex = AddStyle("", {0, 0, 0}, {240, 240, 240}, 0);
  markedStyleIndex = AddStyle("", {255, 0, 0}, {255, 224, 224}, kStyleUnderline);
  keyStyleIndex = AddStyle("", {0, 255, 0}, {255, 255, 255}, kStyleBold);
  secondKeyStyleIndex = AddStyle("", {0, 255, 0}, {255, 255, 255}, kStyleItalic);
}

int CKeyRegistry::BucketOf(const std::string& key) {
  std::uint32_t hash = 0;
  for (const char c : key) hash = hash * 33u + static_cast<unsigned char>(c);
  return static_cast<int>(hash % kBuckets);
}

int CKeyRegistry::AddStyle(const std::string& name, Rgb text, Rgb background, std::uint16_t flags) {
  const CKeyStyle style{text, background, flags};
  const auto found = std::find(styles_.begin(), styles_.end(), style);
  const int index = static_cast<int>(found - styles_.begin());
  if (found == styles_.end()) styles_.push_back(style);
  if (!name.empty()) AddKey(name, index);
  return index;
}

void CKeyRegistry::AddKey(const std::string& key, int style) {
  const auto [entry, added] = styleOfKey_.insert_or_assign(key, style);
  if (!added) return;  // a key registered again keeps its place in the visiting order
  std::vector<std::string>& bucket = buckets_[BucketOf(key)];
  bucket.insert(bucket.begin(), key);
}

int CKeyRegistry::SetKey(const std::string& key, int style, const std::string& alias) {
  if (style < 0 || style >= GetStyleCount() || key.empty()) return 0;
  AddKey(key, style);
  if (!alias.empty()) aliasOfKey_[key] = alias;
  return style;
}

void CKeyRegistry::RemoveAllKeys() {
  styleOfKey_.clear();
  aliasOfKey_.clear();
  headingsOfKey_.clear();
  valueHeadings_.clear();
  for (std::vector<std::string>& bucket : buckets_) bucket.clear();
}

int CKeyRegistry::LookupStyleIndex(const std::string& key) const {
  const auto found = styleOfKey_.find(key);
  return found == styleOfKey_.end() ? 0 : found->second;
}

CKeyStyle CKeyRegistry::GetStyle(int index) const {
  if (index < 0 || index >= GetStyleCount()) return styles_.front();
  return styles_[static_cast<size_t>(index)];
}

int CKeyRegistry::MatchKey(const std::string& line, int from) {
  if (static_cast<int>(line.size()) < kMinKeyLineLength || styleOfKey_.empty()) return -1;
  const size_t start = static_cast<size_t>(std::max(from, 0));
  for (const std::vector<std::string>& bucket : buckets_) {
    for (const std::string& key : bucket) {
      const size_t at = line.find(key + " ", start);
      if (at == std::string::npos) continue;
      const auto alias = aliasOfKey_.find(key);
      if (alias != aliasOfKey_.end()) {
        const size_t aliasAt = line.find(alias->second);
        if (aliasAt == std::string::npos || aliasAt == 0) continue;
      }
      currentKey_ = key;
      return static_cast<int>(at);
    }
  }
  return -1;
}

void CKeyRegistry::AddHeading(const std::string& key, const std::string& heading, bool asEnding) {
  std::vector<Heading>& headings = headingsOfKey_[key];
  const Heading added{std::string(TrimSpaces(std::string_view(heading).substr(0, kKeyColumn - 1))),
                      asEnding};
  if (std::find(headings.begin(), headings.end(), added) == headings.end()) {
    headings.push_back(added);
  }
}

void CKeyRegistry::AddValueHeading(const std::string& heading) {
  std::string prompt(TrimSpaces(std::string_view(heading).substr(0, kKeyColumn - 1)));
  if (!prompt.empty()) valueHeadings_.insert(std::move(prompt));
}

bool CKeyRegistry::IsValueHeading(const std::string& prompt) const {
  const std::string trimmed(TrimSpaces(std::string_view(prompt).substr(0, kKeyColumn - 1)));
  if (valueHeadings_.count(trimmed) == 0) return false;
  for (const auto& [key, headings] : headingsOfKey_) {
    for (const Heading& heading : headings) {
      if (heading.prompt == trimmed) return false;
    }
  }
  return true;
}

int CKeyRegistry::MatchKeyAt(const CScriptText& text, int line, int from) {
  const std::string& s = text.GetLine(line);
  // A remark is a remark wherever it stands, whatever word it ends with.
  if (!s.empty() && s[0] == '!') return -1;
  // A line with no colon in front of its value field is read by nobody, whatever words it holds
  // (a key line whose colon was deleted): it stays as typed, no block's key line.
  if (IsUnreadLine(s)) return -1;
  // Nor is the QUIT line a key line once text was typed into its heading: it stays as typed, and
  // the trailer's QUIT line comes after it.
  if (IsDisplacedQuitLine(text, line)) return -1;
  const int at = MatchKey(s, from);
  if (at < 0) return at;
  // Nobody reads what follows the QUIT line: a key line there (a QUIT line pasted below it, a
  // block moved behind it) is a line as it stands.
  if (BehindTrailerKeyLine(text, line)) return -1;
  // QUIT opens no object's block: a QUIT line whose colon was moved (a blank deleted in front of
  // it) is no trailer's line either, and is read by nobody until it is laid out again.
  if (currentKey_ == "QUIT" && (s.size() < kKeyColumn || s[kKeyColumn - 1] != ':')) return -1;
  const auto headings = headingsOfKey_.find(currentKey_);
  if (headings == headingsOfKey_.end() || line == 0) return at;
  // A key is the value of the line after a $-line (remarks between them aside); a line after
  // any other line is read as the key line only under its key's heading.
  int above = line - 1;
  while (above > 0 && !text.GetLine(above).empty() && text.GetLine(above)[0] == '!') --above;
  const std::string& before = text.GetLine(above);
  if (!before.empty() && before[0] == '$') return at;
  if (s.find(kUnitsField, kKeyColumn) != std::string::npos || IsTrailerKeyLine(s)) return at;
  const std::string prompt(TrimSpaces(std::string_view(s).substr(0, kKeyColumn - 1)));
  for (const Heading& heading : headings->second) {
    if (prompt == heading.prompt) return at;
    if (heading.asEnding && prompt.size() > heading.prompt.size() &&
        prompt.ends_with(" " + heading.prompt)) {
      return at;
    }
  }
  return -1;
}

bool CKeyRegistry::FindKeyLine(const CScriptText& text, int n, int& blockStart, int& keyLine,
                               int& blockEnd, int fromLine, int count) {
  blockStart = 0;
  blockEnd = 0;
  if (text.GetSize() == 0) return false;
  int counted = -1;
  std::string key;
  for (int i = std::max(fromLine, 0); i < text.GetSize(); ++i) {
    // The QUIT line whose key was typed over still ends the last block, as the QUIT line does.
    if (MatchKeyAt(text, i, kKeyColumn) < 0 &&
        (counted < n || !IsTrailerKeyLine(text.GetLine(i)))) {
      continue;
    }
    ++counted;
    if (counted == n) {
      key = currentKey_;
      currentSubkey_ = text.GetSubkey(i);
      blockStart = keyLine = i;
    }
    if (counted == n + count) {
      blockEnd = i;
      break;
    }
  }
  if (blockEnd <= blockStart) return false;
  blockStart = text.FindBlockStart(keyLine);
  blockEnd = text.FindBlockStart(blockEnd);
  currentKey_ = key;
  return blockEnd > blockStart;
}

int CKeyRegistry::CountKeyLinesBefore(const CScriptText& text, int line, int* blockIndex) {
  if (text.GetSize() == 0) return 0;
  int j = -1;
  int previousStart = -1;
  for (int i = 0; i < text.GetSize(); ++i) {
    if (MatchKeyAt(text, i, kKeyColumn) < 0) continue;
    const int start = text.FindBlockStart(i);
    if (blockIndex != nullptr && previousStart <= line && line < start) *blockIndex = j;
    previousStart = start;
    ++j;
  }
  return j;
}

TextPos CKeyRegistry::FindNthKeyForward(const CScriptText& text, int n, const TextPos* start,
                                        const TextPos* end) {
  const int firstLine = start != nullptr ? std::max(start->line, 0) : 0;
  const int lastLine =
      end != nullptr ? std::min(end->line, text.GetSize() - 1) : text.GetSize() - 1;
  int found = 0;
  for (int line = firstLine; line <= lastLine; ++line) {
    const int from =
        start != nullptr && line == start->line ? KeyColumnFrom(start->column) : kKeyColumn;
    const int at = MatchKeyAt(text, line, from);
    if (at < 0) continue;
    if (end != nullptr && line == end->line && at > end->column) break;
    if (++found == n) return {line, at};
  }
  return {-1, -1};
}

TextPos CKeyRegistry::FindNthKeyBackward(const CScriptText& text, int n, const TextPos* upper,
                                         const TextPos* lower) {
  const int firstLine =
      upper != nullptr ? std::min(upper->line, text.GetSize() - 1) : text.GetSize() - 1;
  const int lastLine = lower != nullptr ? std::max(lower->line, 0) : 0;
  int found = 0;
  for (int line = firstLine; line >= lastLine; --line) {
    const int from =
        lower != nullptr && line == lower->line ? KeyColumnFrom(lower->column) : kKeyColumn;
    const int at = MatchKeyAt(text, line, from);
    if (at < 0) continue;
    if (upper != nullptr && line == upper->line && at > upper->column) break;
    if (++found == n) return {line, at};
  }
  return {-1, -1};
}

std::string CKeyRegistry::GetLastKey(const CScriptText& text, TextPos position, int& blockStart,
                                     int& keyLine, int& blockEnd, bool warn) {
  const int lastLine = text.GetSize() - 1;
  const TextPos after{position.line, position.column + 1};
  const TextPos next = FindNthKeyForward(text, 1, &after, nullptr);
  if (next.line >= 0) {
    const int start = text.FindBlockStart(next.line);
    if (start <= position.line) {
      // The position lies in this block, in front of or on its key line.
      blockStart = start;
      keyLine = next.line;
      const std::string key = currentKey_;
      const TextPos below{next.line + 1, kKeyColumn};
      const TextPos closing = FindNthKeyForward(text, 1, &below, nullptr);
      blockEnd = lastLine;
      if (closing.line >= 0) {
        blockEnd = text.FindBlockStart(closing.line);
        return key;
      }
      if (key == "QUIT") return key;
      if (warn && !lastKeyWarned_) {
        lastKeyWarned_ = true;
        ShowMessageBox("Last key is not QUIT ! It is '" + key + "'");
      }
      return "!" + key;
    }
    blockEnd = start;
  } else {
    blockEnd = lastLine;
  }
  const TextPos previous = FindNthKeyBackward(text, 1, &position, nullptr);
  if (previous.line < 0) {
    blockStart = 0;
    keyLine = -1;
    return "YYYY";
  }
  blockStart = text.FindBlockStart(previous.line);
  keyLine = previous.line;
  const std::string key = currentKey_;
  if (blockEnd == lastLine && key != "QUIT") return "!" + key;
  return key;
}

}  // namespace lumavert::fe
