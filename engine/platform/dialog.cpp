/*
 * Keeps the values of a dialog's controls, independent of any window. states_ runs parallel to the
 * template's controls, so the position IndexOf finds for an id serves both. The program's setters
 * throw DialogError for an unknown id and, where they check the kind, for an unsuitable control;
 * they run no callback. The user calls instead return false for what they refuse, and otherwise
 * store the value first and then call Notify.
 */
#include "engine/platform/dialog.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace lumavert {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool HoldsText(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kComboEdit;
}

bool IsList(ControlKind kind) {
  return kind == ControlKind::kDropList || kind == ControlKind::kComboEdit;
}

}  // namespace

// " +42 " gives 42: blanks at both ends and then one plus sign are dropped, since from_chars does
// not accept a plus. Empty text, trailing characters as in "12a" and numbers too large for an int
// give no value.
std::optional<int> ReadWholeNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Keeps a pointer to the template, which must outlive the Dialog.
Dialog::Dialog(const DialogTemplate& dialogTemplate) : template_(&dialogTemplate) {
  states_.reserve(dialogTemplate.controls.size());
  for (const ControlTemplate& control : dialogTemplate.controls) {
    State state;
    // An edit or combo edit starts with its label as its value. For a static text, group box,
    // check box or button the text starts empty, which makes GetText return the template's label.
    state.text = HoldsText(control.kind) ? control.label : std::string();
    state.entries = control.entries;
    state.low = control.rangeLow;
    state.high = control.rangeHigh;
    state.integer = control.kind == ControlKind::kSpin ? control.rangeLow : 0;
    state.enabled = control.enabled;
    states_.push_back(std::move(state));
  }
}

int Dialog::IndexOf(int id) const {
  const auto& controls = template_->controls;
  const auto found = std::find_if(controls.begin(), controls.end(),
                                  [id](const ControlTemplate& c) { return c.id == id; });
  // Negative ids cannot be addressed, even when the template has a control with that id. Of
  // controls sharing an id, the first is found.
  if (id < 0 || found == controls.end()) {
    throw DialogError("Dialog " + std::to_string(template_->id) + " has no control " +
                      std::to_string(id));
  }
  return static_cast<int>(found - controls.begin());
}

bool Dialog::HasControl(int id) const {
  const auto& controls = template_->controls;
  return id >= 0 && std::any_of(controls.begin(), controls.end(),
                                [id](const ControlTemplate& c) { return c.id == id; });
}

const ControlTemplate& Dialog::Control(int id) const { return template_->controls[IndexOf(id)]; }
Dialog::State& Dialog::StateOf(int id) { return states_[IndexOf(id)]; }
const Dialog::State& Dialog::StateOf(int id) const { return states_[IndexOf(id)]; }

namespace {

[[noreturn]] void WrongKind(const DialogTemplate& t, int id, const char* what) {
  throw DialogError("Control " + std::to_string(id) + " of dialog " + std::to_string(t.id) +
                    " cannot take " + what);
}

// std::clamp is undefined when low is above high; such a range sets no limit here, so with 10 to 1
// the value 50 stays 50.
int Clamp(int value, int low, int high) {
  return low <= high ? std::clamp(value, low, high) : value;
}

}  // namespace

void Dialog::SetText(int id, std::string_view text) {
  const ControlKind kind = Control(id).kind;
  if (kind == ControlKind::kPushButton || kind == ControlKind::kDefaultPushButton ||
      kind == ControlKind::kSpin || kind == ControlKind::kDropList) {
    WrongKind(*template_, id, "a text");
  }
  StateOf(id).text = std::string(text);
}

std::string Dialog::GetText(int id) const {
  const ControlTemplate& control = Control(id);
  const State& state = StateOf(id);
  if (HoldsText(control.kind)) return state.text;
  if (control.kind == ControlKind::kDropList) {
    // integer counts entries from 1, so 2 picks entries[1]; 0 means nothing is selected and gives
    // an empty text.
    const bool selected = state.integer >= 1 && state.integer <= int(state.entries.size());
    return selected ? state.entries[state.integer - 1] : std::string();
  }
  if (control.kind == ControlKind::kSpin) return std::to_string(state.integer);
  return state.text.empty() ? control.label : state.text;
}

void Dialog::SetInteger(int id, int value) {
  State& state = StateOf(id);
  switch (Control(id).kind) {
    case ControlKind::kEdit:
    case ControlKind::kComboEdit:
      state.text = std::to_string(value);
      return;
    case ControlKind::kDropList:
      // With three entries, 7 becomes 3 and -1 becomes 0, which clears the selection.
      state.integer = std::clamp(value, 0, static_cast<int>(state.entries.size()));
      return;
    case ControlKind::kSpin:
      state.integer = Clamp(value, state.low, state.high);
      return;
    case ControlKind::kCheckBox:
      state.logical = value != 0;
      return;
    default:
      WrongKind(*template_, id, "an integer");
  }
}

std::optional<int> Dialog::GetInteger(int id) const {
  const State& state = StateOf(id);
  switch (Control(id).kind) {
    case ControlKind::kEdit:
    case ControlKind::kComboEdit:
      // A combo edit gives the number in its text, not the position of the chosen entry: picking
      // "10" as the second entry gives 10.
      return ReadWholeNumber(state.text);
    case ControlKind::kDropList:
    case ControlKind::kSpin:
      return state.integer;
    case ControlKind::kCheckBox:
      return state.logical ? 1 : 0;
    default:
      WrongKind(*template_, id, "an integer");
  }
}

void Dialog::SetLogical(int id, bool value) {
  if (Control(id).kind != ControlKind::kCheckBox) WrongKind(*template_, id, "a logical");
  StateOf(id).logical = value;
}

bool Dialog::GetLogical(int id) const {
  if (Control(id).kind != ControlKind::kCheckBox) WrongKind(*template_, id, "a logical");
  return StateOf(id).logical;
}

void Dialog::SetEntries(int id, std::vector<std::string> entries) {
  if (!IsList(Control(id).kind)) WrongKind(*template_, id, "list entries");
  State& state = StateOf(id);
  state.entries = std::move(entries);
  // The selection keeps its position, not its entry: position 5 becomes 3 when three entries
  // remain. The text of a combo edit is left untouched.
  state.integer = std::min(state.integer, static_cast<int>(state.entries.size()));
}

const std::vector<std::string>& Dialog::Entries(int id) const { return StateOf(id).entries; }

void Dialog::SetRange(int id, int low, int high) {
  if (Control(id).kind != ControlKind::kSpin) WrongKind(*template_, id, "a range");
  State& state = StateOf(id);
  state.low = low;
  state.high = high;
  // A position outside the new range moves to its nearer end: 9 becomes 5 in a range of 1 to 5.
  state.integer = Clamp(state.integer, low, high);
}

int Dialog::RangeLow(int id) const { return StateOf(id).low; }
int Dialog::RangeHigh(int id) const { return StateOf(id).high; }
void Dialog::SetEnabled(int id, bool enabled) { StateOf(id).enabled = enabled; }
bool Dialog::IsEnabled(int id) const { return StateOf(id).enabled; }

void Dialog::SetCallback(int id, ChangeCallback callback) {
  StateOf(id).callback = std::move(callback);
}

// Runs after the new value is stored, so the callback reads the current state and may overwrite
// it; the user call still returns true.
void Dialog::Notify(int id, ChangeReason reason) {
  // A copy, so that a callback may replace its own callback while it runs.
  const ChangeCallback callback = StateOf(id).callback;
  if (callback) callback(*this, id, reason);
}

bool Dialog::UserEditText(int id, std::string_view text) {
  // HasControl comes first because Control and IsEnabled throw for an unknown id.
  if (!HasControl(id) || !HoldsText(Control(id).kind) || !IsEnabled(id)) return false;
  StateOf(id).text = std::string(text);
  Notify(id, ChangeReason::kTextChanged);
  return true;
}

bool Dialog::UserSelect(int id, int entry) {
  if (!HasControl(id) || !IsList(Control(id).kind) || !IsEnabled(id)) return false;
  State& state = StateOf(id);
  if (entry < 1 || entry > static_cast<int>(state.entries.size())) return false;
  state.integer = entry;
  // The text is the value of a combo edit, so the chosen entry is copied there for GetText and
  // GetInteger to read.
  if (Control(id).kind == ControlKind::kComboEdit) state.text = state.entries[entry - 1];
  Notify(id, ChangeReason::kSelectionChanged);
  return true;
}

bool Dialog::UserSetPosition(int id, int position) {
  if (!HasControl(id) || Control(id).kind != ControlKind::kSpin || !IsEnabled(id)) return false;
  State& state = StateOf(id);
  // A position beyond the range is limited, not refused, and the callback runs even when the
  // position stays as it was.
  state.integer = Clamp(position, state.low, state.high);
  Notify(id, ChangeReason::kPositionChanged);
  return true;
}

// Refuses with false where SetLogical would throw, and also when the control is disabled, which
// SetLogical does not look at.
bool Dialog::UserSetChecked(int id, bool checked) {
  if (!HasControl(id) || Control(id).kind != ControlKind::kCheckBox || !IsEnabled(id)) {
    return false;
  }
  StateOf(id).logical = checked;
  Notify(id, ChangeReason::kClicked);
  return true;
}

}  // namespace lumavert
