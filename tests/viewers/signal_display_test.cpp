// What the signal view shows and keeps, without a window: default curves, refreshing curves from
// the map, the display options, and the display configuration files.
#include "frontend/viewers/core/signal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/recording_graph_canvas.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::RecordingGraphCanvas;

// Unlike a bare record, the text ends with its line end, so records can be joined directly into a
// file.
std::string Record(int id, double value, double tag1 = 0, double tag2 = 0) {
  char line[80];
  std::snprintf(line, sizeof line, "     %2d    %16.8G      %16.8G   %16.8G\n", id, value, tag1,
                tag2);
  return line;
}

// Collects the texts of message boxes, which would otherwise go to whatever handler was set
// before.
class MessageBoxes {
 public:
  MessageBoxes() {
    previous_ = SetMessageBoxHandler([this](const std::string& t) { texts.push_back(t); });
  }
  // The handler points to this object and must not outlive it.
  ~MessageBoxes() { SetMessageBoxHandler(previous_); }
  std::vector<std::string> texts;

 private:
  MessageBoxHandler previous_;
};

class Display : public ::testing::Test {
 protected:
  // Signal 0 all zeros, signal 5 with 0.5, 1.5, 2.5, signal 3 with three values.
  std::string WriteSignals() {
    // This heading has only two tokens and does not start with a digit, so it is not read as a
    // record.
    std::string text = "     ID         SIGNAL\n";
    for (int i = 0; i < 3; ++i) {
      // Signal 5 gets 0.5, 1.5, 2.5 and signal 3 gets 0, 10, 20. The records are interleaved, so
      // the reader has to sort them by number.
      text += Record(0, 0.0) + Record(5, 0.5 + i, i, 7) + Record(3, 10.0 * i, i, 7);
    }
    dir_.Write("RUN/SIGNALS.DAT", text);
    return (dir_ / "RUN" / "SIGNALS.DAT").string();
  }
  TempDir dir_;
  SignalDisplay display_;
};

TEST_F(Display, OpensWithOneCurvePerSignalThatIsNotAllZero) {
  const std::string path = WriteSignals();
  ASSERT_EQ(display_.LoadSignalFile(SignalsFileOfFolder((dir_ / "RUN").string())), 1);
  display_.CreateDefaultCurves();
  EXPECT_EQ(display_.GetTitle(), "Signals of " + path);
  // A new display already has one curve, with three points; the default curves replace it. Signal
  // 0 gets none because its values are all zero, and the companions get none either.
  ASSERT_EQ(display_.graph.GetCurveCount(), 2);
  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) names.push_back(display_.graph.GetCurve(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Sig3_1_vs_Index", "Sig5_1_vs_Index"}))
      << "in the map's walk order";
  // Signal 3 spans 0 to 20, the widest of the curves, and 5 % of that is added at each end: 0-1
  // and 20+1.
  EXPECT_NEAR(display_.graph.window.ymin, -1, 1e-12);
  EXPECT_NEAR(display_.graph.window.ymax, 21, 1e-12);
  EXPECT_EQ(display_.graph.window.yBig, 2.5) << "fitted ticks";
}

TEST_F(Display, FindsTheSignalsFileWhateverItsCase) {
  dir_.Write("RUN/signals.dat", Record(1, 1));
  EXPECT_EQ(SignalsFileOfFolder((dir_ / "RUN").string()), (dir_ / "RUN" / "signals.dat").string());
  // Where the file system tells case apart, both files are there now and the exact upper-case name
  // wins.
  dir_.Write("RUN/SIGNALS.DAT", Record(1, 1));
  EXPECT_EQ(SignalsFileOfFolder((dir_ / "RUN").string()), (dir_ / "RUN" / "SIGNALS.DAT").string());
  EXPECT_EQ(SignalsFileOfFolder(""), "");
  // A folder that does not exist still gives the usual file name, so that a later attempt to open
  // it has a path to report.
  EXPECT_EQ(SignalsFileOfFolder((dir_ / "NONE").string()),
            (dir_ / "NONE" / "SIGNALS.DAT").string());
}

TEST_F(Display, AFileThatCannotBeOpenedKeepsTheTitleAndLeavesAnEmptyGraph) {
  MessageBoxes boxes;
  EXPECT_EQ(display_.LoadSignalFile((dir_ / "NONE.DAT").string()), 0);
  // With an empty map this only takes away the curve the display started with.
  display_.CreateDefaultCurves();
  EXPECT_EQ(display_.GetTitle(), "");
  EXPECT_EQ(display_.graph.GetCurveCount(), 0);
  // Making the curves adds no second message.
  EXPECT_EQ(boxes.texts.size(), 1u);
}

// Y "Index" and X Sig5_1 for a curve whose X had 3 values: Y is the index of the old X, so the
// curve has 3 points until a refresh sizes Y by the new X.
TEST_F(Display, IndexAxisFollowsTheOtherAxisOnRefresh) {
  for (int i = 0; i < 5; ++i) display_.map.AddRecord("Sig5_1", 5, 10 + i, 0, 0, "F", -1);
  CKurve* curve = display_.graph.GetCurve(0);
  ASSERT_EQ(curve->GetXSet().GetSize(), 3);
  // The Y set is chosen as the index while the old X of three values is still in place, hence 0,
  // 1, 2.
  ChooseCurveData(*curve, display_.map, "Index", "Sig5_1");
  EXPECT_EQ(curve->GetYSet().Values(), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(curve->GetXSet().GetSize(), 5);
  // A curve has as many points as the shorter of its two sets.
  EXPECT_EQ(curve->GetPointCount(), 3);
  EXPECT_EQ(curve->GetName(), "Index_vs_Sig5_1");
  display_.RefreshCurves();
  EXPECT_EQ(curve->GetYSet().Values(), (std::vector<double>{0, 1, 2, 3, 4}));
  // The first name is for Y and the second for X: the unknown one changes nothing, but the known
  // one still takes effect.
  ChooseCurveData(*curve, display_.map, "Nothing", "Index");
  EXPECT_EQ(curve->GetXSet().GetName(), "Index");
  EXPECT_EQ(curve->GetYSet().GetName(), "Index") << "an unknown choice keeps the axis";
}

TEST_F(Display, RefreshCopiesChangedSetsAndKeepsRemovedOnes) {
  display_.map.AddRecord("A", 1, 1, 0, 0, "F", -1);
  display_.map.AddRecord("B", 2, 2, 0, 0, "F", -1);
  display_.CreateDefaultCurves();
  // The curves hold copies of the sets, so neither this change nor the removal below reaches them
  // before the refresh.
  display_.map.FindSignal("A")->SetValue(0, 9);
  display_.map.RemoveSignal("B");
  display_.RefreshCurves();
  std::vector<double> ys;
  for (int i = 0; i < display_.graph.GetCurveCount(); ++i) {
    ys.push_back(display_.graph.GetCurve(i)->GetYSet().GetAt(0));
  }
  // The curves come in the walk order of the map; sorting keeps that order out of this test.
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<double>{2, 9}));
}

TEST_F(Display, StatusReadsTheWorldPointUnderTheMouse) {
  RecordingGraphCanvas canvas;
  // Drawing sets the plot rectangle that the readout converts with, so it has to come first.
  display_.graph.Draw(canvas, 20, 20, 520, 320);
  EXPECT_EQ(display_.PositionText(20, 20), "X:-1 Y:1");
  // This is the middle of the rectangle, (20+520)/2 and (20+320)/2. The window of -1 to 5 and -1
  // to 1 has its middle at 2 and 0.
  EXPECT_EQ(display_.PositionText(270, 170), "X:2 Y:0");
}

TEST(DisplayOptionsRules, WindowMustBeOrderedOnlyWithoutAutomaticRange) {
  CGraph graph;
  DisplayOptions options = DisplayOptions::FromGraph(graph);
  // Equal limits are refused too, not only reversed ones.
  options.window.xmin = options.window.xmax = 3;
  EXPECT_EQ(options.Check(), "") << "fitted anyway";
  options.autoRange = false;
  EXPECT_EQ(options.Check(), "Xmin must be smaller than Xmax.");
  // X is now 1 to 3 and in order, so the check gets as far as Y.
  options.window.xmin = 1;
  options.window.ymin = 2;
  options.window.ymax = -2;
  EXPECT_EQ(options.Check(), "Ymin must be smaller than Ymax.");
  options.window.ymin = -3;
  EXPECT_EQ(options.Check(), "");
}

TEST(DisplayOptionsRules, TypedWindowGivesWayToTheFittedOneWhileAutomatic) {
  SignalDisplay display;
  DisplayOptions options = DisplayOptions::FromGraph(display.graph);
  // The order is xmin, xmax, ymin, ymax and then the four tick values.
  options.window = {100, 200, 300, 400, 1, 2, 3, 4};
  options.legend = true;
  options.xLabel = "turn";
  options.ApplyTo(display.graph);
  display.FitWindow();
  // The starting curve has X values from 0 to 2, and 5 % of that is 0.1 at each end. The typed 100
  // to 200 is lost, while the legend and the label are kept.
  EXPECT_NEAR(display.graph.window.xmin, -0.1, 1e-12);
  EXPECT_NEAR(display.graph.window.xmax, 2.1, 1e-12);
  EXPECT_TRUE(display.graph.legend);
  EXPECT_EQ(display.graph.xLabel, "turn");

  options.autoRange = false;
  options.autoTicks = false;
  options.ApplyTo(display.graph);
  display.FitWindow();
  // With both switches off the fit leaves the limits and the ticks alone.
  EXPECT_EQ(display.graph.window, (WorldWindow{100, 200, 300, 400, 1, 2, 3, 4}));
}

class Configuration : public ::testing::Test {
 protected:
  // Each call writes the same file name, so a test has one configuration file at a time.
  std::string Write(const std::string& text) {
    dir_.Write("c.ini", text);
    return (dir_ / "c.ini").string();
  }
  TempDir dir_;
  SignalDisplay display_;
};

TEST_F(Configuration, NoCurvesKeepsTheWindowFromTheFile) {
  // Loading replaces the contents of the map, so this set must be gone afterwards.
  display_.map.AddRecord("Old", 1, 1, 0, 0, "F", -1);
  ASSERT_TRUE(display_.LoadConfiguration(
      Write("[Display]\nXmin=-3\nXmax=30\nYmin=2\nYmax=4\nXBtick=7\n[CRVS]\nNoOfCurves=0\n")));
  EXPECT_EQ(display_.graph.GetCurveCount(), 0);
  // The four limits and the big X tick come from the file. The keys it lacks keep the values the
  // graph had: 1, 2 and 20.
  EXPECT_EQ(display_.graph.window, (WorldWindow{-3, 30, 2, 4, 1, 7, 2, 20}));
  EXPECT_EQ(display_.map.GetCount(), 0);
}

TEST_F(Configuration, EmptyFileKeepsTheSettingsRoundedAndRemovesEverything) {
  display_.graph.window.xmin = 1.23456789;
  display_.graph.legend = true;
  display_.map.AddRecord("Old", 1, 1, 0, 0, "F", -1);
  ASSERT_TRUE(display_.LoadConfiguration(Write("")));
  // A setting the file lacks is kept, but only to six significant digits.
  EXPECT_EQ(display_.graph.window.xmin, 1.23457);
  EXPECT_TRUE(display_.graph.legend);
  EXPECT_EQ(display_.graph.GetCurveCount(), 0);
  EXPECT_EQ(display_.map.GetCount(), 0);
}

TEST_F(Configuration, CurveOfUnknownSetsHasNoPointsAndIndexTitle) {
  ASSERT_TRUE(display_.LoadConfiguration(
      Write("[CRVS]\nNoOfCurves=1\n[Curve0]\nName=Whatever\nXSet=Gone\nYSet=Lost\n")));
  ASSERT_EQ(display_.graph.GetCurveCount(), 1);
  const CKurve& curve = *display_.graph.GetCurve(0);
  // The name is made from the sets in use, and the one in the file is not taken over. Neither set
  // is found, so both axes become Index and neither has a length to give the other.
  EXPECT_EQ(curve.GetName(), "Index_vs_Index");
  EXPECT_EQ(curve.GetPointCount(), 0);
  // Keys missing from a curve's section have defaults of their own, which differ from those of a
  // newly added curve: that one is saved with PointWid=10 and PType=7.
  EXPECT_EQ(curve.pointSize, 1);
  EXPECT_EQ(curve.pointType, 1);
  EXPECT_EQ(curve.pointFillColour, (Rgb{255, 255, 255}));
  EXPECT_TRUE(curve.fill);
}

TEST_F(Configuration, ADamagedCountCannotRunAway) {
  ASSERT_TRUE(display_.LoadConfiguration(
      Write("[SIGS]\nNoOfSignals=2000000000\n[CRVS]\nNoOfCurves=2000000000\n")));
  // The bound is loose on purpose of the check: it matters that the load ends without making two
  // billion curves.
  EXPECT_LE(display_.graph.GetCurveCount(), 4);
}

TEST_F(Configuration, UnreadableAndUnwritableFilesAreReported) {
  MessageBoxes boxes;
  const std::string missing = (dir_ / "none.ini").string();
  display_.graph.window.xmin = 2;
  EXPECT_FALSE(display_.LoadConfiguration(missing));
  // A failed load must leave the graph as it was.
  EXPECT_EQ(display_.graph.window.xmin, 2);
  // The folder "no" does not exist, so the file cannot be created in it.
  const std::string unwritable = (dir_ / "no" / "c.ini").string();
  EXPECT_FALSE(display_.SaveConfiguration(unwritable));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't open file " + missing,
                                                   "Can't create file " + unwritable}));
}

TEST_F(Configuration, SavingReplacesTheFileWithTheKeysInOrder) {
  // The file already has content, which shows whether saving rewrites it or merges into it.
  Write("[Other]\nStale=1\n");
  display_.map.AddRecord("Sig5_1", 5, 1, 0, 0, "C:/run/SIGNALS.DAT", -1);
  ASSERT_EQ(display_.map.GenerateByExpression("NewSig = Sig5_1 * 2"), 1);
  // Takes away the curve the display started with, so that the new one is saved as Curve0.
  display_.graph.RemoveAllCurves();
  CKurve* curve = display_.graph.AddCurve();
  ChooseCurveData(*curve, display_.map, "NewSig", "Index");
  ASSERT_TRUE(display_.SaveConfiguration((dir_ / "c.ini").string()));
  const std::string text = dir_.Read("c.ini");
  EXPECT_EQ(text.find("Stale"), std::string::npos);
  // One unbroken piece of text is searched for, which checks the order of the keys as well. The
  // map holds six sets, but the companions are not counted or saved. A formula contains "="
  // itself, so only the first one in a line can end the key.
  EXPECT_NE(text.find("[SIGS]\nNoOfSignals=2\n[Signal0]\nSigName=Sig5_1\n"
                      "SigFile=C:/run/SIGNALS.DAT\nSigExpr=\nSigID=5\n[Signal1]\nSigName=NewSig\n"
                      "SigFile=\nSigExpr=NewSig=Sig5_1*2\nSigID=-1\n[CRVS]\nNoOfCurves=1\n"
                      "[Curve0]\nName=NewSig_vs_Index\nDescr= \nXSet=Index\nYSet=NewSig\n"
                      "LineWid=1\nLineCol=RGB(0,0,0)\nPointWid=10\nPFill=1\n"
                      "PFillCol=RGB(255,255,255)\nPType=7\n"),
            std::string::npos)
      << text;
}

TEST(DataDialogTexts, RowsOriginsAndHints) {
  CSignalMap map;
  map.AddRecord("Sig5_1", 5, 0.25, 1, 2, "/run/SIGNALS.DAT", -1);
  map.AddRecord("Sig5_1", 5, 1e-7, 1, 2, "/run/SIGNALS.DAT", -1);
  ASSERT_EQ(map.GenerateByExpression("N = Sig5_1*2"), 1);
  const std::vector<DataSetRow> rows = DataSetRows(map);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "5");
  EXPECT_EQ(rows[0].origin, "/run/SIGNALS.DAT");
  // A computed set has the number -1, which is shown as a blank.
  EXPECT_EQ(rows[1].id, " ");
  EXPECT_EQ(rows[1].origin, "N=Sig5_1*2");
  // The columns are position, value, TAG1 and TAG2.
  EXPECT_EQ(ValueRows(map, "Sig5_1"), (std::vector<std::vector<std::string>>{
                                          {"0", "0.25", "1", "2"}, {"1", "1E-07", "1", "2"}}));
  EXPECT_TRUE(ValueRows(map, "Tag1ofSig5_1").empty()) << "a companion has no companions";
  EXPECT_EQ(OriginText(*map.FindSignal("N")), "Signal generated by N=Sig5_1*2");
  EXPECT_EQ(OriginText(*map.FindSignal("Sig5_1")), "Signal loaded from /run/SIGNALS.DAT");
  EXPECT_EQ(ExpressionHint(""),
            "Generate new signal by an expression like  NewSig = Sig1_1 + Sig2_1");
  EXPECT_EQ(ExpressionHint("x"),
            "Change the signal values by changing the right hand part of the expression");
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
