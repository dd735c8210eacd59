#include "frontend/document/core/script_editor.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/document/core/script_sync.h"

namespace lumavert::fe {
namespace {

// Blank templates that Enter inserts, 75 characters with "#" last: a control line below a
// control line, a remark below any other.
std::string RemarkTemplate() { return "!" + std::string(73, ' ') + "#"; }
std::string ControlTemplate() {
  return "$" + std::string(23, ' ') + ":" + std::string(49, ' ') + "#";
}

// Where line `line` of `before` stands in `after`, the same text with lines written anew (a block
// or the trailer the synchronisation rewrote, lines it added at a block's end or in its head).
// The lines both texts hold keep their order (their longest common subsequence): a line kept is
// found where it went, and a line written anew or gone goes to the line of `after` that stands
// where it stood, between the kept lines around it. Lines added below it do not move it, lines
// added above it do. A stretch too large to compare keeps its lines' numbers.
int FollowedLine(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 int line) {
  const int oldSize = static_cast<int>(before.size());
  const int newSize = static_cast<int>(after.size());
  if (line >= oldSize) return std::max(line + newSize - oldSize, 0);
  int head = 0;
  while (head < oldSize && head < newSize &&
         before[static_cast<size_t>(head)] == after[static_cast<size_t>(head)]) {
    ++head;
  }
  if (line < head) return line;
  int tail = 0;
  while (tail < oldSize - head && tail < newSize - head &&
         before[static_cast<size_t>(oldSize - 1 - tail)] ==
             after[static_cast<size_t>(newSize - 1 - tail)]) {
    ++tail;
  }
  if (line >= oldSize - tail) return line + newSize - oldSize;
  // The stretch written anew: before[head, oldSize - tail) became after[head, newSize - tail).
  const int rows = oldSize - tail - head;
  const int columns = newSize - tail - head;
  constexpr long long kMostCells = 1LL << 22;
  if (static_cast<long long>(rows) * columns > kMostCells) {
    return std::min(line, std::max(newSize - 1, 0));
  }
  std::vector<size_t> oldHash(static_cast<size_t>(rows));
  std::vector<size_t> newHash(static_cast<size_t>(columns));
  for (int i = 0; i < rows; ++i)
    oldHash[static_cast<size_t>(i)] =
        std::hash<std::string>{}(before[static_cast<size_t>(head + i)]);
  for (int j = 0; j < columns; ++j)
    newHash[static_cast<size_t>(j)] =
        std::hash<std::string>{}(after[static_cast<size_t>(head + j)]);
  const auto same = [&](int i, int j) {
    return oldHash[static_cast<size_t>(i)] == newHash[static_cast<size_t>(j)] &&
           before[static_cast<size_t>(head + i)] == after[static_cast<size_t>(head + j)];
  };
  const int at = line - head;
  // above[j]: the common lines of the stretch's lines above `line` and after's first j;
  // below[j]: those of its lines below `line` and after's lines from j on.
  std::vector<int> above(static_cast<size_t>(columns) + 1, 0);
  for (int i = 0; i < at; ++i) {
    int diagonal = 0;
    for (int j = 1; j <= columns; ++j) {
      const int up = above[static_cast<size_t>(j)];
      above[static_cast<size_t>(j)] =
          same(i, j - 1) ? diagonal + 1 : std::max(up, above[static_cast<size_t>(j - 1)]);
      diagonal = up;
    }
  }
  std::vector<int> below(static_cast<size_t>(columns) + 1, 0);
  for (int i = rows - 1; i > at; --i) {
    int diagonal = 0;
    for (int j = columns - 1; j >= 0; --j) {
      const int down = below[static_cast<size_t>(j)];
      below[static_cast<size_t>(j)] =
          same(i, j) ? diagonal + 1 : std::max(down, below[static_cast<size_t>(j + 1)]);
      diagonal = down;
    }
  }
  // Kept where the most lines are common with it kept; else where the most are common around it.
  int kept = -1;
  int keptCommon = -1;
  int split = 0;
  int splitCommon = -1;
  for (int j = 0; j <= columns; ++j) {
    const int around = above[static_cast<size_t>(j)] + below[static_cast<size_t>(j)];
    if (around > splitCommon) {
      splitCommon = around;
      split = j;
    }
    if (j < columns && same(at, j)) {
      const int with = above[static_cast<size_t>(j)] + 1 + below[static_cast<size_t>(j + 1)];
      if (with > keptCommon) {
        keptCommon = with;
        kept = j;
      }
    }
  }
  const int found = kept >= 0 && keptCommon >= splitCommon ? kept : split;
  return std::min(head + found, std::max(newSize - 1, 0));
}

}  // namespace

ScriptEditor::ScriptEditor(CScriptText& text, CScriptSync* sync, ScriptEditorHost* host)
    : text_(text), sync_(sync), host_(host != nullptr ? host : &noHost_) {}

// ---- caret ----

void ScriptEditor::BeginEdit(bool onLine) {
  if (onLine && editLine_ >= 0 && editLine_ == caret_.line) return;
  if (beforeEdit) beforeEdit();
  editLine_ = onLine ? caret_.line : -1;
}

bool ScriptEditor::SelectionOnOneLine() const {
  return !text_.HasSelection() || text_.GetSelectionStart().line == text_.GetSelectionEnd().line;
}

TextPos ScriptEditor::Clamp(TextPos position) const {
  position.line = std::clamp(position.line, 0, text_.GetSize());
  position.column = std::clamp(position.column, 0, text_.GetLineLength(position.line));
  return position;
}

bool ScriptEditor::CaretOnTextLine() const {
  return caret_.line >= 0 && caret_.line < text_.GetSize() && caret_.column >= 0 &&
         caret_.column <= text_.GetLineLength(caret_.line);
}

TextPos ScriptEditor::MoveCaret(TextPos position, bool scroll) {
  TextPos clamped = Clamp(position);
  // A selection being extended keeps its anchor on the line it started on, whatever lines the
  // synchronisation writes again above it: else the keys would select (and a cut take) a line
  // the user never selected.
  // The text is copied only when the synchronisation goes to change it: most moves change
  // nothing, and a text nothing changed leaves every line where it was.
  if (sync_ != nullptr) text_.KeepLinesBeforeChange();
  const int rewritten = sync_ != nullptr ? sync_->Run(text_, clamped) : 0;
  const std::optional<std::vector<std::string>> before =
      sync_ != nullptr ? text_.TakeLinesBeforeChange() : std::nullopt;
  if (rewritten != 0) {
    SetTextChanged();
    const std::vector<std::string>& after = std::as_const(text_).Lines();
    if (shiftHeld && before) shiftAnchor_.line = FollowedLine(*before, after, shiftAnchor_.line);
    // Lines the rewrite of the block added or removed above the position move it, lines it
    // added below it do not: the caret goes to the line that was aimed at, not to the one that
    // now stands in its place (a line Return opened in a block's head, the block given its
    // missing lines at its end, keeps the caret and what is typed next).
    if (before) clamped.line = FollowedLine(*before, after, clamped.line);
    // The regenerated text may be shorter than the one the position was clamped in.
    clamped = Clamp(clamped);
    host_->TextRegenerated();
  }
  caret_ = clamped;
  if (caret_.line != editLine_) editLine_ = -1;
  if (scroll) host_->ScrollToCaret(caret_);
  host_->CaretMoved(caret_);
  return caret_;
}

void ScriptEditor::MoveCaretByKey(ScriptKey key) {
  TextPos p = caret_;
  switch (key) {
    case ScriptKey::kPageUp:
      p.line -= pageLines;
      break;
    case ScriptKey::kPageDown:
      p.line += pageLines;
      break;
    case ScriptKey::kHome:
      p.column = 0;
      break;
    case ScriptKey::kEnd:
      p.column = text_.GetLineLength(p.line);
      break;
    case ScriptKey::kLeft:
      if (--p.column < 0 && p.line > 0) {
        --p.line;
        p.column = text_.GetLineLength(p.line);
      }
      break;
    case ScriptKey::kRight:
      if (++p.column > text_.GetLineLength(p.line) && p.line < text_.GetSize() - 1) {
        ++p.line;
        p.column = 0;
      }
      break;
    case ScriptKey::kUp:
      --p.line;
      break;
    case ScriptKey::kDown:
      ++p.line;
      break;
    default:
      return;
  }
  MoveCaret(p, true);
}

// ---- selection ----

void ScriptEditor::ClearSelection() {
  text_.ClearSelection();
  lineBreakStart_ = lineBreakEnd_ = {};
}

bool ScriptEditor::SelectionTakesLineBreak() const {
  return text_.HasSelection() && lineBreakEnd_.line >= 0 &&
         text_.GetSelectionStart() == lineBreakStart_ && text_.GetSelectionEnd() == lineBreakEnd_;
}

TextPos ScriptEditor::AfterSelection() const {
  const TextPos end = text_.GetSelectionEnd();
  if (SelectionTakesLineBreak()) return {end.line + 1, 0};
  return {end.line, end.column + 1};
}

void ScriptEditor::SelectToCaret() {
  ClearSelection();
  if (shiftAnchor_ == caret_) return;
  const TextPos first = std::min(shiftAnchor_, caret_);
  const TextPos after = std::max(shiftAnchor_, caret_);
  if (after.column > 0) {
    text_.SetSelection(first.line, first.column, after.line, after.column - 1);
    return;
  }
  // Up to the start of a line: the last character taken is the line break of the line above,
  // which stands one past its last character.
  const TextPos last{after.line - 1, text_.GetLineLength(after.line - 1)};
  text_.SetSelection(first.line, first.column, last.line, last.column);
  lineBreakStart_ = first;
  lineBreakEnd_ = last;
}

std::string ScriptEditor::Copy() const {
  if (!text_.HasSelection()) return {};
  return text_.GetSelectedText() + (SelectionTakesLineBreak() ? "\r\n" : "");
}

// ---- keys ----

void ScriptEditor::KeyDown(ScriptKey key) {
  switch (key) {
    case ScriptKey::kShift:
      shiftHeld = true;
      // Keyboard selection runs from the caret, or goes on from an end of the selection.
      if (!text_.HasSelection()) {
        shiftAnchor_ = caret_;
      } else if (shiftAnchor_ != text_.GetSelectionStart() && shiftAnchor_ != AfterSelection()) {
        shiftAnchor_ = text_.GetSelectionStart();
      }
      return;
    case ScriptKey::kPageUp:
    case ScriptKey::kPageDown:
    case ScriptKey::kEnd:
    case ScriptKey::kHome:
    case ScriptKey::kLeft:
    case ScriptKey::kUp:
    case ScriptKey::kRight:
    case ScriptKey::kDown:
      if (shiftHeld) {
        MoveCaretByKey(key);
        SelectToCaret();
      } else {
        ClearSelection();
        MoveCaretByKey(key);
      }
      return;
    case ScriptKey::kTab:
      ClearSelection();
      if (shiftHeld) {
        ShiftTab();
      } else {
        Tab();
      }
      return;
    case ScriptKey::kBackspace:
      Backspace();
      return;
    case ScriptKey::kDelete:
      Delete();
      return;
    case ScriptKey::kEnter:
      Enter();
      return;
    default:
      return;
  }
}

void ScriptEditor::KeyUp(ScriptKey key) {
  if (key == ScriptKey::kShift) shiftHeld = false;
  if (key == ScriptKey::kInsert) insertMode = !insertMode;
}

void ScriptEditor::SelectField(int start, int length) {
  text_.SetSelection(caret_.line, start, caret_.line, start + length);
  MoveCaret({caret_.line, start}, true);
}

int ScriptEditor::LastFieldBefore(int column, std::vector<std::string>& values,
                                  std::vector<int>& positions) const {
  text_.ParseFields(caret_.line, values, positions);
  int found = -1;
  for (int i = 0; i < static_cast<int>(positions.size()); ++i) {
    if (positions[static_cast<size_t>(i)] < column) found = i;
  }
  return found;
}

void ScriptEditor::Tab() {
  if (caret_.line < 0) return;
  if (caret_.column < kValueColumn) {
    MoveCaret({caret_.line, kValueColumn}, true);
    return;
  }
  std::vector<std::string> values;
  std::vector<int> positions;
  text_.ParseFields(caret_.line, values, positions);
  for (size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] <= caret_.column) continue;
    SelectField(positions[i], static_cast<int>(values[i].size()));
    return;
  }
  if (caret_.line < text_.GetSize() - 1) MoveCaret({caret_.line + 1, kValueColumn}, true);
}

void ScriptEditor::ShiftTab() {
  if (caret_.line < 0) return;
  std::vector<std::string> values;
  std::vector<int> positions;
  int field = LastFieldBefore(caret_.column, values, positions);
  if (field >= 0) {
    SelectField(positions[static_cast<size_t>(field)],
                static_cast<int>(values[static_cast<size_t>(field)].size()));
    return;
  }
  if (caret_.column > kValueColumn) {
    MoveCaret({caret_.line, kValueColumn}, true);
    return;
  }
  if (caret_.line <= 0) return;
  MoveCaret({caret_.line - 1, text_.GetLineLength(caret_.line - 1)}, true);
  field = LastFieldBefore(caret_.column, values, positions);
  if (field >= 0) {
    SelectField(positions[static_cast<size_t>(field)],
                static_cast<int>(values[static_cast<size_t>(field)].size()));
  } else {
    MoveCaret({caret_.line, kValueColumn}, true);
  }
}

bool ScriptEditor::DeleteCharAt(TextPos position) {
  if (position.line < 0 || position.line >= text_.GetSize()) return false;
  std::string& line = text_.Lines()[static_cast<size_t>(position.line)];
  // One past the end there is no character to remove or blank.
  if (position.column < 0 || position.column >= static_cast<int>(line.size())) return false;
  if (insertMode) {
    line.erase(static_cast<size_t>(position.column), 1);
  } else {
    line[static_cast<size_t>(position.column)] = ' ';
  }
  SetTextChanged();
  return true;
}

void ScriptEditor::Delete() {
  if (text_.HasSelection()) {
    BeginEdit(SelectionOnOneLine());
    DeleteSelection();
    return;
  }
  if (caret_.line < 0 || caret_.line >= text_.GetSize() || caret_.column < 0 ||
      caret_.column >= text_.GetLineLength(caret_.line)) {
    return;
  }
  BeginEdit(true);
  if (DeleteCharAt(caret_)) NoteRemoval(caret_);
}

void ScriptEditor::Backspace() {
  if (text_.HasSelection()) {
    BeginEdit(SelectionOnOneLine());
    DeleteSelection();
    return;
  }
  if (caret_.line < 0 || caret_.line >= text_.GetSize()) return;
  if (caret_.column == 0) {
    if (caret_.line == 0) return;
    BeginEdit(false);
    // The line joins the one above; the caret keeps its line and column.
    std::vector<std::string>& lines = text_.Lines();
    const size_t line = static_cast<size_t>(caret_.line);
    const TextPos joint{caret_.line - 1, static_cast<int>(lines[line - 1].size())};
    lines[line - 1] += lines[line];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
    SetTextChanged();
    NoteRemoval(joint);
    return;
  }
  const TextPos left{caret_.line, std::min(caret_.column, text_.GetLineLength(caret_.line)) - 1};
  if (left.column >= 0) BeginEdit(true);
  if (DeleteCharAt(left)) NoteRemoval(left);
  MoveCaret(left, true);
}

void ScriptEditor::Enter() {
  if (!insertMode || !CaretOnTextLine()) return;
  BeginEdit(false);
  // Return replaces a selection, as a character typed does; no selection stays behind for the
  // next key to empty.
  if (DeleteSelection() && !CaretOnTextLine()) return;
  // A remark line stands anywhere and stays where it was opened; a control line belongs among
  // the control lines (in the middle of a block's values the engine would refuse it).
  const bool control = text_.GetCharAt(caret_.line, 0) == '$';
  std::vector<std::string>& lines = text_.Lines();
  lines.insert(lines.begin() + caret_.line + 1, control ? ControlTemplate() : RemarkTemplate());
  SetTextChanged();
  MoveCaretByKey(ScriptKey::kDown);
  MoveCaretByKey(ScriptKey::kHome);
  // What is typed next goes behind the line's '!' or '$', which keep the new line what it is.
  MoveCaretByKey(ScriptKey::kRight);
}

void ScriptEditor::Char(char c) {
  if (static_cast<unsigned char>(c) < 32) return;
  if (caret_.line == text_.GetSize() || CaretOnTextLine() || text_.HasSelection()) {
    BeginEdit(SelectionOnOneLine() && caret_.line < text_.GetSize());
  }
  DeleteSelection();
  if (caret_.line == text_.GetSize() && caret_.column >= 0) {
    text_.Add(std::string(1, c));
    SetTextChanged();
    MoveCaretByKey(ScriptKey::kRight);
    return;
  }
  if (!CaretOnTextLine()) return;
  std::string& line = text_.Lines()[static_cast<size_t>(caret_.line)];
  const size_t column = static_cast<size_t>(caret_.column);
  // Overwriting one past the end has nothing to replace: the character is appended.
  if (insertMode || column == line.size()) {
    line.insert(column, 1, c);
  } else {
    line[column] = c;
  }
  SetTextChanged();
  MoveCaretByKey(ScriptKey::kRight);
}

// ---- selection and clipboard ----

void ScriptEditor::NoteRemoval(TextPos position) {
  if (sync_ != nullptr) sync_->SetDeletionHint(position);
}

void ScriptEditor::ForceSync(const TextPos* removedAt) {
  if (sync_ == nullptr) return;
  sync_->SetTrackedPosition(caret_);
  if (removedAt != nullptr) sync_->SetDeletionHint(*removedAt);
  sync_->Force();
}

bool ScriptEditor::DeleteSelection() {
  if (!text_.HasSelection()) return false;
  const TextPos start = text_.GetSelectionStart();
  const TextPos end = text_.GetSelectionEnd();
  const bool lineBreak = SelectionTakesLineBreak();
  std::vector<std::string>& lines = text_.Lines();
  const int size = text_.GetSize();
  SetTextChanged();
  ClearSelection();
  if (start.line >= size) {
    MoveCaret(start, true);
    return true;
  }
  std::string& first = lines[static_cast<size_t>(start.line)];
  const size_t from = std::min(static_cast<size_t>(start.column), first.size());
  if (start.line == end.line && !lineBreak) {
    const size_t to = std::min(static_cast<size_t>(end.column) + 1, first.size());
    if (from < to) first.erase(from, to - from);
    NoteRemoval(start);
    MoveCaret(start, true);
    return true;
  }
  first.erase(from);
  if (end.line > start.line && end.line < size) {
    std::string& last = lines[static_cast<size_t>(end.line)];
    last.erase(0, std::min(static_cast<size_t>(end.column) + 1, last.size()));
  }
  const int between = std::min(end.line, size) - start.line - 1;
  if (between > 0) {
    lines.erase(lines.begin() + start.line + 1, lines.begin() + start.line + 1 + between);
  }
  // The rest of the end line joins the start line, and so does the next line when the line
  // break in front of it was selected.
  const int joins = (end.line > start.line ? 1 : 0) + (lineBreak ? 1 : 0);
  for (int i = 0; i < joins && start.line + 1 < text_.GetSize(); ++i) {
    lines[static_cast<size_t>(start.line)] += lines[static_cast<size_t>(start.line) + 1];
    lines.erase(lines.begin() + start.line + 1);
  }
  caret_ = start;
  ForceSync(&start);
  MoveCaret(start, true);
  if (sync_ != nullptr && between + joins > 0) {
    // Lines cut across a block's end may have taken the next block's remarks heading: that
    // block is read now, not at some later edit of it.
    const int before = text_.GetSize();
    sync_->ReadBlocksThatDifferNow(text_);
    if (text_.GetSize() != before) host_->TextRegenerated();
    caret_ = Clamp(caret_);
    sync_->SetTrackedPosition(caret_);
  }
  return true;
}

bool ScriptEditor::Cut(const std::function<bool(const std::string&)>& copy) {
  if (!text_.HasSelection()) return false;
  if (!copy(Copy())) return false;
  BeginEdit(false);
  return DeleteSelection();
}

std::vector<std::string> ScriptEditor::SplitClipboardLines(const std::string& clipboard) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < clipboard.size(); ++i) {
    const char c = clipboard[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < clipboard.size() && clipboard[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

void ScriptEditor::Paste(const std::string& clipboard) {
  const std::vector<std::string> pasted = SplitClipboardLines(clipboard);
  if (!pasted.empty() || text_.HasSelection()) BeginEdit(false);
  DeleteSelection();
  if (pasted.empty()) return;
  SetTextChanged();
  // Below the last line, where a character typed opens a line of its own, the lines go behind
  // the text.
  const bool belowTheText = caret_.line == text_.GetSize() && caret_.column >= 0;
  if (!belowTheText && !CaretOnTextLine()) return;
  std::vector<std::string>& lines = text_.Lines();
  if (belowTheText) {
    lines.insert(lines.end(), pasted.begin(), pasted.end());
  } else {
    const size_t column = static_cast<size_t>(caret_.column);
    const auto at = lines.begin() + caret_.line;
    std::string& line = lines[static_cast<size_t>(caret_.line)];
    // Text that starts with a line break, pasted at the end of a line, goes on behind that
    // line, as inside a line; whole lines pasted at either end of a line go in front of it.
    const bool behindTheLine = column == line.size() && pasted.size() > 1 && pasted.front().empty();
    if (column > 0 && (column < line.size() || behindTheLine)) {
      if (pasted.size() == 1) {
        line.insert(column, pasted.front());
      } else {
        const std::string right = line.substr(column);
        line = line.substr(0, column) + pasted.front();
        std::vector<std::string> rest(pasted.begin() + 1, pasted.end());
        rest.back() += right;
        lines.insert(at + 1, rest.begin(), rest.end());
      }
    } else {
      lines.insert(at, pasted.begin(), pasted.end());
    }
  }
  if (pasted.size() > 1 && sync_ != nullptr) {
    ForceSync(nullptr);
    if (sync_->Run(text_, caret_) != 0) {
      SetTextChanged();
      caret_ = Clamp(caret_);
    }
    // Lines pasted in the header or the trailer may have brought whole blocks, which no run on
    // the caret's line gives an object.
    sync_->MatchObjectsToBlocks(text_);
    // Lines pasted in front of a block or the trailer may have moved the lines above them
    // between the header, a block and the trailer.
    sync_->ReadBlocksThatDifferNow(text_);
    sync_->RunHeaderAndTrailer(text_, &caret_);
    caret_ = Clamp(caret_);
    sync_->SetTrackedPosition(caret_);
  }
  host_->TextRegenerated();
}

TextPos ScriptEditor::SelectObjectBlock(const std::string& text, int n) {
  TextPos found = text_.Find(text, n);
  if (found.line < 0) return found;
  MoveCaret(found, true);
  // Leaving the caret's line may have rewritten a block above the match.
  const TextPos again = text_.Find(text, n);
  if (again.line < 0) return again;
  if (again != found) MoveCaret(again, true);
  found = again;
  text_.SetSelection(found.line, found.column, found.line,
                     found.column + static_cast<int>(text.size()));
  return found;
}

// ---- mouse ----

int ScriptEditor::LastColumnOf(int line) const {
  return std::max(text_.GetLineLength(line) - 1, 0);
}

void ScriptEditor::Press(TextPos position, bool shift) {
  if (gutterMode) {
    text_.SetSelection(position.line, 0, position.line, text_.GetLineLength(position.line) - 1);
    anchor_ = MoveCaret(position, true);
  } else if (text_.InSelection(position)) {
    pressedInSelection = true;
  } else {
    if (shift) {
      text_.SetSelectionOrdered(position, caret_);
    } else {
      ClearSelection();
    }
    anchor_ = MoveCaret(position, true);
  }
  doubleClicked = false;
}

void ScriptEditor::Drag(TextPos position, bool nearTop, bool nearBottom) {
  position.line = std::clamp(position.line, 0, text_.GetSize());
  if (!nearTop && !nearBottom) {
    if (position == caret_) return;
    if (position.line == caret_.line && position.column < 0 && caret_.column >= 0) return;
  }
  if (gutterMode) {
    if (position.line < anchor_.line) {
      anchor_.column = LastColumnOf(anchor_.line);
      position.column = 0;
    } else {
      anchor_.column = 0;
      position.column = LastColumnOf(position.line);
    }
  }
  text_.SetSelectionOrdered(anchor_, position);
  MoveCaret(position, false);
  if (gutterMode) MoveCaretByKey(ScriptKey::kHome);
  if (nearBottom) MoveCaretByKey(ScriptKey::kDown);
  if (nearTop) MoveCaretByKey(ScriptKey::kUp);
}

void ScriptEditor::Release(TextPos position) {
  if (gutterMode) {
    MoveCaretByKey(ScriptKey::kHome);
    if (position.line > anchor_.line) MoveCaretByKey(ScriptKey::kDown);
  } else if (text_.HasSelection() && text_.GetSelectionStart() < position &&
             position < text_.GetSelectionEnd()) {
    if (!doubleClicked) ClearSelection();
    MoveCaret(position, true);
  } else if (pressedInSelection) {
    ClearSelection();
  }
  doubleClicked = false;
  pressedInSelection = false;
}

void ScriptEditor::DoubleClick() {
  int first = 0;
  int last = 0;
  const std::string word =
      CScriptText::GetWordAt(text_.GetLine(caret_.line), caret_.column, &first, &last);
  if (!word.empty()) text_.SetSelection(caret_.line, first, caret_.line, last);
  doubleClicked = true;
}

}  // namespace lumavert::fe
