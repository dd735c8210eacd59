// ParamGridModel: the rules of the parameter grid without its widget. The grid shows one object's
// command-file block as a table - a row per KeyLine, SubkeyLine and active parameter line, with the
// prompt in column 0, up to three values in columns 1 to 3 and the line's label in column 4 - and,
// in its $-line mode, the $-lines of the block (or of the document) first, with "Insert!" and
// "Remove!" cells. This class fills the rows, says which editor a cell opens, commits edited texts
// into the model (lengths, coupled parameters, post-processes, labels, $-lines), moves $-lines and
// walks the cells for the Tab key. The widget (CParamGridCtrl) only draws the rows and places the
// editors this class asks for.
//
// Units: lengths are held in millimetres. The display factor is metres per display unit ("mm"
// 0.001, "um" 1e-6, "nm" 1e-9, anything else the wavelength × 0.001); a length typed with "mm",
// "um" or "nm" behind its number is taken in that unit. A committed length is stored with 15
// significant digits, so that changing the display unit never loses digits, and a cell left with
// the text it opened with changes nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frontend/base/core/dollar_command.h"

namespace lumavert::fe {

class CModel3D;
class LumaLine;

// One row of the grid. Item bits: bit k set means column k + 1 holds a length; kReadOnlyRow marks
// the KeyLine and SubkeyLine rows.
struct ParamGridRow {
  static constexpr int kReadOnlyRow = 0x10;

  std::string groupName;  // the group, or "XYZ???", "???KEY", "???SKEY"
  std::string lineKey;    // the line key, or "XYZ???", "???KY", "???SKY"
  std::array<std::string, 5> cells;
  int bits = 0;

  bool IsDollarLine() const { return groupName == "XYZ???"; }
  bool IsReadOnly() const { return (bits & kReadOnlyRow) != 0; }
  bool IsLength(int column) const {
    return column >= 1 && column <= 3 && (bits & (1 << (column - 1))) != 0;
  }
};

// What opening a cell asks of the widget.
struct ParamGridEditor {
  enum Kind { kNone, kEditBox, kDropDown };
  Kind kind = kNone;
  int mode = 2;      // NumEditMode of an edit box
  std::string text;  // the text the editor starts with
  std::vector<std::string> options;
  int selected = -1;  // the first option that starts with the cell text
};

class ParamGridModel {
 public:
  static constexpr int kColumnCount = 5;
  static constexpr int kLabelColumn = 4;
  static constexpr int kTabSteps = 6;

  struct Cell {
    int row = -1;
    int column = -1;
    bool operator==(const Cell&) const = default;
  };

  // Metres per display unit: "mm" 0.001, "um" 1e-6, "nm" 1e-9, anything else wavelength × 0.001.
  static double GetUnitFactor(const std::string& unit, double wavelengthMm);

  // Stores the model (none for the global $-lines), the wavelength in millimetres and the $-lines
  // shown without a model; the display unit becomes the model's unit ("mm" without one), then
  // the rows are filled.
  void SetModel(CModel3D* model, double wavelengthMm, DollarCommandArray* dollarLines);
  // The display unit and the model's unit become `unit`; the rows are filled again.
  void SetUnit(const std::string& unit);
  void SetDisplayFactor(double metresPerUnit) { displayFactor_ = metresPerUnit; }
  double GetDisplayFactor() const { return displayFactor_; }
  // The display unit without changing the model ("lambda" is shown as an empty text).
  void SetDisplayUnit(const std::string& unit) { displayUnit_ = unit; }
  void SetDollarMode(bool on) { dollarMode_ = on; }
  CModel3D* GetModel() const { return model_; }

  // Deletes every row and fills them again from the $-lines and the model.
  void Fill();
  const std::vector<ParamGridRow>& Rows() const { return rows_; }
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  // The cell text as drawn: a length gets " [unit]" behind it unless the display unit is empty
  // or "lambda".
  std::string DisplayText(int row, int column) const;
  // Incremented by every fill, so that a view knows when to take the rows again.
  int GetFillCount() const { return fillCount_; }

  // Acts on a cell: a $-line row's "Insert!" inserts a default $-line before the row (after it
  // with `after`), "Remove!" removes it (never the last); other cells open an editor, described
  // in `editor`. Returns 0 when no editor opened, 1 for an editor on a $-line row, 2 for one on a
  // model row.
  int BeginEdit(int row, int column, bool after, ParamGridEditor& editor);
  bool IsEditing() const { return edited_.row >= 0; }
  bool IsDropDownOpen() const { return IsEditing() && editorKind_ == ParamGridEditor::kDropDown; }
  Cell GetEditedCell() const { return edited_; }
  // Commits the text of the open edit box; true when the rows were filled again.
  bool EndEdit(const std::string& text);
  // Commits the option chosen in the open drop-down; true when the rows were filled again.
  bool EndComboEdit(const std::string& text);
  // Closes the open editor without a change.
  void CancelEdit();

  // The Tab walk from the last edited cell: at most six cells forwards (backwards), stopping at a
  // $-line row or the ends of the table, until a cell opens an editor. That cell, or none.
  Cell TabWalk(bool backwards, ParamGridEditor& editor);

  // Moves $-line `source` to just before row `target` (0 to the number of $-lines, the number
  // itself meaning the end). False, with nothing changed, for any other pair.
  bool MoveDollarLine(int source, int target);
  int GetDollarLineCount() const;

  int unitChoiceHidden = 1;  // cleared by a fill that shows a length, never set again
  int rebuildFlag = 0;       // a rebuild-on-change parameter got a new value text
  std::string heading;       // title of column 0

 private:
  void FillDollarRows();
  void FillModelRows();
  LumaLine* FindRowLine(const ParamGridRow& row) const;
  int OpenEditor(int row, int column, bool after, ParamGridEditor& editor);
  bool CommitDollarCell(int row, int column, const std::string& text);
  bool CommitModelCell(int row, int column, const std::string& text);
  bool CommitParameter(const ParamGridRow& row, int index, std::string text);
  void SetCoupled(const std::string& name, const std::string& text);
  void CloseEditor();

  CModel3D* model_ = nullptr;
  DollarCommandArray* dollarLines_ = nullptr;
  bool dollarMode_ = false;
  std::string displayUnit_ = "??";
  double displayFactor_ = 0.001;
  double wavelength_ = 1.0;
  std::vector<ParamGridRow> rows_;
  int fillCount_ = 0;

  Cell edited_;
  Cell lastEdited_;
  ParamGridEditor::Kind editorKind_ = ParamGridEditor::kNone;
  std::string textBefore_;
};

// Sets a line label from a typed text: empty removes it (-1), 10 to 99 sets it, anything else
// leaves it. The $-lines' own labels follow the same rule.
void SetLabelFromText(int& label, const std::string& text);

}  // namespace lumavert::fe
