/*
 * Turns a dialog into lines of text and applies typed lines back to it, so that it can run without
 * windows. Rendering first pairs input fields with the static texts near them, then walks the
 * template's controls in order and takes the live values from the Dialog. An answer is tried as an
 * empty line, then as a button's label, then as a control id with or without a value. Values go in
 * through the Dialog's User calls, so its own checks and change callbacks apply, and no state is
 * kept here between calls.
 */
#include "engine/platform/dialog_form.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <vector>

#include "common/text.h"

namespace lumavert {
namespace {

bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultPushButton;
}

// Entries are numbered from 1, as UserSelect counts them, so {"A ", "B"} becomes "1=A, 2=B". They
// are trimmed here as in SelectByNumberOrText, so the text shown can be typed back.
std::string ChoiceList(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(i + 1) + "=" +
            std::string(TrimWhiteSpace(entries[i]));
  }
  return text;
}

bool IsField(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kComboEdit ||
         kind == ControlKind::kDropList;
}

// The height a control shows: a list's template height includes its dropped-down list.
int ShownHeight(const ControlTemplate& control) {
  // Without this cap, a text lying under the drop-down area would count as touching the list and
  // could be paired with it.
  constexpr int kClosedListHeight = 14;
  const bool list =
      control.kind == ControlKind::kComboEdit || control.kind == ControlKind::kDropList;
  return list ? std::min(control.height, kClosedListHeight) : control.height;
}

// The gap between two controls as shown, in dialog units: horizontal plus vertical gap, 0 when
// they touch or overlap.
int Gap(const ControlTemplate& a, const ControlTemplate& b) {
  // At most one of the two differences is positive, and 0 wins when the spans overlap. A label at
  // x 10 with width 30 beside a field at x 50 gives 50 - 40 = 10; on the same row the vertical
  // part is 0, so the gap is 10.
  const int horizontal = std::max({0, b.x - (a.x + a.width), a.x - (b.x + b.width)});
  const int vertical = std::max({0, b.y - (a.y + ShownHeight(a)), a.y - (b.y + ShownHeight(b))});
  return horizontal + vertical;
}

// A label with an id is read from the dialog, because the option may have changed its text since
// the template was made; one without an id has only its template text.
std::string LabelText(const Dialog& dialog, const ControlTemplate& label) {
  return std::string(TrimWhiteSpace(label.id >= 0 ? dialog.GetText(label.id) : label.label));
}

void RenderControl(const Dialog& dialog, const ControlTemplate& control, std::ostream& out,
                   const std::string& label) {
  const std::string id = control.id >= 0
                             ? std::to_string(control.id) + (label.empty() ? "" : " " + label)
                             : std::string();
  const std::string off = control.id >= 0 && !dialog.IsEnabled(control.id) ? "  (disabled)" : "";
  switch (control.kind) {
    case ControlKind::kStatic:
      out << "        " << (control.id >= 0 ? dialog.GetText(control.id) : control.label) << "\n";
      return;
    case ControlKind::kGroupBox:
      out << "  -- " << control.label << " --\n";
      return;
    case ControlKind::kEdit:
      out << "  " << id << ": [" << dialog.GetText(control.id) << "]" << off << "\n";
      return;
    case ControlKind::kComboEdit:
      out << "  " << id << ": [" << dialog.GetText(control.id)
          << "]  choices: " << ChoiceList(dialog.Entries(control.id)) << off << "\n";
      return;
    case ControlKind::kDropList:
      out << "  " << id << ": <" << dialog.GetText(control.id)
          << ">  choices: " << ChoiceList(dialog.Entries(control.id)) << off << "\n";
      return;
    case ControlKind::kCheckBox:
      out << "  " << id << ": [" << (dialog.GetLogical(control.id) ? 'x' : ' ') << "] "
          << control.label << off << "\n";
      return;
    case ControlKind::kSpin:
      out << "  " << id << ": spin " << dialog.GetText(control.id) << " ("
          << dialog.RangeLow(control.id) << " to " << dialog.RangeHigh(control.id) << ")" << off
          << "\n";
      return;
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton:
      return;  // the buttons share one line at the end
  }
}

// A word in neither list gives nothing, which SetValue turns into a refusal instead of clearing
// the box.
std::optional<bool> ReadCheckState(std::string_view value) {
  for (const char* word : {"1", "X", "Y", "YES", "ON", "TRUE"}) {
    if (EqualIgnoringCase(value, word)) return true;
  }
  for (const char* word : {"0", "N", "NO", "OFF", "FALSE", ""}) {
    if (EqualIgnoringCase(value, word)) return false;
  }
  return std::nullopt;
}

// Entry texts are compared before the value is read as a number, so with the entries {"2", "4"}
// the answer "2" selects entry 1, not entry 2. A number outside the list is left for UserSelect to
// refuse.
bool SelectByNumberOrText(Dialog& dialog, int id, std::string_view value) {
  const std::vector<std::string>& entries = dialog.Entries(id);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (EqualIgnoringCase(TrimWhiteSpace(entries[i]), value))
      return dialog.UserSelect(id, static_cast<int>(i) + 1);
  }
  const std::optional<int> number = ReadWholeNumber(value);
  return number && dialog.UserSelect(id, *number);
}

bool SetValue(Dialog& dialog, int id, std::string_view value) {
  switch (dialog.Control(id).kind) {
    case ControlKind::kEdit:
      return dialog.UserEditText(id, value);
    case ControlKind::kComboEdit: {
      // An entry's text selects it, as picking it from the list would; anything else is typed.
      const auto& entries = dialog.Entries(id);
      const bool isEntry = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
        return EqualIgnoringCase(TrimWhiteSpace(e), TrimWhiteSpace(value));
      });
      // A number that is no entry's text is typed into a combo box as it stands; it does not
      // select by position as in a drop-down list. Typed text keeps its leading blanks, since only
      // the comparison trims them.
      return isEntry ? SelectByNumberOrText(dialog, id, TrimWhiteSpace(value))
                     : dialog.UserEditText(id, value);
    }
    case ControlKind::kDropList:
      return SelectByNumberOrText(dialog, id, TrimWhiteSpace(value));
    case ControlKind::kSpin: {
      const std::optional<int> position = ReadWholeNumber(value);
      return position && dialog.UserSetPosition(id, *position);
    }
    case ControlKind::kCheckBox: {
      const std::optional<bool> checked = ReadCheckState(TrimWhiteSpace(value));
      return checked && dialog.UserSetChecked(id, *checked);
    }
    // Labels, frames and buttons hold no value, so "id=value" is refused for them.
    default:
      return false;
  }
}

// Disabled buttons are passed over, so their label matches nothing here and ApplyFormLine goes on
// to read the word as an id.
std::optional<int> ButtonByLabel(const Dialog& dialog, std::string_view word) {
  for (const ControlTemplate& control : dialog.dialogTemplate().controls) {
    if (IsButton(control.kind) && EqualIgnoringCase(control.label, word) &&
        dialog.IsEnabled(control.id)) {
      return control.id;
    }
  }
  return std::nullopt;
}

std::string Disabled(int id) { return "Control " + std::to_string(id) + " is disabled"; }

// A button only yields its id in closedBy; ending the run is up to the caller. A check box is
// flipped from its live state, and the other kinds get the hint to type a value.
FormAnswer PressOrToggle(Dialog& dialog, int id) {
  if (!dialog.IsEnabled(id)) return {std::nullopt, Disabled(id)};
  const ControlKind kind = dialog.Control(id).kind;
  if (IsButton(kind)) return {id, ""};
  if (kind == ControlKind::kCheckBox && dialog.UserSetChecked(id, !dialog.GetLogical(id))) {
    return {};
  }
  return {std::nullopt,
          "Control " + std::to_string(id) + " needs a value: " + std::to_string(id) + "=value"};
}

}  // namespace

int DefaultButtonId(const DialogTemplate& dialogTemplate) {
  for (const ControlTemplate& control : dialogTemplate.controls) {
    if (control.kind == ControlKind::kDefaultPushButton) return control.id;
  }
  return 1;
}

// Every field and static text within reach forms a candidate, and the nearest candidates are
// settled first, each using up its field and its label. If label A is 2 from field 1 and 5 from
// field 2, and label B is 4 and 8 away, field 1 takes A; the pairs at 4 and 5 are then skipped,
// and field 2 takes B at 8.
std::map<int, std::size_t> PairFieldLabels(const DialogTemplate& dialogTemplate) {
  struct Candidate {
    int gap;
    std::size_t field, label;
  };
  const std::vector<ControlTemplate>& controls = dialogTemplate.controls;
  std::vector<Candidate> candidates;
  for (std::size_t f = 0; f < controls.size(); ++f) {
    if (!IsField(controls[f].kind) || controls[f].id < 0) continue;
    for (std::size_t l = 0; l < controls.size(); ++l) {
      if (controls[l].kind != ControlKind::kStatic) continue;
      const int gap = Gap(controls[f], controls[l]);
      if (gap <= kLabelReach) candidates.push_back({gap, f, l});
    }
  }
  // The sort must be stable: equal gaps then keep template order, field first and label second, so
  // the pairing is the same on every rendering.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.gap < b.gap; });
  std::map<int, std::size_t> pairs;
  std::vector<bool> labelTaken(controls.size(), false);
  for (const Candidate& c : candidates) {
    const int id = controls[c.field].id;
    if (pairs.count(id) != 0 || labelTaken[c.label]) continue;
    pairs[id] = c.label;
    labelTaken[c.label] = true;
  }
  return pairs;
}

void RenderDialogForm(const Dialog& dialog, std::ostream& out) {
  const DialogTemplate& t = dialog.dialogTemplate();
  out << "\n  ==== " << t.title << " ====\n";
  const std::map<int, std::size_t> labels = PairFieldLabels(t);
  // Paired labels are marked by index so that the loop skips them; they appear on their field's
  // line instead.
  std::vector<bool> paired(t.controls.size(), false);
  for (const auto& [id, label] : labels) paired[label] = true;
  std::string buttons;
  for (std::size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& control = t.controls[i];
    if (paired[i]) continue;
    const auto label = labels.find(control.id);
    RenderControl(dialog, control, out,
                  label == labels.end() ? "" : LabelText(dialog, t.controls[label->second]));
    if (!IsButton(control.kind)) continue;
    buttons += "  " + std::to_string(control.id) + ": " + control.label;
    if (control.kind == ControlKind::kDefaultPushButton) buttons += " (RETURN)";
    if (!dialog.IsEnabled(control.id)) buttons += " (disabled)";
  }
  out << buttons << "\n";
  // The prompt ends without a newline, so it is flushed to be visible before the answer is read.
  out << "  Enter id=value, an id to toggle or press, or a button: " << std::flush;
}

// Labels are tried before ids, so a button whose label is a number is pressed by that label. A
// refused line returns an error and leaves closedBy empty, so the dialog can go on.
FormAnswer ApplyFormLine(Dialog& dialog, std::string_view line) {
  const std::string_view trimmed = TrimWhiteSpace(line);
  if (trimmed.empty()) return {DefaultButtonId(dialog.dialogTemplate()), ""};
  if (const std::optional<int> button = ButtonByLabel(dialog, trimmed)) return {*button, ""};

  const std::size_t equals = trimmed.find('=');
  // Without "=" the position is npos and substr takes the whole line. Otherwise the first "="
  // divides it, so "7=a=b" gives control 7 the value "a=b".
  const std::optional<int> id = ReadWholeNumber(trimmed.substr(0, equals));
  if (!id || !dialog.HasControl(*id)) {
    return {std::nullopt, "No control " + std::string(trimmed.substr(0, equals))};
  }
  if (equals == std::string_view::npos) return PressOrToggle(dialog, *id);
  if (!dialog.IsEnabled(*id)) return {std::nullopt, Disabled(*id)};
  if (!SetValue(dialog, *id, trimmed.substr(equals + 1))) {
    return {std::nullopt, "Control " + std::to_string(*id) + " cannot take " +
                              std::string(trimmed.substr(equals + 1))};
  }
  return {};
}

}  // namespace lumavert
