// A dialog as a form of text lines, for backends without windows. Every control is one line
// with its id, its value and its state; the user answers with lines of the form "id=value"
// (a text, a list entry by number or by text, a spin position, a check state), "id" (toggles
// a check box or presses a button), a button's label, or an empty line for the default button.
#pragma once

#include <iosfwd>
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

// The id of the default push button; 1 when the template has none.
int DefaultButtonId(const DialogTemplate& dialogTemplate);

}  // namespace lumavert
