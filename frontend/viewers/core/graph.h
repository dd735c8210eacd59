// The two-dimensional plot of the signal view: a world window with frame, axes, grids, numeric
// tick labels, axis labels, curves with lines and markers, and a legend, drawn into any rectangle
// of any GraphCanvas. Ticks and grid lines walk out from 0 in multiples of their steps; the frame
// carries its ticks and labels inside the window. Larger y is higher on the device. Tick labels
// are measured in the canvas's font before they are written: an axis labels every second, fourth,
// fifth, ... big tick where its labels would run together, and a label that would still meet
// another one, or reach beyond the device, is left out (and, as chosen, one too near the frame
// or under a marker).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/rgb.h"
#include "frontend/viewers/core/graph_canvas.h"
#include "frontend/viewers/core/signal_data.h"

namespace lumavert::fe {

// One curve: copies of an X and a Y data set and the style of its line and markers.
class CKurve {
 public:
  CKurve() = default;
  explicit CKurve(std::string name) : name_(std::move(name)) {}

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& GetDescription() const { return description_; }
  void SetDescription(std::string text) { description_ = std::move(text); }
  CSignalData& GetXSet() { return x_; }
  CSignalData& GetYSet() { return y_; }
  const CSignalData& GetXSet() const { return x_; }
  const CSignalData& GetYSet() const { return y_; }

  // Names the curve Y name + "_vs_" + X name and returns that name.
  const std::string& GetTitle();
  // X becomes 0, 1, ... with as many values as Y, named "Index"; then GetTitle.
  void SetXToIndex();
  // Y becomes 0, 1, ... with as many values as X, named "Index"; then GetTitle.
  void SetYToIndex();
  // The raw ranges of X and Y, without offsets and scales.
  void GetRanges(double& xmin, double& xmax, double& ymin, double& ymax) const;
  // The number of points: the smaller of the two counts.
  int GetPointCount() const;
  // Writes "%g %g \r\n" per point (raw values); 0 with the box "Can't create file " + path when
  // the file cannot be written, else 1. The file is written whole under a temporary name.
  int SaveAsText(const std::string& path) const;

  int lineWidth = 1;
  int pointType = 8;
  int pointSize = 10;
  bool fill = true;
  int markerInterval = 1;
  Rgb lineColour{0, 0, 0};
  Rgb pointColour{0, 0, 0};
  Rgb pointFillColour{255, 0, 0};
  double xOffset = 0.0;
  double yOffset = 0.0;
  double xScale = 1.0;
  double yScale = 1.0;

 private:
  std::string name_ = "K1";
  std::string description_ = " ";
  CSignalData x_;
  CSignalData y_;
};

// The names of the point types, entry i for type i.
inline constexpr std::array<const char*, 9> kPointTypeNames = {
    "No points.",   "Simple", "PCross", "XCross", "UpTriangle",
    "DownTriangle", "Square", "Rhombe", "Circle"};

// Chooses the small and the big step for a window of width `range`, so that it holds 4 to 10 big
// steps; a range of 0 leaves both alone.
void NiceTickStep(double range, double& smallStep, double& bigStep);

// One tick or grid line along an axis.
struct ScaleMark {
  double at = 0;
  bool big = false;  // a big tick (with label) or a coarse grid line
  bool operator==(const ScaleMark&) const = default;
};

// At most this many marks of one size along one axis; finer steps are dropped first, so that a
// tiny step cannot stall the drawing.
inline constexpr int kMaxScaleMarks = 2000;

// The ticks of an axis over [low, high] with steps s and B, in drawing order: none unless both
// steps are above 0.
std::vector<ScaleMark> TickMarks(double low, double high, double smallStep, double bigStep);
// The grid lines of an axis over [low, high], in drawing order, without the two edge lines.
std::vector<ScaleMark> GridMarks(double low, double high, double smallStep, double bigStep);

// The label of a big tick: "%.6g" along x, "%+.6g" along y.
std::string TickLabel(double value, bool xAxis);

// Pixels kept free between two neighbouring tick labels.
inline constexpr double kLabelGap = 4;

// Which big ticks of an axis carry a label: every `interval`-th big step counted from `anchor`,
// the big tick where the ticks start their walk (0 when the window holds it, else the big tick
// nearest 0).
struct AxisLabelling {
  double anchor = 0;
  double bigStep = 0;
  int interval = 1;
  bool Labels(double value) const;
};

// The anchor of the labels of an axis over [low, high] with big step `bigStep`.
double LabelAnchor(double low, double high, double bigStep);

// The pixels along its axis that the label of a tick value takes, from its low to its high end.
using LabelExtent = std::function<std::pair<double, double>(double value)>;

// The labelling of the big ticks `bigMarks` (their values, from TickMarks): the first interval of
// 1, 2, 4, 5, 10, 20, 40, 50, ... big steps at which neighbouring labels keep kLabelGap pixels
// between them, or at which a single label is left. A round big step (1, 2, 2.5 or 5 times a
// power of ten) takes only intervals that keep the labels on round values.
AxisLabelling ChooseAxisLabelling(const std::vector<double>& bigMarks, double anchor,
                                  double bigStep, const LabelExtent& extent);

struct WorldWindow {
  double xmin = -1, xmax = 5, ymin = -1, ymax = 1;
  double xSmall = 1, xBig = 10, ySmall = 2, yBig = 20;
  bool operator==(const WorldWindow&) const = default;
};

class CGraph {
 public:
  // With the one curve "K1" through (0, 0), (1, 0.1), (2, 0.2), in the curve's own style.
  CGraph();
  CGraph(const CGraph&) = delete;
  CGraph& operator=(const CGraph&) = delete;

  // Draws the whole plot into the rectangle; returns 1.
  int Draw(GraphCanvas& canvas, int left, int top, int right, int bottom);
  // A short line and one marker in the curve's style, centred in `box`.
  static void DrawCurveSample(GraphCanvas& canvas, const CKurve& curve, const GraphRect& box);

  // The world coordinates of a pixel of the last drawing.
  double PixelToWorldX(int px) const;
  double PixelToWorldY(int py) const;
  // The pixel of a world point in the last drawing's plot (not clipped).
  GraphPoint WorldToPixel(double x, double y) const;

  // Zooms to the window; 0 when either range is empty.
  int SetWorldWindow(double x1, double x2, double y1, double y2);
  bool UndoZoom();
  bool IsZoomed() const { return zoomed_; }
  // Fits the window to the curves (rangeMargin of their span added on each side) when the
  // automatic range option is set; symmetric > 0 makes both axes run from -v to v.
  void AutoRange(int symmetric);
  void AutoTicksX();
  void AutoTicksY();

  // Appends `curve` (a new "K1" when none) with the next style of the hand-out; returns it.
  CKurve* AddCurve(std::unique_ptr<CKurve> curve = nullptr);
  CKurve* GetCurve(int index) const;
  int GetCurveCount() const { return static_cast<int>(curves_.size()); }
  void RemoveAllCurves() { curves_.clear(); }
  // Deletes the curve at `index`; nothing outside the array.
  void RemoveCurve(int index);

  // The plot rectangle of the last drawing.
  const GraphRect& GetPlotRect() const { return plot_; }

  WorldWindow window;
  int tickLength = 5;
  Rgb backgroundColour{255, 255, 255};
  Rgb axesColour{0, 0, 0};
  Rgb coarseGridColour{0, 0, 0};
  Rgb fineGridColour{0, 255, 0};
  Rgb frameColour{0, 0, 0};
  bool noBackground = false;
  bool axes = false;
  bool fineGrid = false;
  bool coarseGrid = true;
  bool frame = true;
  bool legend = false;
  bool autoTicks = true;
  bool autoRange = true;
  bool axisLabels = true;
  std::string xLabel;
  std::string yLabel;
  // Where tick labels may stand. A label keeps `labelInset` pixels inside the plot rectangle
  // when it is 0 or more (else it may reach the device's edge), and with `labelsAvoidMarkers`
  // a label that would lie under a curve's marker is left out: in a plot of points the markers
  // are what is read, and a label drawn over by one cannot be.
  double labelInset = -1;
  bool labelsAvoidMarkers = false;
  // For a plot whose curves outline what the labels name (an aperture about the axes): each y
  // label stands centred on its tick, so that a range symmetric about 0 is labelled alike above
  // and below (a label set on its tick from above loses the top one first), and every label is
  // written after the curves, so that an outline through a tick value does not cross it.
  bool labelsOverCurves = false;
  // The part of the curves' span AutoRange adds on each side.
  double rangeMargin = 0.05;

  static const std::array<Rgb, 27>& ColourTable();

  // The tick labels the last drawing wrote, with their boxes, in the order written.
  const std::vector<std::pair<std::string, GraphRect>>& WrittenLabels() const {
    return labelBoxes_;
  }

 private:
  enum class TickSide { kCentred, kUp, kDown, kLeft, kRight };
  void DrawAxisLabels(GraphCanvas& canvas);
  void DrawGrids(GraphCanvas& canvas);
  void DrawHorizontalLine(GraphCanvas& canvas, double y, TickSide side, Rgb colour);
  void DrawVerticalLine(GraphCanvas& canvas, double x, TickSide side, Rgb colour);
  void DrawTick(GraphCanvas& canvas, GraphPoint p, bool xTick, bool big, TickSide side,
                double value, Rgb colour);
  // Whether a line of a curve passes through the box (pixels).
  bool CrossesCurves(const GraphRect& box) const;
  // How a y label stands against its tick: centred with labelsOverCurves, else on it.
  TextVAlign YLabelAlignment() const {
    return labelsOverCurves ? TextVAlign::kCentre : TextVAlign::kBaseline;
  }
  // The labelling of the x or y ticks of the window shown, measured in the canvas's font.
  AxisLabelling LabelAxis(GraphCanvas& canvas, bool xAxis) const;
  // Whether the label of this box may be written: inside the canvas's bounds and clear of every
  // label written before (the same label in the same place is written again); it is then noted.
  bool ClaimLabelBox(GraphCanvas& canvas, const std::string& label, const GraphRect& box);
  // The boxes of the markers of the last drawing, with labelsAvoidMarkers.
  void CollectMarkerBoxes();
  void DrawCurve(GraphCanvas& canvas, const CKurve& curve);
  // The pixel of point i of the curve, its offsets and scales applied.
  GraphPoint PointPixel(const CKurve& curve, int i) const;
  void DrawLegendEntry(GraphCanvas& canvas, const CKurve& curve, double y);
  // The window made drawable: an empty range widened as AutoRange widens it.
  WorldWindow DrawableWindow() const;

  std::vector<std::unique_ptr<CKurve>> curves_;
  int colourIndex_ = 0;
  int typeIndex_ = 0;
  int sizeIndex_ = 0;
  GraphRect plot_{0, 0, 100, 100};
  WorldWindow shown_;  // the window of the last drawing
  AxisLabelling xLabels_;
  AxisLabelling yLabels_;
  std::vector<std::pair<std::string, GraphRect>> labelBoxes_;  // the labels written so far
  std::vector<GraphRect> markerBoxes_;
  struct PendingLabel {
    std::string text;
    GraphPoint anchor;
    TextHAlign h;
    TextVAlign v;
  };
  std::vector<PendingLabel> pendingLabels_;  // with labelsOverCurves, written after the curves
  WorldWindow saved_;
  bool zoomed_ = false;
};

// Draws the marker of `type` at the pixel (x, y) with size p.
void DrawMarker(GraphCanvas& canvas, int type, int size, bool fill, int x, int y, Rgb pen,
                Rgb fillColour);

// The part of the segment from `a` to `b` inside `box`; false when none is.
bool ClipSegment(GraphPoint& a, GraphPoint& b, const GraphRect& box);

}  // namespace lumavert::fe
