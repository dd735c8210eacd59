/*
 * Gives the result views a starting folder for their dialogs, a save dialog and a bit count for
 * the pictures they write.
 */
#include "frontend/viewers/ui/result_view_support.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/viewers/core/bitmap_file.h"

namespace lumavert::fe {

QString ResultViewFolder(const CDocument* document) {
  // The cast gives null for a null document and for one of another type, and both then get the
  // home folder.
  const auto* doc = dynamic_cast<const CLumavertGUIDoc*>(document);
  if (doc == nullptr || doc->GetPathName().empty()) return QDir::homePath();
  return QString::fromStdString(doc->GetDirectoryOfPath(""));
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                        const QString& suffix, const QString& folder) {
  if (NoUserToAsk()) return QString();
  QFileDialog dialog(parent, title, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

int ScreenBitCount() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a depth of 24 is assumed.
  return ScreenPictureBitCount(screen != nullptr ? screen->depth() : 24);
}

}  // namespace lumavert::fe
