// The document prompts as the user sees them: a Yes/No/Cancel message box and the file dialogs
// for command files (*.dat), all titled with the application's name.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "frontend/framework/core/document.h"

namespace lumavert::fe {

// The text of a message box laid out by WrapForBox in as many columns as the box's label shows
// unbroken on the screen it opens on (a box is at most half the screen, and 500 pixels, wide):
// the box then breaks no line again, where it would break a name at a hyphen or anywhere.
QString MessageBoxText(const std::string& text);

class QtDocumentPrompts : public DocumentPrompts {
 public:
  QtDocumentPrompts() = default;

  PromptAnswer AskYesNoCancel(const std::string& text) override;
  std::optional<std::string> AskSavePath(const std::string& proposal) override;
  std::optional<std::string> AskOpenPath(const std::string& folder) override;

  QWidget* parent = nullptr;
  QString title;
  QString filter = QStringLiteral("Lumavert Command Files (*.dat *.DAT);;All Files (*)");
};

}  // namespace lumavert::fe
