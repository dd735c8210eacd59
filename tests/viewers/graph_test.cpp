// The graph: tick steps, fitting and zooming the window, the style hand-out, tick and grid
// positions, curve tables, and what a drawing puts where (through a recording canvas).
#include "frontend/viewers/core/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/base/core/message_box.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/recording_graph_canvas.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::RecordedShape;
using testing::RecordingGraphCanvas;

struct StepCase {
  const char* name;
  double range;
  double small, big;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class NiceSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(NiceSteps, PutFourToTenBigStepsInTheWindow) {
  double small = -7, big = -9;
  NiceTickStep(GetParam().range, small, big);
  EXPECT_DOUBLE_EQ(small, GetParam().small);
  EXPECT_DOUBLE_EQ(big, GetParam().big);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NiceSteps,
    ::testing::Values(StepCase{"Six", 6, 0.1, 1}, StepCase{"Two", 2, 0.05, 0.25},
                      StepCase{"Twelve", 12, 0.2, 2}, StepCase{"Half", 0.5, 0.01, 0.1},
                      StepCase{"MinusSix", -6, 0.1, 1}, StepCase{"Three", 3, 0.1, 0.5},
                      StepCase{"NineThousand", 9000, 400, 2000},
                      StepCase{"OneAndAHalfMillionth", 1.5e-6, 2e-8, 2e-7},
                      StepCase{"ZeroKeepsTheSteps", 0, -7, -9}),
    [](const auto& info) { return std::string(info.param.name); });

CKurve* AddPoints(CGraph& graph, const std::vector<double>& x, const std::vector<double>& y) {
  CKurve* curve = graph.AddCurve();
  for (const double v : x) curve->GetXSet().Add(v);
  for (const double v : y) curve->GetYSet().Add(v);
  return curve;
}

struct RangeCase {
  const char* name;
  std::vector<std::vector<double>> curves;  // x values, y values, x values, y values, ...
  int symmetric;
  WorldWindow expected;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class FittedWindow : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FittedWindow, CoversTheCurvesWithFivePercentMargin) {
  CGraph graph;
  graph.RemoveAllCurves();
  const auto& curves = GetParam().curves;
  for (std::size_t i = 0; i + 1 < curves.size(); i += 2) AddPoints(graph, curves[i], curves[i + 1]);
  graph.AutoRange(GetParam().symmetric);
  const WorldWindow& w = graph.window;
  const WorldWindow& e = GetParam().expected;
  EXPECT_NEAR(w.xmin, e.xmin, 1e-12);
  EXPECT_NEAR(w.xmax, e.xmax, 1e-12);
  EXPECT_NEAR(w.ymin, e.ymin, 1e-12);
  EXPECT_NEAR(w.ymax, e.ymax, 1e-12);
  EXPECT_EQ(w.xSmall, 1) << "the steps stay";
}

INSTANTIATE_TEST_SUITE_P(
    Curves, FittedWindow,
    ::testing::Values(
        RangeCase{"SinglePoint", {{3}, {7}}, 0, {1.9, 4.1, 5.9, 8.1}},
        RangeCase{"SinglePointSymmetric", {{3}, {7}}, 1, {-8.1, 8.1, -8.1, 8.1}},
        RangeCase{"TwoCurvesWiden", {{0, 10}, {1, 2}, {-10, 0}, {0, 0}}, 0, {-11, 11, -0.1, 2.1}},
        RangeCase{"NoCurvesWidenTheWindow", {}, 0, {-1.3, 5.3, -1.1, 1.1}},
        // A meridional fan: x is rounding noise; it takes y's span about 0.
        RangeCase{"XNoiseOfAFan", {{1e-15, -2e-15, 3e-16}, {-8, 0, 8}}, 0, {-8.8, 8.8, -8.8, 8.8}},
        // Noise about 5 keeps its centre; a spread of 1e-3 at 10 is shown as it is.
        RangeCase{"YNoiseAboutFive", {{0, 10}, {5 + 1e-14, 5}}, 0, {-0.5, 10.5, -0.5, 10.5}},
        RangeCase{"SmallButReadable", {{0, 10}, {5, 5.001}}, 0, {-0.5, 10.5, 4.99995, 5.00105}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FittedWindow, OffLeavesTheWindowAlone) {
  CGraph graph;
  graph.autoRange = false;
  graph.AutoRange(0);
  EXPECT_EQ(graph.window, WorldWindow{});
}

TEST(Zoom, SavesTheFirstWindowAndUndoesOnce) {
  CGraph graph;
  EXPECT_EQ(graph.SetWorldWindow(1, 1, 0, 2), 0);
  EXPECT_FALSE(graph.IsZoomed());
  ASSERT_EQ(graph.SetWorldWindow(4, 2, 3, 1), 1);
  EXPECT_EQ(graph.window.xmin, 2);
  EXPECT_EQ(graph.window.xmax, 4);
  EXPECT_EQ(graph.window.ymin, 1);
  EXPECT_EQ(graph.window.ymax, 3);
  EXPECT_DOUBLE_EQ(graph.window.xBig, 0.25) << "ticks follow the window";
  ASSERT_EQ(graph.SetWorldWindow(0, 10, 0, 10), 1);
  EXPECT_TRUE(graph.UndoZoom());
  EXPECT_EQ(graph.window, WorldWindow{});
  EXPECT_FALSE(graph.UndoZoom());
}

struct HandOutCase {
  int nth;  // 1 for the first curve added to a new graph
  int type;
  Rgb fill;
  int size;
};

void PrintTo(const HandOutCase& c, std::ostream* os) { *os << "curve " << c.nth; }

class HandOut : public ::testing::TestWithParam<HandOutCase> {};

TEST_P(HandOut, GivesEachNewCurveTheNextStyle) {
  CGraph graph;
  CKurve* curve = nullptr;
  for (int i = 0; i < GetParam().nth; ++i) {
    if (i % 3 == 2) graph.RemoveAllCurves();  // the hand-out goes on all the same
    curve = graph.AddCurve();
  }
  EXPECT_EQ(curve->pointType, GetParam().type);
  EXPECT_EQ(curve->pointFillColour, GetParam().fill);
  EXPECT_EQ(curve->pointSize, GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Curves, HandOut,
                         ::testing::Values(HandOutCase{1, 7, {255, 255, 255}, 10},
                                           HandOutCase{2, 6, {255, 255, 255}, 10},
                                           HandOutCase{7, 1, {255, 255, 255}, 10},
                                           HandOutCase{8, 8, {170, 255, 255}, 20},
                                           HandOutCase{9, 7, {170, 255, 255}, 20},
                                           HandOutCase{16, 8, {85, 255, 255}, 20},
                                           HandOutCase{24, 8, {255, 170, 255}, 20}),
                         [](const auto& info) { return "Curve" + std::to_string(info.param.nth); });

TEST(ColourTable, RunsFromWhiteToDarkGrey) {
  EXPECT_EQ(CGraph::ColourTable()[0], (Rgb{255, 255, 255}));
  EXPECT_EQ(CGraph::ColourTable()[1], (Rgb{170, 255, 255}));
  EXPECT_EQ(CGraph::ColourTable()[26], (Rgb{85, 85, 85}));
}

std::vector<ScaleMark> Marks(std::initializer_list<std::pair<double, bool>> list) {
  std::vector<ScaleMark> marks;
  for (const auto& [at, big] : list) marks.push_back({at, big});
  return marks;
}

TEST(ScaleMarks, NewGraphWalksOutFromZero) {
  const WorldWindow w;
  EXPECT_EQ(TickMarks(w.xmin, w.xmax, w.xSmall, w.xBig), Marks({{0, false},
                                                                {0, true},
                                                                {0, false},
                                                                {1, false},
                                                                {2, false},
                                                                {3, false},
                                                                {4, false},
                                                                {0, false},
                                                                {1, false},
                                                                {2, false},
                                                                {3, false},
                                                                {4, false},
                                                                {0, true},
                                                                {0, false}}));
  EXPECT_EQ(TickMarks(w.ymin, w.ymax, w.ySmall, w.yBig),
            Marks({{0, false}, {0, true}, {0, false}, {0, false}, {0, true}, {0, false}}));
  EXPECT_EQ(GridMarks(w.xmin, w.xmax, w.xSmall, w.xBig),
            Marks({{0, true}, {1, false}, {2, false}, {3, false}, {4, false}, {0, true}}));
}

TEST(ScaleMarks, WindowBesideZeroStartsAtTheFirstMultiple) {
  EXPECT_EQ(TickMarks(2.5, 4.5, 0.5, 1),
            Marks({{3, false}, {3, true}, {3, false}, {3.5, false}, {4, true}, {4, false}}));
  EXPECT_EQ(GridMarks(-4.5, -2.5, 0.5, 1),
            Marks({{-3, false}, {-3, true}, {-3.5, false}, {-4, true}}));
}

TEST(ScaleMarks, TinyStepsAreDroppedNotWalked) {
  const std::vector<ScaleMark> coarse = TickMarks(0, 1, 1e-7, 0.25);
  EXPECT_EQ(coarse, Marks({{0, true}, {0.25, true}, {0.5, true}, {0.75, true}}));
  EXPECT_TRUE(TickMarks(0, 1, 1e-12, 1e-11).empty());
  EXPECT_TRUE(GridMarks(1e20, 1e20 + 1e6, 1, 10).empty());
  EXPECT_TRUE(TickMarks(-1, 1, 0, 1).empty());
  EXPECT_TRUE(TickMarks(-1, 1, 1, -1).empty());
}

TEST(Curve, TitleAndIndexAxes) {
  CKurve curve;
  curve.GetYSet().SetName("Sig5_1");
  for (const double v : {4.0, 5.0, 6.0}) curve.GetYSet().Add(v);
  curve.GetXSet().SetName("Index");
  EXPECT_EQ(curve.GetTitle(), "Sig5_1_vs_Index");
  EXPECT_EQ(curve.GetName(), "Sig5_1_vs_Index");
  curve.SetXToIndex();
  EXPECT_EQ(curve.GetXSet().Values(), (std::vector<double>{0, 1, 2}));
  double x0, x1, y0, y1;
  curve.GetRanges(x0, x1, y0, y1);
  EXPECT_EQ(std::vector<double>({x0, x1, y0, y1}), (std::vector<double>{0, 2, 4, 6}));
}

TEST(Curve, SavesRawPointsAsATextTable) {
  lumavert::testing::TempDir dir;
  CKurve curve;
  curve.GetXSet().Add(0);
  curve.GetXSet().Add(1);
  curve.GetXSet().Add(9);
  curve.GetYSet().Add(2.5);
  curve.GetYSet().Add(3);
  curve.xScale = 10;
  curve.yOffset = 1;
  ASSERT_EQ(curve.SaveAsText((dir / "k.txt").string()), 1);
  EXPECT_EQ(dir.Read("k.txt"), "0 2.5 \r\n1 3 \r\n");

  std::vector<std::string> boxes;
  const auto previous = SetMessageBoxHandler([&](const std::string& t) { boxes.push_back(t); });
  const std::string bad = (dir / "missing" / "k.txt").string();
  EXPECT_EQ(curve.SaveAsText(bad), 0);
  SetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, std::vector<std::string>{"Can't create file " + bad});
}

TEST(Drawing, NewGraphShowsFrameGridAndLabelsAtZero) {
  CGraph graph;
  RecordingGraphCanvas canvas;
  EXPECT_EQ(graph.Draw(canvas, 10, 20, 610, 420), 1);
  EXPECT_EQ(graph.GetPlotRect(), (GraphRect{10, 20, 610, 420}));
  const std::vector<std::string> texts = canvas.TextsOnly();
  // Frame: at Xmin and Xmax the y labels +0, at Ymin and Ymax the x labels 0; each twice, as
  // both sides of zero draw their big tick there.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0"), 4);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 4);
  EXPECT_EQ(texts.size(), 8u);
  // The background first, then the coarse grid line at x = 0 (pixel 110).
  ASSERT_GE(canvas.shapes.size(), 2u);
  EXPECT_EQ(canvas.shapes[0].kind, RecordedShape::kRectangle);
  EXPECT_EQ(canvas.shapes[1].points, (std::vector<GraphPoint>{{110, 420}, {110, 20}}));
  EXPECT_EQ(graph.PixelToWorldX(10), -1);
  EXPECT_EQ(graph.PixelToWorldY(20), 1);
  EXPECT_EQ(graph.PixelToWorldX(610), 5);
  EXPECT_EQ(graph.PixelToWorldY(420), -1);
  // Three markers of K1 (circles), a line of two segments.
  EXPECT_EQ(canvas.Clipped(RecordedShape::kEllipse).size(), 3u);
  EXPECT_EQ(canvas.Clipped(RecordedShape::kLine).size(), 2u);
}

TEST(Drawing, LegendTakesOneLinePerCurveBelowThePlot) {
  CGraph graph;
  graph.RemoveAllCurves();
  graph.legend = true;
  for (int i = 0; i < 3; ++i) AddPoints(graph, {0, 1}, {0, 1})->SetName("C" + std::to_string(i));
  RecordingGraphCanvas canvas(16);
  graph.Draw(canvas, 0, 0, 300, 300);
  EXPECT_EQ(graph.GetPlotRect().bottom, 252);
  std::vector<double> tops;
  for (const auto& t : canvas.texts) {
    if (t.text.rfind("C", 0) == 0) {
      tops.push_back(t.anchor.y);
      EXPECT_EQ(t.anchor.x, 300 / 15 + 3);
      EXPECT_EQ(t.text, t.text.substr(0, 2) + "  ") << "name, blank, description";
    }
  }
  EXPECT_EQ(tops, (std::vector<double>{252, 268, 284}));
}

TEST(Drawing, TickLabelsCarryTheirFormats) {
  CGraph graph;
  graph.autoTicks = false;
  graph.window = {0, 1, -1, 1, 0.05, 0.25, 0.1, 0.5};
  RecordingGraphCanvas canvas;
  graph.Draw(canvas, 0, 0, 400, 400);
  const std::vector<std::string> texts = canvas.TextsOnly();
  for (const char* label : {"0.25", "0.5", "0.75", "+0", "+0.5", "-0.5"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
  }
}

// The frame's x labels run along its top and bottom lines; y labels that would fall on them are
// left out, the others stay.
TEST(Drawing, FrameLeavesOutYLabelsOverItsXLabels) {
  CGraph graph;
  graph.autoTicks = false;
  graph.window = {0, 1, 0, 1, 0.05, 0.25, 0.05, 0.25};
  RecordingGraphCanvas canvas(16);
  graph.Draw(canvas, 0, 0, 400, 400);
  std::vector<std::string> texts = canvas.TextsOnly();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0.25"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0.75"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 2);

  graph.frame = false;
  graph.axes = true;
  RecordingGraphCanvas axes(16);
  graph.Draw(axes, 0, 0, 400, 400);
  texts = axes.TextsOnly();
  // Where the axes cross, the x axis's "0" alone names the origin.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0"), 0) << "no +0 written over the 0";
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "+0.25"), 1) << "the other y labels stay";
}

// ---- Tick labels that never run together ----

struct IntervalCase {
  const char* name;
  double low, high, bigStep;
  double pixels;     // the axis's length in pixels
  double charWidth;  // pixels per character of a label
  int interval;
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class LabelIntervals : public ::testing::TestWithParam<IntervalCase> {};

// The labels of an x axis centred on their ticks, each character charWidth wide.
TEST_P(LabelIntervals, AreTheFirstRoundOneWhoseLabelsStandApart) {
  const IntervalCase& c = GetParam();
  std::vector<double> big;
  for (const ScaleMark& mark : TickMarks(c.low, c.high, c.bigStep / 5, c.bigStep)) {
    if (mark.big) big.push_back(mark.at);
  }
  const LabelExtent extent = [&](double value) {
    const double centre = (value - c.low) / (c.high - c.low) * c.pixels;
    const double half = 0.5 * c.charWidth * static_cast<double>(TickLabel(value, true).size());
    return std::pair{centre - half, centre + half};
  };
  const double anchor = LabelAnchor(c.low, c.high, c.bigStep);
  const AxisLabelling labelling = ChooseAxisLabelling(big, anchor, c.bigStep, extent);
  EXPECT_EQ(labelling.interval, c.interval);
  int shown = 0;
  for (const double v : big) shown += labelling.Labels(v) ? 1 : 0;
  EXPECT_GE(shown, 1) << "the anchor keeps its label";
  EXPECT_TRUE(labelling.Labels(anchor));
}

INSTANTIATE_TEST_SUITE_P(
    Axes, LabelIntervals,
    ::testing::Values(
        // 0, 1, ..., 10 on 400 pixels: 40 pixels apart, labels 6 to 12 wide.
        IntervalCase{"RoomForEveryLabel", -0.5, 10.5, 1, 440, 6, 1},
        // Labels "-1e-15" ... 2e-16 apart on 400 pixels (31 px): 4e-16 and 8e-16 are no round
        // steps, 1e-15 (154 px) is.
        IntervalCase{"NoiseOfAFanOnItsOwnScale", -1.3e-15, 1.3e-15, 2e-16, 400, 7, 5},
        // 0.25 apart at 30 px with labels "-0.75" 35 wide: every second (0.5) is 60 px apart.
        IntervalCase{"QuarterStepsHalved", -1.05, 1.05, 0.25, 252, 7, 2},
        // "100.001" ... 0.001 apart at 17 px, 49 px wide: 0.002 is too close, 0.004 no round
        // step, 0.005 (83 px) leaves room.
        IntervalCase{"LongLabelsBesideZero", 100.0005, 100.0095, 0.001, 150, 7, 5},
        // Huge values: "2e+300" ... 48 px wide, 0.2e301 apart at 40 px: 4e300 is no round step.
        IntervalCase{"HugeValues", -1.1e301, 1.1e301, 2e300, 440, 8, 5},
        // A user's step of 0.3 is no round step: any interval of the ladder is taken.
        IntervalCase{"UsersStep", 0, 3.05, 0.3, 100, 7, 4},
        // Twenty pixels for the whole axis: one label, the anchor's (every tenth step of 2).
        IntervalCase{"NoRoomButForOne", -10.5, 10.5, 2, 20, 7, 10}),
    [](const auto& info) { return std::string(info.param.name); });

struct LabelWindow {
  const char* name;
  WorldWindow window;
};

const LabelWindow kLabelWindows[] = {
    {"Ordinary", {-10, 10, -1, 1, 1, 5, 0.1, 0.5}},
    {"FanNoise", {-1.2e-15, 1.4e-15, -8.8, 8.8, 2e-17, 2e-16, 0.5, 2.5}},
    {"LongLabels", {100.001, 100.009, -1.234e-15, 1.234e-15, 1e-4, 1e-3, 1e-17, 1e-16}},
    {"Huge", {-3e300, 9e300, 1e299, 4e299, 2e299, 1e300, 1e298, 5e298}},
    {"FineSteps", {0, 1, 0, 1, 0.002, 0.01, 0.002, 0.01}},
};

void PrintTo(const LabelWindow& w, std::ostream* os) { *os << w.name; }

enum class LabelLines { kFrame, kAxes };

using LabelCase = std::tuple<LabelWindow, int, LabelLines>;  // window, plot size, lines

class TickLabels : public ::testing::TestWithParam<LabelCase> {};

// Whatever the window, the plot's size and the lines that carry the labels, no two labels share
// a pixel and none reaches beyond the device, which leaves a margin of 20 pixels around the plot
// as the signal view does; in a framed plot of some size each axis keeps labels.
TEST_P(TickLabels, NeverOverlapNorLeaveTheDevice) {
  const auto& [labelWindow, size, lines] = GetParam();
  CGraph graph;
  graph.autoTicks = false;
  graph.window = labelWindow.window;
  graph.frame = lines == LabelLines::kFrame;
  graph.axes = lines == LabelLines::kAxes;
  graph.noBackground = true;
  RecordingGraphCanvas canvas(13);
  const int margin = 20;
  const int width = size, height = size * 3 / 4;
  canvas.bounds = GraphRect{0, 0, double(width + 2 * margin), double(height + 2 * margin)};
  graph.Draw(canvas, margin, margin, margin + width, margin + height);
  const std::vector<GraphRect> boxes = canvas.TextBoxes();
  int xLabels = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const auto& t = canvas.texts[i];
    xLabels += t.h == TextHAlign::kCentre ? 1 : 0;
    EXPECT_GE(boxes[i].left, canvas.bounds->left) << t.text;
    EXPECT_LE(boxes[i].right, canvas.bounds->right) << t.text;
    EXPECT_GE(boxes[i].top, canvas.bounds->top) << t.text;
    EXPECT_LE(boxes[i].bottom, canvas.bounds->bottom) << t.text;
    for (std::size_t j = 0; j < i; ++j) {
      if (canvas.texts[j].text == t.text && boxes[j] == boxes[i]) continue;  // written again
      const bool apart = boxes[i].right <= boxes[j].left || boxes[j].right <= boxes[i].left ||
                         boxes[i].bottom <= boxes[j].top || boxes[j].bottom <= boxes[i].top;
      EXPECT_TRUE(apart) << '"' << t.text << "\" meets \"" << canvas.texts[j].text << '"';
    }
  }
  // The frame always carries labels; axes only where they cross the window, with room beside.
  if (size >= 300 && lines == LabelLines::kFrame) {
    EXPECT_GE(xLabels, 1) << "x labels";
    EXPECT_GE(static_cast<int>(boxes.size()) - xLabels, 1) << "y labels";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TickLabels,
    ::testing::Combine(::testing::ValuesIn(kLabelWindows), ::testing::Values(60, 150, 345, 1200),
                       ::testing::Values(LabelLines::kFrame, LabelLines::kAxes)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             std::to_string(std::get<1>(info.param)) +
             (std::get<2>(info.param) == LabelLines::kFrame ? "_Frame" : "_Axes");
    });

// Makes `hits` red-dot markers without a line and adds the aperture's circle of `radius` as the
// hits graph draws it (30 points, the last on the first), the axes through the origin, no frame.
void AddApertureOutline(CGraph& graph, CKurve& hits, double radius) {
  hits.lineWidth = 0;
  hits.pointType = 8;
  hits.pointSize = 5;
  CKurve& rim = *graph.AddCurve();
  for (int k = 0; k < 30; ++k) {
    const double angle = k * 2.0 * 3.141592653589793 / 29;
    rim.GetXSet().Add(radius * std::sin(angle));
    rim.GetYSet().Add(radius * std::cos(angle));
  }
  rim.pointType = 0;
  graph.axes = true;
  graph.frame = false;
}

// A plot of points like the ray hits on a surface: a ring of hits at the rim of the aperture,
// hits along both axes and the aperture's circle, the axes through the origin. Chosen so, the
// tick labels keep clear of every marker and of the frame, and each axis keeps labels; left to
// the defaults, the outer labels stand under the rim's markers and against the frame.
struct PointPlot {
  CGraph graph;
  RecordingGraphCanvas canvas{13};

  explicit PointPlot(bool clearLabels) {
    graph.RemoveAllCurves();
    CKurve& hits = *graph.AddCurve();
    const auto add = [&hits](double x, double y) {
      hits.GetXSet().Add(x);
      hits.GetYSet().Add(y);
    };
    for (int k = 0; k < 72; ++k) {
      const double angle = k * 2.0 * 3.141592653589793 / 72;
      add(19.5 * std::cos(angle), 19.5 * std::sin(angle));
    }
    for (int k = -18; k <= 18; k += 3) {
      add(k, 0.6);
      add(-0.6, k);
    }
    AddApertureOutline(graph, hits, 20);
    if (clearLabels) {
      graph.labelInset = kLabelGap;
      graph.labelsAvoidMarkers = true;
    }
    graph.AutoRange(0);
    graph.AutoTicksX();
    graph.AutoTicksY();
    canvas.bounds = GraphRect{0, 0, 345, 345};
    graph.Draw(canvas, 1, 1, 342, 342);
  }
  // The marker boxes drawn (the filled circles of the hits).
  std::vector<GraphRect> Markers() const {
    std::vector<GraphRect> boxes;
    for (const RecordedShape& s : canvas.Clipped(RecordedShape::kEllipse)) {
      boxes.push_back({s.points[0].x, s.points[0].y, s.points[1].x, s.points[1].y});
    }
    return boxes;
  }
  // How many labels meet a marker, and how many come nearer the frame than kLabelGap.
  std::pair<int, int> Faults() {
    const GraphRect& plot = graph.GetPlotRect();
    int underMarkers = 0, againstFrame = 0;
    const std::vector<GraphRect> markers = Markers();
    for (const GraphRect& box : canvas.TextBoxes()) {
      for (const GraphRect& marker : markers) {
        if (box.left < marker.right && marker.left < box.right && box.top < marker.bottom &&
            marker.top < box.bottom) {
          ++underMarkers;
          break;
        }
      }
      if (box.left < plot.left + kLabelGap || box.right > plot.right - kLabelGap ||
          box.top < plot.top + kLabelGap || box.bottom > plot.bottom - kLabelGap) {
        ++againstFrame;
      }
    }
    return {underMarkers, againstFrame};
  }
};

TEST(TickLabels, OfAPlotOfPointsStayClearOfTheMarkersAndTheFrame) {
  PointPlot clear(true);
  ASSERT_EQ(clear.Markers().size(), 72u + 26u);
  EXPECT_EQ(clear.Faults(), std::make_pair(0, 0));
  int xLabels = 0, yLabels = 0;
  for (const auto& t : clear.canvas.texts) (t.h == TextHAlign::kCentre ? xLabels : yLabels)++;
  EXPECT_GE(xLabels, 3);
  EXPECT_GE(yLabels, 2);

  PointPlot plain(false);
  const auto [underMarkers, againstFrame] = plain.Faults();
  EXPECT_GT(underMarkers + againstFrame, 0) << "the defaults leave labels where they fall";
}

// Thinned labels keep to the ticks' round values: 0.25 steps on a short axis are labelled at
// 0 and every half.
TEST(TickLabels, ThinnedLabelsStayOnRoundValues) {
  CGraph graph;
  graph.autoTicks = false;
  graph.window = {-1.05, 1.05, -1, 1, 0.05, 0.25, 0.1, 0.5};
  RecordingGraphCanvas canvas(16);
  graph.Draw(canvas, 0, 0, 250, 300);
  std::vector<std::string> xLabels;
  for (const auto& t : canvas.texts) {
    if (t.h == TextHAlign::kCentre) xLabels.push_back(t.text);
  }
  std::sort(xLabels.begin(), xLabels.end());
  xLabels.erase(std::unique(xLabels.begin(), xLabels.end()), xLabels.end());
  EXPECT_EQ(xLabels, (std::vector<std::string>{"-0.5", "-1", "0", "0.5", "1"}));
}

TEST(Drawing, PointsAreTheShorterAxisAndStyleOptionsHold) {
  CGraph graph;
  graph.RemoveAllCurves();
  CKurve* curve = AddPoints(graph, {0, 1, 2, 3, 4}, {0, 1, 2});
  curve->pointType = 6;
  graph.AutoRange(0);
  RecordingGraphCanvas canvas;
  graph.Draw(canvas, 0, 0, 500, 500);
  EXPECT_EQ(canvas.Clipped(RecordedShape::kPolygon).size(), 3u);
  EXPECT_EQ(canvas.Clipped(RecordedShape::kLine).size(), 2u);

  curve->lineWidth = 0;
  RecordingGraphCanvas markersOnly;
  graph.Draw(markersOnly, 0, 0, 500, 500);
  EXPECT_EQ(markersOnly.Clipped(RecordedShape::kLine).size(), 0u);
  EXPECT_EQ(markersOnly.Clipped(RecordedShape::kPolygon).size(), 3u);

  curve->lineWidth = 1;
  curve->pointType = 0;
  RecordingGraphCanvas lineOnly;
  graph.Draw(lineOnly, 0, 0, 500, 500);
  EXPECT_EQ(lineOnly.Clipped(RecordedShape::kLine).size(), 2u);
  EXPECT_EQ(lineOnly.Clipped(RecordedShape::kPolygon).size(), 0u);
}

TEST(Drawing, FarPointsAreClippedToThePlot) {
  CGraph graph;
  graph.RemoveAllCurves();
  graph.autoRange = false;
  graph.window = {-1, 1, -1, 1, 0.1, 1, 0.1, 1};
  AddPoints(graph, {0, 1e9, 0, 0.5}, {0, 1e9, -1e300, 0.5});
  RecordingGraphCanvas canvas;
  graph.Draw(canvas, 0, 0, 200, 100);
  const GraphRect plot = graph.GetPlotRect();
  const auto lines = canvas.Clipped(RecordedShape::kLine);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    for (const GraphPoint& p : line.points) EXPECT_TRUE(plot.Contains(p)) << p.x << "," << p.y;
  }
  EXPECT_EQ(canvas.Clipped(RecordedShape::kPolygon).size(), 2u) << "the far points have none";
}

TEST(Drawing, EmptyWindowIsWidenedBeforeDrawing) {
  CGraph graph;
  graph.autoRange = false;
  graph.window.xmin = graph.window.xmax = 2;
  graph.window.ymin = graph.window.ymax = 3;
  RecordingGraphCanvas canvas;
  graph.Draw(canvas, 0, 0, 100, 100);
  EXPECT_EQ(graph.PixelToWorldX(0), 1);
  EXPECT_EQ(graph.PixelToWorldX(100), 3);
  EXPECT_EQ(graph.PixelToWorldY(0), 4);
  for (const auto& shape : canvas.shapes) {
    for (const GraphPoint& p : shape.points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

struct MarkerCase {
  int type;
  bool fill;
  RecordedShape::Kind kind;
  std::size_t shapes;
  std::vector<GraphPoint> first;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "type " << c.type; }

class Markers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, HaveTheirShapes) {
  RecordingGraphCanvas canvas;
  DrawMarker(canvas, GetParam().type, 10, GetParam().fill, 50, 60, {1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(canvas.shapes.size(), GetParam().shapes);
  if (canvas.shapes.empty()) return;
  EXPECT_EQ(canvas.shapes[0].kind, GetParam().kind);
  EXPECT_EQ(canvas.shapes[0].points, GetParam().first);
  EXPECT_EQ(canvas.shapes[0].fill.has_value(), GetParam().fill &&
                                                   GetParam().kind != RecordedShape::kLine &&
                                                   GetParam().kind != RecordedShape::kPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Types, Markers,
    ::testing::Values(
        MarkerCase{0, true, RecordedShape::kLine, 0, {}},
        MarkerCase{1, true, RecordedShape::kPixel, 1, {{50, 60}}},
        MarkerCase{2, true, RecordedShape::kLine, 4, {{50, 55}, {50, 65}}},
        MarkerCase{3, false, RecordedShape::kLine, 4, {{45, 55}, {55, 65}}},
        MarkerCase{4, true, RecordedShape::kPolygon, 1, {{50, 56}, {45, 64}, {55, 64}}},
        MarkerCase{5, false, RecordedShape::kPolygon, 1, {{50, 64}, {45, 56}, {55, 56}}},
        MarkerCase{6, true, RecordedShape::kPolygon, 1, {{47, 57}, {47, 63}, {53, 63}, {53, 57}}},
        MarkerCase{7, true, RecordedShape::kPolygon, 1, {{50, 55}, {45, 60}, {50, 65}, {55, 60}}},
        MarkerCase{8, false, RecordedShape::kEllipse, 1, {{45, 55}, {55, 65}}},
        MarkerCase{9, true, RecordedShape::kLine, 0, {}}),
    [](const auto& info) {
      return "Type" + std::to_string(info.param.type) + (info.param.fill ? "Filled" : "Open");
    });

// The graph of the hits on a surface of aperture radius 10: no hits, the aperture's circle about
// the axes, the range fitted about it and symmetric about the origin, as the hits dialog sets it.
// Every text the canvas gets is noted with the number of shapes drawn before it.
class ApertureLabels : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  class OrderCanvas : public testing::RecordingGraphCanvas {
   public:
    void Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) override {
      shapesBefore.push_back(shapes.size());
      RecordingGraphCanvas::Text(text, anchor, h, v);
    }
    std::vector<std::size_t> shapesBefore;
  };

  void DrawAperture() {
    AddApertureOutline(graph, *graph.AddCurve(), 10);
    graph.labelInset = 2 * graph.tickLength;
    graph.labelsAvoidMarkers = true;
    graph.labelsOverCurves = true;
    graph.AutoRange(1);
    graph.AutoTicksX();
    graph.AutoTicksY();
    const auto [width, height] = GetParam();
    canvas.bounds = GraphRect{0, 0, double(width), double(height)};
    graph.Draw(canvas, 1, 1, width - 3, height - 3);
  }
  // The y labels (anchored at the y axis's ticks, away from the x axis), as written.
  std::vector<std::string> YLabels() const {
    const GraphPoint origin = graph.WorldToPixel(0, 0);
    const double reach = graph.tickLength + 0.5;
    std::vector<std::string> labels;
    for (const auto& t : canvas.texts) {
      if (std::fabs(t.anchor.x - origin.x) <= reach && std::fabs(t.anchor.y - origin.y) > reach) {
        labels.push_back(t.text);
      }
    }
    return labels;
  }

  CGraph graph;
  OrderCanvas canvas;
};

// Each y label above the axis has its twin below it, and every label is written after the
// aperture's outline, so that the circle through the radius's ticks crosses none of them.
TEST_P(ApertureLabels, AreAlikeAboveAndBelowAndWrittenOverTheOutline) {
  DrawAperture();
  const std::vector<std::string> labels = YLabels();
  ASSERT_FALSE(labels.empty());

  for (const std::string& label : labels) {
    ASSERT_TRUE(label[0] == '+' || label[0] == '-') << label;
    const std::string twin = (label[0] == '+' ? "-" : "+") + label.substr(1);
    EXPECT_NE(std::find(labels.begin(), labels.end(), twin), labels.end())
        << label << " has no " << twin;
  }
  std::size_t lastCurve = 0;
  for (std::size_t i = 0; i < canvas.shapes.size(); ++i) {
    if (canvas.shapes[i].clipped) lastCurve = i + 1;
  }
  ASSERT_GT(lastCurve, 0u);
  for (std::size_t i = 0; i < canvas.texts.size(); ++i) {
    EXPECT_GE(canvas.shapesBefore[i], lastCurve) << canvas.texts[i].text << " under the outline";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ApertureLabels,
                         ::testing::Values(std::pair{345, 345}, std::pair{300, 220},
                                           std::pair{500, 400}, std::pair{260, 480},
                                           std::pair{496, 472}, std::pair{700, 520}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
