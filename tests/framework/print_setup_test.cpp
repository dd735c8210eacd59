// Print Setup's page reaches the printers of the views: the shared printer's layout is handed to
// a view's own printer, whose resolution stays its own.
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPrinter>

#include "frontend/framework/ui/print_command.h"
#include "tests/support/qt_application.h"

namespace lumavert::fe {
namespace {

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

}  // namespace
}  // namespace lumavert::fe
