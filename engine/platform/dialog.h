// Modal dialogs of the engine. A template is plain data (controls with ids, kinds, labels, list
// entries, spin ranges, enabled states and positions in dialog units); a Dialog is one showing
// of a template with its live values and the change callbacks of its option. The backend of the
// console renders and runs it; the option reads the values back after the run.
//
// Values: a list's integer is its selected entry counted from 1 (0 = none); a spin's integer is
// its position; a check box's logical is its state; an edit field or a combo box with an edit
// field holds text, and its integer is that text read as a whole number.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumavert {

enum class ControlKind {
  kStatic,     // a label
  kGroupBox,   // a frame with a caption around other controls
  kEdit,       // a one-line text field
  kComboEdit,  // a combo box whose edit field takes any text, with a drop-down list
  kDropList,   // a drop-down list that only selects
  kCheckBox,
  kSpin,        // an up-down control with a range and a position
  kPushButton,  // closes the dialog with its id
  kDefaultPushButton,
};

struct ControlTemplate {
  int id = -1;  // -1: a control the code never addresses
  ControlKind kind = ControlKind::kStatic;
  std::string label;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::vector<std::string> entries;
  int rangeLow = 0, rangeHigh = 0;
  bool enabled = true;
};

struct DialogTemplate {
  int id = 0;
  std::string title;
  int width = 0, height = 0;  // dialog units
  std::string font;           // as the layout was designed, e.g. "Arial 10"
  std::vector<ControlTemplate> controls;
};

// Why a callback is called.
enum class ChangeReason { kTextChanged, kSelectionChanged, kPositionChanged, kClicked };

class Dialog;
using ChangeCallback = std::function<void(Dialog& dialog, int control, ChangeReason reason)>;

// An id the template does not hold, or a value its control cannot take: a programming fault of
// the option, reported with the dialog and control ids.
class DialogError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Dialog {
 public:
  explicit Dialog(const DialogTemplate& dialogTemplate);

  const DialogTemplate& dialogTemplate() const { return *template_; }

  // Values as the option sets and reads them; setting never calls a callback.
  void SetText(int id, std::string_view text);
  std::string GetText(int id) const;
  void SetInteger(int id, int value);
  std::optional<int> GetInteger(int id) const;  // empty when an edit text is no whole number
  void SetLogical(int id, bool value);
  bool GetLogical(int id) const;
  void SetEntries(int id, std::vector<std::string> entries);
  const std::vector<std::string>& Entries(int id) const;
  void SetRange(int id, int low, int high);
  int RangeLow(int id) const;
  int RangeHigh(int id) const;
  void SetEnabled(int id, bool enabled);
  bool IsEnabled(int id) const;

  // The callback of one control, called when the user changes it.
  void SetCallback(int id, ChangeCallback callback);

  // Changes made by the user through a backend: they respect the enabled state, clamp or refuse
  // values their control cannot take, and call the control's callback. Each returns false, with
  // nothing changed, when the change was refused.
  bool UserEditText(int id, std::string_view text);
  bool UserSelect(int id, int entry);
  bool UserSetPosition(int id, int position);
  bool UserSetChecked(int id, bool checked);

  const ControlTemplate& Control(int id) const;  // throws DialogError for an unknown id
  bool HasControl(int id) const;

 private:
  struct State {
    std::string text;
    int integer = 0;
    bool logical = false;
    std::vector<std::string> entries;
    int low = 0, high = 0;
    bool enabled = true;
    ChangeCallback callback;
  };

  int IndexOf(int id) const;
  State& StateOf(int id);
  const State& StateOf(int id) const;
  void Notify(int id, ChangeReason reason);

  const DialogTemplate* template_;
  std::vector<State> states_;  // parallel to the template's controls
};

// Reads a whole number the way the dialogs read their fields: blanks around it are allowed,
// anything else makes it unreadable.
std::optional<int> ReadWholeNumber(std::string_view text);

}  // namespace lumavert
