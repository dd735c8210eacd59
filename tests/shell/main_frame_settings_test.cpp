// The settings commands of the main frame on the offscreen platform: each dialog filled from the
// settings, refused numbers keeping it open, OK storing and writing, the logger starting its new
// log in a folder it makes, GeoSys "Set As Default"; the folder choosers; the model icons of the
// command panel, and the main window with a document, its log view and the panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/ui/model_icons.h"
#include "frontend/shell/ui/folder_dialog.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/shell/ui/settings_dlgs.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::BoxCapture;
using testing::EnsureApplication;

std::string Fixtures(const std::string& name) {
  return std::string(LUMAVERT_FIXTURES_DIR) + "/models/" + name;
}

// Returns an empty string when the file cannot be opened, so a missing log fails the searches made
// in it.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class MainFrameSettingsTest : public MainFrameFixture {
 protected:
  void SetUp() override { Start(Fixtures("document")); }

  // Asks the store and not the settings object, so a test can tell a value that was written from
  // one merely held in memory. Empty when the key has not been written.
  std::optional<std::string> Stored(const std::string& key) {
    return app.GetSettings().Store().Read("SETTINGS79", key);
  }

  // Runs command `id`; `play` works the dialog once it is shown and must close it.
  template <class Dialog>
  void RunDialog(int id, std::function<void(Dialog&)> play) {
    bool played = false;
    // The command does not return until its dialog is closed, so the work on the dialog must be
    // arranged beforehand through this hook. The hook refers to local variables of this call; a
    // settings dialog is therefore opened through RunDialog, which sets the hook anew.
    Frame().settingsDialogHook = [&](CSettingsDlg& shown) {
      auto* dialog = dynamic_cast<Dialog*>(&shown);
      ASSERT_NE(dialog, nullptr);
      // A zero timer fires once the dialog's own event loop runs, that is, after it is shown.
      // Passing the dialog as context cancels the timer if the dialog goes first. The pointer is
      // captured by value because it is local to the hook, which has returned by then.
      QTimer::singleShot(0, dialog, [&, dialog] {
        play(*dialog);
        played = true;
        // A dialog left open by a failed step would block the command, and with it the test run,
        // for good.
        if (dialog->isVisible()) dialog->reject();
      });
    };
    ASSERT_TRUE(Frame().ExecuteCommand(id));
    // Catches a command that returns without having opened a dialog, in which case none of the
    // checks in `play` would have run.
    EXPECT_TRUE(played);
  }
};

TEST_F(MainFrameSettingsTest, View3DSettingsRefuseADistanceOfZeroAndStoreTheNextOne) {
  // Set before the dialog opens, since its fields are filled from the settings at that point.
  app.GetSettings().defaultDistance = 100;
  RunDialog<CView3DSettingsDlg>(kIdView3DSettings, [&](CView3DSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Change settings for View3D");
    testing::SaveScreenshot(dialog, "view3d_settings");
    EXPECT_EQ(dialog.Edit(1007)->text(), "100");
    EXPECT_EQ(dialog.Edit(1010)->text().toStdString(), Fixtures("document"));
    dialog.Edit(1007)->setText("0");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "a refused value keeps the dialog open";
    EXPECT_EQ(boxes->texts.size(), 1u);
    // Replaces the folder chooser, which would wait for a user. It receives the folder now in the
    // field, changes it in place and returns true for a choice made.
    dialog.chooseFolder = [](std::string& folder) {
      EXPECT_EQ(folder, Fixtures("document"));
      folder = "/chosen/models";
      return true;
    };
    dialog.Button(1012)->click();
    dialog.Edit(1007)->setText("150");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
  });
  // The refused 0 left no trace, and the second accept stored both the number and the chosen
  // folder.
  EXPECT_EQ(app.GetSettings().defaultDistance, 150);
  EXPECT_EQ(app.GetSettings().modelDirectory, "/chosen/models");
  // Numbers are kept as text in the store, hence the comparison with a string.
  EXPECT_EQ(Stored("DEFDIST"), "150");
  EXPECT_EQ(Stored("MODELDIR"), "/chosen/models");
}

TEST_F(MainFrameSettingsTest, CancelledView3DSettingsChangeNothing) {
  // Taken before the dialog opens, so the test does not depend on what the default distance is.
  const int distance = app.GetSettings().defaultDistance;
  RunDialog<CView3DSettingsDlg>(kIdView3DSettings, [](CView3DSettingsDlg& dialog) {
    dialog.Edit(1007)->setText("7");
    dialog.reject();
  });
  EXPECT_EQ(app.GetSettings().defaultDistance, distance);
}

TEST_F(MainFrameSettingsTest, LoggerSettingsStartTheNewLogInAFolderTheyMake) {
  // Neither of the two folders exists yet; accepting the dialog has to create both.
  const std::filesystem::path folder = dir / "fresh" / "logs";
  RunDialog<CLoggerSettingsDlg>(kIdLoggerSettings, [&](CLoggerSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Change settings of logger");
    testing::SaveScreenshot(dialog, "logger_settings");
    EXPECT_EQ(dialog.Edit(1005)->text(), "LOGFILE.TXT");
    dialog.chooseFolder = [&](std::string& chosen) {
      chosen = folder.string();
      return true;
    };
    dialog.Button(1015)->click();
    // The chooser's answer has no trailing slash; the dialog adds one, and the path is stored in
    // that form.
    EXPECT_EQ(dialog.Edit(1004)->text().toStdString(), folder.string() + "/");
    dialog.Edit(1005)->setText("SECOND.TXT");
    dialog.accept();
  });
  // Logged after the dialog closed, so finding it in SECOND.TXT proves that the running logger has
  // switched files without a restart.
  LogMessage(kLogInfo, "into the new log");
  const std::string text = ReadText(folder / "SECOND.TXT");
  EXPECT_NE(text.find("Logfile started"), std::string::npos);
  EXPECT_NE(text.find("into the new log"), std::string::npos);
  EXPECT_EQ(Stored("LOGPATH"), folder.string() + "/");
  EXPECT_EQ(Stored("LOGNAME"), "SECOND.TXT");
}

TEST_F(MainFrameSettingsTest, GeoSysSetAsDefaultWritesTheStepsAndKeepsTheDialogOpen) {
  app.GetSettings().rayColour = 255;
  RunDialog<CGeoSysSettingsDlg>(kIdGeoSysSettings, [&](CGeoSysSettingsDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Change settings of GeoSys-View");
    dialog.Edit(1009)->setText("2.5");
    dialog.Check(1034)->setChecked(false);
    // Stands in for the colour chooser: it is given the present colour and returns the new one
    // through its argument.
    dialog.chooseColour = [](int& colour) {
      EXPECT_EQ(colour, 255);
      colour = 0x00FF00;
      return true;
    };
    dialog.Button(1039)->click();
    testing::SaveScreenshot(dialog, "geosys_settings");
    // This button stores and writes the values at once but, unlike OK, leaves the dialog open, so
    // the store can be examined while it is still visible.
    dialog.Button(1014)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Stored("TRANSTEP"), "2.5");
    EXPECT_EQ(Stored("RAYTRACER"), "0");
    // The colour is written as a decimal number, so 0x00FF00 is stored as "65280".
    EXPECT_EQ(Stored("RAYRGB"), std::to_string(0x00FF00));

    // A refused number must hold back the whole step: a message appears and the angular step keeps
    // its 10.
    dialog.Edit(1006)->setText("-1");
    dialog.Button(1014)->click();
    EXPECT_EQ(boxes->texts, std::vector<std::string>{"Please enter a number above 0."});
    EXPECT_DOUBLE_EQ(app.GetSettings().angularStep, 10) << "nothing stored from a refused value";
    dialog.reject();
  });
  // The dialog was left by reject, yet the step remains 2.5, because the button had already stored
  // it.
  EXPECT_DOUBLE_EQ(app.GetSettings().translationStep, 2.5);
}

TEST_F(MainFrameSettingsTest, CommandPanelButtonsShowTheShippedModelsDrawn) {
  // Changed after the start but before the document is made, as the document's library is loaded
  // from this folder.
  app.GetSettings().modelDirectory =
      std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  auto* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel));
  const int count = document->GetLibrary().GetSize();
  // Guards the loop below, which would pass without checking anything if the library were empty.
  ASSERT_GT(count, 30);
  for (int i = 0; i < count; ++i) {
    // Button ids run in library order from the first model button.
    const int id = kIdFirstModelButton + i;
    const QImage icon = Frame().PanelButton(id)->icon().pixmap(27, 27).toImage();
    ASSERT_FALSE(icon.isNull()) << id;
    // Pixel 13 is the middle of 27. Yellow is the background, so finding it there would mean that
    // no mesh was drawn.
    EXPECT_NE(icon.pixel(13, 13), qRgb(255, 255, 0)) << id << ": the mesh in the middle";
  }
  EXPECT_TRUE(boxes->texts.empty());
  testing::SaveScreenshot(*Frame().GetCommandPanel(), "command_panel_icons");
}

TEST_F(MainFrameSettingsTest, MainWindowWithADocumentItsLogAndTheCommandPanel) {
  app.GetSettings().modelDirectory =
      std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  ASSERT_NE(app.OnFileNew(), nullptr);
  LogMessage(kLogError, "a level-1 line of the document");
  // The coordinates are set after the error was logged, yet the pane goes on showing the errors
  // word.
  Frame().SetStatusText("X: 10 Y: 20", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), "ERRORS!");
  // Remembered because the log view opened next becomes the active window, and the workbench has
  // to be made active again.
  QMdiSubWindow* workbench = Frame().GetMdiArea()->activeSubWindow();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdErrorLogger));
  EXPECT_EQ(Frame().StatusPane(2)->text(), "") << "the log seen, the errors are acknowledged";
  Frame().GetMdiArea()->setActiveSubWindow(workbench);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel));
  EXPECT_TRUE(Frame().GetCommandPanel()->isVisible());
  // The workbench and the log view. The command panel floats and is not counted among the
  // subwindows.
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 2);

  Frame().resize(1100, 720);
  Frame().move(0, 0);
  Frame().show();
  Frame().GetMdiArea()->tileSubWindows();
  Frame().GetCommandPanel()->move(420, 330);
  QCoreApplication::processEvents();
  // On a display the floating panel is a window of its own, so the whole screen is taken.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) {
    // The picture is taken only when this variable names a folder; otherwise the step is passed
    // over.
    if (const char* folder = std::getenv("LUMAVERT_SCREENSHOT_DIR")) {
      // Gives the window system time to draw the windows before the screen is grabbed.
      QTest::qWait(300);
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) +
                                                           QStringLiteral("/main_window.png"));
    }
  }
  testing::SaveScreenshot(Frame(), "main_window_frame");
}

TEST(FolderDialogTest, StartsInTheCallersFolderAndReturnsTheChoiceWithoutTrailingSlash) {
  EnsureApplication();
  TempDir dir;
  dir.Write("start/inner/.keep", "");
  // The trailing slash is deliberate: callers may pass one, and the answer must come back without
  // it.
  std::string folder = (dir / "start").string() + "/";
  QString startedIn;
  // Queued before DoModal, which blocks until the dialog closes. The timer fires inside the
  // dialog's loop and finds it as the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    startedIn = dialog->directory().absolutePath();
    dialog->setDirectory(QString::fromStdString((dir / "start" / "inner").string() + "/"));
    // Called by name because accept is a protected member of QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  ASSERT_TRUE(CFolderDialog(folder).DoModal());
  EXPECT_EQ(startedIn.toStdString(), (dir / "start").string());
  EXPECT_EQ(folder, (dir / "start" / "inner").string());

  // Closing the dialog counts as cancelling, so DoModal returns false and the caller's string must
  // not change.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  EXPECT_FALSE(CFolderDialog(folder).DoModal());
  EXPECT_EQ(folder, (dir / "start" / "inner").string()) << "cancelled: left alone";
}

TEST(ModelIconTest, AMeshFillsItsSquareCentredAndAnEmptyModelStaysYellow) {
  EnsureApplication();
  BoxCapture boxes;
  CModelLibrary library;
  library.Load(Fixtures("document"));
  ASSERT_GT(library.GetSize(), 0);
  CMesh mesh;
  // The mesh owns its model, so it gets a copy and the library keeps its own.
  mesh.model = std::make_unique<CModel3D>(*library.GetModel(0));
  mesh.model->BuildModel(&mesh);
  ProjectMesh(mesh, 1.0);
  // The size is taken after the projection and before the move, so that the last check can show
  // the move did not scale the mesh.
  const double width = mesh.boundsMax.x - mesh.boundsMin.x;
  const double height = mesh.boundsMax.y - mesh.boundsMin.y;
  const double edge = CentreMeshInSquare(mesh);
  EXPECT_DOUBLE_EQ(edge, std::max(width, height));
  // The two bounds add up to the edge exactly when the middle lies at half the edge. A mesh 4 wide
  // and 2 high has edge 4 and runs from 1 to 3 downwards, which again adds up to 4.
  EXPECT_NEAR(mesh.boundsMin.x + mesh.boundsMax.x, edge, 1e-9) << "centred across";
  EXPECT_NEAR(mesh.boundsMin.y + mesh.boundsMax.y, edge, 1e-9) << "centred down";
  EXPECT_NEAR(mesh.boundsMax.x - mesh.boundsMin.x, width, 1e-9) << "moved, not scaled";

  // A default-made model has nothing to draw. The icon must still have the requested size, with
  // the yellow ground at its centre.
  const QImage empty = RenderModelIcon(CModel3D(), 32).toImage();
  ASSERT_EQ(empty.size(), QSize(32, 32));
  EXPECT_EQ(empty.pixel(16, 16), qRgb(255, 255, 0));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
