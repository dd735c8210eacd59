// Message boxes as the engine asks for them: a title, a text that may hold line breaks, a set of
// buttons with one default, and an icon. The answer is the code of the button pressed, the
// platform's codes that the engine stores in BOXANS and that command logic compares against.
#pragma once

#include <string>
#include <vector>

namespace lumavert {

// Answer codes of message boxes (and the id of a dialog's Cancel button, 2).
enum BoxAnswer : int { kBoxOk = 1, kBoxCancel = 2, kBoxRetry = 4, kBoxYes = 6, kBoxNo = 7 };

enum class BoxButtons { kOk, kOkCancel, kYesNo, kRetryCancel };
enum class BoxIcon { kNone, kInformation, kWarning, kStop, kQuestion };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  BoxButtons buttons = BoxButtons::kOk;
  BoxIcon icon = BoxIcon::kNone;
  int defaultButton = 0;  // 0-based index into the buttons, 1 = the second button
  // At end of input the box is answered kBoxCancel, whatever its buttons: a question whose
  // default would go on with something nobody confirmed.
  bool cancelAtEnd = false;
};

struct BoxButton {
  BoxAnswer answer;
  const char* label;
};

// The buttons of a box in the order they are shown.
std::vector<BoxButton> ButtonsOf(BoxButtons buttons);

// The answer of the default button; the first button when the default index is out of range.
BoxAnswer DefaultAnswer(const MessageBoxRequest& box);

// The answer when the keyboard has run dry: the default button's, or kBoxCancel for a box that
// is cancelled at end of input.
BoxAnswer EndOfInputAnswer(const MessageBoxRequest& box);

}  // namespace lumavert
