// ScriptEditor: the editing rules of the script view on (line, column) positions, without a
// display. It holds the caret, the anchors, insert or overwrite mode and the flags of the mouse
// and the Shift key, and changes its CScriptText as keys, characters, mouse actions and clipboard
// text arrive. Every caret move goes through MoveCaret, which runs the synchronisation, so once
// the text has been edited, leaving a line carries its block back into the document's objects.
//
// The editor knows the 75-column command-file line in three places only: Tab moves between the
// value fields (from column index 25), Enter inserts a blank remark template (a control-line
// template below a control line), and
// Delete in overwrite mode blanks a character instead of closing the gap.
//
// The view turns pixels into positions and back, scrolls, paints and talks to the clipboard; it
// learns of caret moves and regenerated text through ScriptEditorHost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/base/core/script_text.h"

namespace lumavert::fe {

class CScriptSync;

// The keys the editor acts on.
enum class ScriptKey {
  kPageUp,
  kPageDown,
  kEnd,
  kHome,
  kLeft,
  kUp,
  kRight,
  kDown,
  kTab,
  kBackspace,
  kDelete,
  kEnter,
  kShift,
  kInsert,
  kOther,
};

class ScriptEditorHost {
 public:
  virtual ~ScriptEditorHost() = default;
  // The synchronisation replaced lines: the extent must be measured again.
  virtual void TextRegenerated() {}
  // The caret must be scrolled into view.
  virtual void ScrollToCaret(TextPos /*caret*/) {}
  // The caret moved (the status bar shows it, counted from 1).
  virtual void CaretMoved(TextPos /*caret*/) {}
};

class ScriptEditor {
 public:
  static constexpr int kValueColumn = CScriptText::kFirstValueColumn;
  static constexpr int kTemplateLength = 75;

  // `sync` (not owned) runs on every caret move; none for a text without document.
  explicit ScriptEditor(CScriptText& text, CScriptSync* sync = nullptr,
                        ScriptEditorHost* host = nullptr);

  // --- Caret ---------------------------------------------------------------------------------
  // Clamps the position into the text (one past the last line and one past the last character
  // allowed), runs the synchronisation, scrolls when asked and makes it the caret.
  TextPos MoveCaret(TextPos position, bool scroll);
  // A navigation key's move, with scrolling; other keys do nothing.
  void MoveCaretByKey(ScriptKey key);

  // --- Keys and characters -------------------------------------------------------------------
  void KeyDown(ScriptKey key);
  void KeyUp(ScriptKey key);
  // A typed character; codes below 32 are ignored.
  void Char(char c);

  // --- Selection and clipboard ---------------------------------------------------------------
  // Deletes the selected text and puts the caret at its start; false without a selection.
  bool DeleteSelection();
  // The selected text, lines joined by CR LF; empty without a selection. A keyboard selection
  // that runs up to the start of a line ends with that line's break.
  std::string Copy() const;
  // Hands the selected text to `copy` and deletes it only when `copy` took it, so a clipboard
  // that cannot be written loses nothing. False without a selection or when the copy failed.
  bool Cut(const std::function<bool(const std::string&)>& copy);
  // Inserts clipboard text (lines ended by CR LF, LF or CR) at the caret: inside a line it is
  // spliced in; at column 0 or the end of a line its lines go in front of the caret's line, but
  // text that starts with a line break goes in behind a line whose end holds the caret.
  void Paste(const std::string& clipboard);
  // The clipboard text cut into lines at CR LF, LF or CR; a final line end gives no empty line.
  static std::vector<std::string> SplitClipboardLines(const std::string& clipboard);
  // Shows the n-th line (from 1) holding `text` with the text and the character after it
  // selected; (-1, -1) and nothing changed when there is none.
  TextPos SelectObjectBlock(const std::string& text, int n);

  // --- Mouse (positions from the view's point conversion) -----------------------------------
  // The pointer moved; over the line-number gutter whole lines are selected.
  void PointerMoved(bool overGutter) { gutterMode = overGutter; }
  void Press(TextPos position, bool shift);
  // A move with the left button held; near an edge the caret moves a line on, so the view
  // scrolls while the user drags there.
  void Drag(TextPos position, bool nearTop, bool nearBottom);
  void Release(TextPos position);
  void DoubleClick();

  TextPos GetCaret() const { return caret_; }
  // Called before an edit changes the text, so that the state it started from can be kept for
  // Undo. Typing and deleting characters on one line is one edit until the caret leaves the
  // line; a line break, a joined line, a paste, a cut or a selection over several lines is an
  // edit of its own.
  std::function<void()> beforeEdit;
  // The next change of the text starts an edit of its own (after Undo).
  void CloseEdit() { editLine_ = -1; }
  TextPos GetAnchor() const { return anchor_; }
  // Page Up and Page Down move by this many lines (the client height over the line step).
  int pageLines = 1;
  bool insertMode = true;
  bool shiftHeld = false;
  bool gutterMode = false;
  bool doubleClicked = false;
  bool pressedInSelection = false;

 private:
  void SetTextChanged() { text_.edited = 1; }
  void ClearSelection();
  // Shift with a navigation key: the selection covers the characters from the Shift anchor up
  // to the caret, the character under the caret left out, so that every key press takes one
  // character more or less. Ending at the start of a line, it takes the line break before it.
  void SelectToCaret();
  // Whether the selection is the keyboard selection that ends with a line break.
  bool SelectionTakesLineBreak() const;
  // The position just behind the selection's last character.
  TextPos AfterSelection() const;
  bool CaretOnTextLine() const;
  // Announces an edit (see beforeEdit); `onLine` continues the edit open on the caret's line.
  void BeginEdit(bool onLine);
  bool SelectionOnOneLine() const;
  // The Delete key at `position`: removes the character (insert mode) or blanks it (overwrite).
  bool DeleteCharAt(TextPos position);
  void Backspace();
  void Delete();
  void Enter();
  void Tab();
  void ShiftTab();
  // Selects the value field that starts at `start` with the character after it, and puts the
  // caret on it.
  void SelectField(int start, int length);
  // The last value field of the caret's line that starts before `column`, or -1.
  int LastFieldBefore(int column, std::vector<std::string>& values,
                      std::vector<int>& positions) const;
  int LastColumnOf(int line) const;
  // A forced synchronisation at the caret, told where text was removed (none: nothing removed).
  void ForceSync(const TextPos* removedAt);
  void NoteRemoval(TextPos position);
  TextPos Clamp(TextPos position) const;

  CScriptText& text_;
  CScriptSync* sync_;
  ScriptEditorHost* host_;
  ScriptEditorHost noHost_;
  TextPos caret_;
  TextPos anchor_;
  TextPos shiftAnchor_;
  // The keyboard selection that ends with a line break (SelectToCaret), as it was set; a
  // selection set any other way is not one.
  TextPos lineBreakStart_;
  TextPos lineBreakEnd_;
  int editLine_ = -1;  // the line whose edit is open, -1 when none is
};

}  // namespace lumavert::fe
