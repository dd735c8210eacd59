#include "frontend/framework/ui/print_command.h"

#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace lumavert::fe {

bool NoUserToAsk() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

QPrinter& SharedPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

void RunPrintCommand(QWidget* parent, bool preview, const std::function<void(QPrinter&)>& print) {
  if (NoUserToAsk()) return;
  QPrinter& printer = SharedPrinter();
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

std::optional<QPageLayout>& ChosenPrintPage() {
  static std::optional<QPageLayout> page;
  return page;
}

void ApplyPrintSetup(QPrinter& printer) {
  if (ChosenPrintPage()) printer.setPageLayout(*ChosenPrintPage());
}

void RunPrintSetup(QWidget* parent) {
  if (NoUserToAsk()) return;
  QPageSetupDialog dialog(&SharedPrinter(), parent);
  if (dialog.exec() == QDialog::Accepted) ChosenPrintPage() = SharedPrinter().pageLayout();
}

}  // namespace lumavert::fe
