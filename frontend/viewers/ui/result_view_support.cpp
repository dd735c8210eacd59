#include "frontend/viewers/ui/result_view_support.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "frontend/shell/core/document/lumavert_gui_doc.h"

namespace lumavert::fe {

bool NoUserToAsk() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

QString ResultViewFolder(const CDocument* document) {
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

void RunPrintCommand(QWidget* parent, bool preview, const std::function<void(QPrinter&)>& print) {
  if (NoUserToAsk()) return;
  QPrinter printer(QPrinter::HighResolution);
  if (preview) {
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, parent,
                     [&print](QPrinter* target) { print(*target); });
    dialog.exec();
    return;
  }
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() == QDialog::Accepted) print(printer);
}

}  // namespace lumavert::fe
