/*
 * Turns one object's command-file block into rows of text cells and carries edited cell texts back
 * into the model. Fill rebuilds the rows from the $-lines and the model, and since each rebuild
 * discards the old rows, a row holds only its group name and line key, through which FindRowLine
 * finds the line again. An edit starts with BeginEdit, which records the cell and its opening
 * text, and ends with EndEdit, EndComboEdit or CancelEdit; until then no second editor opens. A
 * commit stores the value, applies couplings and post-processes, and fills again, so the rows show
 * what the model then holds.
 */
#include "frontend/scene/core/param_grid_model.h"

#include <algorithm>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/number_text.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

// ParamGridRow::IsDollarLine compares the group name with the same literal, so the two must stay
// equal.
constexpr const char* kDollarMarker = "XYZ???";
// FillModelRows compares the display factor with this by !=, which works because GetUnitFactor
// returns the same literal for "mm".
constexpr double kMillimetreFactor = 0.001;
// Digits of a committed length: enough that a value survives any number of unit changes.
constexpr const char* kLengthFormat = "%.15G";

std::string LabelText(int label) { return IsValidLabel(label) ? FormatC("%2.2d", label) : ""; }

// The KeyLine and SubkeyLine rows: the prompt and the option word, not editable.
ParamGridRow ReadOnlyRow(const char* group, const char* key, std::string prompt, std::string word) {
  ParamGridRow row;
  row.groupName = group;
  row.lineKey = key;
  row.cells[0] = std::move(prompt);
  row.cells[1] = std::move(word);
  row.bits = ParamGridRow::kReadOnlyRow;
  return row;
}

bool IsLength(const CModelParameter& parameter) {
  return parameter.kind == kDoubleParameter && parameter.lengthFlag != 0;
}

// The edit-box mode of a parameter's cell.
int EditModeOf(const CModelParameter& parameter) {
  // A length is also a kDoubleParameter, so it must be tested before the switch or it would get
  // the mode of a plain real number.
  if (IsLength(parameter)) return kNumEditRealEntry;
  switch (parameter.kind) {
    case kIntParameter:
      return kNumEditInteger;
    case kDoubleParameter:
      return kNumEditReal;
    case kFileParameter:
      return kNumEditShortName;
    default:
      return kNumEditAny;
  }
}

// A string or file name is one blank-separated field of its command-file line; a blank inside
// would split it when the block is read back.
bool BreaksLineFields(const CModelParameter& parameter, const std::string& text) {
  if (parameter.kind != kStringParameter && parameter.kind != kFileParameter) return false;
  return text.find_first_of(" \t") != std::string::npos;
}

// A typed length as millimetres: the number it starts with in the display unit, or in the unit
// written behind it.
std::string LengthInMillimetres(std::string text, double displayFactor, double wavelengthMm) {
  // Factors are metres per unit, so the product times 1000 is millimetres: "5um" gives 0.000001 *
  // 5 * 1000 = 0.005, whatever the display unit. The search starts at position 1, so a unit counts
  // only with at least one character before it, and the first of mm, um, nm that is found decides.
  double factor = displayFactor;
  for (const char* unit : {"mm", "um", "nm"}) {
    if (text.find(unit, 1) == std::string::npos) continue;
    factor = ParamGridModel::GetUnitFactor(unit, wavelengthMm);
    text = ReplaceAll(text, unit, "");
    break;
  }
  return FormatC(kLengthFormat, factor * ParseLeadingDouble(text) * 1000.0);
}

}  // namespace

void SetLabelFromText(int& label, const std::string& text) {
  if (text.empty()) {
    label = -1;
    return;
  }
  // A sign, a blank or a letter anywhere leaves the label as it was, and so does a number outside
  // the valid range, such as "7" or "100".
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
  const int value = ParseLeadingInt(text);
  if (IsValidLabel(value)) label = value;
}

double ParamGridModel::GetUnitFactor(const std::string& unit, double wavelengthMm) {
  if (unit == "mm") return 0.001;
  if (unit == "um") return 0.000001;
  if (unit == "nm") return 0.000000001;
  return wavelengthMm * 0.001;
}

// The unit is taken from the model before the factor is worked out, and both are set before Fill,
// which converts the lengths with them.
void ParamGridModel::SetModel(CModel3D* model, double wavelengthMm,
                              DollarCommandArray* dollarLines) {
  model_ = model;
  wavelength_ = wavelengthMm;
  dollarLines_ = dollarLines;
  displayUnit_ = model != nullptr ? model->unit : std::string("mm");
  displayFactor_ = GetUnitFactor(displayUnit_, wavelength_);
  Fill();
}

void ParamGridModel::SetUnit(const std::string& unit) {
  displayUnit_ = unit;
  if (model_ != nullptr) model_->unit = unit;
  displayFactor_ = GetUnitFactor(unit, wavelength_);
  Fill();
}

void ParamGridModel::Fill() {
  rows_.clear();
  ++fillCount_;
  if (dollarMode_) {
    // With a model its own $-lines replace the pointer given to SetModel, so that pointer counts
    // in this mode only when there is no model. The $-lines must come first in the table: editing
    // and moving use the row number directly as the index of the $-line.
    if (model_ != nullptr) dollarLines_ = &model_->DollarLines();
    if (dollarLines_ == nullptr) return;
    FillDollarRows();
  }
  if (model_ != nullptr) FillModelRows();
}

void ParamGridModel::FillDollarRows() {
  const int count = dollarLines_->GetSize();
  for (int i = 0; i < count; ++i) {
    const DollarCommand& command = *dollarLines_->GetAt(i);
    ParamGridRow row;
    row.groupName = row.lineKey = kDollarMarker;
    // The last $-line gets a blank instead of "Remove!", matching OpenEditor, which refuses to
    // remove it. OpenEditor goes by the column, not by these words.
    row.cells = {command.Format(kDollarHead), command.Format(kDollarValue), "Insert!",
                 i + 1 < count ? "Remove!" : " ", LabelText(command.ownLabel)};
    rows_.push_back(std::move(row));
  }
}

void ParamGridModel::FillModelRows() {
  // A model without line groups gives no rows at all, not even the KeyLine row.
  if (model_->Groups().GetSize() == 0) return;
  rows_.push_back(ReadOnlyRow("???KEY", "???KY", model_->GetKeyComment(), model_->GetKey()));
  if (!model_->GetSubKey().empty()) {
    rows_.push_back(
        ReadOnlyRow("???SKEY", "???SKY", model_->GetSubKeyComment(), model_->GetSubKey()));
  }
  for (const LumaLineGroup& group : model_->Groups().Groups()) {
    if (!model_->IsGroupActive(group)) continue;
    for (const LumaLine& line : group.Lines()) {
      ParamGridRow row;
      row.groupName = group.name;
      row.lineKey = line.key;
      if (line.comment == "???") {
        for (int k = 0; k < line.GetParameterCount(); ++k) {
          row.cells[0] += (k > 0 ? "," : "") + line.GetParameterName(k);
        }
      } else {
        row.cells[0] = group.ExpandComment(line.comment);
      }
      row.cells[kLabelColumn] = LabelText(line.label);
      // Parameter k goes to column k + 1, and only three columns hold values, so a fourth
      // parameter of a line is not shown. OpenEditor and CommitModelCell use the same limit.
      for (int k = 0; k < std::min(line.GetParameterCount(), 3); ++k) {
        const std::string& name = line.GetParameterName(k);
        const CModelParameter* parameter = model_->FindParameter(name);
        if (parameter == nullptr) {
          LogMessage(kLogError, "InitDlgData: Can't find variable: " + name);
          // The row is still added with this cell empty, and OpenEditor opens no editor on it.
          continue;
        }
        std::string& cell = row.cells[static_cast<size_t>(k) + 1];
        cell = parameter->valueText;
        if (!IsLength(*parameter)) continue;
        row.bits |= 1 << k;
        unitChoiceHidden = 0;
        // In millimetres the stored text is shown with all its digits. In another unit the value
        // is converted and rounded to six significant digits: 0.005 mm in "um" is 0.005 * 0.001 /
        // 0.000001 = 5.
        if (displayFactor_ != kMillimetreFactor) {
          cell = FormatC("%G", parameter->doubleValue * kMillimetreFactor / displayFactor_);
        }
      }
      rows_.push_back(std::move(row));
    }
  }
}

std::string ParamGridModel::DisplayText(int row, int column) const {
  if (row < 0 || row >= GetRowCount() || column < 0 || column >= kColumnCount) return {};
  const ParamGridRow& shown = rows_[static_cast<size_t>(row)];
  std::string text = shown.cells[static_cast<size_t>(column)];
  // The unit is added only for drawing; the row keeps the bare number, which is also the text the
  // editor opens with.
  if (shown.IsLength(column) && !shown.IsReadOnly() && !displayUnit_.empty() &&
      displayUnit_ != "lambda") {
    text += " [" + displayUnit_ + "]";
  }
  return text;
}

LumaLine* ParamGridModel::FindRowLine(const ParamGridRow& row) const {
  if (model_ == nullptr) return nullptr;
  LumaLineGroup* group = model_->FindGroup(row.groupName);
  return group != nullptr ? group->FindLine(row.lineKey) : nullptr;
}

int ParamGridModel::GetDollarLineCount() const {
  return dollarMode_ && dollarLines_ != nullptr ? dollarLines_->GetSize() : 0;
}

int ParamGridModel::BeginEdit(int row, int column, bool after, ParamGridEditor& editor) {
  editor = ParamGridEditor();
  if (IsEditing()) return 0;
  const int result = OpenEditor(row, column, after, editor);
  if (result == 0) {
    editor = ParamGridEditor();
    return 0;
  }
  // CloseEditor resets edited_ but leaves lastEdited_, from which TabWalk goes on after the editor
  // has closed. "Insert!" and "Remove!" return 0 above and so do not change it.
  edited_ = lastEdited_ = {row, column};
  editorKind_ = editor.kind;
  textBefore_ = editor.text;
  return result;
}

int ParamGridModel::OpenEditor(int row, int column, bool after, ParamGridEditor& editor) {
  if (row < 0 || row >= GetRowCount() || column < 0 || column >= kColumnCount) return 0;
  const ParamGridRow& cells = rows_[static_cast<size_t>(row)];
  if (cells.IsReadOnly()) return 0;

  if (cells.IsDollarLine()) {
    std::vector<DollarCommand>& commands = dollarLines_->Commands();
    if (column == 2) {
      DollarCommand fresh;
      fresh.wavelength = wavelength_;
      // Inserting at row 2 puts the new line at index 2, or at 3 with `after`. Fill then clears
      // rows_, which leaves `cells` dangling, so nothing may read it before the return.
      commands.insert(commands.begin() + row + (after ? 1 : 0), fresh);
      Fill();
      return 0;
    }
    if (column == 3) {
      if (row + 1 < static_cast<int>(commands.size())) {
        commands.erase(commands.begin() + row);
        Fill();
      }
      return 0;
    }
    editor.kind = ParamGridEditor::kEditBox;
    editor.mode = kNumEditAny;
    // Column 0 opens with head and value joined, because CommitDollarCell parses its text as a
    // whole $-line.
    editor.text = column == 0 ? cells.cells[0] + cells.cells[1] : cells.cells[column];
    return 1;
  }

  const LumaLine* line = FindRowLine(cells);
  if (line == nullptr) return 0;
  if (column == kLabelColumn) {
    editor.kind = ParamGridEditor::kEditBox;
    editor.mode = kNumEditInteger;
    editor.text = cells.cells[kLabelColumn];
    return 2;
  }
  if (column < 1 || column > std::min(line->GetParameterCount(), 3)) return 0;
  const CModelParameter* parameter = model_->FindParameter(line->GetParameterName(column - 1));
  if (parameter == nullptr) return 0;
  editor.text = cells.cells[static_cast<size_t>(column)];
  if (parameter->kind == kEnumParameter) {
    if (parameter->GetChoiceCount() < 2) return 0;
    editor.kind = ParamGridEditor::kDropDown;
    for (int i = 0; i < parameter->GetChoiceCount(); ++i) {
      editor.options.push_back(parameter->GetChoiceText(i));
      // The first match stays selected, because the test needs `selected` still negative. An empty
      // cell text is a prefix of every option and so selects the first.
      if (editor.selected < 0 && editor.options.back().starts_with(editor.text))
        editor.selected = i;
    }
    return 2;
  }
  editor.kind = ParamGridEditor::kEditBox;
  editor.mode = EditModeOf(*parameter);
  return 2;
}

void ParamGridModel::CloseEditor() {
  edited_ = {};
  editorKind_ = ParamGridEditor::kNone;
  textBefore_.clear();
}

void ParamGridModel::CancelEdit() { CloseEditor(); }

bool ParamGridModel::EndEdit(const std::string& text) {
  // A drop-down is not committed here; it stays open for EndComboEdit.
  if (!IsEditing() || editorKind_ != ParamGridEditor::kEditBox) return false;
  const Cell cell = edited_;
  // A cell left as it opened keeps its value: its text may be a rounded display of it.
  const bool unchanged = text == textBefore_;
  // The cell was copied above because this resets edited_. Closing before the commit also means
  // that a second EndEdit during the commit, which may show a message box, finds no open editor
  // and returns false.
  CloseEditor();
  if (unchanged) return false;
  rows_[static_cast<size_t>(cell.row)].cells[static_cast<size_t>(cell.column)] = text;
  if (rows_[static_cast<size_t>(cell.row)].IsDollarLine()) {
    CommitDollarCell(cell.row, cell.column, text);
  } else {
    CommitModelCell(cell.row, cell.column, text);
  }
  // Every commit refills, so that coupled values and the display unit show at once, and a text
  // that changed nothing shows the value again.
  Fill();
  return true;
}

bool ParamGridModel::EndComboEdit(const std::string& text) {
  if (!IsDropDownOpen()) return false;
  const Cell cell = edited_;
  const bool unchanged = text == textBefore_;
  CloseEditor();
  if (unchanged) return false;
  const ParamGridRow row = rows_[static_cast<size_t>(cell.row)];
  const LumaLine* line = FindRowLine(row);
  if (line == nullptr) return false;
  const std::string name = line->GetParameterName(cell.column - 1);
  CModelParameter* parameter = model_->FindParameter(name);
  if (parameter == nullptr) return false;
  // Read before SetValueText overwrites it, since both the rebuild test and the post-process need
  // the old text.
  const std::string oldText = parameter->valueText;
  if (text != oldText && parameter->rebuildOnChange != 0) rebuildFlag = 1;
  parameter->SetValueText(text);
  model_->DoPostProcess(row.groupName, oldText, text);
  Fill();
  return true;
}

bool ParamGridModel::CommitDollarCell(int row, int column, const std::string& text) {
  DollarCommand* command = dollarLines_ != nullptr ? dollarLines_->GetAt(row) : nullptr;
  if (command == nullptr) return false;
  // A value typed with a length unit means the document's wavelength, whatever the record held
  // before (records read from a file carry none).
  const double wavelength = wavelength_ > 0.0 ? wavelength_ : command->wavelength;
  // The leading "$" may be left out when typing, so "abc" is parsed as "$abc".
  if (column == 0) {
    const std::string line = text.empty() || text[0] != '$' ? "$" + text : text;
    DollarCommand parsed(line, wavelength);
    // The parsed record replaces the old one entirely, so the label and the unit, which the typed
    // line does not supply, are carried over.
    parsed.ownLabel = command->ownLabel;
    parsed.unit = command->unit;
    *command = parsed;
    return true;
  }
  if (column == 1) {
    if (!command->IsValued()) return false;
    // The wavelength is set first so that ParseValue can use it for a value typed with a unit.
    command->wavelength = wavelength;
    command->ParseValue(text);
    return true;
  }
  if (column == kLabelColumn) {
    SetLabelFromText(command->ownLabel, text);
    return true;
  }
  return false;
}

bool ParamGridModel::CommitModelCell(int row, int column, const std::string& text) {
  const ParamGridRow cells = rows_[static_cast<size_t>(row)];
  LumaLine* line = FindRowLine(cells);
  if (line == nullptr) return false;
  if (column >= 1 && column <= std::min(line->GetParameterCount(), 3) &&
      model_->FindParameter(line->GetParameterName(column - 1)) != nullptr) {
    return CommitParameter(cells, column - 1, text);
  }
  if (column != kLabelColumn) return false;
  SetLabelFromText(line->label, text);
  return true;
}

bool ParamGridModel::CommitParameter(const ParamGridRow& row, int index, std::string text) {
  const std::string name = FindRowLine(row)->GetParameterName(index);
  CModelParameter* parameter = model_->FindParameter(name);
  if (BreaksLineFields(*parameter, text)) {
    ShowMessageBox("A value with blanks cannot be read back from the command file: \"" + text +
                   "\" is not taken for " + name + ".");
    return true;  // the refill shows the value kept
  }
  // Converted before the comparison below, so that old and new text are both in millimetres. The
  // comparison is between texts, not numbers.
  if (IsLength(*parameter)) text = LengthInMillimetres(text, displayFactor_, wavelength_);
  const std::string oldText = parameter->valueText;
  if (text != oldText && parameter->rebuildOnChange != 0) rebuildFlag = 1;
  parameter->SetValueText(text);
  parameter->CheckValue(&model_->Parameters());

  if (name == "Xmin") {
    // Xmin sets a square window centred on zero: "-2" gives Ymin -2 and Xmax and Ymax 2. The
    // coupling runs one way only; an edit of Xmax, Ymin or Ymax changes none of the others here,
    // and the same holds for NMAY and LMAY below.
    const std::string negative = FormatC(kLengthFormat, -parameter->doubleValue);
    SetCoupled("Ymin", text);
    SetCoupled("Xmax", negative);
    SetCoupled("Ymax", negative);
  } else if (name == "NMAX") {
    SetCoupled("NMAY", text);
  } else if (name == "LMAX") {
    SetCoupled("LMAY", text);
  }
  model_->DoPostProcess(row.groupName, oldText, text);
  return true;
}

void ParamGridModel::SetCoupled(const std::string& name, const std::string& text) {
  CModelParameter* parameter = model_->FindParameter(name);
  // A model without the coupled parameter is left as it is, so the couplings can be tried on every
  // model.
  if (parameter == nullptr) return;
  parameter->SetValueText(text);
  parameter->CheckValue(&model_->Parameters());
}

ParamGridModel::Cell ParamGridModel::TabWalk(bool backwards, ParamGridEditor& editor) {
  editor = ParamGridEditor();
  if (lastEdited_.row < 0 || IsEditing()) return {};
  // Columns 1 to 3 of all rows are numbered in one sequence: row 4, column 3 is 14, and the next
  // step, 15, is row 5, column 1. Prompts and labels have no number of their own.
  int position = lastEdited_.row * 3 + lastEdited_.column - 1;
  for (int step = 0; step < kTabSteps; ++step) {
    position += backwards ? -1 : 1;
    // Tested before the division, because -1 / 3 is 0 in C++ and would lead back into row 0.
    if (position < 0) break;
    const int row = position / 3;
    // The walk must not enter a $-line row: BeginEdit on its column 2 or 3 would insert or remove
    // a line.
    if (row >= GetRowCount() || rows_[static_cast<size_t>(row)].IsDollarLine()) break;
    const int column = position % 3 + 1;
    if (BeginEdit(row, column, false, editor) != 0) return {row, column};
  }
  return {};
}

bool ParamGridModel::MoveDollarLine(int source, int target) {
  const int count = GetDollarLineCount();
  // Outside $-line mode, or without $-lines, the count is 0 and every source is refused, so
  // dollarLines_ is not null below.
  if (source < 0 || source >= count || target < 0 || target > count || target == source) {
    return false;
  }
  std::vector<DollarCommand>& commands = dollarLines_->Commands();
  const DollarCommand moved = commands[static_cast<size_t>(source)];
  commands.erase(commands.begin() + source);
  // `target` counts positions before the removal, and erasing an earlier line shifts it down by
  // one: in A B C D, moving 0 to 2 erases A and inserts it at 1, giving B A C D. A target of
  // source + 1 keeps the order but still fills again and returns true.
  commands.insert(commands.begin() + (target > source ? target - 1 : target), moved);
  Fill();
  return true;
}

}  // namespace lumavert::fe
