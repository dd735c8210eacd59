// The workbench inside the whole application on the offscreen platform: Create and $-commands run
// the shell's dialogs, a right double click shows the object's block in the script view, and the
// ray tracer's tooltip, the selection pane and the surface panel follow the active view.
#include "frontend/shell/ui/workbench_hooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/ui/choose_object_dlg.h"
#include "frontend/document/ui/dollar_commands_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/workbench/ui/view3d.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

// Runs `act` on the dialog of type Dialog once it shows (modally, from the command under test).
template <class Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  // The zero timer fires only once an event loop runs, which is the modal dialog's own loop inside
  // the command. So WhenShown has to be called before the command: afterwards would be too late,
  // since the command doesn't return until the dialog closes. The lambda copies act because this
  // function has returned by the time it runs.
  QTimer::singleShot(0, [act] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<Dialog*>(widget); dialog != nullptr && dialog->isVisible()) {
        act(*dialog);
        return;
      }
    }
    ADD_FAILURE() << "no dialog shown";
  });
}

// A document of a beam, a lens, a plot and a second lens in the application's workbench.
class WorkbenchInAppTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
    // A fatal failure inside Start only leaves Start, so SetUp has to stop by itself before it
    // uses app.
    if (HasFatalFailure()) return;
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
    ASSERT_NE(document, nullptr);
    // Names are numbered per model, so the list becomes Beam_1, Lens_1, Plot_1, Lens_2 at indices
    // 0 to 3. The tests below rely on these positions.
    for (const char* model : {"Beam", "Lens", "Plot", "Lens"}) {
      document->BuildObjectFromModel(model, 0);
    }
    view = dynamic_cast<CView3D*>(Frame().GetActiveView());
    ASSERT_NE(view, nullptr);
    Frame().GetActiveFrame()->resize(700, 500);
  }

  CObjectList& Objects() { return document->GetObjects(); }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < Objects().GetCount(); ++i) names.push_back(Objects().GetAt(i)->objectName);
    return names;
  }

  // A point of the viewport where `object` is the one hit (never (0, 0), which QTest reads as
  // the widget's middle); (-1, -1) when there is none.
  QPoint PointOn(const CMesh* object) {
    // The result is dropped; the call is made so that the bounds read in the loops below are up to
    // date.
    Objects().GetScreenBounds();
    for (int y = std::max(1, object->boundsMin.sy); y <= object->boundsMax.sy; ++y) {
      for (int x = std::max(1, object->boundsMin.sx); x <= object->boundsMax.sx; ++x) {
        // A point within the object's bounds may still belong to another object or to none, so
        // each one is put to the hit test. The scan goes row by row and returns the first match,
        // the leftmost one in the highest row that has any.
        if (Objects().HitTest({x, y}) == object) return {x, y};
      }
    }
    return {-1, -1};
  }

  CLumavertGUIDoc* document = nullptr;
  CView3D* view = nullptr;
};

TEST_F(WorkbenchInAppTest, CreateBuildsTheChosenModelBehindTheCurrentObject) {
  LogCapture log;
  // The new object goes in right behind the current one, so index 0 here means index 1 for the
  // result.
  document->currentObject = Objects().GetAt(0);
  EXPECT_TRUE(Frame().QueryCommand(kIdCreate).enabled);
  WhenShown<CChooseModelDlg>([](CChooseModelDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Model"));
    ASSERT_EQ(dialog.List()->rowCount(), 3);
    // Row 2 is the third model, the plot, and Return in the list accepts it.
    dialog.List()->selectRow(2);
    QTest::keyClick(dialog.List(), Qt::Key_Return);
  });
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCreate));
  // The number comes from the model's count and not from the position: Plot_1 exists already, so
  // the new one is Plot_2 although it stands ahead of it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Beam_1", "Plot_2", "Lens_1", "Plot_1", "Lens_2"}));
  EXPECT_EQ(document->currentObject, Objects().GetAt(1));
  EXPECT_TRUE(document->IsModified());
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  // The new object takes the zoom of the one it follows, which the workbench's opening fit set.
  EXPECT_NE(lines.back().find("InsertNewObject: Plot_2 after Beam_1  (Zoom: " +
                              FormatC("%G", Objects().GetAt(0)->scale) + ")"),
            std::string::npos)
      << lines.back();
}

TEST_F(WorkbenchInAppTest, CreateCancelledChangesNothing) {
  document->currentObject = Objects().GetAt(0);
  // Cleared so that a flag set at the end could come only from the cancelled command.
  document->SetModifiedFlag(false);
  WhenShown<CChooseModelDlg>([](CChooseModelDlg& dialog) { dialog.reject(); });
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCreate));
  EXPECT_EQ(Objects().GetCount(), 4);
  EXPECT_EQ(document->currentObject, Objects().GetAt(0));
  EXPECT_FALSE(document->IsModified());
}

TEST_F(WorkbenchInAppTest, DollarCommandsShowTheObjectsAndMarkTheDocumentWhateverTheResult) {
  document->SetModifiedFlag(false);
  CCmdUI ui{kIdDollarCommands};
  EXPECT_TRUE(view->OnUpdateCmdUI(ui));
  EXPECT_TRUE(ui.enabled);
  // Capturing this local by reference works because OnCmdMsg returns only after the dialog has
  // closed.
  int listed = 0;
  WhenShown<CDollarCommandsDlg>([&listed](CDollarCommandsDlg& dialog) {
    listed = dialog.ObjectList()->count();
    dialog.reject();
  });
  ASSERT_TRUE(view->OnCmdMsg(kIdDollarCommands));
  EXPECT_EQ(listed, 5) << "four objects and QUIT";
  // The dialog was rejected, yet the document counts as modified, unlike after a cancelled Create.
  EXPECT_TRUE(document->IsModified());
}

TEST_F(WorkbenchInAppTest, RightDoubleClickShowsTheObjectsBlockInTheScriptView) {
  CMesh* second = Objects().GetAt(3);
  ASSERT_EQ(second->objectName, "Lens_2");
  // Beside the others, where nothing covers it.
  second->Translate(CVertex(200, 100, 0));
  second->flags |= MeshFlag::Ortho;
  // repaint() paints at once instead of queueing, so the moved lens has been drawn before PointOn
  // looks for it.
  view->Canvas()->repaint();
  const QPoint on = PointOn(second);
  ASSERT_GE(on.x(), 0) << "the second lens shows somewhere";
  QTest::mouseDClick(view->Canvas(), Qt::RightButton, Qt::NoModifier, on);
  // The double click also makes the object under it the current one.
  EXPECT_EQ(document->currentObject, second);
  auto* script = dynamic_cast<CScriptView*>(Frame().GetActiveView());
  ASSERT_NE(script, nullptr);
  // The selection is the second line that names the lens's key.
  const TextPos first = script->Model().Text().Find("LENS", 1);
  // Both lenses share the key LENS, so the key alone would lead to the first one. Landing on the
  // second occurrence shows that the clicked object, Lens_2, decided the place.
  const TextPos found = script->Model().Text().Find("LENS", 2);
  ASSERT_GE(found.line, 0);
  EXPECT_GT(found.line, first.line);
  // Copy returns the selected text; only its start is compared, so how far the selection reaches
  // is left open.
  EXPECT_EQ(script->Model().Editor().Copy().substr(0, 4), "LENS");
  EXPECT_EQ(script->Model().Editor().GetCaret().line, found.line);
}

TEST_F(WorkbenchInAppTest, RightDoubleClickOnEmptySpaceOpensNothing) {
  // An object is made current first, so the null below proves that the click cleared it.
  document->currentObject = Objects().GetAt(1);
  const ScreenRect bounds = Objects().GetScreenBounds();
  // Twenty pixels past the right and bottom edges of the bounds, clear of the objects.
  QTest::mouseDClick(view->Canvas(), Qt::RightButton, Qt::NoModifier,
                     QPoint(bounds.right + 20, bounds.bottom + 20));
  EXPECT_EQ(document->currentObject, nullptr);
  EXPECT_EQ(Frame().GetActiveView(), view);
}

TEST_F(WorkbenchInAppTest, TraceRaysTooltipAndSelectionPaneFollowTheWorkbench) {
  EXPECT_EQ(view->ToolTipText(kIdTraceRays), "Trace rays");
  EXPECT_EQ(view->ToolTipText(kIdFirstModelButton + 1), "Lens");
  // The fixture has three models, at offsets 0 to 2, so offset 3 has no model to name and yields
  // an empty text.
  EXPECT_EQ(view->ToolTipText(kIdFirstModelButton + 3), "");
  ASSERT_NE(Frame().GetTraceRaysAction(), nullptr);
  EXPECT_EQ(Frame().GetTraceRaysAction()->toolTip(), QStringLiteral("Trace rays"));
  document->currentObject = Objects().GetAt(2);
  // Setting currentObject alone doesn't refresh the pane, so a command is sent through the view to
  // bring it up to date.
  view->OnCmdMsg(kIdAlignToTop);
  EXPECT_EQ(Frame().StatusPane(1)->text(), QStringLiteral("Plot_1"));
  document->currentObject = nullptr;
  view->OnCmdMsg(kIdAlignToTop);
  EXPECT_EQ(Frame().StatusPane(1)->text(), QStringLiteral("No object selected"));
  ASSERT_NE(Frame().OpenViewCommand(kIdScript), nullptr);
  // With the script view active the tooltip differs from the workbench's in one letter only, the
  // capital R, so the comparison must stay case-sensitive.
  EXPECT_EQ(Frame().GetTraceRaysAction()->toolTip(), QStringLiteral("Trace Rays"));
}

TEST_F(WorkbenchInAppTest, ActivatingTheWorkbenchHidesTheSurfacePanel) {
  // Another view has to be active first, or opening the workbench would not be a change of view.
  ASSERT_NE(Frame().OpenViewCommand(kIdScript), nullptr);
  Frame().ShowSurfacePanel(true);
  Frame().ShowCommandPanel(true);
  // Blanked so that the name found below must have been written by the activation.
  Frame().SetStatusText("", 1);
  // The existing view has to come back, not a second one.
  ASSERT_EQ(Frame().OpenViewCommand(kIdView3D), view);
  EXPECT_FALSE(Frame().GetSurfacePanel()->isVisible());
  EXPECT_EQ(Frame().StatusPane(1)->text().toStdString(), document->currentObject->objectName);
  EXPECT_TRUE(Frame().GetCommandPanel()->isVisible()) << "the model buttons stay at hand";
}

TEST_F(WorkbenchInAppTest, PrintPreviewEndsWithBothPanelsHidden) {
  // Both panels start out visible, so finding them hidden can only be the preview's doing.
  Frame().ShowCommandPanel(true);
  Frame().ShowSurfacePanel(true);
  const std::vector<std::string> before = Names();
  WhenShown<QPrintPreviewDialog>([](QPrintPreviewDialog& dialog) { dialog.reject(); });
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFilePrintPreview));
  EXPECT_FALSE(Frame().GetCommandPanel()->isVisible());
  EXPECT_FALSE(Frame().GetSurfacePanel()->isVisible());
  EXPECT_EQ(Names(), before);
}

// The shipped example opened with the shipped models: the beam, the lens and the plot stand one
// after the other along the beam, apart, and each shows on the workbench. LUMAVERT_SCREENSHOT_DIR
// keeps the pictures of the main window, the lens selected and the command panel open.
TEST_F(WorkbenchInAppTest, TheDemoCommandFileShowsItsObjectsAlongTheBeam) {
  // Set before the file is opened, so that the demo's objects are built from the shipped models
  // and not from the fixture's.
  app.GetSettings().modelDirectory =
      std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  std::ifstream file(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
  // The example is copied into the temporary folder, and the copy is what gets opened, which keeps
  // the source tree out of the test. An unreadable example would give an empty copy and fail at
  // the object count.
  dir.Write("DEMO/COMMAND.DAT", std::string(std::istreambuf_iterator<char>(file), {}));
  prompts.openPath = (dir / "DEMO" / "COMMAND.DAT").string();
  // This is a second document beside the one from SetUp, so the test uses demo and workbench from
  // here on, not the members document and view.
  auto* demo = dynamic_cast<CLumavertGUIDoc*>(app.OnFileOpen());
  ASSERT_NE(demo, nullptr);
  CObjectList& objects = demo->GetObjects();
  ASSERT_EQ(objects.GetCount(), 3);
  auto* workbench = dynamic_cast<CView3D*>(Frame().GetActiveView());
  ASSERT_NE(workbench, nullptr);
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel)) << "the command panel";
  // Lets the resizing and the newly opened panel take effect before screen positions are read;
  // otherwise the click below could aim at an outdated layout.
  QApplication::processEvents();
  workbench->Canvas()->repaint();
  // The click goes to the middle of the lens's rectangle: edges at 100 and 200 would give x = 150.
  const ScreenRect lens = objects.GetAt(1)->GetScreenRect();
  QTest::mouseClick(workbench->Canvas(), Qt::LeftButton, Qt::NoModifier,
                    QPoint((lens.left + lens.right) / 2, (lens.top + lens.bottom) / 2));
  ASSERT_EQ(demo->currentObject, objects.GetAt(1));
  workbench->Canvas()->repaint();
  EXPECT_EQ(Frame().StatusPane(1)->text().toStdString(), objects.GetAt(1)->objectName);
  Frame().UpdateToolBars();
  testing::SaveScreenshot(Frame(), "workbench_demo");
  testing::SaveScreenshot(*Frame().GetCommandPanel(), "workbench_demo_panel");

  // Object rectangles are compared directly with image pixels, which holds while one widget unit
  // is one pixel.
  const QImage image = workbench->Canvas()->grab().toImage();
  ScreenRect previous{0, 0, 0, 0};
  for (int i = 0; i < objects.GetCount(); ++i) {
    const ScreenRect r = objects.GetAt(i)->GetScreenRect();
    SCOPED_TRACE(objects.GetAt(i)->objectName);
    // Inside the view, to the right of the one before, and wider than a sliver.
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, image.width());
    EXPECT_LE(r.bottom, image.height());
    EXPECT_GE(r.right - r.left, 10);
    EXPECT_GE(r.bottom - r.top, 30);
    if (i > 0) {
      // Strictly greater, so touching is not enough: if the previous object ends at 200, this one
      // must start at 201 or later. It also requires the list order to match the order on screen.
      EXPECT_GT(r.left, previous.right);
    }
    previous = r;
    int painted = 0;
    // Clamped to the image so that pixelColor is never asked for a point outside it, even when a
    // bounds check above has failed without ending the test.
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y) {
      for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) {
        // The comparison adds 1 for each pixel that isn't the white background.
        painted += image.pixelColor(x, y) != Qt::white;
      }
    }
    // More than a third of the rectangle must be painted: for 90 by 60 pixels that is over 1800 of
    // 5400.
    EXPECT_GT(painted, (r.right - r.left) * (r.bottom - r.top) / 3) << "drawn, not culled";
  }

  // Fitting comes after the checks, so they judge the view as it opened; the fitted view is only
  // saved as a picture.
  workbench->OnCmdMsg(kIdFitToScreen);
  workbench->Canvas()->repaint();
  Frame().UpdateToolBars();
  testing::SaveScreenshot(Frame(), "workbench_demo_fitted");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
