// Print Setup's page reaches the printers of the views: the shared printer's layout is handed to
// a view's own printer, whose resolution stays its own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QPrinter>
#include <QRadioButton>
#include <QtGlobal>
#include <string>
#include <vector>

#include "frontend/framework/ui/page_setup_dlg.h"
#include "frontend/framework/ui/print_command.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

TEST(PrintSetup, TheChosenPageReachesAViewsPrinter) {
  testing::EnsureApplication();
  QPrinter untouched(QPrinter::ScreenResolution);
  const QPageLayout own = untouched.pageLayout();
  ApplyPrintSetup(untouched);
  EXPECT_TRUE(untouched.pageLayout().isEquivalentTo(own)) << "no page chosen yet";

  ChosenPrintPage() = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
  QPrinter printer(QPrinter::ScreenResolution);
  ApplyPrintSetup(printer);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(printer.resolution(), QPrinter(QPrinter::ScreenResolution).resolution());
  ChosenPrintPage().reset();
}

std::vector<std::string>& QtMessages() {
  static std::vector<std::string> messages;
  return messages;
}

// The page setup for a printer that writes PDF files (no printer installed) shows the page it
// starts from, gives back what its controls say, and writes nothing to the standard error stream.
TEST(PrintSetup, ThePageOfAPdfPrinterIsChosenWithoutAWarning) {
  testing::EnsureApplication();
  QtMessages().clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        // The offscreen platform's notes on what it cannot do for any window are not ours.
        if (text.startsWith(QStringLiteral("This plugin does not support"))) return;
        QtMessages().push_back(text.toStdString());
      });
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  EXPECT_FALSE(UsesSystemPrinter(printer));
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 12, 14, 16), QPageLayout::Millimeter));
  {
    CPageSetupDlg dialog(printer.pageLayout());
    dialog.show();
    EXPECT_EQ(dialog.SizeBox()->currentText(), QPageSize::name(QPageSize::A4));
    EXPECT_FALSE(dialog.LandscapeButton()->isChecked());
    EXPECT_DOUBLE_EQ(dialog.MarginBox(1)->value(), 12.0);
    dialog.SizeBox()->setCurrentIndex(dialog.SizeBox()->findText(QPageSize::name(QPageSize::A5)));
    dialog.LandscapeButton()->setChecked(true);
    dialog.MarginBox(0)->setValue(20.0);
    const QPageLayout chosen = dialog.Layout();
    EXPECT_EQ(chosen.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(chosen.orientation(), QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(chosen.margins(QPageLayout::Millimeter).left(), 20.0);
    EXPECT_DOUBLE_EQ(chosen.margins(QPageLayout::Millimeter).bottom(), 16.0);
    printer.setPageLayout(chosen);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    testing::SaveScreenshot(dialog, "page_setup_pdf");
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(QtMessages().empty()) << QtMessages().front();
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
