// The relief view as a widget on the offscreen platform: keys, dialogs, the .bmp rendering and a
// screenshot of a turned relief of a real run.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QPrinter>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/viewers/ui/relief_dialogs.h"
#include "frontend/viewers/ui/relief_view.h"
#include "frontend/viewers/ui/result_view_support.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/bmp_header.h"
#include "tests/viewers/gaussian_plot_run.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::TempDir;

class ReliefViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApplication();
    view = std::make_unique<CReliefView>();
    view->resize(800, 600);
    view->askOpenFile = [](const QString&) { return QString(); };
    CDoubleTable table;
    table.SetSize(10, 12);
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 12; ++j) table.SetAt(i, j, i * j);
    view->BuildReliefMesh(&table, 0);
  }

  // QTest sends each modifier's release with that modifier still set, and the application takes
  // its keyboard state from the last key event: Shift or Ctrl would stay held for every later test
  // in this process (a list's selectRow then extends or toggles instead of selecting). A bare
  // release, as a real keyboard reports it, leaves no modifier down.
  void TearDown() override {
    QTest::keyRelease(view.get(), Qt::Key_Shift);
    EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
  }

  std::unique_ptr<CReliefView> view;
};

TEST_F(ReliefViewTest, CtrlLeftTurnsTheRelief) {
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_EQ(view->Relief().angleY, -45.0);
  QTest::keyClick(view.get(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(view->Relief().angleY, -35.0);
  QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view->Relief().angleZ, -10.0);
}

// Ctrl+I belongs to the Edit menu's Inflate; the view's own key handling leaves it alone, so one
// press inflates once.
TEST_F(ReliefViewTest, InflateScalesOnceByOnePointOne) {
  QTest::keyClick(view.get(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(view->Relief().mesh.scale, 1.0);
  ASSERT_TRUE(view->OnCmdMsg(kIdInflate));
  EXPECT_DOUBLE_EQ(view->Relief().mesh.scale, 1.1);
  view->OnCmdMsg(kIdDeflate);
  EXPECT_DOUBLE_EQ(view->Relief().mesh.scale, 1.0);
}

TEST_F(ReliefViewTest, ZoomDialogRefusesTwoHundred) {
  CZoomDlg dialog;
  dialog.field->setValue(200.0);
  EXPECT_EQ(dialog.field->value(), 100.0);
  EXPECT_FALSE(CZoomDlg::Accepts(200.0));
  view->askDialog = [](QDialog& shown) {
    static_cast<CZoomDlg&>(shown).zoom = 200.0;
    return true;
  };
  view->OnCmdMsg(kIdZoom);
  EXPECT_EQ(view->Relief().zoom, 1.0);
  view->askDialog = [](QDialog& shown) {
    static_cast<CZoomDlg&>(shown).zoom = 2.5;
    return true;
  };
  view->OnCmdMsg(kIdZoom);
  EXPECT_DOUBLE_EQ(view->Relief().mesh.scale, 2.5);
}

TEST_F(ReliefViewTest, HeightAndColoursComeFromTheirDialogs) {
  view->askDialog = [](QDialog& shown) {
    auto& height = dynamic_cast<CReliefHeightDlg&>(shown);
    EXPECT_EQ(height.height, 100);
    height.height = 300;
    return true;
  };
  view->OnCmdMsg(kIdHeight);
  EXPECT_EQ(view->Relief().height, 300);
  EXPECT_EQ(view->Relief().table.GetAt(9, 11), 99.0);  // the same data
  CReliefColorsDlg colours;
  EXPECT_EQ(colours.fields[0]->maximum(), 255);
  view->askDialog = [](QDialog& shown) {
    auto& dialog = dynamic_cast<CReliefColorsDlg&>(shown);
    dialog.background = Rgb{0, 0, 40};
    dialog.relief = Rgb{255, 128, 0};
    return true;
  };
  view->OnCmdMsg(kIdReliefColors);
  EXPECT_EQ(view->Relief().background, (Rgb{0, 0, 40}));
  EXPECT_EQ(view->Relief().mesh.red, 255);
  EXPECT_EQ(view->Relief().mesh.green, 128);
}

TEST_F(ReliefViewTest, SaveAsBmpOfATinyReliefIsTenPixelsWide) {
  view->Relief().SetZoom(0.001);
  TempDir dir;
  const QString path = QString::fromStdString((dir / "relief.bmp").string());
  view->SaveAsBmp(path);
  QImageReader reader(path);
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(image.width(), 10);
  EXPECT_EQ(image.height(), 10);
}

TEST_F(ReliefViewTest, SaveAsBmpKeepsTheReliefInPlace) {
  const CMesh::ScreenRect before = view->Relief().ScreenRect();
  TempDir dir;
  view->askSaveFile = [&](const QString&) {
    return QString::fromStdString((dir / "r.bmp").string());
  };
  view->OnCmdMsg(kIdSaveAsBmp);
  EXPECT_EQ(view->Relief().ScreenRect(), before);
  const QImage image(QString::fromStdString((dir / "r.bmp").string()));
  EXPECT_EQ(image.width(), before.right - before.left + 1);
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));  // the background
  // The rendering is written in the screen's colour depth.
  EXPECT_EQ(testing::BmpBitCount((dir / "r.bmp").string()), ScreenBitCount());
}

TEST_F(ReliefViewTest, DraggingMovesTheRelief) {
  const double x = view->Relief().positionX;
  view->show();
  QWidget* canvas = view->Canvas();
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(130, 110), canvas->mapToGlobal(QPointF(130, 110)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &move);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(130, 110));
  EXPECT_EQ(view->Relief().positionX, x + 30);
  view->hide();
}

// Printing fits a copy to the page: the view's relief keeps its size and place.
TEST_F(ReliefViewTest, PrintsAFittedCopy) {
  const CMesh::ScreenRect before = view->Relief().ScreenRect();
  TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "relief.pdf").string()));
  view->Print(printer);
  EXPECT_EQ(view->Relief().ScreenRect(), before);
  EXPECT_GT(std::filesystem::file_size(dir / "relief.pdf"), 1000u);
}

TEST_F(ReliefViewTest, ContextMenuHasTheFiveItems) {
  std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts.join(","), "Orientation,Height,Zoom,Colors,Save as BMP");
}

TEST(ReliefViewRun, ShowsATurnedReliefOfARealRun) {
  testing::EnsureApplication();
  TempDir dir;
  ASSERT_EQ(RunGaussianPlot(dir), 0);
  CReliefView view;
  view.resize(800, 600);
  view.askOpenFile = [](const QString&) { return QString(); };
  ASSERT_EQ(view.LoadMatrixFile((dir / "W1/IX07.DAT").string()), 0);
  EXPECT_EQ(view.GetFrameTitle().toStdString(), "3D Relief from " + (dir / "W1/IX07.DAT").string());
  view.BuildReliefMesh(nullptr, 0);
  view.show();  // lays the scroll area out, so Fit To Screen fits the window
  view.Relief().Rotate(-60.0, -20.0, 15.0);
  view.OnCmdMsg(kIdFitToScreen);
  const QImage shot = view.grab().toImage();
  testing::SaveScreenshot(view, "relief_view");
  // The fitted relief fills much of the window in shades of green.
  int green = 0;
  for (int y = 0; y < shot.height(); y += 4)
    for (int x = 0; x < shot.width(); x += 4) {
      const QRgb p = shot.pixel(x, y);
      green += qGreen(p) > qRed(p) + 20 && qGreen(p) > qBlue(p) + 20;
    }
  EXPECT_GT(green, 3000);  // of 30000 samples
  view.hide();
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
