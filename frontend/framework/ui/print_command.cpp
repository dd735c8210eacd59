/*
 * Runs the print, preview and page setup dialogs on one shared printer. An accepted setup changes
 * that printer and is also remembered as a page, which ApplyPrintSetup copies to printers made
 * elsewhere. Both are created on first use and last until the program ends.
 */
#include "frontend/framework/ui/print_command.h"

#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "frontend/framework/ui/page_setup_dlg.h"

namespace lumavert::fe {

bool NoUserToAsk() { return QGuiApplication::platformName() == QStringLiteral("offscreen"); }

QPrinter& SharedPrinter() {
  // Created on the first call rather than at program start, since a QPrinter needs the application
  // object to exist.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

void RunPrintCommand(QWidget* parent, bool preview, const std::function<void(QPrinter&)>& print) {
  if (NoUserToAsk()) return;
  QPrinter& printer = SharedPrinter();
  if (preview) {
    QPrintPreviewDialog dialog(&printer, parent);
    // Preview asks for the pages again whenever it must redraw them, so `print` may run several
    // times. Capturing it by reference holds because exec() returns before this function does.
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

bool UsesSystemPrinter(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat;
}

void RunPrintSetup(QWidget* parent) {
  if (NoUserToAsk()) return;
  QPrinter& printer = SharedPrinter();
  // The toolkit's page setup takes only a printer of the system; without one installed the
  // shared printer writes PDF files, whose page our own dialog chooses.
  if (!UsesSystemPrinter(printer)) {
    CPageSetupDlg dialog(ChosenPrintPage().value_or(printer.pageLayout()), parent);
    if (dialog.exec() != QDialog::Accepted) return;
    printer.setPageLayout(dialog.Layout());
    // Read back from the printer, so that the page remembered is the one it took.
    ChosenPrintPage() = printer.pageLayout();
    return;
  }
  QPageSetupDialog dialog(&printer, parent);
  if (dialog.exec() == QDialog::Accepted) ChosenPrintPage() = printer.pageLayout();
}

}  // namespace lumavert::fe
