// The main frame on the offscreen platform: the status pane that shows "ERRORS!", the log view
// opened by "Error Logger", the command panel's buttons per model library, the views of the View
// menu, the splash screen and the help commands.
#include "frontend/shell/ui/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <optional>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/qt_prompts.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/ui/log_view.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/script_view.h"
#include "frontend/shell/ui/splash_dlg.h"
#include "frontend/viewers/ui/bitmap_view.h"
#include "frontend/viewers/ui/relief_view.h"
#include "frontend/viewers/ui/session_list_view.h"
#include "frontend/viewers/ui/signal_view.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "frontend/workbench/ui/view3d.h"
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
using testing::EnsureApplication;

class MainFrameTest : public MainFrameFixture {
 protected:
  std::vector<int> VisibleCommandButtons() {
    std::vector<int> ids;
    for (int id = kIdFirstModelButton; id < kIdFirstModelButton + kCommandPanelButtons; ++id) {
      if (!Frame().PanelButton(id)->isHidden()) ids.push_back(id);
    }
    return ids;
  }
  static std::string Fixtures(const std::string& name) {
    return std::string(LUMAVERT_FIXTURES_DIR) + "/models/" + name;
  }
  // A library folder of `count` copies of one model under names of their own.
  std::string LibraryOf(int count) {
    for (int i = 0; i < count; ++i) {
      dir.Write("lib" + std::to_string(count) + "/m" + std::to_string(i) + ".m3d",
                ModelText("Model" + std::to_string(i)));
    }
    return (dir / ("lib" + std::to_string(count))).string();
  }
  // File New with the application's own box shown: the box is grabbed (a screenshot named
  // `shot`) and closed as a user would close it.
  struct ShownBox {
    CLumavertGUIDoc* document = nullptr;
    QString text;
    QString title;
  };
  ShownBox NewDocumentClosingItsBox(const char* shot) {
    boxes.reset();
    ShownBox shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      shown.text = box->text();
      shown.title = box->windowTitle();
      box->resize(box->sizeHint());
      testing::SaveScreenshot(*box, shot);
      box->accept();
    });
    poll.start(10);
    shown.document = NewDocument();
    poll.stop();
    boxes.emplace();
    return shown;
  }
  // The fixture beam model under another name.
  static std::string ModelText(const std::string& name) {
    std::ifstream file(Fixtures("document/beam.m3d"));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("mm Beam ");
    return text.replace(at, 7, "mm " + name);
  }
};

// A lens model with a mistyped declaration on line 12, so that the "dlin" of line 35 names a
// parameter that was never declared: the box and the log name both lines, each once.
TEST_F(MainFrameTest, EveryFaultyLineOfAModelIsInTheBoxOnce) {
  std::string text = "mm Cyl 'a lens with two faulty lines'\nlk LENS,CYLN\nleng MCX 0\n";
  for (int line = 4; line <= 11; ++line) text += "! remark\n";
  text += "lenx MCY 0\n";
  for (int line = 13; line <= 33; ++line) text += "! remark\n";
  text += "dgrp 1 MAIN\ndlin FRAME 'MCX,MCY' MCX MCY\n";
  dir.Write("twofaults/good.m3d", ModelText("Good"));
  dir.Write("twofaults/cyl.m3d", text);
  Start((dir / "twofaults").string());
  const ShownBox box = NewDocumentClosingItsBox("model_errors_box_two_lines");
  CLumavertGUIDoc* document = box.document;
  const QString shown = box.text;
  ASSERT_NE(document, nullptr);
  const std::string path = (dir / "twofaults" / "cyl.m3d").string();
  // As the box lays it out in lines of its width.
  EXPECT_EQ(shown,
            MessageBoxText("Errors in model files; these models are not offered:\n\n" + path +
                           " (model Cyl):\n"
                           "  line 12: Cyl unknown command: lenx\n"
                           "  line 35: (dlin) unknown parameter MCY model:Cyl\n"
                           "\nThe log names every error."));
  EXPECT_EQ(document->errorCount, 2);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdErrorLogger));
  auto* view = dynamic_cast<CLogView*>(Frame().GetActiveView());
  ASSERT_NE(view, nullptr);
  const QString log = view->Edit()->toPlainText();
  EXPECT_NE(log.indexOf("ERROR Cyl unknown command: lenx line 12"), -1);
  EXPECT_NE(log.indexOf("ERROR (dlin) unknown parameter MCY line: 35 model:Cyl"), -1);
}

// A model folder with a faulty file: File New shows one box (the application's own) naming the
// file, its model and the lines an editor shows; the errors count against the new document, so
// the status bar says "ERRORS!" and its log view lists them; the faulty model is not offered.
TEST_F(MainFrameTest, FaultyModelFileIsNamedInOneBoxCountedAndNotOffered) {
  dir.Write("faulty/good.m3d", ModelText("Good"));
  dir.Write("faulty/bad.m3d",
            "mm Bad 'a model with faults'\nlk BAD\n\n! blank lines above count\n\n"
            "double X 4+*\ncm 1 2\nint N 1 2\nfrobnicate 1\n");
  Start((dir / "faulty").string());
  const ShownBox box = NewDocumentClosingItsBox("model_errors_box");
  CLumavertGUIDoc* document = box.document;
  const QString shown = box.text;
  const QString title = box.title;
  ASSERT_NE(document, nullptr);
  const std::string path = (dir / "faulty" / "bad.m3d").string();
  EXPECT_EQ(title.toStdString(), "LumavertGUI(79)");
  // As the box lays it out in lines of its width.
  EXPECT_EQ(
      shown,
      MessageBoxText("Errors in model files; these models are not offered:\n\n" + path +
                     " (model Bad):\n"
                     "  line 6: while parsing expression 4+* of X (syntax error * at column 3) "
                     "model:Bad\n"
                     "  line 7: ERROR - Function CreateMesh (cm) has  argmin: 3 argmax: 3 args: 2 "
                     "arguments ! model: Bad\n"
                     "  line 8: (int) wrong no of args: 3 model:Bad\n"
                     "  line 9: Bad unknown command: frobnicate\n"
                     "\nThe log names every error."));
  ASSERT_EQ(document->GetLibrary().GetSize(), 1);
  EXPECT_EQ(document->GetLibrary().GetModel(0)->GetName(), "Good");
  EXPECT_EQ(document->errorCount, 4);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel));
  EXPECT_EQ(VisibleCommandButtons(), std::vector<int>{kIdFirstModelButton});
  Frame().SetStatusText("X: 1 Y: 2", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), "ERRORS!");

  ASSERT_TRUE(Frame().ExecuteCommand(kIdErrorLogger));
  auto* view = dynamic_cast<CLogView*>(Frame().GetActiveView());
  ASSERT_NE(view, nullptr);
  const QString log = view->Edit()->toPlainText();
  EXPECT_NE(log.indexOf("002 ERROR while parsing expression 4+* of X (syntax error * at column 3) "
                        "line: 6 model:Bad"),
            -1)
      << log.toStdString();
  EXPECT_NE(log.indexOf("002 ERROR Bad unknown command: frobnicate line 9"), -1);
  EXPECT_NE(log.indexOf(QString::fromStdString("002 WARNING Model Bad of " + path +
                                               " is not offered: its file has errors.")),
            -1);
  Frame().resize(1100, 500);
  Frame().GetMdiArea()->tileSubWindows();
  testing::SaveScreenshot(Frame(), "model_errors_log_view");
}

TEST_F(MainFrameTest, LoggedErrorShowsInPaneTwoUntilTheLogViewIsOpened) {
  dir.Write("RUN1/.keep", "");
  Start(Fixtures("document"));
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  const std::string path = (dir / "RUN1" / "COMMAND.DAT").string();
  prompts.savePath = path;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  LogMessage(kLogError, "x");
  LogMessage(kLogInfo, "of the document");
  GetErrorLogger().SetId(3);
  LogMessage(kLogInfo, "of another document");
  GetErrorLogger().SetId(0);
  Frame().SetStatusText("X: 1 Y: 2", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), "ERRORS!");

  Frame().ShowCommandPanel(true);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdErrorLogger));
  auto* view = dynamic_cast<CLogView*>(Frame().GetActiveView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Frame().GetActiveFrame()->windowTitle(), QString::fromStdString("Logger of " + path));
  // The document's own lines, its File New line among them.
  EXPECT_EQ(view->Edit()->toPlainText().toStdString(),
            "doc:COMMAND.DAT pid:002 \n002 Normalize by wavelength: 0.5 mm (0.5 mm)\n002 Save to " +
                path + " pid:002\n002 ERROR x\n002 of the document\n");
  EXPECT_EQ(document->errorCount, 0);
  EXPECT_FALSE(Frame().GetCommandPanel()->isVisible());
  Frame().SetStatusText("X: 1 Y: 2", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), "X: 1 Y: 2");
  EXPECT_FALSE(Frame().QueryCommand(kIdFileNew).enabled);
  EXPECT_FALSE(Frame().QueryCommand(kIdWavelength).enabled);

  // A line logged at once, within the same second, is there at the next load.
  LogMessage(kLogInfo, "at once");
  view->LoadLogFile();
  EXPECT_NE(view->Edit()->toPlainText().indexOf("002 at once"), -1);

  // "Error Logger" again activates the one view.
  const auto frames = Frame().GetMdiArea()->subWindowList().size();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdErrorLogger));
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), frames);
  Frame().resize(1000, 700);
  Frame().GetMdiArea()->tileSubWindows();
  testing::SaveScreenshot(Frame(), "main_frame_log_view");
}

TEST_F(MainFrameTest, CommandPanelShowsOneButtonPerModelOfTheActiveLibrary) {
  Start(LibraryOf(12));
  EXPECT_FALSE(Frame().QueryCommand(kIdCommandPanel).enabled) << "no document";
  ASSERT_NE(NewDocument(), nullptr);
  ASSERT_TRUE(Frame().QueryCommand(kIdCommandPanel).enabled);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCommandPanel));
  EXPECT_TRUE(Frame().GetCommandPanel()->isVisible());
  EXPECT_TRUE(Frame().GetCommandPanel()->isFloating());
  EXPECT_EQ(Frame().GetCommandPanel()->windowTitle(), "Select LUMAVERT Command");
  std::vector<int> expected;
  for (int id = 32789; id <= 32800; ++id) expected.push_back(id);
  EXPECT_EQ(VisibleCommandButtons(), expected);
  EXPECT_EQ(Frame().PanelButton(32789)->toolTip(), "Model0");
  testing::SaveScreenshot(*Frame().GetCommandPanel(), "command_panel");

  // A second document with another model folder shows its own buttons.
  app.GetSettings().modelDirectory = LibraryOf(3);
  ASSERT_NE(NewDocument(), nullptr);
  EXPECT_EQ(VisibleCommandButtons(), (std::vector<int>{32789, 32790, 32791}));
}

TEST_F(MainFrameTest, ViewCommandsOpenTheirViewsOnlyWithADocument) {
  Start(Fixtures("document"));
  // Every command of the View menu has its view kind: none falls back to a stand-in.
  for (const ViewCommand& command : ViewCommands()) {
    EXPECT_NE(app.GetDocManager().GetTemplate(command.kind), nullptr) << command.viewClass;
  }
  EXPECT_EQ(Frame().OpenViewCommand(kIdBitmap), nullptr);
  ASSERT_NE(NewDocument(), nullptr);
  EXPECT_NE(dynamic_cast<CBitmapView*>(Frame().OpenViewCommand(kIdBitmap)), nullptr);
  EXPECT_NE(dynamic_cast<CReliefView*>(Frame().OpenViewCommand(kIdRelief)), nullptr);
  EXPECT_NE(dynamic_cast<CGeoSysView*>(Frame().OpenViewCommand(kIdGeoSys)), nullptr);
  EXPECT_NE(dynamic_cast<CSessionListView*>(Frame().OpenViewCommand(kIdSession)), nullptr);
  auto* signalView = dynamic_cast<CSignalView*>(Frame().OpenViewCommand(kIdSignal));
  ASSERT_NE(signalView, nullptr);
  // Its mouse readout goes to the frame's status panes.
  ASSERT_TRUE(signalView->setStatusText);
  signalView->setStatusText("12,34", 2);
  EXPECT_EQ(Frame().StatusPane(2)->text(), QStringLiteral("12,34"));
  EXPECT_NE(dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript)), nullptr);
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 7);
  EXPECT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 7) << "View3D is activated";
}

// What a user sees of each command of the View menu: greyed out without a document; with one,
// it brings its view to the front, closes the tool panels that view has no use for, and the
// panel commands then follow the active view (the command panel beside a 3D or script view, the
// surface panel beside the system view).
struct ViewCase {
  std::string name;
  int id;
  bool (*isOpened)(CView*);
  bool commandPanelStays, surfacePanelStays;
  bool commandPanelOffered, surfacePanelOffered;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

template <typename View>
bool Is(CView* view) {
  return dynamic_cast<View*>(view) != nullptr;
}

class ViewCommandTest : public MainFrameFixture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewCommandTest, OpensItsViewAndClosesThePanelsItCovers) {
  const ViewCase& c = GetParam();
  Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  EXPECT_FALSE(Frame().QueryCommand(c.id).enabled) << "no document";
  Frame().ExecuteCommand(c.id);
  EXPECT_TRUE(Frame().GetMdiArea()->subWindowList().empty()) << "a view without a document";
  ASSERT_NE(NewDocument(), nullptr);
  EXPECT_TRUE(Frame().QueryCommand(c.id).enabled);
  Frame().ShowCommandPanel(true);
  Frame().ShowSurfacePanel(true);
  ASSERT_TRUE(Frame().ExecuteCommand(c.id));
  EXPECT_TRUE(c.isOpened(Frame().GetActiveView()));
  EXPECT_EQ(Frame().GetCommandPanel()->isVisible(), c.commandPanelStays);
  EXPECT_EQ(Frame().GetSurfacePanel()->isVisible(), c.surfacePanelStays);
  EXPECT_EQ(Frame().QueryCommand(kIdCommandPanel).enabled, c.commandPanelOffered);
  EXPECT_EQ(Frame().QueryCommand(kIdSurfacePanel).enabled, c.surfacePanelOffered);
}

INSTANTIATE_TEST_SUITE_P(
    ViewMenu, ViewCommandTest,
    ::testing::Values(
        ViewCase{"View3D", 32771, Is<CView3D>, true, true, true, false},
        ViewCase{"GeometricSystem", 32772, Is<CGeoSysView>, false, false, false, true},
        ViewCase{"Script", 32773, Is<CScriptView>, true, false, true, false},
        ViewCase{"ErrorLogger", 32774, Is<CLogView>, false, false, false, false},
        ViewCase{"Bitmap", 32851, Is<CBitmapView>, false, false, false, false},
        ViewCase{"Relief", 32852, Is<CReliefView>, false, false, false, false},
        ViewCase{"Signal", 32888, Is<CSignalView>, false, false, false, false},
        ViewCase{"SessionList", 32911, Is<CSessionListView>, false, false, false, false}),
    [](const auto& info) { return info.param.name; });

// The Bitmap command shows the files of the current PLOT object from the document's folder.
TEST_F(MainFrameTest, BitmapCommandLoadsThePlotFilesOfTheCurrentObject) {
  Start(std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models");
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  dir.Write("W1/IX07.DAT", "1 2\r\n3 4\r\n");
  dir.Write("W1/IY07.DAT", "5 6\r\n7 8\r\n");
  document->SetPathName((dir / "W1/COMMAND.DAT").string(), false);
  CMesh* plot = document->BuildObjectFromModel("Plot", 0);
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->model->SetParameter("FileID", "7"), 0);
  plot->model->FindParameter("FileID")->CheckValue(&plot->model->Parameters());
  auto* view = dynamic_cast<CBitmapView*>(Frame().OpenViewCommand(kIdBitmap));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Plots().GetCount(), 2);
  EXPECT_EQ(view->Plots().GetAt(0)->name, "IX07.dat");
  EXPECT_EQ(view->Plots().GetAt(1)->table.GetAt(0, 0), 7.0);
  EXPECT_FALSE(Frame().GetCommandPanel()->isVisible());
}

// The Relief command shows the surface file of the current DISK object; Show as 3D of a bitmap
// plot shows that plot's file.
TEST_F(MainFrameTest, ReliefCommandShowsTheDiskSurfaceFile) {
  dir.Write("lib/disk.m3d",
            "mm Disk \"Disk surface\"\nlk DISK\nlc \"Disk\"\nint FileID 3\ncm 3 3 1\nplane 4 4\n"
            "cen Vertex(0,0,0)\niv Vertex(0,0,-5)\nev Vertex(0,0,5) 0\n");
  Start((dir / "lib").string());
  CLumavertGUIDoc* document = NewDocument();
  ASSERT_NE(document, nullptr);
  dir.Write("W1/SP03.DAT", "1 2 3\r\n4 5 6\r\n");
  document->SetPathName((dir / "W1/COMMAND.DAT").string(), false);
  ASSERT_NE(document->BuildObjectFromModel("Disk", 0), nullptr);
  auto* relief = dynamic_cast<CReliefView*>(Frame().OpenViewCommand(kIdRelief));
  ASSERT_NE(relief, nullptr);
  EXPECT_EQ(relief->Relief().path, (dir / "W1/SP03.DAT").string());
  EXPECT_EQ(relief->Relief().table.GetAt(1, 2), 6.0);
  EXPECT_EQ(relief->Relief().mesh.rows, 2);
  EXPECT_EQ(relief->Relief().mesh.cols, 3);
}

// Show as 3D of a bitmap plot: a formula plot hands its table, a file plot its file.
TEST_F(MainFrameTest, ShowAs3DOpensTheReliefOfAPlot) {
  Start(Fixtures("document"));
  ASSERT_NE(NewDocument(), nullptr);
  auto* bitmap = dynamic_cast<CBitmapView*>(Frame().OpenViewCommand(kIdBitmap));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(bitmap->openReliefTable && bitmap->openReliefFile);
  CDoubleTable table;
  table.SetSize(3, 4);
  table.SetAt(2, 3, 9.0);
  bitmap->openReliefTable(table);
  auto* relief = dynamic_cast<CReliefView*>(Frame().OpenViewCommand(kIdRelief));
  ASSERT_NE(relief, nullptr);
  EXPECT_EQ(relief->Relief().table, table);
  EXPECT_EQ(relief->Relief().mesh.cols, 4);
  dir.Write("IX01.dat", "1 2\n3 4\n5 6\n");
  bitmap->openReliefFile((dir / "IX01.dat").string());
  EXPECT_EQ(relief->Relief().table.GetRows(), 3);
  EXPECT_EQ(relief->Relief().table.GetAt(0, 1), 2.0);
}

TEST_F(MainFrameTest, HelpCommandsSayThereIsNoHelp) {
  Start(Fixtures("document"));
  EXPECT_TRUE(Frame().ExecuteCommand(kIdHelpFinder));
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"Help is not available."});
}

TEST(SplashDlgTest, FadesOnTheScheduleAndAClickEndsIt) {
  EnsureApplication();
  CSplashDlg dialog;
  for (int tick = 0; tick < 12; ++tick) dialog.Tick();
  EXPECT_EQ(dialog.Schedule().Alpha(), 10);
  for (int tick = 12; tick < 84; ++tick) dialog.Tick();
  EXPECT_EQ(dialog.Schedule().Alpha(), 255);
  testing::SaveScreenshot(dialog, "splash");
  dialog.show();
  QTest::mouseClick(&dialog, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
