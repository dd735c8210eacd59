/*
 * Turns a box's button set into an ordered list of codes and labels, from which the default answer
 * is picked by index.
 */
#include "engine/platform/message_box.h"

namespace lumavert {

std::vector<BoxButton> ButtonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::kOk:
      return {{kBoxOk, "OK"}};
    case BoxButtons::kOkCancel:
      return {{kBoxOk, "OK"}, {kBoxCancel, "Cancel"}};
    case BoxButtons::kYesNo:
      return {{kBoxYes, "Yes"}, {kBoxNo, "No"}};
    case BoxButtons::kRetryCancel:
      return {{kBoxRetry, "Retry"}, {kBoxCancel, "Cancel"}};
  }
  // Reached only by a value outside the enumeration; no path returns an empty list, so index 0 is
  // always valid in DefaultAnswer.
  return {{kBoxOk, "OK"}};
}

BoxAnswer DefaultAnswer(const MessageBoxRequest& box) {
  const std::vector<BoxButton> buttons = ButtonsOf(box.buttons);
  const bool inRange =
      box.defaultButton >= 0 && box.defaultButton < static_cast<int>(buttons.size());
  // For kYesNo, index 1 gives kBoxNo, while 2 or -1 falls back to kBoxYes.
  return buttons[inRange ? box.defaultButton : 0].answer;
}

BoxAnswer EndOfInputAnswer(const MessageBoxRequest& box) {
  return box.cancelAtEnd ? kBoxCancel : DefaultAnswer(box);
}

}  // namespace lumavert
