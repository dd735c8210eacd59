/*
 * Shows the document prompts as modal Qt dialogs and turns their results into the framework's
 * answers. Message texts are wrapped beforehand to a column count worked out from the screen and
 * the message box font; a cancelled file dialog becomes an empty optional.
 */
#include "frontend/framework/ui/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "frontend/framework/core/box_text.h"

namespace lumavert::fe {

QString MessageBoxText(const std::string& text) {
  // What a box gives its label: at most half the screen and 500 pixels, less its icon and margins.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : 1024;
  // On a screen 1920 wide this is min(960, 500) - 70 = 430; on one 800 wide, 330.
  const int labelWidth = std::min(screenWidth / 2, 500) - 70;
  // A tenth above the font's average, so that a line of capitals and digits fits too.
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  const double characterWidth = std::max(1, metrics.averageCharWidth()) * 1.1;
  // With an average character of 7 pixels, 430 / 7.7 gives 55 columns. The floor of 24 also covers
  // a tiny screen, where labelWidth can be negative and the cast to an unsigned count would go
  // wrong.
  const int columns = std::max(24, static_cast<int>(labelWidth / characterWidth));
  return QString::fromStdString(WrapForBox(text, static_cast<std::size_t>(columns)));
}

PromptAnswer QtDocumentPrompts::AskYesNoCancel(const std::string& text) {
  const auto answer = QMessageBox::question(
      parent, title, MessageBoxText(text), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
      QMessageBox::Yes);
  if (answer == QMessageBox::Yes) return PromptAnswer::kYes;
  if (answer == QMessageBox::No) return PromptAnswer::kNo;
  // Escape and closing the box end here too, as Cancel is its escape button.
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
