// The signal view and its dialogs on the offscreen platform: the graph painted into images and
// onto a printer page, the view on a real run's SIGNALS.DAT, the status bar readout, and the four
// dialogs answered through the view's hooks.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "frontend/viewers/ui/curve_options_dlg.h"
#include "frontend/viewers/ui/display_options_dlg.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"
#include "frontend/viewers/ui/select_curve_dlg.h"
#include "frontend/viewers/ui/signal_data_dlg.h"
#include "frontend/viewers/ui/signal_view.h"
#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::Block;
using lumavert::testing::ControlRecord;
using lumavert::testing::KeyLine;
using lumavert::testing::RunEngineBinary;
using lumavert::testing::SimpleGaussianBlock;
using lumavert::testing::TempDir;
using testing::EnsureApplication;
using testing::SaveScreenshot;

// Opaque white in the form QImage::pixel returns it, with the alpha byte set.
constexpr QRgb kWhite = 0xffffffff;

QImage Paint(CGraph& graph, int width, int height, int margin) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has undefined contents, so it must be filled before anything is compared with
  // white.
  image.fill(Qt::white);
  QPainter painter(&image);
  QtGraphCanvas canvas(painter);
  // The margin leaves a white border around the plot, where the tests can look for paint that has
  // strayed.
  graph.Draw(canvas, margin, margin, width - margin, height - margin);
  return image;
}

class GraphImage : public ::testing::Test {
 protected:
  GraphImage() {
    EnsureApplication();
    // Takes away the curve a graph starts with, so that only the test's own curve can colour the
    // image.
    graph.RemoveAllCurves();
    // With the automatic range on, the window below could give way to a fitted one and the pixel
    // positions in the tests would no longer hold.
    graph.autoRange = false;
    graph.window = {-1, 5, -1, 1, 1, 10, 2, 20};
  }
  CGraph graph;
};

TEST_F(GraphImage, FrameColourRunsAlongThePlotEdges) {
  graph.frameColour = {200, 0, 0};
  // The plot runs from 20 to 280 across and from 20 to 180 down. The four pixels below lie on its
  // left, right, top and bottom edge.
  const QImage image = Paint(graph, 300, 200, 20);
  EXPECT_EQ(image.pixel(20, 100), qRgb(200, 0, 0));
  EXPECT_EQ(image.pixel(280, 60), qRgb(200, 0, 0));
  EXPECT_EQ(image.pixel(150, 20), qRgb(200, 0, 0));
  EXPECT_EQ(image.pixel(150, 180), qRgb(200, 0, 0));
  // One pixel to the left of the frame there must be no trace of it, so the line may be neither
  // wider nor blurred outwards.
  EXPECT_EQ(image.pixel(19, 100), kWhite) << "outside the plot";
}

TEST_F(GraphImage, MarkerIsFilledWhereTheTransformPutsIt) {
  CKurve* curve = graph.AddCurve();
  curve->GetXSet().Add(2);
  curve->GetYSet().Add(0.5);
  curve->pointType = 7;
  curve->pointSize = 20;
  curve->pointFillColour = {0, 0, 230};
  const QImage image = Paint(graph, 320, 220, 10);
  const GraphPoint at = graph.WorldToPixel(2, 0.5);
  // The plot is 300 by 200 pixels for a window of 6 by 2. X is (2+1)/6*300 = 150 from the left,
  // and Y is (1-0.5)/2*200 = 50 from the top, as pixel rows count downwards.
  EXPECT_EQ(at.x, 10 + 150);
  EXPECT_EQ(at.y, 10 + 50);
  EXPECT_EQ(image.pixel(int(at.x) + 2, int(at.y) + 2), qRgb(0, 0, 230));
  // A rhomb of size 20 reaches 10 pixels from its centre along each axis. An offset of 2+2 is
  // inside and one of 9+9 is outside, although a square of that size would still cover it.
  EXPECT_EQ(image.pixel(int(at.x) + 9, int(at.y) + 9), kWhite) << "outside the rhomb";
}

TEST_F(GraphImage, FarPointDrawsNothingOutsideThePlot) {
  // Without the frame and the grid, the green counted below can come only from the curve.
  graph.frame = graph.coarseGrid = false;
  CKurve* curve = graph.AddCurve();
  // The second point lies far beyond the window, so the line to it has to be cut at the plot's
  // edge.
  for (const double v : {0.0, 1e9}) {
    curve->GetXSet().Add(v);
    curve->GetYSet().Add(v);
  }
  curve->lineColour = {0, 160, 0};
  curve->pointType = 8;
  const QImage image = Paint(graph, 300, 200, 30);
  int inside = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const bool inPlot = x >= 30 && x <= 270 && y >= 30 && y <= 170;
      // Black does not count as drawn, so black parts of the graph may lie outside the plot. Any
      // other colour there fails the test.
      const bool drawn = image.pixel(x, y) != kWhite && image.pixel(x, y) != qRgb(0, 0, 0);
      if (!inPlot) {
        EXPECT_FALSE(drawn) << x << "," << y;
      }
      // The condition adds 1 for each pixel of pure line colour inside the plot.
      inside += inPlot && image.pixel(x, y) == qRgb(0, 160, 0);
    }
  }
  // The line starts at pixel (70, 100) and leaves through the top edge at (110, 30), so it crosses
  // 70 rows. More than 50 green pixels show that the visible part was drawn and not dropped along
  // with the far point.
  EXPECT_GT(inside, 50);
}

// A scan of the quad detector across a centred Gaussian: its centre DCX steps by 40 from 0 while
// below 200, and every turn PSIG prints the four signals; TAG1 is DCX.
std::string ScanCommandFile() {
  std::string text =
      "!!!!!\n" +
      SimpleGaussianBlock(
          {.radii = "100 100", .aperture = "500 0", .points = "128 128", .lengths = "1000 1000"}) +
      ControlRecord("$TAGS#12,ITEM1_#12,ITEM2", " ") + ControlRecord("$", "", "10") +
      KeyLine("Detector", "DTCT") + KeyLine("Quad/Split/Phi/Diff", "Q") +
      KeyLine("DCX,DCY,THETA", "0 0 0", "12") + KeyLine("LX,LY,GW", "500 500 0") +
      KeyLine("ID numbers for S1,S2", "1 2") + KeyLine("ID numbers for S3,S4", "3 4") +
      KeyLine("Process signals", "PSIG");
  // Each pass of the loop in the command file prints all four signals, one record each.
  for (const char* id : {"1", "2", "3", "4"}) {
    text += KeyLine("Action", "P") + KeyLine("Print S(i)            i", id);
  }
  // The centre is increased before it is compared. The signals are printed at 0, 40, 80, 120 and
  // 160; then 200 is not below 200 and the session ends, with five records for each signal.
  return text + KeyLine("Action", "E") + ControlRecord("$INCREMENT#12,ITEM1...BY", "40") +
         ControlRecord("$JUMP#10_IF#12,ITEM1.LT.", "200") + Block("End of session", "QUIT");
}

class SignalViewTest : public ::testing::Test {
 protected:
  SignalViewTest() {
    // Qt needs the application object before any widget is made.
    EnsureApplication();
    previousBox_ = SetMessageBoxHandler([this](const std::string& t) { boxes.push_back(t); });
  }
  // The handler set above points to this fixture, so it must not stay in place after the test.
  ~SignalViewTest() override { SetMessageBoxHandler(previousBox_); }

  CSignalView& Open(const std::string& documentPath) {
    // The path has to be set before the view's first update, which looks for SIGNALS.DAT in the
    // document's folder.
    document.SetPathName(documentPath, false);
    view = std::make_unique<CSignalView>();
    document.AddView(view.get());
    // The view is not shown here, so it gets its size directly; pictures are grabbed at this size.
    view->resize(720, 480);
    // The hook is in place before the first update, so texts set during it are recorded too.
    view->setStatusText = [this](const std::string& text, int pane) { status[pane] = text; };
    view->OnInitialUpdate();
    return *view;
  }
  // Records of signals 0 (zeros) and 5 (3 values) and 3 (3 values) in RUN/SIGNALS.DAT.
  std::string WriteSignals() {
    std::string text;
    for (int i = 0; i < 3; ++i) {
      // The three lines take 69 characters each, 207 in all.
      char line[320];
      std::snprintf(line, sizeof line,
                    "      0       0.0000000             0.0000000          0.0000000    \n"
                    "      5   %13.7f      %16.7f   %16.7f    \n"
                    "      3   %13.7f      %16.7f   %16.7f    \n",
                    0.5 + i, 1.0 * i, 7.0, 10.0 * i, 1.0 * i, 7.0);
      text += line;
    }
    dir.Write("RUN/SIGNALS.DAT", text);
    return (dir / "RUN" / "SIGNALS.DAT").string();
  }

  TempDir dir;
  CDocument document;
  // Declared after the document, so it is destroyed before it. The document is given only a plain
  // pointer.
  std::unique_ptr<CSignalView> view;
  // The last text set for each pane, by pane number.
  std::map<int, std::string> status;
  std::vector<std::string> boxes;

 private:
  MessageBoxHandler previousBox_;
};

TEST_F(SignalViewTest, RealRunShowsOneCurvePerSignalTitledByItsFile) {
  dir.Write("SCAN/COMMAND.DAT", ScanCommandFile());
  const auto run = RunEngineBinary(dir.path(), {"SCAN", "ZOOM", "128", "101", "NoRays"});
  // Nothing below makes sense without the engine's output, so the test stops here and shows what
  // the engine printed.
  ASSERT_EQ(run.exitStatus, 0) << run.out;
  CSignalView& shown = Open((dir / "SCAN" / "COMMAND.DAT").string());
  const std::string file = (dir / "SCAN" / "SIGNALS.DAT").string();
  EXPECT_EQ(shown.GetFrameTitle().toStdString(), "Signals of " + file);
  ASSERT_EQ(shown.display().graph.GetCurveCount(), 4);
  for (int i = 0; i < 4; ++i) {
    // One point for each turn of the scan.
    EXPECT_EQ(shown.display().graph.GetCurve(i)->GetPointCount(), 5);
  }
  // TAG1 carries the detector centre, which ties the records to the steps of the command file.
  EXPECT_EQ(shown.display().map.FindSignal("Tag1ofSig1_1")->Values(),
            (std::vector<double>{0, 40, 80, 120, 160}));
  shown.display().graph.legend = true;
  shown.display().graph.xLabel = "turn";
  shown.display().graph.yLabel = "quadrant signal";
  const QImage picture = shown.grab().toImage();
  // Grabbing paints the view without showing it. A value of 0 would be a fully transparent pixel
  // that nothing was painted on.
  EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() / 3), 0u);
  SaveScreenshot(shown, QStringLiteral("signal_view_scan"));

  QPrinter printer(QPrinter::HighResolution);
  // Printing to PDF needs no printer on the machine.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "page.pdf").string()));
  shown.PrintPage(printer);
  // A rough lower bound, which does not depend on the exact bytes of the PDF.
  EXPECT_GT(std::filesystem::file_size(dir / "page.pdf"), 1000u);
}

TEST_F(SignalViewTest, SkipsZeroSignalsAndTheirTags) {
  const std::string file = WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  EXPECT_EQ(shown.GetFrameTitle().toStdString(), "Signals of " + file);
  // Three signals are in the file, but the one with zeros gets no curve, and neither do the tags
  // of the others.
  ASSERT_EQ(shown.display().graph.GetCurveCount(), 2);
  // Signal 3 comes first in the walk order of the map, so signal 5 is the second curve.
  EXPECT_EQ(shown.display().graph.GetCurve(1)->GetName(), "Sig5_1_vs_Index");
}

TEST_F(SignalViewTest, UntitledDocumentStartsEmptyWithoutAsking) {
  CSignalView& shown = Open("");
  // Without a document path there is no folder to look in, so no file is tried and no message
  // appears.
  EXPECT_EQ(shown.display().graph.GetCurveCount(), 0);
  EXPECT_TRUE(shown.display().signalFile.empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SignalViewTest, StatusPanesReadTheMouseInWorldAndPixels) {
  CSignalView& shown = Open("");
  // Puts the window back to its defaults, so that the expected readout is known.
  shown.display().graph.window = WorldWindow{};
  // Painting sets the plot rectangle, which is read on the next line.
  shown.grab();
  const GraphRect plot = shown.display().graph.GetPlotRect();
  QTest::mouseMove(&shown, QPoint(int(plot.left), int(plot.top)));
  QMouseEvent move(QEvent::MouseMove, QPointF(plot.left, plot.top), QPointF(plot.left, plot.top),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // Sent straight to the view, so the position in the event is certain whatever the platform does
  // with the simulated pointer.
  QApplication::sendEvent(&shown, &move);
  // The top left corner of the plot is the smallest X and the largest Y.
  EXPECT_EQ(status[0], "X:-1 Y:1");
  // Pane 0 has the world point, pane 2 the pixel.
  EXPECT_EQ(status[2], std::to_string(int(plot.left)) + "," + std::to_string(int(plot.top)));
}

TEST_F(SignalViewTest, DataDialogComputesANewSetThatCurvesThenShow) {
  WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  CKurve* curve = shown.display().graph.GetCurve(1);
  std::string statusText;
  // The hook runs in place of the dialog's own event loop, so the test can press the buttons
  // itself. It must be set before the command that opens the dialog.
  shown.runDialog = [&](QDialog& dialog) {
    // The cast to a reference throws if another dialog was opened.
    auto& data = dynamic_cast<CSignalDataDlg&>(dialog);
    // The signal with zeros is listed here, although it has no curve.
    EXPECT_EQ(data.signalList()->rowCount(), 3);
    data.formulaField()->setText(QStringLiteral("NewSig = Sig5_1 * 2"));
    data.OnParseExpression();
    statusText = data.statusField()->toPlainText().toStdString();
    EXPECT_EQ(data.signalList()->rowCount(), 4);
    EXPECT_EQ(data.shownName(), "NewSig");
    EXPECT_EQ(data.valueList()->rowCount(), 3);
    EXPECT_EQ(data.originLabel()->text().toStdString(), "Signal generated by NewSig=Sig5_1*2");
    data.formulaField()->setText(QStringLiteral("X = Nothing"));
    data.OnParseExpression();
    EXPECT_EQ(data.statusField()->toPlainText().toStdString(),
              "ERROR: Unknown signal data set: Nothing");
    data.show();
    SaveScreenshot(data, QStringLiteral("signal_data_dialog"));
    // The result does not matter: the formula has already changed the map, and the curves are
    // refreshed even after Cancel.
    return int(QDialog::Rejected);
  };
  // The curve of Sig5_1 now plots NewSig: after the dialog it shows the new values.
  curve->GetYSet().SetName("NewSig");
  shown.OnSignals();
  EXPECT_EQ(statusText, "SUCCESS. NewSig has 3 values.");
  // Twice 0.5, 1.5 and 2.5. The curve had only the name changed, so the values must have been
  // fetched by name after the dialog closed.
  EXPECT_EQ(curve->GetYSet().Values(), (std::vector<double>{1, 3, 5}));
}

TEST_F(SignalViewTest, DataDialogRenamesOnEditAndRevertsARefusedName) {
  WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  CSignalDataDlg data(shown.display().map);
  // The list follows the order in which the file first names the signals, 0, 5, 3, so row 1 is
  // signal 5. The curves follow the walk order instead.
  QTableWidgetItem* name = data.signalList()->item(1, 0);
  ASSERT_EQ(name->text(), QStringLiteral("Sig5_1"));
  // Changing the text of the item counts as an edit and goes through the same path as typing.
  name->setText(QStringLiteral("9bad"));
  EXPECT_EQ(name->text(), QStringLiteral("Sig5_1"));
  name->setText(QStringLiteral("Front"));
  // Lets queued work of the dialog run first. The item is then fetched again, because the old
  // pointer may no longer belong to the list.
  QCoreApplication::processEvents();
  EXPECT_NE(shown.display().map.FindSignal("Front"), nullptr);
  EXPECT_EQ(data.signalList()->item(1, 0)->text(), QStringLiteral("Front"));
  // Selected through the model: selectRow would read the application's keyboard modifiers.
  data.signalList()->selectionModel()->select(
      data.signalList()->model()->index(1, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_EQ(data.signalList()->selectionModel()->selectedRows().size(), 1);
  data.ShowDataSet("Front");
  data.OnRemoveSignal();
  EXPECT_EQ(shown.display().map.FindSignal("Front"), nullptr);
  // The set being shown was the one removed, so the dialog must not go on showing it.
  EXPECT_EQ(data.shownName(), "");
  EXPECT_EQ(data.signalList()->rowCount(), 2);
}

TEST_F(SignalViewTest, DisplayOptionsGiveWayToTheFittedWindowAndRefuseAnEmptyOne) {
  WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  const WorldWindow fitted = shown.display().graph.window;
  shown.runDialog = [&](QDialog& dialog) {
    auto& options = dynamic_cast<CDisplayOptionsDlg&>(dialog);
    // The limits cannot be typed while the range is automatic. setText still gets past that, which
    // lets the test put in a value that the fit has to override.
    EXPECT_TRUE(options.numberField(0)->isReadOnly());
    options.numberField(0)->setText(QStringLiteral("-50"));
    options.show();
    SaveScreenshot(options, QStringLiteral("display_options_dialog"));
    options.accept();
    return options.result();
  };
  shown.OnDisplayOptions();
  EXPECT_EQ(shown.display().graph.window, fitted);

  CDisplayOptionsDlg refusing(DisplayOptions::FromGraph(shown.display().graph));
  // Switching the automatic range off opens the fields for typing.
  refusing.autoRangeBox()->click();
  EXPECT_FALSE(refusing.numberField(0)->isReadOnly());
  // Field 0 is Xmin and field 1 is Xmax, so this asks for a window from 5 to 1.
  refusing.numberField(0)->setText(QStringLiteral("5"));
  refusing.numberField(1)->setText(QStringLiteral("1"));
  refusing.accept();
  // A refused accept leaves the dialog open with its fields, which is why the same dialog can be
  // corrected below.
  EXPECT_NE(refusing.result(), QDialog::Accepted);
  EXPECT_EQ(boxes, std::vector<std::string>{"Xmin must be smaller than Xmax."});
  refusing.numberField(1)->setText(QStringLiteral("abc"));
  refusing.accept();
  EXPECT_EQ(boxes.back(), "Please enter a number.");
  refusing.numberField(1)->setText(QStringLiteral("9"));
  refusing.accept();
  EXPECT_EQ(refusing.result(), QDialog::Accepted);
  EXPECT_EQ(refusing.options().window.xmax, 9);
}

TEST_F(SignalViewTest, CurveListAddsRemovesAndAsksOnlyWithCurves) {
  WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  CGraph& graph = shown.display().graph;
  // The dialog works on the view's own graph, so its changes show in the curve count at once.
  CSelectCurveDlg list(&graph, &shown.display().map, shown.Folder());
  EXPECT_EQ(list.list()->count(), 2);
  // Saving needs a selected curve. Removing does not: with nothing selected, the button takes all
  // of them.
  EXPECT_FALSE(list.saveButton()->isEnabled());
  EXPECT_EQ(list.removeButton()->text(), QStringLiteral("Remove all"));

  // Stands in for the curve options dialog, with false for Cancel.
  list.editCurve = [](CKurve&) { return false; };
  list.OnAddNew();
  EXPECT_EQ(graph.GetCurveCount(), 2) << "Cancel takes the new curve back";
  list.editCurve = [](CKurve&) { return true; };
  list.OnAddNew();
  ASSERT_EQ(graph.GetCurveCount(), 3);
  EXPECT_EQ(graph.GetCurve(2)->pointType, 4) << "the hand-out went on past the cancelled one";

  list.list()->setCurrentRow(0);
  EXPECT_TRUE(list.saveButton()->isEnabled());
  EXPECT_EQ(list.removeButton()->text(), QStringLiteral("Remove curve"));
  list.chooseFile = [&](QWidget*, const FileChoice& choice) {
    EXPECT_EQ(choice.title, QStringLiteral("Save curve data as text table."));
    EXPECT_EQ(choice.proposedName, QStringLiteral("Sig3_1_vs_Index"));
    EXPECT_EQ(choice.folder.toStdString(), (dir / "RUN").string());
    return QString::fromStdString((dir / "curve.txt").string());
  };
  list.OnSave();
  // Each line has the X and the Y value, each followed by a blank, and ends in CR-LF. These are
  // the values 0, 10 and 20 of signal 3 over their index.
  EXPECT_EQ(dir.Read("curve.txt"), "0 0 \r\n1 10 \r\n2 20 \r\n");
  // A row is selected again so that the button removes this one curve and does not ask about all.
  list.list()->setCurrentRow(0);
  list.OnRemove();
  EXPECT_EQ(graph.GetCurveCount(), 2);

  int asked = 0;
  list.askYesNo = [&](const QString& question) {
    ++asked;
    EXPECT_EQ(question, QStringLiteral("Remove all curves?"));
    // The first answer is No and the second is Yes.
    return asked > 1;
  };
  // Without a selection the button goes back to removing all curves, which needs the question.
  list.list()->clearSelection();
  list.OnRemove();
  EXPECT_EQ(graph.GetCurveCount(), 2) << "No keeps them";
  list.show();
  SaveScreenshot(list, QStringLiteral("select_curve_dialog"));
  list.OnRemove();
  EXPECT_EQ(graph.GetCurveCount(), 0);
  list.OnRemove();
  EXPECT_EQ(asked, 2) << "nothing to ask about without curves";
}

TEST_F(SignalViewTest, CurveOptionsIndexAgainstASetAndThenReposition) {
  CSignalView& shown = Open("");
  for (int i = 0; i < 5; ++i) shown.display().map.AddRecord("Sig5_1", 5, 3.0 * i, 0, 0, "F", -1);
  CKurve* curve = shown.display().graph.AddCurve();
  // The curve has three points and the set in the map has five, so the two lengths can be told
  // apart below.
  for (int i = 0; i < 3; ++i) {
    curve->GetXSet().Add(i);
    curve->GetYSet().Add(i);
  }
  CCurveOptionsDlg options(curve, &shown.display().map);
  EXPECT_EQ(options.yList()->itemText(0), QStringLiteral("Index"));
  // Y is set to the index before X changes, but the values are taken over only on accept.
  options.yList()->setCurrentText(QStringLiteral("Index"));
  options.xList()->setCurrentText(QStringLiteral("Sig5_1"));
  options.typeList()->setCurrentIndex(6);
  options.descriptionField()->setText(QStringLiteral("five"));
  options.show();
  SaveScreenshot(options, QStringLiteral("curve_options_dialog"));
  // An empty width must stop the accept with a message and leave the dialog usable for the second
  // try.
  options.widthField()->setText(QString());
  options.accept();
  EXPECT_EQ(boxes, std::vector<std::string>{"Please enter an integer."});
  options.widthField()->setText(QStringLiteral("2"));
  options.accept();
  ASSERT_EQ(options.result(), QDialog::Accepted);
  // The index was sized by the old X of three values, so the curve keeps three points although X
  // now has five.
  EXPECT_EQ(curve->GetYSet().Values(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(curve->GetXSet().GetSize(), 5);
  EXPECT_EQ(curve->GetPointCount(), 3);
  EXPECT_EQ(curve->pointType, 6);
  EXPECT_EQ(curve->lineWidth, 2);
  EXPECT_EQ(curve->GetDescription(), "five");
  // Repositioning refreshes the curves from the map, and the index grows to the length of the new
  // X.
  shown.OnReposition();
  EXPECT_EQ(curve->GetYSet().GetSize(), 5);

  CCurveOptionsDlg withoutMap(curve, nullptr);
  // Without a map there is nothing to choose from, so exec has to return at once; entering its
  // event loop would leave the test hanging.
  EXPECT_EQ(withoutMap.exec(), QDialog::Rejected);
}

TEST_F(SignalViewTest, ConfigurationCommandsGoThroughTheirFileDialogs) {
  WriteSignals();
  CSignalView& shown = Open((dir / "RUN" / "COMMAND.DAT").string());
  std::vector<QString> titles;
  // One hook serves both commands and returns the same path, so the load reads what was just
  // saved.
  shown.chooseFile = [&](QWidget*, const FileChoice& choice) {
    titles.push_back(choice.title);
    EXPECT_EQ(choice.defaultSuffix, QStringLiteral("ini"));
    EXPECT_EQ(choice.folder.toStdString(), (dir / "RUN").string());
    return QString::fromStdString((dir / "RUN" / "view.ini").string());
  };
  shown.OnSaveConfiguration();
  ASSERT_TRUE(dir.Exists("RUN/view.ini"));
  // The curves are removed so that the two counted after the load can come only from the file.
  shown.display().graph.RemoveAllCurves();
  shown.OnLoadConfiguration();
  EXPECT_EQ(shown.display().graph.GetCurveCount(), 2);
  // The titles are recorded in order, which shows that each command asked exactly once.
  EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Store display configuration to file"),
                                          QStringLiteral("Load display configuration from file")}));
  EXPECT_EQ(shown.ContextMenu()->actions().size(), 6);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
