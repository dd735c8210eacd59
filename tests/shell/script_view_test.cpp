// The script view on the offscreen platform, driven by key and mouse events: values typed into a
// parameter line reach the object, blocks pasted and cut add and remove objects, the note shows
// once per run, and printing gives the pages of the print arithmetic.
#include "frontend/shell/ui/script_view.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "frontend/base/core/command_line_format.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/document/core/script_layout.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/shell/ui/lumavert_gui_app.h"
#include "frontend/shell/ui/main_frame.h"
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

using lumavert::testing::TempDir;
using testing::EnsureApplication;
using testing::LogCapture;

class ScriptViewTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    CScriptView::ArmNote();
    Start(std::string(LUMAVERT_FIXTURES_DIR) + "/models/document");
  }

  // Gives the view the keyboard focus, so it draws its caret. The window becomes active through
  // the event loop, which a loaded machine may take seconds to come round to.
  bool Focus(CScriptView& view) {
    Frame().activateWindow();
    view.Area()->setFocus();
    return QTest::qWaitFor([&] { return view.Area()->hasFocus(); }, 30000);
  }

  // A new document of the given objects, its script view open and active.
  CScriptView* OpenScript(const std::vector<std::string>& models = {"Beam", "Lens", "Plot"}) {
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
    if (document == nullptr) return nullptr;
    // The header carries the minute it was written: a fixed clock keeps a comparison with a script
    // built later from turning on a minute changing in between.
    document->GetCommandFile().clock = [] { return std::time_t{1800000000}; };
    for (const std::string& name : models) document->BuildObjectFromModel(name, 0);
    document->currentObject = nullptr;
    auto* view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
    if (view != nullptr) view->Area()->setFocus();
    return view;
  }

  // The shipped demo opened with the shipped models, its script view open and active; null when
  // either failed.
  CScriptView* OpenDemoScript() {
    app.GetSettings().modelDirectory =
        std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
    std::ifstream file(std::string(LUMAVERT_SOURCE_DIR) + "/examples/DEMO/COMMAND.DAT");
    const std::string demo((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    dir.Write("DEMO/COMMAND.DAT", demo);
    prompts.openPath = (dir / "DEMO" / "COMMAND.DAT").string();
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileOpen());
    if (document == nullptr) return nullptr;
    document->GetCommandFile().clock = [] { return std::time_t{1800000000}; };
    return dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  }

  int LineOf(CScriptView& view, const std::string& text, int n = 1) {
    return view.Model().Text().Find(text, n).line;
  }

  // The viewport point at the middle of the cell of (line, column), the view scrolled to it.
  QPoint CellPoint(CScriptView& view, int line, int column) {
    view.Model().Editor().MoveCaret({line, column}, true);
    const int x = view.GutterWidth() + column * view.CharWidth() + view.CharWidth() / 2 -
                  view.Area()->horizontalScrollBar()->value();
    const int y = line * view.LineHeight() + view.LineHeight() / 2 -
                  view.Area()->verticalScrollBar()->value();
    return {x, y};
  }

  // A click on line `from`, End, Shift+Down to line `to`, Shift+End and Ctrl+X.
  void CutFromLineEndToLineEnd(CScriptView& view, int from, int to) {
    QTest::mouseClick(view.Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellPoint(view, from, 0));
    QTest::keyClick(view.Area(), Qt::Key_End);
    for (int i = from; i < to; ++i) QTest::keyClick(view.Area(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view.Area(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(view.Area(), Qt::Key_X, Qt::ControlModifier);
  }

  // A click on line `line`, End and Ctrl+V.
  void PasteAtLineEnd(CScriptView& view, int line) {
    QTest::mouseClick(view.Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellPoint(view, line, 0));
    QTest::keyClick(view.Area(), Qt::Key_End);
    QTest::keyClick(view.Area(), Qt::Key_V, Qt::ControlModifier);
  }

  void Mouse(CScriptView& view, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    QMouseEvent event(type, point, view.Area()->viewport()->mapToGlobal(point), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Area()->viewport(), &event);
  }

  std::vector<std::string> Regenerated() {
    CScriptText fresh;
    document->GetCommandFile().BuildLines(document->GetObjects(), "lambda", &fresh);
    return fresh.Lines();
  }

  CLumavertGUIDoc* document = nullptr;
};

TEST_F(ScriptViewTest, AValueTypedOnAParameterLineReachesTheObjectOnDown) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Frame().GetActiveFrame()->windowTitle().toStdString(),
            "Script of " + document->GetTitle());
  const int line = LineOf(*view, "Focal length:");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, 27));
  EXPECT_EQ(view->Model().Editor().GetCaret(), (TextPos{line, 27}));
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), std::to_string(line + 1) + ",28");
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  EXPECT_FALSE(view->Model().Editor().insertMode);
  // The focal length of 100 mm is 2 followed by zeros in wavelengths: a 1 in its place halves it.
  QTest::keyClicks(view->Area(), "1");
  const std::uint64_t revision = document->GetRevision();
  CMesh* lens = document->GetObjects().GetAt(1);
  EXPECT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 100.0);
  QTest::keyClick(view->Area(), Qt::Key_Down);
  EXPECT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 50.0);
  EXPECT_NE(document->GetRevision(), revision);
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
  EXPECT_EQ(Frame().StatusPane(1)->text().toStdString(), "Lens_1");
  testing::SaveScreenshot(*view, "script_view_typed");
}

TEST_F(ScriptViewTest, CtrlVOfABlockAddsAnObjectAndCtrlXOfABlockRemovesOne) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> lens;
  document->GetObjects().GetAt(1)->model->WriteGroups("lambda", lens, 0, "");
  std::string block;
  for (const std::string& line : lens) block += line + "\r\n";
  QGuiApplication::clipboard()->setText(QString::fromStdString(block));
  const int plotStart = LineOf(*view, "!Remarks:", 3) - 1;
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, plotStart, 0));
  QTest::keyClick(view->Area(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(document->GetObjects().GetCount(), 4);
  EXPECT_EQ(document->GetObjects().GetAt(2)->objectName, "Lens_2");
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());

  // The first lens block's lines dragged over in the gutter, then cut.
  const int first = LineOf(*view, "!Remarks:", 2) - 1;
  const int last = LineOf(*view, "Aperture:");
  QPoint from = CellPoint(*view, first, 0);
  from.setX(2);
  QPoint to = CellPoint(*view, last, 0);
  to.setX(2);
  Mouse(*view, QEvent::MouseMove, from, Qt::NoButton);
  Mouse(*view, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(*view, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(*view, QEvent::MouseButtonRelease, to, Qt::NoButton);
  std::string expected;
  for (const std::string& line : lens) expected += (expected.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(view->Model().Editor().Copy(), expected);
  QTest::keyClick(view->Area(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
  ASSERT_EQ(document->GetObjects().GetCount(), 3);
  EXPECT_EQ(document->GetObjects().GetAt(1)->objectName, "Lens_2");
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
}

TEST_F(ScriptViewTest, TheNoteIsShownOnceInARunWithTwoScriptViews) {
  ASSERT_NE(OpenScript(), nullptr);
  ASSERT_NE(OpenScript(), nullptr);
  EXPECT_EQ(Frame().GetMdiArea()->subWindowList().size(), 4);
  EXPECT_EQ(boxes->texts, std::vector<std::string>{CScriptView::kNoteText});
  EXPECT_EQ(boxes->titles, std::vector<std::string>{"NOTE"});
}

TEST_F(ScriptViewTest, AnotherViewsChangeIsShownOnReturnAndEditsAreKeptOnLeaving) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  // An edit left on the caret's line is carried over when another view becomes active.
  const int line = LineOf(*view, "Aperture:");
  view->Model().Editor().MoveCaret({line, 27}, true);
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  // Over "0.25000000" in overwrite mode.
  QTest::keyClicks(view->Area(), "0.5");
  ASSERT_NE(Frame().OpenViewCommand(kIdView3D), nullptr);
  EXPECT_DOUBLE_EQ(document->GetObjects().GetAt(1)->model->GetParameterDouble("NA"), 0.55);
  // The object list view changes the document; the script shows it when it is active again.
  document->GetObjects().GetAt(1)->model->SetParameter("NA", "0.125");
  document->GetObjects().GetAt(1)->model->CheckParameters("");
  document->SetModifiedFlag(true);
  ASSERT_EQ(Frame().OpenViewCommand(kIdScript), view);
  EXPECT_NE(view->Model().Text().Find("Aperture:  0.12500000", 1).line, -1);
}

// Printing uses what was typed: a value not yet carried over reaches its object before the
// printout is made, and the view's text, a key line that names no model among it, is left as
// the user left it.
TEST_F(ScriptViewTest, PrintingKeepsTheTextAsTypedAndCarriesTheCaretsLineOver) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  const int keyLine = LineOf(*view, "Plot: PLOT");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, keyLine, 29));
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  QTest::keyClicks(view->Area(), "Z");
  const int line = LineOf(*view, "Focal length:");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, 27));
  QTest::keyClicks(view->Area(), "1");
  const std::vector<std::string> typed = view->Model().Text().Lines();
  CMesh* lens = document->GetObjects().GetAt(1);
  ASSERT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 100.0);
  for (const char* units : {"local", "lambda"}) {
    view->Model().printUnits = units;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir / "typed.pdf").string()));
    EXPECT_EQ(view->PrintTo(printer), 1) << units;
    EXPECT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 50.0) << units;
    EXPECT_EQ(view->Model().Text().GetLine(keyLine), typed[static_cast<size_t>(keyLine)]) << units;
    EXPECT_EQ(view->Model().Text().GetSize(), static_cast<int>(typed.size())) << units;
  }
}

TEST_F(ScriptViewTest, PrintingToPdfGivesThePagesOfTheLinesPerPage) {
  CScriptView* view = OpenScript(std::vector<std::string>(12, "Lens"));
  ASSERT_NE(view, nullptr);
  const std::string path = (dir / "script.pdf").string();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(path));
  // The lines per page as the print area and a 10-point line give them.
  const PrintRect area =
      PrintArea(printer.width(), printer.height(), printer.widthMM(), printer.heightMM());
  QFont font(view->Font(), &printer);
  font.setPointSize(10);
  const QFontMetrics metrics(font, &printer);
  const int perPage = area.Height() / (metrics.height() + metrics.leading()) - 2;
  const int lines = view->Model().Text().GetSize();
  const int pages = (lines + perPage - 1) / perPage;
  ASSERT_GE(pages, 2);
  EXPECT_EQ(view->PrintTo(printer), pages);
  // Every page of the file is one "/Type /Page" object.
  const std::string pdf = dir.Read("script.pdf");
  int found = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1)) {
    if (pdf.compare(at, 12, "/Type /Pages") != 0) ++found;
  }
  EXPECT_EQ(found, pages);
  // Afterwards the screen shows wavelengths again.
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
}

TEST_F(ScriptViewTest, WithoutDefaultPrinterPagesAreMeasuredOnPdf) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer exists";
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  LogCapture log;
  EXPECT_EQ(view->MeasurePrinterPages(), 1);
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("WARNING No default printer."), std::string::npos);
}

TEST_F(ScriptViewTest, ModelButtonsInsertTheirBlockAfterTheCaretsBlock) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  view->Model().Editor().MoveCaret({LineOf(*view, "Beam source:"), 3}, true);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFirstModelButton + 2));
  ASSERT_EQ(document->GetObjects().GetCount(), 4);
  EXPECT_EQ(document->GetObjects().GetAt(1)->objectName, "Plot_2");
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
  EXPECT_TRUE(Frame().QueryCommand(kIdFirstModelButton + 2).checked);
}

TEST_F(ScriptViewTest, ShowsTheScriptWithASelectionAndTheCaret) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  Frame().GetActiveFrame()->resize(760, 520);
  view->Model().Editor().MoveCaret({LineOf(*view, "Focal length:"), 25}, true);
  QTest::keyClick(view->Area(), Qt::Key_Tab);
  EXPECT_EQ(view->Model().Editor().Copy().back(), ' ');
  EXPECT_EQ(view->SelectObjectBlock("PLOT", 1).line, LineOf(*view, "Plot: PLOT"));
  EXPECT_TRUE(Focus(*view));
  testing::SaveScreenshot(*view, "script_view");
  testing::SaveScreenshot(Frame(), "script_view_frame");
}

TEST_F(ScriptViewTest, TheDemoCommandFileShowsBesideTheObjectList) {
  CScriptView* view = OpenDemoScript();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(document->GetObjects().GetCount(), 3);
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
  Frame().resize(1500, 820);
  Frame().GetMdiArea()->tileSubWindows();
  EXPECT_TRUE(Focus(*view));
  EXPECT_EQ(view->SelectObjectBlock("LENS", 1).line, LineOf(*view, "LENS "));
  testing::SaveScreenshot(Frame(), "demo_script_beside_object_list");
}

// "LENS" typed over as "LENZ" on a key line: the block and its object stay, the line is reported
// (the error pane shows it), and Edit > Undo, from the menu or with Ctrl+Z, takes the edit back.
TEST_F(ScriptViewTest, AKeyWithoutModelStaysReportedUntilUndone) {
  CScriptView* view = OpenScript({"Beam", "Lens", "Plot", "Lens", "Plot"});
  ASSERT_NE(view, nullptr);
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const std::vector<std::string> before = view->Model().Text().Lines();
  const int keyLine = LineOf(*view, "Lens: LENS", 2);
  EXPECT_FALSE(Frame().QueryCommand(kIdEditUndo).enabled);
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, keyLine, 29));
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  QTest::keyClicks(view->Area(), "Z");
  QTest::keyClick(view->Area(), Qt::Key_Up);
  QTest::keyClick(view->Area(), Qt::Key_Up);
  ASSERT_EQ(document->GetObjects().GetCount(), 5);
  EXPECT_EQ(document->GetObjects().GetAt(3)->objectName, "Lens_2");
  EXPECT_EQ(LineOf(*view, "Lens: LENZ"), keyLine);
  EXPECT_EQ(view->Model().Text().GetSize(), static_cast<int>(before.size()));
  EXPECT_GT(document->errorCount, 0);
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), "ERRORS!");
  EXPECT_TRUE(Frame().QueryCommand(kIdEditUndo).enabled);
  EXPECT_TRUE(Focus(*view));
  testing::SaveScreenshot(Frame(), "script_view_unknown_key");

  EXPECT_TRUE(Frame().ExecuteCommand(kIdEditUndo));
  EXPECT_EQ(view->Model().Text().Lines(), before);
  EXPECT_EQ(view->Model().Editor().GetCaret(), (TextPos{keyLine, 29}));
  EXPECT_FALSE(Frame().QueryCommand(kIdEditUndo).enabled);
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_unknown_key_undone");

  // Ctrl+Z takes a typed value back from its object.
  const int line = LineOf(*view, "Focal length:");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, 27));
  QTest::keyClicks(view->Area(), "1");
  QTest::keyClick(view->Area(), Qt::Key_Down);
  CMesh* lens = document->GetObjects().GetAt(1);
  ASSERT_DOUBLE_EQ(lens->model->GetParameterDouble("FL"), 50.0);
  QTest::keyClick(view->Area(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(lens->model->GetParameterDouble("FL"), 100.0);
  EXPECT_EQ(view->Model().Text().Lines(), before);
}

// The issue's steps: LENS typed over as LENZ, that block copied with its "$" line and pasted at
// the start of the trailer's "$" line. The pasted key line is reported and marked as the first
// is, the objects stay, Ctrl+S asks first naming both lines, and the file holds every line the
// view shows, both blocks as typed, which the view still shows after the save.
TEST_F(ScriptViewTest, APastedBlockWithoutModelIsNamedAndTheSaveShowsWhatTheFileHolds) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  LogCapture log;
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int keyLine = LineOf(*view, "Lens: LENS");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, keyLine, 29));
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  QTest::keyClicks(view->Area(), "Z");
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  const CScriptText& text = view->Model().Text();
  const int start = text.FindBlockStart(keyLine);
  const int end = text.FindBlockStart(LineOf(*view, "Plot: PLOT"));
  // The block with its "$" line, selected from the keyboard up to the end of its last line.
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, start, 0));
  for (int i = start; i < end; ++i) QTest::keyClick(view->Area(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(view->Area(), Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(view->Area(), Qt::Key_C, Qt::ControlModifier);
  const int trailer = text.FindBlockStart(LineOf(*view, "QUIT"));
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, trailer, 0));
  QTest::keyClick(view->Area(), Qt::Key_V, Qt::ControlModifier);
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, LineOf(*view, "Beam source:"), 0));
  const int pastedKeyLine = LineOf(*view, "Lens: LENZ", 2);
  ASSERT_EQ(pastedKeyLine, trailer + (keyLine - start));
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  const auto logged = [](int line) {
    return "no model for the block of key LENZ in line " + std::to_string(line + 1);
  };
  int reports = 0;
  for (const std::string& message : log.Messages()) {
    if (message.find(logged(keyLine)) != std::string::npos) ++reports;
    if (message.find(logged(pastedKeyLine)) != std::string::npos) ++reports;
  }
  EXPECT_EQ(reports, 2) << ::testing::PrintToString(log.Messages());
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), "ERRORS!");
  EXPECT_NE(Frame().StatusPane(2)->toolTip().toStdString().find("logged"), std::string::npos);
  view->Area()->verticalScrollBar()->setValue(view->Area()->verticalScrollBar()->maximum());
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_pasted_block_before_save");

  prompts.savePath = (dir / "RUN1" / "COMMAND.DAT").string();
  std::filesystem::create_directories(dir / "RUN1");
  const std::vector<std::string> shown = view->Model().Text().Lines();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  ASSERT_EQ(hooks.questions.size(), 1u);
  EXPECT_NE(hooks.questions[0].find("  line " + std::to_string(keyLine + 1) + ": LENZ\n"),
            std::string::npos);
  EXPECT_NE(hooks.questions[0].find("  line " + std::to_string(pastedKeyLine + 1) + ": LENZ\n"),
            std::string::npos);
  std::ifstream file(*prompts.savePath);
  std::vector<std::string> saved;
  for (std::string line; std::getline(file, line);) saved.push_back(line);
  EXPECT_EQ(shown, saved);
  EXPECT_EQ(view->Model().Text().Lines(), saved);
  EXPECT_EQ(LineOf(*view, "Lens: LENZ", 2), pastedKeyLine);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  EXPECT_FALSE(document->IsModified());
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_pasted_block_after_save");
  QMessageBox question(QMessageBox::Question, "LumavertGUI",
                       QString::fromStdString(hooks.questions[0]),
                       QMessageBox::Yes | QMessageBox::No, &Frame());
  question.show();
  testing::SaveScreenshot(question, "script_view_save_question");
}

// The shipped lens at 0.6328 um with a focal length and a distance of 4 mm: a new NA typed on the
// "NA,FL" line changes NA alone, the lengths keep their exact 4 mm.
TEST_F(ScriptViewTest, ANewApertureLeavesTheLensLengthsExact) {
  app.GetSettings().modelDirectory =
      std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
  document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(document, nullptr);
  document->SetWavelength(0.0006328);
  CMesh* lens = document->BuildObjectFromModel("PerfectLens", 0);
  ASSERT_NE(lens, nullptr);
  lens->model->SetParameter("FL", "4");
  lens->model->SetParameter("Z", "4");
  ASSERT_EQ(lens->model->CheckParameters(""), 0);
  auto* view = dynamic_cast<CScriptView*>(Frame().OpenViewCommand(kIdScript));
  ASSERT_NE(view, nullptr);
  const int line = LineOf(*view, "NA,FL:");
  ASSERT_GE(LineOf(*view, "NA,FL:  0.10000000  6321.1125 "), 0);
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, 29));
  QTest::keyClick(view->Area(), Qt::Key_Insert);
  QTest::keyClicks(view->Area(), "2");
  QTest::keyClick(view->Area(), Qt::Key_Down);
  EXPECT_DOUBLE_EQ(lens->model->GetParameterDouble("NA"), 0.2);
  EXPECT_EQ(lens->model->GetParameterDouble("FL"), 4.0);
  EXPECT_EQ(lens->model->GetParameterDouble("Z"), 4.0);
}

// The demo's "Xmin,Xmax: -50 50" with "-1300" typed in place of both numbers and the line left
// upwards: the line stays as typed and marked, the plot keeps -50 50, the status bar says
// "ERRORS!", and Ctrl+S names the line before it writes -50 50; the view then shows the file.
TEST_F(ScriptViewTest, AValueLineTypedWithTooFewNumbersStaysMarkedAndIsNamedOnSave) {
  CScriptView* view = OpenDemoScript();
  ASSERT_NE(view, nullptr);
  LogCapture log;
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int line = LineOf(*view, "Xmin,Xmax:");
  ASSERT_GE(line, 0);
  CScriptText& text = view->Model().Text();
  std::vector<std::string> values;
  std::vector<int> positions;
  ASSERT_EQ(CScriptText::ParseFieldsOf(text.GetLine(line), values, positions), 2);
  const int first = positions[0];
  const int end = positions[1] + static_cast<int>(values[1].size());
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, first));
  for (int column = first; column < end; ++column) {
    QTest::keyClick(view->Area(), Qt::Key_Right, Qt::ShiftModifier);
  }
  QTest::keyClicks(view->Area(), "-1300");
  QTest::keyClick(view->Area(), Qt::Key_Up);
  QTest::keyClick(view->Area(), Qt::Key_Up);

  EXPECT_EQ(ValueLineText(text.GetLine(line)), "Xmin,Xmax: -1300");
  const std::vector<KeptValueLine> kept = view->Model().KeptValueLines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].line, line);
  EXPECT_EQ(kept[0].why, "2 values expected, 1 typed");
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), "ERRORS!");
  int reports = 0;
  for (const std::string& message : log.Messages()) {
    reports += message.find("Script: line " + std::to_string(line + 1) + " kept as typed") !=
               std::string::npos;
  }
  EXPECT_EQ(reports, 1) << ::testing::PrintToString(log.Messages());
  CKeyRegistry& keys = *view->Model().Keys();
  const NumberedLine drawn =
      DrawnLine(text, line, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex, true);
  EXPECT_EQ(drawn.classes[static_cast<size_t>(kNumberWidth + first)], keys.markedStyleIndex);
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_value_line_kept");

  prompts.savePath = (dir / "DEMO" / "COMMAND.DAT").string();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  ASSERT_EQ(hooks.questions.size(), 1u);
  EXPECT_NE(hooks.questions[0].find("  line " + std::to_string(line + 1) +
                                    ": Xmin,Xmax: -1300 (2 values expected, 1 typed)\n"),
            std::string::npos)
      << hooks.questions[0];
  std::ifstream file(*prompts.savePath);
  std::vector<std::string> saved;
  for (std::string each; std::getline(file, each);) saved.push_back(each);
  EXPECT_EQ(text.Lines(), saved);
  ASSERT_LT(static_cast<size_t>(line), saved.size());
  // Saved as the view shows it, and still marked.
  EXPECT_EQ(ValueLineText(saved[static_cast<size_t>(line)]), "Xmin,Xmax: -1300");
  EXPECT_EQ(view->Model().KeptValueLines().size(), 1u);
}

// A letter deleted from the demo's "Xmin,Xmax" prompt slips the line's ':' to column 24, where
// the engine refuses the line: left upwards, the line is drawn marked whole, not as a line that
// reads, and the status bar says "ERRORS!".
TEST_F(ScriptViewTest, AValueLineWhoseColonSlippedIsDrawnMarked) {
  CScriptView* view = OpenDemoScript();
  ASSERT_NE(view, nullptr);
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int line = LineOf(*view, "Xmin,Xmax:");
  ASSERT_GE(line, 0);
  const CScriptText& text = view->Model().Text();
  const int prompt = static_cast<int>(text.GetLine(line).find('X'));
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, line, prompt + 1));
  QTest::keyClick(view->Area(), Qt::Key_Delete);
  QTest::keyClick(view->Area(), Qt::Key_Up);
  QTest::keyClick(view->Area(), Qt::Key_Up);

  ASSERT_EQ(text.GetLine(line).find(':'), 23u) << text.GetLine(line);
  CKeyRegistry& keys = *view->Model().Keys();
  const NumberedLine drawn =
      DrawnLine(text, line, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex,
                !view->Model().KeptValueLines().empty());
  for (const int column : {prompt, 23}) {
    EXPECT_EQ(drawn.classes[static_cast<size_t>(kNumberWidth + column)], keys.markedStyleIndex)
        << "column " << column + 1;
  }
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), "ERRORS!");
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_colon_slipped");
}

// The QUIT line's key typed over, twice, as any key line's: the line stays as typed and marked,
// no line is added, the log and the Save question name it, and the file holds it as typed.
class QuitTypedOverTest : public ScriptViewTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitTypedOverTest, TheKeyIsKeptMarkedAndNamedOnSave) {
  const std::string typed = GetParam();
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  LogCapture log;
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int size = view->Model().Text().GetSize();
  const int quitLine = LineOf(*view, "End of session: QUIT");
  ASSERT_GE(quitLine, 0);
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      CellPoint(*view, quitLine, 26));
    QTest::keyClick(view->Area(), Qt::Key_Insert);
    QTest::keyClicks(view->Area(), QString::fromStdString(typed));
    QTest::keyClick(view->Area(), Qt::Key_Insert);
    QTest::keyClick(view->Area(), Qt::Key_Up);
  }
  const CScriptText& text = view->Model().Text();
  EXPECT_EQ(text.GetSize(), size);
  EXPECT_EQ(text.GetLine(quitLine).substr(17, 14), "session: " + typed + " ");
  EXPECT_EQ(text.GetLineLength(quitLine), 75);
  EXPECT_EQ(LineOf(*view, "QUIT"), -1);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  const std::string reported =
      "no model for the block of key " + typed + " in line " + std::to_string(quitLine + 1);
  int reports = 0;
  for (const std::string& message : log.Messages()) {
    if (message.find(reported) != std::string::npos) ++reports;
  }
  EXPECT_EQ(reports, 1) << ::testing::PrintToString(log.Messages());
  EXPECT_EQ(Frame().StatusPane(2)->text().toStdString(), "ERRORS!");
  CKeyRegistry& keys = *view->Model().Keys();
  const NumberedLine drawn =
      DrawnLine(text, quitLine, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  for (int column = 26; column < 30; ++column) {
    EXPECT_EQ(drawn.classes[static_cast<size_t>(kNumberWidth + column)], keys.markedStyleIndex)
        << column;
  }
  EXPECT_TRUE(Focus(*view));
  view->Area()->verticalScrollBar()->setValue(view->Area()->verticalScrollBar()->maximum());
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), QString::fromStdString("script_view_quit_typed_over_" + typed));

  prompts.savePath = (dir / "RUN1" / "COMMAND.DAT").string();
  std::filesystem::create_directories(dir / "RUN1");
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFileSave));
  ASSERT_EQ(hooks.questions.size(), 1u);
  EXPECT_NE(hooks.questions[0].find("  line " + std::to_string(quitLine + 1) + ": " + typed + "\n"),
            std::string::npos)
      << hooks.questions[0];
  std::ifstream file(*prompts.savePath);
  std::vector<std::string> saved;
  for (std::string line; std::getline(file, line);) saved.push_back(line);
  EXPECT_EQ(view->Model().Text().Lines(), saved);
  EXPECT_EQ(text.GetLine(quitLine).substr(17, 14), "session: " + typed + " ");
  EXPECT_EQ(LineOf(*view, "QUIT"), -1);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitTypedOverTest, ::testing::Values("quit", "QUIZ"),
                         [](const auto& info) { return std::string(info.param); });

// Shift with an arrow key takes one character per press: Home and Shift+Right copy one
// character, and a block selected with Shift+Down from its first column ends with the line
// break of its last line, so pasted at the start of the trailer it is one whole block again.
TEST_F(ScriptViewTest, ShiftSelectionTakesOneCharacterPerKeyPress) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int remark = LineOf(*view, "!Remarks:", 2);
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, remark, 5));
  QTest::keyClick(view->Area(), Qt::Key_Home);
  QTest::keyClick(view->Area(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view->Area(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "!");
  QTest::keyClick(view->Area(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view->Area(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "!R");

  const CScriptText& text = view->Model().Text();
  const int start = text.FindBlockStart(LineOf(*view, "Lens: LENS"));
  const int end = text.FindBlockStart(LineOf(*view, "Plot: PLOT"));
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, start, 0));
  for (int i = start; i < end; ++i) QTest::keyClick(view->Area(), Qt::Key_Down, Qt::ShiftModifier);
  std::string block;
  for (int i = start; i < end; ++i) block += text.GetLine(i) + "\r\n";
  QTest::keyClick(view->Area(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), block);
  EXPECT_TRUE(Focus(*view));
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_shift_selection");

  const int trailer = text.FindBlockStart(LineOf(*view, "End of session: QUIT"));
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, trailer, 0));
  QTest::keyClick(view->Area(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(view->Area(), Qt::Key_Up);
  ASSERT_EQ(document->GetObjects().GetCount(), 4);
  EXPECT_EQ(document->GetObjects().GetAt(3)->objectName, "Lens_2");
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
}

// The demo's LENS and PLOT blocks cut from the end of line 40 to the end of line 61 and pasted
// back at the end of line 38: the script is what it was but for the two remark lines the cut
// left behind, and nothing is logged as wrong.
TEST_F(ScriptViewTest, BlocksCutFromALineEndAndPastedAtAnotherLogNoError) {
  CScriptView* view = OpenDemoScript();
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> before = view->Model().Text().Lines();
  ASSERT_EQ(LineOf(*view, "!Remarks:", 2), 39);
  ASSERT_EQ(LineOf(*view, "File identifier:"), 60);
  ASSERT_EQ(LineOf(*view, "LMAX,LMAY:"), 37);
  LogCapture log;
  CutFromLineEndToLineEnd(*view, 39, 60);
  ASSERT_EQ(LineOf(*view, "Lens: LENS"), -1);
  PasteAtLineEnd(*view, 37);
  QTest::keyClick(view->Area(), Qt::Key_Down);
  QTest::keyClick(view->Area(), Qt::Key_Down);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  // The LENS block's blank remark and heading, which the cut left behind, stay where they were
  // left, in front of the trailer: a remark line is never dropped.
  std::vector<std::string> expected(before.begin(), before.begin() + 61);
  expected.insert(expected.end(), before.begin() + 38, before.begin() + 40);
  expected.insert(expected.end(), before.begin() + 61, before.end());
  EXPECT_EQ(view->Model().Text().Lines(), expected);
  EXPECT_EQ(view->Model().Text().Lines(), Regenerated());
  for (const std::string& message : log.Messages()) {
    EXPECT_EQ(message.find("ERROR"), std::string::npos) << message;
  }
}

// The demo's LENS and PLOT blocks cut from the end of line 39 to the end of line 61 (the caret
// then stands in the trailer, so both objects are still there) and pasted at the end of line 25,
// in front of BEAM's blocks; the caret then walks down through the text. The objects follow the
// blocks, and every value stays as the blocks show it (the lens is not the beam given the lens
// model's defaults).
TEST_F(ScriptViewTest, BlocksPastedBeforeTheBeamAreTheObjectsTheyWere) {
  CScriptView* view = OpenDemoScript();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(LineOf(*view, "!Remarks:"), 26);
  ASSERT_EQ(LineOf(*view, "!Remarks:", 2), 39);
  ASSERT_EQ(LineOf(*view, "File identifier"), 60);
  const std::vector<std::string> before = view->Model().Text().Lines();
  LogCapture log;
  CutFromLineEndToLineEnd(*view, 38, 60);
  ASSERT_EQ(LineOf(*view, "Lens: LENS"), -1);
  ASSERT_EQ(document->GetObjects().GetCount(), 3);
  PasteAtLineEnd(*view, 24);
  for (int i = 0; i < 40; ++i) QTest::keyClick(view->Area(), Qt::Key_Down);

  std::vector<std::string> names;
  for (int i = 0; i < document->GetObjects().GetCount(); ++i) {
    names.push_back(document->GetObjects().GetAt(i)->objectName);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"PerfectLens_1", "Plot_1", "Beam_1"}));
  // The blocks as they were, the LENS and PLOT blocks now in front of BEAM's.
  const auto block = [&](int first, int end) {
    return std::vector<std::string>(before.begin() + first, before.begin() + end);
  };
  std::vector<std::string> expected = block(0, 25);
  // The blank remark the cut left behind stays in front of the trailer.
  for (const auto& [first, end] : {std::pair{38, 49}, {49, 61}, {25, 38}, {38, 39}, {61, 64}}) {
    const std::vector<std::string> lines = block(first, end);
    expected.insert(expected.end(), lines.begin(), lines.end());
  }
  EXPECT_EQ(view->Model().Text().Lines(), expected);
  EXPECT_EQ(Regenerated(), expected);
  const int lens = LineOf(*view, "NA,FL:");
  ASSERT_GE(lens, 0);
  EXPECT_NE(view->Model().Text().GetLine(lens).find("0.10000000  4000.0000"), std::string::npos);
  const int distance = LineOf(*view, "Propagation distance:");
  ASSERT_GE(distance, 0);
  EXPECT_NE(view->Model().Text().GetLine(distance).find("4000.0000"), std::string::npos);
  // The log says what became of the objects, and nothing is logged as wrong.
  std::vector<std::string> errors;
  bool followed = false;
  for (const std::string& message : log.Messages()) {
    EXPECT_EQ(message.find("change mesh"), std::string::npos) << message;
    followed = followed || message.find(
                               "the objects follow them: PerfectLens_1, Plot_1, "
                               "Beam_1") != std::string::npos;
    if (message.find("ERROR") != std::string::npos) errors.push_back(message.substr(4));
  }
  EXPECT_TRUE(followed);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// A key line whose key names no model, Backspace taking its last letter: the key stays as
// typed and marked, and the line goes back into its 75 columns when the caret leaves it.
TEST_F(ScriptViewTest, AFlaggedKeyLineTakesItsColumnsBackWhenTheCaretLeaves) {
  CScriptView* view = OpenScript();
  ASSERT_NE(view, nullptr);
  Frame().resize(1100, 760);
  Frame().GetActiveFrame()->showMaximized();
  const int keyLine = LineOf(*view, "Lens: LENS");
  QTest::mouseClick(view->Area()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    CellPoint(*view, keyLine, 30));
  QTest::keyClick(view->Area(), Qt::Key_Backspace);
  const CScriptText& text = view->Model().Text();
  ASSERT_EQ(text.GetLineLength(keyLine), 74);
  QTest::keyClick(view->Area(), Qt::Key_Down);
  EXPECT_EQ(text.GetLine(keyLine), FormatKeyLine("Lens", "LEN", "mm"));
  CKeyRegistry& keys = *view->Model().Keys();
  const NumberedLine drawn =
      DrawnLine(text, keyLine, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex);
  ASSERT_EQ(drawn.text.size(), static_cast<size_t>(kNumberWidth + 75));
  EXPECT_EQ(drawn.text.back(), '#');
  EXPECT_EQ(drawn.classes[static_cast<size_t>(kNumberWidth + 28)], keys.markedStyleIndex);
  EXPECT_EQ(document->GetObjects().GetCount(), 3);
  EXPECT_TRUE(Focus(*view));
  view->Area()->viewport()->repaint();
  testing::SaveScreenshot(Frame(), "script_view_flagged_key_laid_out");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
