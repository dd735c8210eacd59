#include "frontend/workbench/ui/view3d.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/document/core/script_view_model.h"
#include "tests/support/app_test_start.h"
#include "tests/support/qt_application.h"
#include "tests/support/script_fixture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::LogCapture;
using testing::QuietHooks;
using testing::ScriptDocument;

// The workbench on the fixture document of a beam, a lens and a plot, shown offscreen.
class View3DTest : public ::testing::Test {
 protected:
  View3DTest() {
    scene.document->AddView(&view);
    view.statusText = [this](const std::string& text, int pane) {
      status.push_back(std::to_string(pane) + ":" + text);
    };
    view.resize(900, 700);
    view.OnInitialUpdate();
    view.show();
    // Drawn once on the screen, as a user sees it open.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Canvas()->repaint();
  }
  ~View3DTest() override { scene.document->RemoveView(&view); }

  CObjectList& Objects() { return scene.Objects(); }
  CMesh*& Current() { return scene.document->currentObject; }

  std::vector<CVertex> References() {
    std::vector<CVertex> points;
    for (int i = 0; i < Objects().GetCount(); ++i) {
      points.push_back(Objects().GetAt(i)->GetReferencePoint());
    }
    return points;
  }

  void ExpectMovedBy(const std::vector<CVertex>& before, double dx, double dy) {
    const std::vector<CVertex> after = References();
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x + dx, 1e-9) << i;
      EXPECT_NEAR(after[i].y, before[i].y + dy, 1e-9) << i;
      EXPECT_NEAR(after[i].z, before[i].z, 1e-9) << i;
    }
  }

  // A point of the viewport on no object, away from the scene's frame.
  QPoint EmptyPoint() {
    const ScreenRect bounds = Objects().GetScreenBounds();
    return {bounds.right + 30, bounds.bottom + 30};
  }

  // An object with a point of the viewport that hits it (a flat object seen edge-on has no
  // area); `on` receives the point, never (0, 0), which QTest reads as the widget's middle.
  CMesh* HittableObject(QPoint& on) {
    Objects().GetScreenBounds();
    for (int i = 0; i < Objects().GetCount(); ++i) {
      CMesh* object = Objects().GetAt(i);
      for (int y = std::max(1, object->boundsMin.sy); y < object->boundsMax.sy; ++y) {
        for (int x = std::max(1, object->boundsMin.sx); x < object->boundsMax.sx; ++x) {
          if (Objects().HitTest({x, y}) != object) continue;
          on = QPoint(x, y);
          return object;
        }
      }
    }
    return nullptr;
  }

  // The widgets need the application first.
  QApplication& application = testing::EnsureApplication();
  ScriptDocument scene;
  CView3D view;
  std::vector<std::string> status;
};

// Whether the scene lies inside the viewport and fills most of its width or height.
void ExpectFitted(CView3D& view, CObjectList& objects) {
  EXPECT_FALSE(view.FitPending());
  const ScreenRect bounds = objects.GetScreenBounds();
  const QSize client = view.Canvas()->size();
  EXPECT_GE(bounds.left, 0);
  EXPECT_GE(bounds.top, 0);
  EXPECT_LT(bounds.right, client.width());
  EXPECT_LT(bounds.bottom, client.height());
  EXPECT_TRUE(bounds.right - bounds.left >= client.width() * 0.85 ||
              bounds.bottom - bounds.top >= client.height() * 0.85)
      << bounds.left << "," << bounds.top << " - " << bounds.right << "," << bounds.bottom << " in "
      << client.width() << " x " << client.height();
}

// Neither bar can move: the whole scene is seen from the start of both.
void ExpectNoScrolling(CView3D& view) {
  auto* area = view.findChild<QAbstractScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
}

TEST_F(View3DTest, ItOpensFittedToItsWindow) {
  ExpectFitted(view, Objects());
  ExpectNoScrolling(view);
}

// Fitted into the window less a twentieth on each side, the scene leaves no bar to scroll by;
// moved by a key beyond the right edge, the bar lets the user reach it.
TEST_F(View3DTest, FitToScreenLeavesNoScrollBar) {
  view.OnCmdMsg(kIdFitToScreen);
  view.Canvas()->repaint();
  ExpectFitted(view, Objects());
  ExpectNoScrolling(view);
  Current() = nullptr;
  for (int i = 0; i < 40; ++i) QTest::keyClick(view.Canvas(), Qt::Key_Right);
  view.Canvas()->repaint();
  ASSERT_GT(Objects().GetScreenBounds().right, view.Canvas()->width());
  EXPECT_GT(view.findChild<QAbstractScrollArea*>()->horizontalScrollBar()->maximum(), 0);
}

// A lens block pasted in the script before the first block: the new lens stands first, where
// the beam stood, and the workbench still shows the scene from its top left, nothing of it above
// or left of the viewport (the chain used to start again at the list's first position, the fitted
// scene thrown up and to the left).
TEST_F(View3DTest, ABlockPastedBeforeTheFirstStandsWhereTheFirstStood) {
  view.OnCmdMsg(kIdFitToScreen);
  view.Canvas()->repaint();
  const CVertex start = Objects().GetAt(0)->GetReferencePoint();
  ScriptViewModel script;
  script.Bind(*scene.document, nullptr);
  std::vector<std::string> lens;
  Objects().GetAt(1)->model->WriteGroups("lambda", lens, 0, "", Objects().GetAt(1)->objectName);
  std::string clipboard;
  for (const std::string& line : lens) clipboard += line + "\r\n";
  const int first = script.Text().Find("!Remarks:", 1).line;
  ASSERT_GT(first, 0);
  script.Editor().MoveCaret({first - 1, 0}, false);
  script.Editor().Paste(clipboard);
  ASSERT_EQ(Objects().GetCount(), 4);
  ASSERT_EQ(Objects().GetAt(0)->GetModel().GetKey(), "LENS");
  EXPECT_NEAR(Objects().GetAt(0)->GetReferencePoint().x, start.x, 1e-9);
  EXPECT_NEAR(Objects().GetAt(0)->GetReferencePoint().y, start.y, 1e-9);
  EXPECT_DOUBLE_EQ(Objects().GetAt(0)->scale, Objects().GetAt(1)->scale);
  view.OnUpdate(nullptr, 0, nullptr);
  view.Canvas()->repaint();
  const ScreenRect bounds = Objects().GetScreenBounds();
  EXPECT_GE(bounds.left, 0);
  EXPECT_GE(bounds.top, 0);
  testing::SaveScreenshot(view, "view3d_block_pasted_first");
}

TEST_F(View3DTest, TitleNamesTheDocument) {
  EXPECT_EQ(view.GetFrameTitle().toStdString(), "View3D of " + scene.document->GetPathOrTitle());
}

TEST_F(View3DTest, RightArrowWithoutSelectionMovesEveryObject) {
  const std::vector<CVertex> before = References();
  QTest::keyClick(view.Canvas(), Qt::Key_Right);
  ExpectMovedBy(before, 10.0, 0.0);
}

TEST_F(View3DTest, CtrlUpTurnsTheSceneAboutXAroundTheBoundsCentre) {
  Objects().UpdateBounds();
  const CVertex middle = (Objects().boundsMin + Objects().boundsMax) * 0.5;
  const CVertex p = Objects().GetAt(2)->GetReferencePoint() - middle;
  QTest::keyClick(view.Canvas(), Qt::Key_Up, Qt::ControlModifier);
  // x rotation rows (0, c, s) and (0, -s, c) with a = -10 degrees.
  const double a = -10.0 * std::numbers::pi / 180.0;
  const CVertex got = Objects().GetAt(2)->GetReferencePoint() - middle;
  EXPECT_NEAR(got.x, p.x, 1e-6);
  EXPECT_NEAR(got.y, p.y * std::cos(a) + p.z * std::sin(a), 1e-6);
  EXPECT_NEAR(got.z, -p.y * std::sin(a) + p.z * std::cos(a), 1e-6);
}

TEST_F(View3DTest, ThreeInflatesShowTheZoomAndNormalSizeRestoresIt) {
  Current() = Objects().GetAt(1);
  // The view opened fitted to its window, which scaled every object alike.
  const double opened = Current()->scale;
  for (int i = 0; i < 3; ++i) view.OnCmdMsg(kIdInflate);
  EXPECT_NEAR(Current()->scale, opened * 1.728, 1e-12);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "0:" + FormatC("Zoom: %G", opened * 1.728));
  view.OnCmdMsg(kIdNormalSize);
  for (int i = 0; i < Objects().GetCount(); ++i) EXPECT_NEAR(Objects().GetAt(i)->scale, 1.0, 1e-12);
}

TEST_F(View3DTest, DragFromEmptySpaceMovesAllObjectsByTheOffset) {
  Current() = Objects().GetAt(0);
  const QPoint from = EmptyPoint();
  ASSERT_EQ(Objects().HitTest({from.x(), from.y()}), nullptr);
  const std::vector<CVertex> before = References();
  QTest::mousePress(view.Canvas(), Qt::LeftButton, {}, from);
  EXPECT_EQ(Current(), nullptr);
  QTest::mouseMove(view.Canvas(), from + QPoint(-20, -10));
  QTest::mouseRelease(view.Canvas(), Qt::LeftButton, {}, from + QPoint(-40, -25));
  ExpectMovedBy(before, -40.0, -25.0);
}

TEST_F(View3DTest, DragStartingOnAnObjectSelectsItAndMovesNothing) {
  QPoint on;
  CMesh* lens = HittableObject(on);
  ASSERT_NE(lens, nullptr);
  const std::vector<CVertex> before = References();
  QTest::mousePress(view.Canvas(), Qt::LeftButton, {}, on);
  QTest::mouseMove(view.Canvas(), on + QPoint(5, 5));
  QTest::mouseRelease(view.Canvas(), Qt::LeftButton, {}, on);
  EXPECT_EQ(Current(), lens);
  ExpectMovedBy(before, 0.0, 0.0);
  QTest::mouseClick(view.Canvas(), Qt::LeftButton, Qt::ControlModifier, on);
  EXPECT_EQ(Current(), nullptr) << "Ctrl+click deselects";
}

TEST_F(View3DTest, PointerShowsItsPositionAndTheObjectUnderIt) {
  QPoint on;
  CMesh* lens = HittableObject(on);
  ASSERT_NE(lens, nullptr);
  QTest::mouseMove(view.Canvas(), on);
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[status.size() - 2],
            "2: " + std::to_string(on.x()) + "," + std::to_string(on.y()) + " ");
  EXPECT_EQ(status.back(), "0:" + lens->objectName + " " + lens->model->GetKeyString());
}

TEST_F(View3DTest, TabCyclesTheSelectionAndCopyNeedsOne) {
  QTest::keyClick(view.Canvas(), Qt::Key_Tab);
  EXPECT_EQ(Current(), nullptr);
  Current() = Objects().GetAt(0);
  QTest::keyClick(view.Canvas(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Current(), Objects().GetAt(2));
  CCmdUI ui{kIdEditCopy};
  EXPECT_TRUE(view.OnUpdateCmdUI(ui));
  EXPECT_TRUE(ui.enabled);
  Current() = nullptr;
  CCmdUI none{kIdEditCopy};
  EXPECT_TRUE(view.OnUpdateCmdUI(none));
  EXPECT_FALSE(none.enabled);
}

TEST_F(View3DTest, ScreenshotOfTheSceneWithTheLensSelected) {
  Current() = Objects().GetAt(1);
  view.Canvas()->repaint();
  testing::SaveScreenshot(view, "view3d_scene");
  const QImage image = view.Canvas()->grab().toImage();
  // The selected lens gets black outlines; some pixel inside its rectangle is black.
  const ScreenRect r = Current()->GetScreenRect();
  bool black = false;
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom) && !black; ++y) {
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) {
      if (image.pixelColor(x, y) == Qt::black) black = true;
    }
  }
  EXPECT_TRUE(black);
}

TEST_F(View3DTest, CrLfClipboardTextPastesOneObjectAfterTheCurrentOne) {
  scene.document->CopyObjectToClipboard(Objects().GetAt(1));
  ASSERT_NE(scene.hooks.clipboard.find("\r\n"), std::string::npos);
  QGuiApplication::clipboard()->setText(QString::fromStdString(scene.hooks.clipboard));
  Current() = Objects().GetAt(0);
  view.OnCmdMsg(kIdEditPaste);
  EXPECT_EQ(scene.ObjectNames(),
            (std::vector<std::string>{"Beam_1", "Lens_2", "Lens_1", "Plot_1"}));
  EXPECT_EQ(Current(), nullptr);
}

TEST_F(View3DTest, ModelButtonBuildsItsModelBehindTheCurrentObjectAndIsChecked) {
  Current() = Objects().GetAt(0);
  view.OnCmdMsg(kIdFirstModelButton + 1);
  ASSERT_EQ(Objects().GetCount(), 4);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Objects().IndexOf(Current()), 1);
  EXPECT_EQ(Current()->model->GetName(), scene.document->GetModelAt(1)->GetName());
  CCmdUI checked{kIdFirstModelButton + 1};
  view.OnUpdateCmdUI(checked);
  EXPECT_TRUE(checked.checked);
  CCmdUI other{kIdFirstModelButton};
  view.OnUpdateCmdUI(other);
  EXPECT_FALSE(other.checked);
}

TEST_F(View3DTest, PrintingToPdfLeavesTheObjectsWhereTheyWere) {
  lumavert::testing::TempDir dir;
  const std::vector<CVertex> before = References();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "scene.pdf").string()));
  view.Print(printer);
  ExpectMovedBy(before, 0.0, 0.0);
  EXPECT_EQ(view.GetWorkbench()->drawingScale, 1.0);
  EXPECT_GT(std::filesystem::file_size(dir / "scene.pdf"), 0u);
}

// The shipped example opened with the shipped models: its beam, lens and plot are drawn, the lens
// selected; LUMAVERT_SCREENSHOT_DIR keeps the picture.
TEST(View3DExample, DemoCommandFileShowsItsObjects) {
  testing::EnsureApplication();
  lumavert::testing::TempDir dir;
  MemorySettingsStore store;
  AppSettings settings(store, {dir.path().string(), dir.path().string()});
  settings.ReadAll();
  settings.modelDirectory = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  QuietHooks hooks;
  BoxCapture boxes;
  LogCapture log;
  CLumavertGUIDoc document(settings, hooks);
  ASSERT_TRUE(
      document.OnOpenDocument(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT"));
  ASSERT_EQ(document.GetObjects().GetCount(), 3);
  document.currentObject = document.GetObjects().GetAt(1);
  CView3D view;
  document.AddView(&view);
  view.resize(900, 600);
  view.OnInitialUpdate();
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.Canvas()->repaint();
  ExpectFitted(view, document.GetObjects());
  testing::SaveScreenshot(view, "view3d_demo_opened");
  view.OnCmdMsg(kIdFitToScreen);
  view.Canvas()->repaint();
  ExpectNoScrolling(view);
  testing::SaveScreenshot(view, "view3d_demo");
  // Turned by 30 degrees about y and 20 about x, the chain along the beam shows its objects.
  document.currentObject = nullptr;
  for (int i = 0; i < 3; ++i) QTest::keyClick(view.Canvas(), Qt::Key_Left, Qt::ControlModifier);
  for (int i = 0; i < 2; ++i) QTest::keyClick(view.Canvas(), Qt::Key_Down, Qt::ControlModifier);
  view.OnCmdMsg(kIdFitToScreen);
  document.currentObject = document.GetObjects().GetAt(1);
  view.Canvas()->repaint();
  testing::SaveScreenshot(view, "view3d_demo_turned");
  const QImage image = view.Canvas()->grab().toImage();
  int painted = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) painted += image.pixelColor(x, y) != Qt::white;
  }
  EXPECT_GT(painted, 500);
  document.RemoveView(&view);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
