// The core's way to show an OK message box ("Can't open file ...") without knowing the GUI: the
// application installs a handler that opens the real box; until then the text goes to standard
// error. Tests install a handler that records the texts.
#pragma once

#include <functional>
#include <string>

namespace lumavert::fe {

using MessageBoxHandler = std::function<void(const std::string& text)>;

// Installs `handler` (none: back to standard error) and returns the one it replaces, so that a
// caller can put it back.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows `text` in a message box with an OK button and returns when it is closed.
void ShowMessageBox(const std::string& text);

// A box with a title of its own (the application's name is the usual one). Without a titled
// handler the plain handler shows the text.
using TitledMessageBoxHandler =
    std::function<void(const std::string& title, const std::string& text)>;
TitledMessageBoxHandler SetTitledMessageBoxHandler(TitledMessageBoxHandler handler);
void ShowMessageBox(const std::string& text, const std::string& title);

}  // namespace lumavert::fe
