// A dialog as a form of text lines, for backends without windows. Every control is one line
// with its id, its value and its state; the user answers with lines of the form "id=value"
// (a text, a list entry by number or by text, a spin position, a check state), "id" (toggles
// a check box or presses a button), a button's label, or an empty line for the default button.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/dialog.h"

namespace lumavert {

void RenderDialogForm(const Dialog& dialog, std::ostream& out);

struct FormAnswer {
  std::optional<int> closedBy;  // the id of the button pressed
  std::string error;            // why the line was refused; empty when it was taken
};

FormAnswer ApplyFormLine(Dialog& dialog, std::string_view line);

// Input fields (edit fields, combo boxes and drop-down lists) and the static texts that label
// them, paired by position as a window shows them: each label goes to the nearest field at its
// left, right, top or bottom, at most kLabelReach dialog units away, nearest pairs first.
// The form lists a field with its label; a label that labels no field keeps a line of its own.
inline constexpr int kLabelReach = 12;
// field id -> index of its label in the template's controls
std::map<int, std::size_t> PairFieldLabels(const DialogTemplate& dialogTemplate);

// The id of the default push button; 1 when the template has none.
int DefaultButtonId(const DialogTemplate& dialogTemplate);

}  // namespace lumavert
