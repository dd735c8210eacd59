// The document prompts as the user sees them: a Yes/No/Cancel message box and the file dialogs
// for command files (*.dat), all titled with the application's name.
#pragma once

#include <QString>
#include <QWidget>

#include "frontend/framework/core/document.h"

namespace lumavert::fe {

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
