#include "frontend/framework/ui/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lumavert::fe {

PromptAnswer QtDocumentPrompts::AskYesNoCancel(const std::string& text) {
  const auto answer = QMessageBox::question(
      parent, title, QString::fromStdString(text),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return PromptAnswer::kYes;
  if (answer == QMessageBox::No) return PromptAnswer::kNo;
  return PromptAnswer::kCancel;
}

std::optional<std::string> QtDocumentPrompts::AskSavePath(const std::string& proposal) {
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"),
                                                    QString::fromStdString(proposal), filter);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> QtDocumentPrompts::AskOpenPath(const std::string& folder) {
  const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open"),
                                                    QString::fromStdString(folder), filter);
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

}  // namespace lumavert::fe
