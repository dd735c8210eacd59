// A command script held as a list of lines, with a selection and the rules by which the front end
// reads fixed-column command-file lines: where the value fields of a line start, where an option
// block starts, which subkey a block carries and which label a line carries. CStringTable is a
// small rows-by-columns table of texts.
//
// Column indices count from 0, so index 25 is column 26, where the value fields start.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumavert::fe {

// A position in a script; -1 in either field means no position.
struct TextPos {
  int line = -1;
  int column = -1;

  auto operator<=>(const TextPos&) const = default;
};

// Whether `line` is text that no reader of a command file takes as a line of its own: not
// blank, no remark or control line, and no ':' in columns 24 to 26 (where a value line has it,
// or one column off). The engine passes over such a line; the front end keeps it as typed.
bool IsUnreadLine(const std::string& line);

class CScriptText {
 public:
  static constexpr int kFirstValueColumn = 25;

  CScriptText() = default;
  explicit CScriptText(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // --- Lines ---------------------------------------------------------------------------------
  int GetSize() const { return static_cast<int>(lines_.Read().size()); }
  // The line, or an empty text for an index outside the list.
  const std::string& GetLine(int line) const;
  int GetLineLength(int line) const { return static_cast<int>(GetLine(line).size()); }
  // The character, or 0 when the line is shorter than column + 1.
  char GetCharAt(int line, int column) const;
  // The lines to change (Lines() of a text that is not const), and to read.
  std::vector<std::string>& Lines() { return lines_.Change(); }
  const std::vector<std::string>& Lines() const { return lines_.Read(); }
  void Add(std::string line) { lines_.Change().push_back(std::move(line)); }
  void RemoveAll() { lines_.Change().clear(); }

  // --- Lines before a change -----------------------------------------------------------------
  // From now on the first call that may change the lines (Lines() of a text that is not const,
  // Add, RemoveAll, an assignment) keeps a copy of them as they stood, so that one who maps
  // lines across a change (the caret across a rewrite) copies the text only when it may have
  // changed, not on every look.
  void KeepLinesBeforeChange() { lines_.KeepBeforeChange(); }
  // The lines kept since KeepLinesBeforeChange, none when nothing asked to change them; no more
  // are kept.
  std::optional<std::vector<std::string>> TakeLinesBeforeChange() {
    return lines_.TakeBeforeChange();
  }

  // --- Selection -----------------------------------------------------------------------------
  bool HasSelection() const;
  // Whether start <= p <= end in (line, column) order; false without a selection.
  bool InSelection(TextPos p) const;
  // The selected columns of `line` (of length `length`): first 0 and last -1 outside the lines
  // of the selection.
  void GetSelectionColumns(int line, int length, int& first, int& last) const;
  void SetSelection(int startLine, int startColumn, int endLine, int endColumn);
  void SetSelectionOrdered(TextPos a, TextPos b);
  void ClearSelection() { SetSelection(-1, -1, -2, -2); }
  TextPos GetSelectionStart() const { return {startLine_, startColumn_}; }
  TextPos GetSelectionEnd() const { return {endLine_, endColumn_}; }
  // The selected characters, lines joined with "\r\n" as the clipboard takes them; empty without
  // a selection.
  std::string GetSelectedText() const;

  // --- Reading command-file lines ------------------------------------------------------------
  // The n-th line (from 1) holding `text`, searched from `from` (its column in its line only) to
  // `to` (a match beyond its column in its line ends the search); only the first match of a line
  // counts. (-1, -1) when there is none.
  TextPos Find(const std::string& text, int n, TextPos from = {0, 0}, TextPos to = {-1, -1}) const;
  // The blank-delimited word covering `column` of `text`; empty (start and end untouched) on a
  // blank or outside the text.
  static std::string GetWordAt(const std::string& text, int column, int* start = nullptr,
                               int* end = nullptr);
  // Up to three value words of a key or parameter line from index 25 on, with their start
  // indices; 0 for a short line, a remark or $-line, or one whose first value word would start
  // with '#' or '!'. Both lists are emptied first.
  int ParseFields(int line, std::vector<std::string>& values, std::vector<int>& positions) const;
  static int ParseFieldsOf(const std::string& text, std::vector<std::string>& values,
                           std::vector<int>& positions);
  // The first line of the option block whose key line is `line`: the line after a separator
  // line, or after the last parameter line of the block before.
  int FindBlockStart(int line) const;
  // The block's subkey in upper case: the key line's second word unless it is the "(Units=..)"
  // note, else the first word of the next line with a value field; empty when there is none.
  std::string GetSubkey(int keyLine) const;
  // The two-digit label after the last '#' when that '#' stands at index 25 or later and two
  // characters follow it; else 0.
  int GetLineNumberTag(int line) const;
  static int LineNumberTagOf(const std::string& text);
  // Whether the line holds fourteen '!' in a row.
  bool IsSeparatorLine(int line) const;

  // Set by the script view on every change and whenever lines are replaced by regenerated ones;
  // cleared when the script view hands its changes to the document as it is left.
  int edited = 0;
  int rewritten = 0;

 private:
  // The lines, and what KeepLinesBeforeChange asked for. A copy of a text keeps nothing (the
  // request is the original's alone); a text assigned to is changed like any other.
  class WatchedLines {
   public:
    WatchedLines() = default;
    explicit WatchedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    WatchedLines(const WatchedLines& other) : lines_(other.lines_) {}
    WatchedLines(WatchedLines&& other) noexcept : lines_(std::move(other.lines_)) {}
    WatchedLines& operator=(const WatchedLines& other) {
      if (this != &other) Change() = other.lines_;
      return *this;
    }
    WatchedLines& operator=(WatchedLines&& other) {
      if (this != &other) Change() = std::move(other.lines_);
      return *this;
    }
    const std::vector<std::string>& Read() const { return lines_; }
    std::vector<std::string>& Change() {
      if (keeping_ && !before_) before_ = lines_;
      return lines_;
    }
    void KeepBeforeChange() {
      keeping_ = true;
      before_.reset();
    }
    std::optional<std::vector<std::string>> TakeBeforeChange() {
      keeping_ = false;
      return std::exchange(before_, std::nullopt);
    }

   private:
    std::vector<std::string> lines_;
    bool keeping_ = false;
    std::optional<std::vector<std::string>> before_;
  };

  WatchedLines lines_;
  std::string empty_;
  int startLine_ = -1;
  int startColumn_ = -1;
  int endLine_ = -1;
  int endColumn_ = -1;
};

class CStringTable {
 public:
  // 0 rows empties the table; otherwise the rows grow or shrink to `rows`; then every row gets
  // `columns` cells.
  void SetSize(int rows, int columns);
  // Ignored outside the table.
  void SetAt(int row, int column, const std::string& text);
  // An empty row at `index`, or at the end for an index outside the rows; returns where it went.
  int InsertRow(int index);

  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  // The cell's text, empty outside the table.
  const std::string& GetAt(int row, int column) const;
  const std::vector<std::string>& GetRow(int row) const {
    return rows_.at(static_cast<size_t>(row));
  }

 private:
  bool IsCell(int row, int column) const;

  std::vector<std::vector<std::string>> rows_;
  int columns_ = 0;
  std::string empty_;
};

}  // namespace lumavert::fe
