/*
 * A titled message goes to the titled handler, else to the plain handler, else to standard error;
 * a plain message starts at the second step.
 */
#include "frontend/base/core/message_box.h"

#include <iostream>
#include <utility>

namespace lumavert::fe {
namespace {

// The static is built on first use, so a handler can be installed even during another file's
// static initialisation.
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

TitledMessageBoxHandler& TitledHandler() {
  static TitledMessageBoxHandler handler;
  return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void ShowMessageBox(const std::string& text) {
  if (Handler()) {
    Handler()(text);
    return;
  }
  std::cerr << text << '\n';
}

TitledMessageBoxHandler SetTitledMessageBoxHandler(TitledMessageBoxHandler handler) {
  return std::exchange(TitledHandler(), std::move(handler));
}

void ShowMessageBox(const std::string& text, const std::string& title) {
  if (TitledHandler()) {
    TitledHandler()(title, text);
    return;
  }
  ShowMessageBox(text);
}

}  // namespace lumavert::fe
