#include "frontend/framework/ui/print_command.h"

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace lumavert::fe {

bool NoUserToAsk() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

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
