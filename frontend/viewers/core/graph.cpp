/*
 * Draws curves over a labelled world window on a GraphCanvas and chooses the ranges, steps and
 * labels for it. AutoRange takes the window from the curves, AutoTicksX and AutoTicksY derive the
 * steps, and Draw puts the result on the canvas. Draw sets shown_ and plot_ first, because
 * WorldToPixel reads them for the grid, ticks, labels and curves alike. Tick labels claim their
 * boxes one after another against markers and earlier labels, so the drawing order decides which
 * label wins. Labels that go over the curves wait in pendingLabels_ until the curves are drawn.
 */
#include "frontend/viewers/core/graph.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/text_file.h"

namespace lumavert::fe {

namespace {

// The point types AddCurve hands out in turn, from the circle (8) to the single pixel (1); a full
// round gives eight curves of one fill colour that differ in shape.
constexpr std::array<int, 8> kPointTypeCycle = {8, 7, 6, 5, 4, 3, 2, 1};
constexpr std::array<int, 4> kPointSizes = {10, 20, 30, 40};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr std::size_t kMaxLabelLength = 31;
// The relative step of the labels' six significant digits ("%.6g").
constexpr double kLabelResolution = 1e-5;

// Replaces the old values: a count of 3 leaves 0, 1, 2. Callers pass the size of the other data
// set so that both have the same length.
void MakeIndex(CSignalData& data, int count) {
  data.RemoveAll();
  for (int i = 0; i < count; ++i) data.Add(i);
  data.SetName("Index");
}

// The marks of one side of 0 (direction +1 or -1), walked as the ticks and the grid walk: first
// from the start m against the direction while inside, then outwards in big steps with the small
// ones between. Ticks put a small mark at each big step's place too and always walk back from m;
// the grid walks back only when the whole window lies on this side.
void WalkSide(double low, double high, double s, double big, int dir, bool ticks, bool withSmall,
              std::vector<ScaleMark>& marks) {
  // When 0 is outside the window on this side, the walk starts at the first big multiple inside
  // it: low 3.3 with big steps of 2 gives ceil(1.65) * 2 = 4. With small steps of 0.4 the walk
  // back then marks 4 and 3.6 and stops before 3.2.
  const bool beyondZero = dir > 0 ? low > 0 : high < 0;
  const double m0 = !beyondZero ? 0.0
                    : dir > 0   ? std::ceil(low / big) * big
                                : std::floor(high / big) * big;
  const auto insideBack = [&](double p) { return dir > 0 ? p > low : p < high; };
  if (withSmall && (ticks || beyondZero)) {
    // Each place is computed from the start, not added up, so rounding does not pile up. The bound
    // on k ends the loop even when a step is too small to change p.
    for (int k = 0; k <= kMaxScaleMarks; ++k) {
      const double p = m0 - dir * k * s;
      if (!insideBack(p)) break;
      marks.push_back({p, false});
    }
  }
  for (int j = 0; j <= kMaxScaleMarks; ++j) {
    const double m = m0 + dir * j * big;
    // The test is strict, so the far edge gets no mark: 0 to 10 in steps of 2 gives 0, 2, 4, 6 and
    // 8.
    if (dir > 0 ? !(m < high) : !(m > low)) break;
    marks.push_back({m, true});
    if (!withSmall) continue;
    // Small marks end at the next big mark or the window's edge, whichever comes first.
    const double limit = dir > 0 ? std::min(m + big, high) : std::max(m - big, low);
    for (int k = ticks ? 0 : 1; k <= kMaxScaleMarks; ++k) {
      const double p = m + dir * k * s;
      if (dir > 0 ? !(p < limit) : !(p > limit)) break;
      marks.push_back({p, false});
    }
  }
}

std::vector<ScaleMark> Walk(double low, double high, double s, double big, bool ticks) {
  std::vector<ScaleMark> marks;
  if (!(s > 0) || !(big > 0) || !std::isfinite(low) || !std::isfinite(high)) return marks;
  const double width = high - low;
  // Negated so that a quotient that is NaN also gives no marks. Too many big marks empty the
  // scale, while too many small ones are left out below and the big ones stay.
  if (!(width / big <= kMaxScaleMarks)) return marks;
  const bool withSmall = width / s <= kMaxScaleMarks;
  // A window across 0 is walked on both sides from 0, so the mark at 0 occurs in both halves and
  // callers must expect duplicates.
  if (high > 0) WalkSide(low, high, s, big, +1, ticks, withSmall, marks);
  if (low < 0) WalkSide(low, high, s, big, -1, ticks, withSmall, marks);
  return marks;
}

double Truncated(double v) { return std::trunc(v); }

// Whether a step is 1, 2, 2.5 or 5 times a power of ten.
bool IsRoundStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return false;
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  // 10 is in the list because rounding in log10 can put the exponent one too low, which gives a
  // power of ten the mantissa 10 instead of 1.
  for (const double round : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (std::fabs(mantissa - round) <= 1e-9 * round) return true;
  }
  return false;
}

// The ladder of label intervals: 1, 2, 4, 5, 10, 20, 40, 50, 100, ...
long long NextInterval(long long interval) {
  long long decade = 1;
  while (interval >= 10 * decade) decade *= 10;
  // The leading digit picks the next rung: 40 has decade 10 and digit 4 and gives 50; 50 has digit
  // 5 and gives 100. The interval must be at least 1.
  const long long mantissa = interval / decade;
  if (mantissa == 1) return 2 * decade;
  if (mantissa == 2) return 4 * decade;
  if (mantissa == 4) return 5 * decade;
  return 10 * decade;
}

// Boxes that merely share an edge do not overlap.
bool Overlap(const GraphRect& a, const GraphRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Stores the title in name_ as well as returning it, which is why SetXToIndex and SetYToIndex call
// it and drop the result. The y name comes first, and a name given to the curve by other means is
// overwritten.
const std::string& CKurve::GetTitle() {
  name_ = y_.GetName() + "_vs_" + x_.GetName();
  return name_;
}

void CKurve::SetXToIndex() {
  MakeIndex(x_, y_.GetSize());
  GetTitle();
}

void CKurve::SetYToIndex() {
  MakeIndex(y_, x_.GetSize());
  GetTitle();
}

void CKurve::GetRanges(double& xmin, double& xmax, double& ymin, double& ymax) const {
  x_.GetMinMax(xmin, xmax);
  y_.GetMinMax(ymin, ymax);
}

// The two data sets may differ in length; values without a partner are neither drawn nor saved.
int CKurve::GetPointCount() const { return std::min(x_.GetSize(), y_.GetSize()); }

// Writes the stored values, without the scale and offset that PointPixel applies for drawing.
// Returns 1 when written and 0 after the message box.
int CKurve::SaveAsText(const std::string& path) const {
  std::vector<std::string> lines;
  for (int i = 0; i < GetPointCount(); ++i) {
    lines.push_back(FormatC("%g %g \r", x_.GetAt(i), y_.GetAt(i)));
  }
  if (!WriteTextLinesAtomically(path, lines)) {
    ShowMessageBox("Can't create file " + path);
    return 0;
  }
  return 1;
}

// Reduces the range to m times a power of ten and picks the steps by m, which gives from 4 to 10
// big steps. A range of 30 has m = 3 and gets big steps of 5 and small ones of 1. A range that is
// zero, infinite or NaN leaves both steps as they were.
void NiceTickStep(double range, double& smallStep, double& bigStep) {
  const double r = std::fabs(range);
  if (!(r > 0) || !std::isfinite(r)) return;
  int e = static_cast<int>(std::floor(std::log10(r)));
  double m = r / std::pow(10.0, e);
  // Rounding in log10 or pow can leave m just outside 1 to 10; one shift brings it back, and the
  // exponent must move with it.
  if (m >= 10) {
    m /= 10;
    ++e;
  } else if (m < 1) {
    m *= 10;
    --e;
  }
  const double decade = std::pow(10.0, e);
  if (m < 1.7) {
    bigStep = 0.2 * decade;
    smallStep = 0.1 * bigStep;
  } else if (m < 2.5) {
    bigStep = 0.25 * decade;
    smallStep = 0.2 * bigStep;
  } else if (m < 5) {
    bigStep = 0.5 * decade;
    smallStep = 0.2 * bigStep;
  } else if (m < 8) {
    bigStep = decade;
    smallStep = 0.1 * bigStep;
  } else {
    bigStep = 2 * decade;
    smallStep = 0.2 * bigStep;
  }
}

std::vector<ScaleMark> TickMarks(double low, double high, double smallStep, double bigStep) {
  return Walk(low, high, smallStep, bigStep, true);
}

std::vector<ScaleMark> GridMarks(double low, double high, double smallStep, double bigStep) {
  return Walk(low, high, smallStep, bigStep, false);
}

// y labels carry their sign and x labels only a minus: 0.5 is "0.5" on the x axis and "+0.5" on
// the y axis.
std::string TickLabel(double value, bool xAxis) {
  std::string label = FormatC(xAxis ? "%.6g" : "%+.6g", value);
  if (label.size() > kMaxLabelLength) label.resize(kMaxLabelLength);
  return label;
}

// Counts big steps from the anchor: with anchor 0, steps of 5 and interval 2, the value 10 is 2
// steps away and labelled, 5 is 1 step away and not. Rounding to the nearest count absorbs the
// error in the mark's position.
bool AxisLabelling::Labels(double value) const {
  if (interval <= 1) return true;
  const double steps = (value - anchor) / bigStep;
  // Keeps llround within its range; a step of 0, which gives infinity or NaN, also ends here and
  // labels the value.
  if (!std::isfinite(steps) || std::fabs(steps) > 1e15) return true;
  return std::llround(steps) % interval == 0;
}

// Must match the start of WalkSide, so that the anchor falls on a big mark and thinning counts
// from a tick that exists.
double LabelAnchor(double low, double high, double bigStep) {
  if (!(bigStep > 0)) return 0;
  if (low > 0) return std::ceil(low / bigStep) * bigStep;
  if (high < 0) return std::floor(high / bigStep) * bigStep;
  return 0;
}

// Tries growing intervals until the labels that remain stand at least kLabelGap apart, measured in
// pixels through `extent`. It needs the final scale and font, so Draw calls it after placing the
// plot.
AxisLabelling ChooseAxisLabelling(const std::vector<double>& bigMarks, double anchor,
                                  double bigStep, const LabelExtent& extent) {
  AxisLabelling labelling{anchor, bigStep, 1};
  if (!(bigStep > 0)) return labelling;
  std::vector<double> values = bigMarks;
  std::sort(values.begin(), values.end());
  // The mark at 0 can come twice; left in, its label would seem to run into itself.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::vector<std::pair<double, double>> spans;
  spans.reserve(values.size());
  for (const double v : values) {
    const auto [a, b] = extent(v);
    spans.push_back({std::min(a, b), std::max(a, b)});
  }
  const bool round = IsRoundStep(bigStep);
  for (long long k = 1; k <= static_cast<long long>(values.size()); k = NextInterval(k)) {
    // Keeps the labelled values round: with a big step of 0.2 the intervals 2 and 4 would label
    // every 0.4 or 0.8 and are passed over, while 5 labels every 1.
    if (round && !IsRoundStep(static_cast<double>(k) * bigStep)) continue;
    labelling.interval = static_cast<int>(k);
    std::vector<std::pair<double, double>> shown;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (labelling.Labels(values[i])) shown.push_back(spans[i]);
    }
    if (shown.size() <= 1) return labelling;
    // On the y axis pixels fall as values rise, so the spans are put in pixel order before
    // neighbours are compared.
    std::sort(shown.begin(), shown.end());
    bool apart = true;
    for (std::size_t i = 1; i < shown.size() && apart; ++i) {
      apart = shown[i].first - shown[i - 1].second >= kLabelGap;
    }
    if (apart) return labelling;
  }
  // Every interval up to the number of ticks leaves more than one label that runs into another:
  // only the anchor keeps its label.
  labelling.interval = static_cast<int>(std::min<std::size_t>(values.size() + 1, 1u << 30));
  return labelling;
}

bool ClipSegment(GraphPoint& a, GraphPoint& b, const GraphRect& box) {
  // Liang-Barsky: the parameter interval of the segment inside each pair of edges.
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (!std::isfinite(p[i]) || !std::isfinite(q[i])) return false;
    // The segment runs parallel to this edge: it is either wholly outside or not limited by it,
    // and dividing by p would fail.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  // Both new ends are measured from the old start, which the next line overwrites.
  const GraphPoint start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

void DrawMarker(GraphCanvas& canvas, int type, int size, bool fill, int x, int y, Rgb pen,
                Rgb fillColour) {
  // Whole pixels throughout: size 10 gives h = 5, k = trunc(4.495) = 4 and q = 3. The triangle of
  // type 4 then reaches 4 pixels up and down and 5 to each side.
  const int h = size / 2;
  const GraphPen outline{pen, 1};
  const Rgb* inside = fill ? &fillColour : nullptr;
  const auto at = [](int px, int py) { return GraphPoint{double(px), double(py)}; };
  // One stroke drawn point to point; the cross shapes pass through the centre again to reach their
  // second arm. Lines have no inside, so types 1 to 3 ignore `fill`.
  const auto polyline = [&](std::initializer_list<GraphPoint> points) {
    const GraphPoint* p = points.begin();
    for (std::size_t i = 1; i < points.size(); ++i) canvas.Line(p[i - 1], p[i], outline);
  };
  const auto polygon = [&](std::initializer_list<GraphPoint> corners) {
    canvas.Polygon(std::span<const GraphPoint>(corners.begin(), corners.size()), outline, inside);
  };
  const int k = static_cast<int>(0.899 * h);
  const int q = size / 3;
  switch (type) {
    case 1:
      canvas.Pixel(at(x, y), pen);
      break;
    case 2:
      polyline({at(x, y - h), at(x, y + h), at(x, y), at(x - h, y), at(x + h, y)});
      break;
    case 3:
      polyline({at(x - h, y - h), at(x + h, y + h), at(x, y), at(x + h, y - h), at(x - h, y + h)});
      break;
    case 4:
      polygon({at(x, y - k), at(x - h, y + k), at(x + h, y + k)});
      break;
    case 5:
      polygon({at(x, y + k), at(x - h, y - k), at(x + h, y - k)});
      break;
    case 6:
      polygon({at(x - q, y - q), at(x - q, y + q), at(x + q, y + q), at(x + q, y - q)});
      break;
    case 7:
      polygon({at(x, y - h), at(x - h, y), at(x, y + h), at(x + h, y)});
      break;
    case 8:
      canvas.Ellipse({double(x - h), double(y - h), double(x + h), double(y + h)}, outline, inside);
      break;
    default:
      break;
  }
}

// A new graph starts with a sample curve of three points. It bypasses AddCurve, so it keeps
// CKurve's default look and does not advance the marker cycle.
CGraph::CGraph() {
  auto first = std::make_unique<CKurve>();
  for (const double x : {0.0, 1.0, 2.0}) {
    first->GetXSet().Add(x);
    first->GetYSet().Add(0.1 * x);
  }
  curves_.push_back(std::move(first));
}

const std::array<Rgb, 27>& CGraph::ColourTable() {
  static const std::array<Rgb, 27> table = [] {
    std::array<Rgb, 27> colours{};
    for (int i = 0; i < 27; ++i) {
      // The index is read as three base-3 digits, one for each channel, each taking 85 off 255.
      // Index 0 is white, 5 gives (85, 170, 255), and 26 is the darkest, (85, 85, 85).
      const int a = i % 3, b = (i / 3) % 3, c = i / 9;
      colours[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(255 - 85 * a),
                                              static_cast<std::uint8_t>(255 - 85 * b),
                                              static_cast<std::uint8_t>(255 - 85 * c)};
    }
    return colours;
  }();
  return table;
}

// Takes ownership and overwrites the curve's marker type, size and fill colour; null adds an empty
// curve. The returned pointer survives later additions, since the list holds pointers, but not the
// curve's removal.
CKurve* CGraph::AddCurve(std::unique_ptr<CKurve> curve) {
  if (curve == nullptr) curve = std::make_unique<CKurve>();
  typeIndex_ = (typeIndex_ + 1) % static_cast<int>(kPointTypeCycle.size());
  // After a full round of shapes the fill colour moves on. A size still at its smallest goes from
  // 10 to 20 here, and later rounds leave it.
  if (typeIndex_ == 0) {
    colourIndex_ = (colourIndex_ + 1) % 27;
    if (sizeIndex_ == 0) sizeIndex_ = 1;
  }
  curve->pointFillColour = ColourTable()[static_cast<std::size_t>(colourIndex_)];
  curve->pointType = kPointTypeCycle[static_cast<std::size_t>(typeIndex_)];
  curve->pointSize = kPointSizes[static_cast<std::size_t>(sizeIndex_)];
  curves_.push_back(std::move(curve));
  return curves_.back().get();
}

CKurve* CGraph::GetCurve(int index) const {
  if (index < 0 || index >= GetCurveCount()) return nullptr;
  return curves_[static_cast<std::size_t>(index)].get();
}

// Destroys the curve and moves later ones down by one index. The marker cycle does not step back,
// so the next curve still gets a new look.
void CGraph::RemoveCurve(int index) {
  if (index < 0 || index >= GetCurveCount()) return;
  curves_.erase(curves_.begin() + index);
}

void CGraph::AutoTicksX() {
  if (!curves_.empty() && autoTicks) {
    NiceTickStep(window.xmax - window.xmin, window.xSmall, window.xBig);
  }
}

void CGraph::AutoTicksY() {
  if (!curves_.empty() && autoTicks) {
    NiceTickStep(window.ymax - window.ymin, window.ySmall, window.yBig);
  }
}

void CGraph::AutoRange(int symmetric) {
  if (!autoRange) return;
  WorldWindow& w = window;
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    double x0, x1, y0, y1;
    curves_[i]->GetRanges(x0, x1, y0, y1);
    // The first curve replaces the old range; merging with it would keep the window from ever
    // shrinking.
    if (i == 0) {
      w.xmin = x0, w.xmax = x1, w.ymin = y0, w.ymax = y1;
      continue;
    }
    w.xmin = std::min(w.xmin, x0), w.xmax = std::max(w.xmax, x1);
    w.ymin = std::min(w.ymin, y0), w.ymax = std::max(w.ymax, y1);
  }
  // With rangeMargin 0.1, a range of 0 to 10 becomes -1 to 11. A flat range at 5 is first opened
  // to 4 to 6 and then becomes 3.8 to 6.2.
  const auto widen = [this](double& low, double& high) {
    double d = high - low;
    if (d == 0) {
      high = low + 1;
      low = low - 1;
      d = 2;
    }
    low -= rangeMargin * d;
    high += rangeMargin * d;
  };
  // The labels show six digits: a spread below their last digit at the graph's largest value is
  // rounding noise (the x of a meridional fan's hits), which would be drawn across the whole plot.
  // Such an axis takes the other axis's span, symmetric about its centre (about 0 when the centre
  // is noise too).
  const double largest =
      std::max({std::fabs(w.xmin), std::fabs(w.xmax), std::fabs(w.ymin), std::fabs(w.ymax)});
  const double resolution = kLabelResolution * largest;
  // A flat axis has width 0 and counts as noise too, even when all values are 0 and the resolution
  // is 0.
  const bool xNoise = w.xmax - w.xmin <= resolution;
  const bool yNoise = w.ymax - w.ymin <= resolution;
  const auto centreOn = [resolution](double& low, double& high, double halfSpan) {
    double centre = 0.5 * (low + high);
    if (std::fabs(centre) <= resolution) centre = 0.0;
    low = centre - halfSpan;
    high = centre + halfSpan;
  };
  // Needs one axis with a real span to borrow from. When both are noise or neither is, each is
  // widened by itself.
  if (xNoise != yNoise) {
    double& low = xNoise ? w.ymin : w.xmin;
    double& high = xNoise ? w.ymax : w.xmax;
    // Widened before the half span is taken, so the noisy axis inherits the margin. With y from -5
    // to 5, margin 0.1 and x within 1e-9 of 0, both axes end at -6 to 6.
    widen(low, high);
    const double half = 0.5 * (high - low);
    if (xNoise) {
      centreOn(w.xmin, w.xmax, half);
    } else {
      centreOn(w.ymin, w.ymax, half);
    }
  } else {
    widen(w.xmin, w.xmax);
    widen(w.ymin, w.ymax);
  }
  // Gives both axes one range about 0, set by the largest bound: x from -1 to 3 with y from 0 to 2
  // makes both -3 to 3.
  if (symmetric > 0) {
    const double v =
        std::max({std::fabs(w.xmin), std::fabs(w.xmax), std::fabs(w.ymin), std::fabs(w.ymax)});
    w.xmin = w.ymin = -v;
    w.xmax = w.ymax = v;
  }
}

// Takes the corners in either order; a window without width or height is refused with 0 and
// changes nothing.
int CGraph::SetWorldWindow(double x1, double x2, double y1, double y2) {
  if (x1 == x2 || y1 == y2) return 0;
  // Saved at the first zoom only, so UndoZoom goes back past all nested zooms at once. The saved
  // window holds the tick steps too, so undoing needs no new ones.
  if (!zoomed_) {
    saved_ = window;
    zoomed_ = true;
  }
  window.xmin = std::min(x1, x2), window.xmax = std::max(x1, x2);
  window.ymin = std::min(y1, y2), window.ymax = std::max(y1, y2);
  AutoTicksX();
  AutoTicksY();
  return 1;
}

bool CGraph::UndoZoom() {
  if (!zoomed_) return false;
  window = saved_;
  zoomed_ = false;
  return true;
}

// Opens a flat axis by 1 on each side in a copy, so that the pixel conversions do not divide by 0
// and `window` keeps its values.
WorldWindow CGraph::DrawableWindow() const {
  WorldWindow w = window;
  if (w.xmin == w.xmax) w.xmin -= 1, w.xmax += 1;
  if (w.ymin == w.ymax) w.ymin -= 1, w.ymax += 1;
  return w;
}

// Uses the window and rectangle of the current Draw. With 0 to 10 across pixels 100 to 300, x =
// 2.5 falls on 150; y is measured from ymax because pixels grow downwards.
GraphPoint CGraph::WorldToPixel(double x, double y) const {
  const WorldWindow& w = shown_;
  return {Truncated((x - w.xmin) / (w.xmax - w.xmin) * (plot_.right - plot_.left) + plot_.left),
          Truncated((w.ymax - y) / (w.ymax - w.ymin) * (plot_.bottom - plot_.top) + plot_.top)};
}

// Reads the present window, not the one last drawn, with the rectangle of the last Draw. A
// rectangle without width gives the left edge's value.
double CGraph::PixelToWorldX(int px) const {
  const WorldWindow w = DrawableWindow();
  if (plot_.right == plot_.left) return w.xmin;
  return w.xmin + (w.xmax - w.xmin) * (px - plot_.left) / (plot_.right - plot_.left);
}

double CGraph::PixelToWorldY(int py) const {
  const WorldWindow w = DrawableWindow();
  if (plot_.bottom == plot_.top) return w.ymax;
  return w.ymax + (w.ymin - w.ymax) * (py - plot_.top) / (plot_.bottom - plot_.top);
}

int CGraph::Draw(GraphCanvas& canvas, int left, int top, int right, int bottom) {
  shown_ = DrawableWindow();
  const int h = canvas.TextHeight("Legend");
  // The legend takes one text line for each curve from the bottom of the rectangle, and the plot
  // gets the rest.
  const int plotBottom = legend ? bottom - h * GetCurveCount() : bottom;
  plot_ = {double(left), double(top), double(right), double(plotBottom)};
  if (!noBackground) {
    const Rgb fill = canvas.IsPrinter() ? kWhite : backgroundColour;
    canvas.Rectangle(plot_, {kBlack, 1}, &fill);
  }
  // Chosen once for each axis, after shown_ and plot_ are set, so that the axis line and both
  // frame lines leave out the same labels.
  xLabels_ = LabelAxis(canvas, true);
  yLabels_ = LabelAxis(canvas, false);
  labelBoxes_.clear();
  pendingLabels_.clear();
  // Must come before the first tick, because ClaimLabelBox tests labels against these boxes.
  CollectMarkerBoxes();
  if (axisLabels) DrawAxisLabels(canvas);
  DrawGrids(canvas);
  const WorldWindow& w = shown_;
  // The axes come before the frame, so their labels claim space first and a frame label that would
  // overlap one is dropped.
  if (axes) {
    if (w.xmin <= 0 && 0 <= w.xmax) DrawVerticalLine(canvas, 0, TickSide::kCentred, axesColour);
    if (w.ymin <= 0 && 0 <= w.ymax) DrawHorizontalLine(canvas, 0, TickSide::kCentred, axesColour);
  }
  if (frame) {
    DrawVerticalLine(canvas, w.xmin, TickSide::kRight, frameColour);
    DrawVerticalLine(canvas, w.xmax, TickSide::kLeft, frameColour);
    DrawHorizontalLine(canvas, w.ymin, TickSide::kUp, frameColour);
    DrawHorizontalLine(canvas, w.ymax, TickSide::kDown, frameColour);
  }
  // Line segments are already cut to the plot; the clip also cuts markers whose centre is inside
  // but whose edge reaches out.
  canvas.SetClip(&plot_);
  for (const auto& curve : curves_) DrawCurve(canvas, *curve);
  canvas.SetClip(nullptr);
  const Rgb fill = canvas.IsPrinter() ? kWhite : backgroundColour;
  // Written after the curves and with the clip lifted, so that the lines do not run through them.
  // Their boxes were claimed during DrawTick, so no test is needed here.
  for (const PendingLabel& label : pendingLabels_) {
    if (noBackground) {
      canvas.Text(label.text, label.anchor, label.h, label.v);
    } else {
      canvas.TextOnFill(label.text, label.anchor, label.h, label.v, fill);
    }
  }
  pendingLabels_.clear();
  if (legend) {
    for (int i = 0; i < GetCurveCount(); ++i)
      DrawLegendEntry(canvas, *GetCurve(i), plotBottom + i * h);
  }
  return 1;
}

AxisLabelling CGraph::LabelAxis(GraphCanvas& canvas, bool xAxis) const {
  const WorldWindow& w = shown_;
  const double low = xAxis ? w.xmin : w.ymin;
  const double high = xAxis ? w.xmax : w.ymax;
  const double bigStep = xAxis ? w.xBig : w.yBig;
  std::vector<double> bigMarks;
  for (const ScaleMark& mark : TickMarks(low, high, xAxis ? w.xSmall : w.ySmall, bigStep)) {
    if (mark.big) bigMarks.push_back(mark.at);
  }
  // Measures a label where DrawTick would align it; only the direction along the axis counts, so
  // the other coordinate is 0 or ignored.
  const LabelExtent extent = [&](double value) -> std::pair<double, double> {
    const std::string label = TickLabel(value, xAxis);
    if (xAxis) {
      const GraphRect box = canvas.TextBox(label, {WorldToPixel(value, w.ymin).x, 0},
                                           TextHAlign::kCentre, TextVAlign::kTop);
      return {box.left, box.right};
    }
    const GraphRect box = canvas.TextBox(label, {0, WorldToPixel(w.xmin, value).y},
                                         TextHAlign::kRight, YLabelAlignment());
    return {box.top, box.bottom};
  };
  return ChooseAxisLabelling(bigMarks, LabelAnchor(low, high, bigStep), bigStep, extent);
}

void CGraph::CollectMarkerBoxes() {
  markerBoxes_.clear();
  if (!labelsAvoidMarkers) return;
  for (const auto& curve : curves_) {
    // Interval 0 means no markers and would also keep the loop below from advancing.
    if (curve->markerInterval == 0 || curve->pointType == 0) continue;
    // The marker's half size and its outline's pixel.
    const double reach = curve->pointSize / 2 + 1;
    // The same steps and the same inside test as in DrawCurve, so each box belongs to a marker
    // that is really drawn.
    for (int i = 0; i < curve->GetPointCount(); i += std::abs(curve->markerInterval)) {
      const GraphPoint p = PointPixel(*curve, i);
      if (!plot_.Contains(p)) continue;
      markerBoxes_.push_back({p.x - reach, p.y - reach, p.x + reach, p.y + reach});
    }
  }
}

// Grants a label its place or refuses it; a refused label is not written at all. The box is
// recorded after the last test, so a refusal blocks nothing later.
bool CGraph::ClaimLabelBox(GraphCanvas& canvas, const std::string& label, const GraphRect& box) {
  if (const std::optional<GraphRect> bounds = canvas.Bounds()) {
    if (box.left < bounds->left || box.top < bounds->top || box.right > bounds->right ||
        box.bottom > bounds->bottom) {
      return false;
    }
  }
  // Pixels are truncated, which moves the labels on one side of the origin by up to a pixel: with
  // labels over an outline that pixel is given, so that a symmetric range is labelled alike.
  const double inset = labelsOverCurves ? labelInset - 1 : labelInset;
  // A negative labelInset switches this test off, so labels may then leave the plot.
  if (labelInset >= 0 && (box.left < plot_.left + inset || box.top < plot_.top + inset ||
                          box.right > plot_.right - inset || box.bottom > plot_.bottom - inset)) {
    return false;
  }
  for (const GraphRect& marker : markerBoxes_) {
    if (Overlap(box, marker)) return false;
  }
  for (const auto& [text, written] : labelBoxes_) {
    // The same text at the same place, as where an axis lies on a frame line, counts as granted.
    // This must be tested before the overlap, which would refuse it.
    if (text == label && written == box) return true;
    if (Overlap(box, written)) return false;
  }
  labelBoxes_.push_back({label, box});
  return true;
}

// Tests the line, not the markers, so curves without a line are passed over. ClipSegment changes
// its ends, so both are computed afresh for each segment.
bool CGraph::CrossesCurves(const GraphRect& box) const {
  for (const auto& curve : curves_) {
    if (curve->lineWidth == 0) continue;
    for (int i = 1; i < curve->GetPointCount(); ++i) {
      GraphPoint a = PointPixel(*curve, i - 1);
      GraphPoint b = PointPixel(*curve, i);
      if (ClipSegment(a, b, box)) return true;
    }
  }
  return false;
}

void CGraph::DrawAxisLabels(GraphCanvas& canvas) {
  // The axis names stand outside the plot, half a band from its edge: a text height of 15 gives a
  // band of 20 and puts their centres 10 pixels out.
  const int band = canvas.TextHeight("ABgy") + 5;
  if (!xLabel.empty()) {
    canvas.Text(xLabel, {plot_.right, plot_.bottom + band / 2}, TextHAlign::kRight,
                TextVAlign::kCentre);
  }
  if (!yLabel.empty()) {
    canvas.Text(yLabel, {plot_.left, plot_.top - band / 2}, TextHAlign::kLeft, TextVAlign::kCentre);
  }
}

void CGraph::DrawGrids(GraphCanvas& canvas) {
  if (!fineGrid && !coarseGrid) return;
  const WorldWindow& w = shown_;
  const auto drawLines = [&](const std::vector<ScaleMark>& marks, bool vertical) {
    for (const ScaleMark& mark : marks) {
      if (mark.big ? !coarseGrid : !fineGrid) continue;
      const GraphPen pen{mark.big ? coarseGridColour : fineGridColour, 1};
      if (vertical) {
        const GraphPoint p = WorldToPixel(mark.at, w.ymin);
        canvas.Line(p, {p.x, p.y - (plot_.bottom - plot_.top)}, pen);
      } else {
        const GraphPoint p = WorldToPixel(w.xmin, mark.at);
        canvas.Line(p, {p.x + (plot_.right - plot_.left), p.y}, pen);
      }
    }
  };
  drawLines(GridMarks(w.xmin, w.xmax, w.xSmall, w.xBig), true);
  // The walk leaves out marks at the window's edges, so both are added as big marks and appear
  // with the coarse grid.
  drawLines({{w.xmax, true}, {w.xmin, true}}, true);
  drawLines(GridMarks(w.ymin, w.ymax, w.ySmall, w.yBig), false);
  drawLines({{w.ymax, true}, {w.ymin, true}}, false);
}

// Carries the x ticks: y stays fixed and the marks run over the x range. DrawVerticalLine is its
// counterpart for y.
void CGraph::DrawHorizontalLine(GraphCanvas& canvas, double y, TickSide side, Rgb colour) {
  const WorldWindow& w = shown_;
  const GraphPoint start = WorldToPixel(w.xmin, y);
  canvas.Line(start, {start.x + (plot_.right - plot_.left), start.y}, {colour, 1});
  for (const ScaleMark& mark : TickMarks(w.xmin, w.xmax, w.xSmall, w.xBig)) {
    DrawTick(canvas, WorldToPixel(mark.at, y), true, mark.big, side, mark.at, colour);
  }
}

void CGraph::DrawVerticalLine(GraphCanvas& canvas, double x, TickSide side, Rgb colour) {
  const WorldWindow& w = shown_;
  const GraphPoint start = WorldToPixel(x, w.ymin);
  canvas.Line(start, {start.x, start.y - (plot_.bottom - plot_.top)}, {colour, 1});
  for (const ScaleMark& mark : TickMarks(w.ymin, w.ymax, w.ySmall, w.yBig)) {
    DrawTick(canvas, WorldToPixel(x, mark.at), false, mark.big, side, mark.at, colour);
  }
}

void CGraph::DrawTick(GraphCanvas& canvas, GraphPoint p, bool xTick, bool big, TickSide side,
                      double value, Rgb colour) {
  const int length = big ? 2 * tickLength : tickLength;
  const int half = length / 2;
  // `to` ends up at the tick's end where the label is attached: below or to the left for an axis,
  // inside the plot for the frame.
  GraphPoint from = p, to = p;
  if (xTick) {
    if (side == TickSide::kCentred) from.y = p.y - half, to.y = p.y + half;
    if (side == TickSide::kUp) to.y = p.y - length;
    if (side == TickSide::kDown) to.y = p.y + length;
  } else {
    if (side == TickSide::kCentred) from.x = p.x + half, to.x = p.x - half;
    if (side == TickSide::kLeft) to.x = p.x - length;
    if (side == TickSide::kRight) to.x = p.x + length;
  }
  canvas.Line(from, to, {colour, 1});
  if (!big) return;
  // Where both axes cross, the x axis's "0" names the origin; a "+0" of the y axis would stand on
  // it.
  if (!xTick && side == TickSide::kCentred && value == 0.0) return;
  if (!(xTick ? xLabels_ : yLabels_).Labels(value)) return;
  const std::string label = TickLabel(value, xTick);
  // With the frame on, the x labels of its top and bottom lines take a band of twice the tick
  // length and one line of text; a y label there would be written over them.
  const int h = canvas.TextHeight(label);
  // With tickLength 5 and text 15 high the band is 25, so a y label must stay 25 pixels clear of
  // the plot's top and bottom.
  const auto clearOfFrameBands = [&](double top, double bottom) {
    if (xTick || !frame) return true;
    const double band = 2 * tickLength + h;
    return top >= plot_.top + band && bottom <= plot_.bottom - band;
  };
  // Labels stand on the plot's own background, so that a grid line or an axis near the frame
  // does not run through them; the curves are drawn over them afterwards, unless the labels go
  // over the curves.
  const Rgb fill = canvas.IsPrinter() ? kWhite : backgroundColour;
  const auto write = [&](TextHAlign hAlign, TextVAlign v) {
    if (labelsOverCurves) {
      // A label that an outline would cross (the rim of an aperture at its tick) moves off the
      // outline, outwards along its axis: above or below a y tick, beside an x tick.
      const std::pair<TextHAlign, TextVAlign> aside =
          xTick ? std::make_pair(value > 0 ? TextHAlign::kLeft : TextHAlign::kRight, v)
                : std::make_pair(hAlign, value > 0 ? TextVAlign::kBottom : TextVAlign::kTop);
      // Tries the usual place, then the one beside the outline. Only a crossed curve or a frame
      // band leads to the second try; a refused claim ends it, and a label that fits neither place
      // is left out.
      for (const auto& [ph, pv] : {std::make_pair(hAlign, v), aside}) {
        const GraphRect box = canvas.TextBox(label, to, ph, pv);
        if (CrossesCurves(box) || !clearOfFrameBands(box.top, box.bottom)) continue;
        if (!ClaimLabelBox(canvas, label, box)) return;
        pendingLabels_.push_back({label, to, ph, pv});
        return;
      }
      return;
    }
    // The label's extent above and below its tick: standing on it.
    if (!clearOfFrameBands(to.y - h, to.y)) return;
    // Claimed before writing, so a refused label leaves no trace on the canvas.
    if (!ClaimLabelBox(canvas, label, canvas.TextBox(label, to, hAlign, v))) return;
    if (noBackground) {
      canvas.Text(label, to, hAlign, v);
    } else {
      canvas.TextOnFill(label, to, hAlign, v, fill);
    }
  };
  if (xTick) {
    // Frame labels continue from the inner end of their tick: above it on the bottom line, below
    // it on the top line, and for y towards the middle.
    write(TextHAlign::kCentre, side == TickSide::kUp ? TextVAlign::kBottom : TextVAlign::kTop);
  } else {
    write(side == TickSide::kRight ? TextHAlign::kLeft : TextHAlign::kRight, YLabelAlignment());
  }
}

// Scales first and offsets after, then converts. Drawing, marker boxes and the crossing test share
// it, so they agree to the pixel.
GraphPoint CGraph::PointPixel(const CKurve& curve, int i) const {
  return WorldToPixel(curve.GetXSet()[i] * curve.xScale + curve.xOffset,
                      curve.GetYSet()[i] * curve.yScale + curve.yOffset);
}

void CGraph::DrawCurve(GraphCanvas& canvas, const CKurve& curve) {
  const int n = curve.GetPointCount();
  const auto point = [&](int i) { return PointPixel(curve, i); };
  if (curve.lineWidth != 0 && n > 0) {
    const GraphPen pen{curve.lineColour, curve.lineWidth};
    GraphPoint previous = point(0);
    for (int i = 1; i < n; ++i) {
      const GraphPoint next = point(i);
      // Clips copies, so `previous` keeps the true point; starting the next segment from a clipped
      // end would change its slope.
      GraphPoint a = previous, b = next;
      if (ClipSegment(a, b, plot_)) canvas.Line(a, b, pen);
      previous = next;
    }
  }
  if (curve.markerInterval == 0) return;
  // Drawn after the line so that the markers lie on top. The sign of the interval is ignored: -5
  // marks every fifth point as 5 does.
  for (int i = 0; i < n; i += std::abs(curve.markerInterval)) {
    const GraphPoint p = point(i);
    if (!plot_.Contains(p)) continue;
    DrawMarker(canvas, curve.pointType, curve.pointSize, curve.fill, static_cast<int>(p.x),
               static_cast<int>(p.y), curve.pointColour, curve.pointFillColour);
  }
}

// One marker in the middle of a short line; the curve's marker interval plays no part here.
void CGraph::DrawCurveSample(GraphCanvas& canvas, const CKurve& curve, const GraphRect& box) {
  const int yc = static_cast<int>(box.top + box.bottom) / 2;
  if (curve.lineWidth != 0) {
    canvas.Line({box.left, double(yc)}, {box.right, double(yc)},
                {curve.lineColour, curve.lineWidth});
  }
  DrawMarker(canvas, curve.pointType, curve.pointSize, curve.fill,
             static_cast<int>(box.left + box.right) / 2, yc, curve.pointColour,
             curve.pointFillColour);
}

void CGraph::DrawLegendEntry(GraphCanvas& canvas, const CKurve& curve, double y) {
  const int c = canvas.TextHeight("ABC");
  // The sample is 10 pixels high about the middle of the text line and a fifteenth of the plot
  // wide: 40 pixels for a plot of 600. The text follows 3 pixels to its right.
  const GraphRect sample{plot_.left, y + c / 2 - 5,
                         plot_.left + Truncated((plot_.right - plot_.left) / 15), y + c / 2 + 5};
  DrawCurveSample(canvas, curve, sample);
  canvas.Text(curve.GetName() + " " + curve.GetDescription(), {sample.right + 3, y},
              TextHAlign::kLeft, TextVAlign::kTop);
}

}  // namespace lumavert::fe
