#include "frontend/base/core/script_text.h"

#include <algorithm>
#include <cctype>

#include "common/text.h"
#include "frontend/base/core/c_locale.h"

namespace lumavert::fe {
namespace {

constexpr const char* kSeparator = "!!!!!!!!!!!!!!";

bool EndsScan(char c) { return c == '#' || c == '!'; }

}  // namespace

// ---- CScriptText: lines ----

const std::string& CScriptText::GetLine(int line) const {
  if (line < 0 || line >= GetSize()) return empty_;
  return lines_.Read()[static_cast<size_t>(line)];
}

char CScriptText::GetCharAt(int line, int column) const {
  const std::string& text = GetLine(line);
  if (column < 0 || column >= static_cast<int>(text.size())) return 0;
  return text[static_cast<size_t>(column)];
}

// ---- selection ----

bool CScriptText::HasSelection() const {
  return startLine_ >= 0 && startColumn_ >= 0 && endLine_ >= 0 && endColumn_ >= 0;
}

bool CScriptText::InSelection(TextPos p) const {
  return HasSelection() && GetSelectionStart() <= p && p <= GetSelectionEnd();
}

void CScriptText::GetSelectionColumns(int line, int length, int& first, int& last) const {
  first = 0;
  last = -1;
  if (line < startLine_ || line > endLine_) return;
  if (startLine_ == endLine_) {
    first = startColumn_;
    last = endColumn_;
  } else if (line == startLine_) {
    first = startColumn_;
    last = length - 1;
  } else if (line == endLine_) {
    last = endColumn_;
  } else {
    last = length - 1;
  }
}

void CScriptText::SetSelection(int startLine, int startColumn, int endLine, int endColumn) {
  startLine_ = startLine;
  startColumn_ = startColumn;
  endLine_ = endLine;
  endColumn_ = endColumn;
}

void CScriptText::SetSelectionOrdered(TextPos a, TextPos b) {
  if (b < a) std::swap(a, b);
  SetSelection(a.line, a.column, b.line, b.column);
}

std::string CScriptText::GetSelectedText() const {
  if (!HasSelection()) return {};
  std::string text;
  for (int line = startLine_; line <= endLine_; ++line) {
    const std::string& whole = GetLine(line);
    int first = 0;
    int last = -1;
    GetSelectionColumns(line, static_cast<int>(whole.size()), first, last);
    if (line > startLine_) text += "\r\n";
    const int end = std::min(last + 1, static_cast<int>(whole.size()));
    if (first < end)
      text += whole.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
  }
  return text;
}

// ---- reading command-file lines ----

TextPos CScriptText::Find(const std::string& text, int n, TextPos from, TextPos to) const {
  const int firstLine = std::max(from.line, 0);
  const int lastLine = to.line >= 0 ? std::min(to.line, GetSize() - 1) : GetSize() - 1;
  int found = 0;
  for (int line = firstLine; line <= lastLine; ++line) {
    const size_t start = line == from.line ? static_cast<size_t>(std::max(from.column, 0)) : 0;
    const size_t at = GetLine(line).find(text, start);
    if (at == std::string::npos) continue;
    if (line == to.line && to.column >= 0 && static_cast<int>(at) > to.column) break;
    if (++found == n) return {line, static_cast<int>(at)};
  }
  return {-1, -1};
}

std::string CScriptText::GetWordAt(const std::string& text, int column, int* start, int* end) {
  if (column < 0 || column >= static_cast<int>(text.size())) return {};
  const size_t at = static_cast<size_t>(column);
  if (text[at] == ' ') return {};
  const size_t before = text.rfind(' ', at);
  const size_t first = before == std::string::npos ? 0 : before + 1;
  const size_t after = text.find(' ', at);
  const size_t last = after == std::string::npos ? text.size() - 1 : after - 1;
  if (start) *start = static_cast<int>(first);
  if (end) *end = static_cast<int>(last);
  return text.substr(first, last - first + 1);
}

int CScriptText::ParseFields(int line, std::vector<std::string>& values,
                             std::vector<int>& positions) const {
  return ParseFieldsOf(GetLine(line), values, positions);
}

int CScriptText::ParseFieldsOf(const std::string& text, std::vector<std::string>& values,
                               std::vector<int>& positions) {
  values.clear();
  positions.clear();
  if (text.size() <= kFirstValueColumn) return 0;
  if (text[0] == '$' || text[0] == '!') return 0;
  size_t at = kFirstValueColumn;
  while (values.size() < 3) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size() || EndsScan(text[at])) break;
    const size_t wordEnd = std::min(text.find(' ', at), text.size());
    values.push_back(text.substr(at, wordEnd - at));
    positions.push_back(static_cast<int>(at));
    at = wordEnd;
  }
  return static_cast<int>(values.size());
}

bool IsUnreadLine(const std::string& line) {
  if (line.empty() || line[0] == '!' || line[0] == '$') return false;
  if (line.find_first_not_of(" \t") == std::string::npos) return false;
  for (const size_t colon : {size_t{23}, size_t{24}, size_t{25}}) {
    if (line.size() > colon && line[colon] == ':') return false;
  }
  return true;
}

namespace {
// Whether `line` reads as a key line: its value field starts with a word, as a key line's does
// (a scan's counter line holds numbers only), or it ends in the units field of a key line
// whatever its key was typed over with (a number too: the line still opens a block).
bool ReadsAsAKeyLine(const std::string& line) {
  const size_t first = line.find_first_not_of(' ', CScriptText::kFirstValueColumn);
  if (first == std::string::npos) return false;
  return std::isalpha(static_cast<unsigned char>(line[first])) != 0 ||
         (line.size() > CScriptText::kFirstValueColumn &&
          line[CScriptText::kFirstValueColumn - 1] == ':' &&
          line.find("(Units=", CScriptText::kFirstValueColumn) != std::string::npos);
}
}  // namespace

int CScriptText::FindBlockStart(int line) const {
  if (line <= 0) return 0;
  int i = line - 1;
  if (IsSeparatorLine(i)) return i + 1;
  // Walking up from the key line: remarks, control lines and lines nobody reads are the block's
  // head, and so is a line of numbers between two control lines (a scan's counter line); the
  // block starts after the nearest parameter line of the block above. A remark among that
  // block's lines stays with it. A line between two control lines that holds a word is a key
  // line (a block of no value lines, its control line above it): the block above ends there.
  int plainLines = 0;
  int nearestPlain = -1;
  for (;;) {
    const char first = GetCharAt(i, 0);
    if (first == '$') {
      if (plainLines == 1 && ReadsAsAKeyLine(GetLine(nearestPlain))) return nearestPlain + 1;
      plainLines = 0;
    } else if (first != '!' && first != '0' && !IsUnreadLine(GetLine(i))) {
      if (plainLines == 0) nearestPlain = i;
      if (++plainLines > 1) return nearestPlain + 1;
    }
    --i;
    if (IsSeparatorLine(i)) {
      // One line with a word between the header and this key line is a key line too (a block
      // of no value lines pasted there): this block starts below it.
      if (plainLines == 1 && ReadsAsAKeyLine(GetLine(nearestPlain))) return nearestPlain + 1;
      return i + 1;
    }
  }
}

std::string CScriptText::GetSubkey(int keyLine) const {
  std::vector<std::string> values;
  std::vector<int> positions;
  if (ParseFields(keyLine, values, positions) >= 2 &&
      values[1].find("(Unit") == std::string::npos) {
    return UpperCase(values[1]);
  }
  for (int line = keyLine + 1; line < GetSize(); ++line) {
    if (ParseFields(line, values, positions) > 0) return UpperCase(values[0]);
  }
  return {};
}

int CScriptText::LineNumberTagOf(const std::string& text) {
  const size_t hash = text.rfind('#');
  if (hash == std::string::npos || hash < kFirstValueColumn || text.size() < hash + 3) return 0;
  return ParseLeadingInt(std::string_view(text).substr(hash + 1, 2));
}

int CScriptText::GetLineNumberTag(int line) const { return LineNumberTagOf(GetLine(line)); }

bool CScriptText::IsSeparatorLine(int line) const {
  return GetLine(line).find(kSeparator) != std::string::npos;
}

// ---- CStringTable ----

void CStringTable::SetSize(int rows, int columns) {
  if (rows <= 0) {
    rows_.clear();
  } else {
    rows_.resize(static_cast<size_t>(rows));
  }
  columns_ = std::max(columns, 0);
  for (std::vector<std::string>& row : rows_) row.resize(static_cast<size_t>(columns_));
}

bool CStringTable::IsCell(int row, int column) const {
  return row >= 0 && row < GetRowCount() && column >= 0 &&
         column < static_cast<int>(rows_[static_cast<size_t>(row)].size());
}

void CStringTable::SetAt(int row, int column, const std::string& text) {
  if (!IsCell(row, column)) return;
  rows_[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

const std::string& CStringTable::GetAt(int row, int column) const {
  if (!IsCell(row, column)) return empty_;
  return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int CStringTable::InsertRow(int index) {
  const size_t cells = rows_.empty() ? static_cast<size_t>(columns_) : rows_.front().size();
  if (index < 0 || index > GetRowCount()) index = GetRowCount();
  rows_.insert(rows_.begin() + index, std::vector<std::string>());
  const size_t width = GetRowCount() > 1 ? cells : static_cast<size_t>(columns_);
  rows_[static_cast<size_t>(index)].resize(width);
  return index;
}

}  // namespace lumavert::fe
