// What a user of the main window meets, on the offscreen platform: toolbar buttons that are
// pictures, a command panel whose model buttons tell the models apart in five rows, Ctrl+S and
// Print Setup wherever a document is active, a saved document that stays saved when its script
// view is only clicked, the wavelength dialog that starts in its value, new child windows inside
// the main window, and the system view's own status pane and errors.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/document/ui/wavelength_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/ui/model_icons.h"
#include "frontend/shell/core/main_frame_rules.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/shell/ui/toolbar_icons.h"
#include "frontend/workbench/ui/geosys_view.h"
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

using testing::EnsureApplication;
using testing::LogCapture;

// Tests that use this folder depend on what it holds: the command panel test expects exactly 37
// models in it, so adding or removing a model file means changing that count.
std::string ShippedModels() {
  return std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
}

using MainFrameUsabilityTest = MainFrameFixture;

// The picture of an icon as 16 × 16 pixels.
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

TEST_F(MainFrameUsabilityTest, ToolbarButtonsArePicturesWithTheirTooltips) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  // Keyed by raw pixel bytes, so two buttons that draw the same picture collapse into one entry
  // and the set's size is the number of different pictures.
  std::set<QByteArray> seen;
  int buttons = 0;
  for (QToolBar* bar : {Frame().GetMainToolBar(), Frame().GetEditBar()}) {
    for (QAction* action : bar->actions()) {
      // A separator is an action too, but it has no picture or tooltip and would fail the checks
      // below.
      if (action->isSeparator()) continue;
      ++buttons;
      SCOPED_TRACE(action->toolTip().toStdString());
      EXPECT_FALSE(action->toolTip().isEmpty());
      const QImage image = IconImage(action->icon());
      // Stops the test here, because the pixel loops and the byte copy below mean nothing on a
      // null image.
      ASSERT_FALSE(image.isNull());
      // A picture, not a blank or one-colour square with letters on it.
      std::set<QRgb> colours;
      // The background counts as a colour as well, so the check after the loop asks for at least
      // four different pixel values. A blank square gives 1, and flat letters on a flat ground
      // give 2.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
      EXPECT_GT(colours.size(), 3u);
      auto* button = dynamic_cast<QToolButton*>(bar->widgetForAction(action));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
      // QByteArray copies the buffer, so the entry outlives the image, which goes at the end of
      // this pass.
      seen.insert(
          QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
  }
  // A new toolbar command changes this total, and with it the bound below: 35 buttons with at most
  // one shared picture leave 34 different ones.
  EXPECT_EQ(buttons, 35);
  // Every button a picture of its own, except the two GeoSys buttons' lens and its settings.
  EXPECT_GE(seen.size(), 34u);
  // Without a theme icon the seven standard commands are drawn too.
  for (int id : {kIdFileNew, kIdFileOpen, kIdFileSave, kIdEditCut, kIdEditCopy, kIdEditPaste,
                 kIdFilePrint}) {
    // EXPECT_STRNE compares the characters, where EXPECT_NE on two C strings would compare their
    // addresses.
    EXPECT_STRNE(ThemeIconName(id), "") << id;
    EXPECT_FALSE(DrawnToolbarIcon(id).isNull()) << id;
  }
  // Wide enough for both bars side by side. The height is taken from the main bar alone.
  QPixmap bars(
      Frame().GetMainToolBar()->sizeHint().width() + Frame().GetEditBar()->sizeHint().width(),
      Frame().GetMainToolBar()->sizeHint().height());
  bars.fill(Qt::white);
  // The frame is not shown in this test, and render() draws a widget at its current size, so both
  // bars first get the size the pixmap was measured for.
  Frame().GetMainToolBar()->resize(Frame().GetMainToolBar()->sizeHint());
  Frame().GetEditBar()->resize(Frame().GetEditBar()->sizeHint());
  Frame().GetMainToolBar()->render(&bars);
  Frame().GetEditBar()->render(&bars, QPoint(Frame().GetMainToolBar()->sizeHint().width(), 0));
  QLabel shown;
  // The fast transformation doesn't smooth, so each icon pixel becomes a sharp block of 3 × 3 in
  // the screenshot.
  shown.setPixmap(bars.scaled(bars.size() * 3, Qt::KeepAspectRatio, Qt::FastTransformation));
  shown.resize(shown.pixmap().size());
  testing::SaveScreenshot(shown, "toolbars_3x");
}

// Buttons with different pictures say different things.
TEST_F(MainFrameUsabilityTest, NoTwoToolbarButtonsShareATooltip) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  std::map<QString, int> tips;
  for (QToolBar* bar : {Frame().GetMainToolBar(), Frame().GetEditBar()}) {
    // A tooltip seen for the first time starts at 0 in the map and goes to 1. A second button with
    // the same text makes it 2, and the loop at the end then prints that text.
    for (QAction* action : bar->actions()) {
      if (!action->isSeparator()) ++tips[action->toolTip()];
    }
  }
  for (const auto& [tip, count] : tips) EXPECT_EQ(count, 1) << tip.toStdString();
}

// Finds a top-level menu by its exact text, mnemonic ampersand included, so "&View" matches and
// "View" doesn't. Returns null when no menu has that title; the callers assert on it before use.
QMenu* MenuTitled(CMainFrame& frame, const QString& title) {
  for (QAction* action : frame.menuBar()->actions()) {
    if (action->menu() != nullptr && action->text() == title) return action->menu();
  }
  return nullptr;
}

// View -> Toolbar shows whether the toolbar is shown and hides or shows it.
TEST_F(MainFrameUsabilityTest, TheToolbarItemIsCheckedWhileTheToolbarShows) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  // isVisible() is false for a child of a hidden window, so without this the toolbar would count
  // as hidden throughout.
  Frame().show();
  // Each round hides the toolbar and shows it again, so the second one also starts from a visible
  // toolbar and a checked item.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "without a document" : "with a document");
    if (round == 1) {
      ASSERT_NE(NewDocument(), nullptr);
    }
    QMenu* view = MenuTitled(Frame(), QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    // The menu is never popped up here, so the signal that opening it would send is emitted by
    // hand to bring its items up to date.
    emit view->aboutToShow();
    QAction* toolbar = nullptr;
    for (QAction* action : view->actions()) {
      if (action->text() == QStringLiteral("&Toolbar")) toolbar = action;
    }
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->isEnabled());
    EXPECT_TRUE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_FALSE(Frame().GetMainToolBar()->isVisible());
    // The check mark is read after another refresh, through the action found before it. The test
    // therefore also relies on the menu keeping that action instead of building a new one.
    emit view->aboutToShow();
    EXPECT_FALSE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_TRUE(Frame().GetMainToolBar()->isVisible());
  }
}

// The Window menu lists the open windows below its commands, the active one checked; choosing
// one activates it.
TEST_F(MainFrameUsabilityTest, TheWindowMenuListsTheOpenWindows) {
  Start(ShippedModels());
  Frame().resize(1000, 700);
  Frame().show();
  ASSERT_NE(NewDocument(), nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdView3D));
  ASSERT_TRUE(Frame().ExecuteCommand(kIdGeoSys));
  // Creation order is asked for explicitly because the numbers in the menu follow it. It stays the
  // same when another window is activated, so this one list serves both passes.
  const QList<QMdiSubWindow*> windows =
      Frame().GetMdiArea()->subWindowList(QMdiArea::CreationOrder);
  // With two or more windows, the first is not the one opened last, so choosing it below is a real
  // change of the active window.
  ASSERT_GE(windows.size(), 2);
  QMenu* menu = MenuTitled(Frame(), QStringLiteral("&Window"));
  ASSERT_NE(menu, nullptr);
  // The first pass checks the list as the commands left it and then chooses the first entry. The
  // second opens the menu again and checks that the mark has moved with the active window.
  for (int shown = 0; shown < 2; ++shown) {
    emit menu->aboutToShow();
    // Collected anew in each pass, so no action pointer from before a refresh is used after it.
    std::vector<QAction*> listed;
    for (QAction* action : menu->actions()) {
      // Window entries are told from the menu's commands by a digit after the ampersand: "&1 ..."
      // is listed, a command with a letter there is not.
      if (action->text().startsWith(QLatin1Char('&')) && action->text().at(1).isDigit()) {
        listed.push_back(action);
      }
    }
    ASSERT_EQ(listed.size(), static_cast<std::size_t>(windows.size())) << "shown " << shown;
    for (qsizetype i = 0; i < windows.size(); ++i) {
      // Index 0 reads "&1 " followed by the window's title. The title is appended after arg() has
      // run, so a percent sign in it can't be taken for a placeholder.
      EXPECT_EQ(listed[static_cast<std::size_t>(i)]->text(),
                QStringLiteral("&%1 ").arg(i + 1) + windows[i]->windowTitle());
      EXPECT_EQ(listed[static_cast<std::size_t>(i)]->isChecked(),
                windows[i] == Frame().GetMdiArea()->activeSubWindow());
    }
    if (shown == 0) {
      listed.front()->trigger();
      EXPECT_EQ(Frame().GetMdiArea()->activeSubWindow(), windows.front());
    }
  }
}

TEST_F(MainFrameUsabilityTest, CommandPanelShowsTheShippedModelsInFiveRowsEachOfItsOwnLook) {
  Start(ShippedModels());
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel));
  const int count = document->GetLibrary().GetSize();
  ASSERT_EQ(count, 37);
  // The grid is reached through the first button's parent. The positions below are looked up in
  // this one layout, so all model buttons have to lie in it.
  auto* layout = dynamic_cast<QGridLayout*>(
      Frame().PanelButton(kIdFirstModelButton)->parentWidget()->layout());
  ASSERT_NE(layout, nullptr);
  std::set<int> rows;
  std::set<QByteArray> looks;
  for (int i = 0; i < count; ++i) {
    QToolButton* button = Frame().PanelButton(kIdFirstModelButton + i);
    // Button and model are paired by index: the id of the first button plus i belongs to model i
    // of the library.
    EXPECT_EQ(button->toolTip().toStdString(), document->GetLibrary().GetModel(i)->GetName());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(layout->indexOf(button), &row, &column, &rowSpan, &columnSpan);
    rows.insert(row);
    // Rows are filled from left to right, eight to a row. The last model, index 36, lands in row 4
    // and column 4, counted from 0.
    EXPECT_EQ(row, i / 8) << button->toolTip().toStdString();
    EXPECT_EQ(column, i % 8) << button->toolTip().toStdString();
    const QImage icon = button->icon().pixmap(27, 27).toImage();
    looks.insert(QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes()));
  }
  EXPECT_TRUE(Frame().GetCommandPanel()->testAttribute(Qt::WA_AlwaysShowToolTips))
      << "the names show while the floating panel is not the active window";
  EXPECT_EQ(rows.size(), 5u) << "37 models in 5 rows of 8";
  EXPECT_EQ(looks.size(), 37u) << "no two models look alike";
  // The text before the comma becomes the key and the text after it the subkey. Without a comma
  // the subkey is empty, as for "PLOT".
  EXPECT_EQ(ModelButtonLabelOf("LENS,PFOC").key, "LENS");
  EXPECT_EQ(ModelButtonLabelOf("LENS,PFOC").subkey, "PFOC");
  EXPECT_EQ(ModelButtonLabelOf("PLOT").subkey, "");
  // The column count is the number of models divided by the number of rows, rounded up: 37 / 5 =
  // 7.4 gives 8, 54 / 5 = 10.8 gives 11, and 3 / 5 still gives one column.
  EXPECT_EQ(PanelColumns(37, 5), 8);
  EXPECT_EQ(PanelColumns(54, 5), 11);
  EXPECT_EQ(PanelColumns(3, 5), 1);
  QLabel shown;
  const QPixmap panel = Frame().GetCommandPanel()->widget()->grab();
  shown.setPixmap(panel.scaled(panel.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation));
  shown.resize(shown.pixmap().size());
  testing::SaveScreenshot(shown, "command_panel_shipped_2x");
}

TEST_F(MainFrameUsabilityTest, CtrlSSavesFromTheScriptViewAndPrintSetupIsOffered) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  EXPECT_TRUE(Frame().QueryCommand(kIdFilePrintSetup).enabled) << "without a document";
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  document->BuildObjectFromModel("Beam", 0);
  auto* view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(Frame().QueryCommand(kIdFilePrintSetup).enabled) << "with the script view";
  Frame().show();
  Frame().activateWindow();
  view->Area()->setFocus();
  // Focus arrives through the event loop, so the test waits for it. The wait ends as soon as the
  // focus is there; 30 seconds is just the limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->Area()->hasFocus(); }, 30000));
  // The File menu last opened over the log view, where Save is off.
  QMdiSubWindow* script = Frame().GetMdiArea()->activeSubWindow();
  ASSERT_NE(Frame().OpenViewCommand(kIdErrorLogger), nullptr);
  QMenu* fileMenu = Frame().menuBar()->actions().front()->menu();
  ASSERT_NE(fileMenu, nullptr);
  // Refreshes the File menu's items while the log view is active. The signal isn't sent again
  // before the key press, so Ctrl+S must work even though the menu last saw a view that can't
  // save.
  emit fileMenu->aboutToShow();
  Frame().GetMdiArea()->setActiveSubWindow(script);
  view->Area()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->Area()->hasFocus(); }, 30000));
  const std::string path = (dir / "COMMAND.DAT").string();
  // The new document has no path yet, so saving it asks for one. The scripted prompt answers with
  // this path, which the document then keeps as its own.
  prompts.savePath = path;
  QTest::keyClick(view->Area(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(document->GetPathName(), path);
  EXPECT_FALSE(document->IsModified());
}

TEST_F(MainFrameUsabilityTest, ASavedDocumentStaysSavedWhenItsScriptViewIsOnlyClicked) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  document->BuildObjectFromModel("Beam", 0);
  // Taken while the new document's own window is still the active one. Activating it later is how
  // the test leaves the script view.
  QMdiSubWindow* workbench = Frame().GetMdiArea()->activeSubWindow();
  auto* view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  ASSERT_NE(view, nullptr);
  // An edit in the script, carried to the document when the view is left.
  view->Model().Editor().MoveCaret({0, 0}, false);
  QTest::keyClicks(view->Area(), "!");
  Frame().GetMdiArea()->setActiveSubWindow(workbench);
  EXPECT_TRUE(document->IsModified());
  prompts.savePath = (dir / "COMMAND.DAT").string();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  EXPECT_FALSE(document->IsModified());
  // Clicked afterwards, and left again, without a change.
  Frame().OpenViewCommand(kIdScript);
  // The script view is left here with its text unchanged. Carrying that text over must not mark
  // the document as modified.
  Frame().GetMdiArea()->setActiveSubWindow(workbench);
  EXPECT_FALSE(document->IsModified()) << "Exit would ask to save it again";
  // A new edit still counts.
  Frame().OpenViewCommand(kIdScript);
  // The pointer from the first opening is used again, so the command has to bring the existing
  // script view to the front instead of making a second one.
  view->Model().Editor().MoveCaret({0, 0}, false);
  QTest::keyClicks(view->Area(), "!");
  Frame().GetMdiArea()->setActiveSubWindow(workbench);
  EXPECT_TRUE(document->IsModified());
}

TEST_F(MainFrameUsabilityTest, NewChildWindowsOpenInsideTheMainWindow) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  Frame().resize(640, 420);
  Frame().show();
  // Lets the pending show and resize events run, so the area has its real size before child
  // windows are placed in it.
  QCoreApplication::processEvents();
  ASSERT_NE(NewDocument(), nullptr);
  // These four views and the window that came with the new document make the five counted below.
  for (int id : {kIdScript, kIdErrorLogger, kIdSession, kIdSignal}) Frame().OpenViewCommand(id);
  // A child window's geometry is relative to this viewport, so the two rectangles can be compared
  // without mapping coordinates.
  const QRect area = Frame().GetMdiArea()->viewport()->rect();
  const QList<QMdiSubWindow*> windows = Frame().GetMdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 5);
  for (QMdiSubWindow* window : windows) {
    EXPECT_TRUE(area.contains(window->geometry()))
        << window->windowTitle().toStdString() << " at " << window->geometry().x() << ","
        << window->geometry().y() << " " << window->width() << "x" << window->height() << " in "
        << area.width() << "x" << area.height();
  }
}

TEST_F(MainFrameUsabilityTest, CtrlSInTheScriptViewSavesTheValueJustTyped) {
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  document->BuildObjectFromModel("Lens", 0);
  const std::string path = (dir / "COMMAND.DAT").string();
  prompts.savePath = path;
  // This first save gives the document its path and puts the old value of 200.0 in the file, which
  // the later checks start from.
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  auto* view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  ASSERT_NE(view, nullptr);
  Frame().show();
  Frame().activateWindow();
  view->Area()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->Area()->hasFocus(); }, 30000));
  // The focal length of 200 wavelengths overwritten to 100, the caret left on its line.
  const int line = view->Model().Text().Find("Focal length:", 1).line;
  ASSERT_GE(line, 0);
  // Column 27 is where the 2 of 200.0 stands. The Insert key switches to overwriting, so typing 1
  // turns the value into 100.0 instead of 1200.0.
  view->Model().Editor().MoveCaret({line, 27}, false);
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  QTest::keyClicks(view->Area(), "1");
  ASSERT_NE(view->Model().Text().GetLine(line).find(" 100.0"), std::string::npos);
  // Reads the file anew at each call and returns the text from "Focal length:" to the end of that
  // line. If the label is missing the result is empty, so the searches for a value fail and the
  // checks report it.
  const auto focalLine = [&] {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("Focal length:");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  // The typed 100.0 is in the editor alone at this point; the file must still hold the old value
  // for the next check to prove anything.
  ASSERT_NE(focalLine().find(" 200.0"), std::string::npos) << focalLine();
  QTest::keyClick(view->Area(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(focalLine().find(" 100.0"), std::string::npos) << focalLine();
  EXPECT_FALSE(document->IsModified());
  // A value typed and not yet left makes the close ask, and Yes saves it.
  QTest::keyClicks(view->Area(), "5");
  prompts.answer = PromptAnswer::kYes;
  EXPECT_TRUE(document->SaveModified());
  // The list covers the whole test, so this also shows that neither of the two earlier saves asked
  // a question.
  EXPECT_EQ(prompts.questions.size(), 1u);
  EXPECT_NE(focalLine().find(" 150.0"), std::string::npos) << focalLine();
}

TEST(WavelengthDialogFocus, StartsInTheValueNotInTheReadOnlyPrompt) {
  EnsureApplication();
  WavelengthModel model;
  model.Open(0.6328, "um");
  CWavelengthDlg dialog(model, "Give the wavelength");
  dialog.show();
  // focusWidget() names the child that holds the focus within the dialog, so the check doesn't
  // depend on the dialog being the active window.
  EXPECT_EQ(dialog.focusWidget(), dialog.ValueEdit());
  EXPECT_EQ(dialog.ValueEdit()->selectedText(), "0.6328") << "typing replaces the value";
  dialog.close();
}

// The application on the shipped models and surface models, with a new document.
class ShippedSystemTest : public MainFrameFixture {
 protected:
  // A failed assertion in SetUp makes the test framework skip the test body, so the tests below
  // can use the document without checking it again.
  void SetUp() override {
    Start(ShippedModels());
    // Set before the document is made and before a system is opened, so the surface models are in
    // place for both.
    app.GetSettings().surfaceModelDirectory =
        std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/geomodels";
    document = NewDocument();
    ASSERT_NE(document, nullptr);
  }
  // A new GeoSys object, current, and the system view opened on it.
  CGeoSysView* OpenNewSystem() {
    // Without a current system object there is nothing to open the view on. Null is returned in
    // that case and also when the view is of another kind, and callers assert on it.
    if (document->BuildObjectFromModel("GeoSys", 0) == nullptr) return nullptr;
    return dynamic_cast<CGeoSysView*>(Frame().OpenViewCommand(kIdGeoSys));
  }
  CLumavertGUIDoc* document = nullptr;
};

TEST_F(ShippedSystemTest, TheSystemViewShowsItsOwnSelectionAndNoErrorsOfItsBlock) {
  document->BuildObjectFromModel("Beam", 0);
  // Pane 1 now holds a text that isn't a surface, so finding "No surface selected" there later
  // proves that the system view replaced it.
  Frame().SetStatusText("Beam_1", 1);  // the workbench's selection
  // Started after the beam is built and before the system is, so it collects the messages of
  // building the system and opening its view.
  LogCapture log;
  CGeoSysView* view = OpenNewSystem();
  ASSERT_NE(view, nullptr);
  for (const std::string& line : log.Messages()) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
  EXPECT_EQ(document->errorCount, 0);
  // While a document has errors, pane 2 shows "ERRORS!" whatever text it is given. Getting this
  // text back is what shows that none were counted.
  Frame().SetStatusText("X: 1 Y: 2", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), "X: 1 Y: 2") << "no ERRORS! for a sound system";
  EXPECT_EQ(Frame().StatusPane(1)->text(), "No surface selected");
  ASSERT_EQ(view->Sync().objects.GetCount(), 2) << "the axes and the shipped Destination";
  // Index 0 holds the axes, so 1 is the first real surface, here the Destination.
  view->SelectObject(view->Sync().objects.GetAt(1));
  EXPECT_EQ(Frame().StatusPane(1)->text().toStdString(), view->Sync().objects.GetAt(1)->objectName);
  Frame().resize(900, 600);
  Frame().show();
  view->GetParentFrame()->showMaximized();
  QCoreApplication::processEvents();
  view->SelectObject(view->Sync().objects.GetAt(1));
  testing::SaveScreenshot(Frame(), "geosys_status_pane");
  Frame().OpenViewCommand(kIdView3D);
  // Activating the 3D view must take the surface's name out of pane 1. What stands there instead
  // is left open.
  EXPECT_NE(Frame().StatusPane(1)->text().toStdString(), view->Sync().objects.GetAt(1)->objectName);
}

TEST_F(ShippedSystemTest, SurfacesInsertedInANewSystemSpreadAlongTheAxis) {
  CGeoSysView* view = OpenNewSystem();
  ASSERT_NE(view, nullptr);
  // Looks the surface up by index at each call, because an insertion moves the Destination: it is
  // at index 1 before the three surfaces are built and at index 4 after.
  const auto vcz = [&](int index) {
    return view->Sync().objects.GetAt(index)->GetModel().GetParameterDouble("VCZ");
  };
  ASSERT_EQ(view->Sync().objects.GetCount(), 2);
  EXPECT_DOUBLE_EQ(vcz(1), 100) << "the shipped Destination";
  ASSERT_NE(view->BuildNewSurface("Glass"), nullptr);
  ASSERT_NE(view->BuildNewSurface("Glass"), nullptr);
  ASSERT_NE(view->BuildNewSurface("Mirror"), nullptr);
  ASSERT_EQ(view->Sync().objects.GetCount(), 5);
  // Each new surface halfway between the one before it (the origin for the first) and the
  // Destination: no two at one vertex.
  EXPECT_DOUBLE_EQ(vcz(1), 50);
  // Worked from the vertex before it and the Destination at 100: (0 + 100) / 2 = 50, then (50 +
  // 100) / 2 = 75, then (75 + 100) / 2 = 87.5. The Destination itself stays at 100 and stays last.
  EXPECT_DOUBLE_EQ(vcz(2), 75);
  EXPECT_DOUBLE_EQ(vcz(3), 87.5);
  EXPECT_DOUBLE_EQ(vcz(4), 100);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
