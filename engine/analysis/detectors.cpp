#include "engine/analysis/detectors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/numbers.h"
#include "engine/analysis/signal_ids.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/platform/console.h"
#include "engine/waveoptics/pixel_overlap.h"

namespace lumavert {
namespace {

float Intensity(const DetectorBeam& beam, int j, int k) {
  float value = 0.0f;
  if (beam.axon) value += std::norm(beam.ax(j, k));
  if (beam.ayon) value += std::norm(beam.ay(j, k));
  return value;
}

// Sum of the intensities of pixels first..last of row k.
double RowIntensity(const DetectorBeam& beam, int k, int first, int last) {
  double sum = 0.0;
  const Complex* ax = beam.ax.column(k);
  const Complex* ay = beam.ay.column(k);
  for (int j = first; j <= last; ++j) {
    float value = 0.0f;
    if (beam.axon) value += std::norm(ax[j - 1]);
    if (beam.ayon) value += std::norm(ay[j - 1]);
    sum += value;
  }
  return sum;
}

// Columns whose pixel centres x satisfy lo <= x <= hi, clamped to the mesh; empty when first >
// last.
struct ColumnRange {
  int first = 1, last = 0;
};

ColumnRange ColumnsBetween(const MESH& mesh, double lo, double hi) {
  const double offset = mesh.NMAXH + 1;
  const double a = std::max(std::ceil(lo / mesh.DX + offset), 1.0);
  const double b = std::min(std::floor(hi / mesh.DX + offset), static_cast<double>(mesh.NMAX));
  if (!(a <= b)) return {};
  return {static_cast<int>(a), static_cast<int>(b)};
}

// The interval of u = x - xe (x a pixel centre on a row, xe the element centre) for which
// |u * slope + shift| <= margin; `all` when slope vanishes and the condition holds everywhere.
struct Interval {
  double lo = 0, hi = -1;
};

Interval Solve(double slope, double shift, double margin) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  if (margin < 0) return {};
  if (slope == 0) return std::fabs(shift) <= margin ? Interval{-kInfinite, kInfinite} : Interval{};
  const double a = (-margin - shift) / slope, b = (margin - shift) / slope;
  return {std::min(a, b), std::max(a, b)};
}

// An element's extent in the detector frame: x' in [xlo, xhi], y' in [ylo, yhi].
struct FrameExtent {
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  bool Empty() const { return !(xlo < xhi) || !(ylo < yhi); }
};

// The part of the detector frame a mesh pixel can reach: the mesh, widened by a pixel on every
// side, seen along the detector's axes. Every pixel's overlap with an element lies within it.
FrameExtent MeshInFrame(const MESH& mesh, double dcx, double dcy, double sine, double cosine) {
  const double grow = double{mesh.DX} + mesh.DY;
  const double left = mesh.X(1) - mesh.DX / 2.0 - grow;
  const double right = mesh.X(mesh.NMAX) + mesh.DX / 2.0 + grow;
  const double bottom = mesh.Y(1) - mesh.DY / 2.0 - grow;
  const double top = mesh.Y(mesh.NMAY) + mesh.DY / 2.0 + grow;
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  FrameExtent e{kInfinite, -kInfinite, kInfinite, -kInfinite};
  for (const double x : {left, right}) {
    for (const double y : {bottom, top}) {
      const double dx = x - dcx, dy = y - dcy;
      const double u = dx * cosine + dy * sine, v = dy * cosine - dx * sine;
      e.xlo = std::min(e.xlo, u);
      e.xhi = std::max(e.xhi, u);
      e.ylo = std::min(e.ylo, v);
      e.yhi = std::max(e.yhi, v);
    }
  }
  return e;
}

// The rectangular elements of a quad or split detector, measured pixel by pixel: a pixel counts
// for an element only within reach of it (the sum of the half-diagonals of the element and of a
// pixel). Only the pixels near an element's edges are clipped: runs of pixels lying wholly inside
// an element, with a margin beyond every tolerance, take the pixel area without clipping: the
// overlap routine gives exactly that for them, and nothing for the other elements, which do not
// overlap when the gap is not negative.
template <std::size_t N>
class RectangleElements {
 public:
  RectangleElements(const DetectorBeam& beam, const RectangleDetector& d,
                    const std::array<std::array<float, 2>, N>& frameCentres)
      : beam_(beam), mesh_(beam.mesh) {
    const float t = DegreesToRadiansF(WithinOneTurn(d.theta));
    sine_ = std::sin(t);
    cosine_ = std::cos(t);
    const OVRECT whole = OverlapTolerances(d.lx, d.ly, mesh_.DX, mesh_.DY);
    const float pixelDiagonal = std::sqrt(mesh_.DX * mesh_.DX + mesh_.DY * mesh_.DY);
    const float q = (std::sqrt(d.lx * d.lx + d.ly * d.ly) + pixelDiagonal) / 2.0f;
    // An element reaching far beyond the mesh is cut down to the part a pixel can meet: in
    // single precision its far-off centre would blur its edges by more than a pixel, and
    // neighbouring elements would then share the pixels between them.
    const FrameExtent reachable = MeshInFrame(mesh_, d.dcx, d.dcy, sine_, cosine_);
    bool clipped = false;
    double farthest = 0, longest = 0, widest = 0;
    for (std::size_t e = 0; e < N; ++e) {
      const auto [u, v] = frameCentres[e];
      ovrect_[e] = whole;
      reach2_[e] = q * q;
      x_[e] = d.dcx + u * cosine_ - v * sine_;
      y_[e] = d.dcy + u * sine_ + v * cosine_;
      const FrameExtent full{u - d.lx / 2.0, u + d.lx / 2.0, v - d.ly / 2.0, v + d.ly / 2.0};
      if (full.xlo < reachable.xlo || full.xhi > reachable.xhi || full.ylo < reachable.ylo ||
          full.yhi > reachable.yhi) {
        clipped = true;
        ClipElement(e, d, full, reachable, whole.OVTOL, pixelDiagonal);
      }
      figures_[e] = RectangleFigure(ovrect_[e], x_[e], y_[e], sine_, cosine_);
      farthest = std::max({farthest, std::fabs(double{x_[e]}), std::fabs(double{y_[e]})});
      longest = std::max(longest, double{ovrect_[e].LX});
      widest = std::max(widest, double{ovrect_[e].LY});
    }
    // The overlap routine computes in single precision on coordinates up to `size`; the runs
    // keep clear of every tolerance bound by 3 OVTOL and by many times that rounding.
    const double extent = std::max(mesh_.LMAX, mesh_.LMAY) + mesh_.DX + mesh_.DY;
    const double size = clipped ? farthest + longest + widest + std::fabs(d.gw) + extent
                                : std::max(std::fabs(d.dcx), std::fabs(d.dcy)) + d.lx + d.ly +
                                      std::fabs(d.gw) + extent;
    margin_ = 3.0 * whole.OVTOL + 64.0 * std::numeric_limits<float>::epsilon() * size;
    runs_ = d.lx > 0 && d.ly > 0 && d.gw >= 0;
  }

  // Element e cut down to the reachable part of the frame, its centre and size worked out in
  // double precision; the tolerance stays that of the whole element. An element that misses
  // the mesh altogether is left out.
  void ClipElement(std::size_t e, const RectangleDetector& d, const FrameExtent& full,
                   const FrameExtent& reachable, float ovtol, float pixelDiagonal) {
    const FrameExtent cut{std::max(full.xlo, reachable.xlo), std::min(full.xhi, reachable.xhi),
                          std::max(full.ylo, reachable.ylo), std::min(full.yhi, reachable.yhi)};
    if (cut.Empty()) {
      absent_[e] = true;
      return;
    }
    const double u = (cut.xlo + cut.xhi) / 2.0, v = (cut.ylo + cut.yhi) / 2.0;
    x_[e] = static_cast<float>(d.dcx + u * cosine_ - v * sine_);
    y_[e] = static_cast<float>(d.dcy + u * sine_ + v * cosine_);
    OVRECT& o = ovrect_[e];
    o.LX = static_cast<float>(cut.xhi - cut.xlo);
    o.LY = static_cast<float>(cut.yhi - cut.ylo);
    o.LXTOL = o.LX / 2.0f + ovtol;
    o.LYTOL = o.LY / 2.0f + ovtol;
    const float q = (std::sqrt(o.LX * o.LX + o.LY * o.LY) + pixelDiagonal) / 2.0f;
    reach2_[e] = q * q;
  }

  std::array<double, N> Sums() {
    sums_.fill(0.0);
    for (int k = 1; k <= mesh_.NMAY; ++k) MeasureRow(k);
    return sums_;
  }

 private:
  struct Run {
    int first, last;
    std::size_t element;
  };

  void MeasureRow(int k) {
    const float y = mesh_.Y(k);
    std::array<ColumnRange, N> candidates{};
    ColumnRange row{mesh_.NMAX + 1, 0};
    for (std::size_t e = 0; e < N; ++e) {
      candidates[e] = Candidates(y, e);
      if (candidates[e].first > candidates[e].last) continue;
      row.first = std::min(row.first, candidates[e].first);
      row.last = std::max(row.last, candidates[e].last);
    }
    std::vector<Run>& runs = RowRuns(y);
    auto next = runs.begin();
    for (int j = row.first; j <= row.last;) {
      while (next != runs.end() && next->last < j) ++next;
      if (next != runs.end() && next->first <= j) {
        sums_[next->element] +=
            static_cast<double>(mesh_.DX * mesh_.DY) * RowIntensity(beam_, k, j, next->last);
        j = next->last + 1;
        continue;
      }
      MeasurePixel(j, k, y, candidates);
      ++j;
    }
  }

  // The columns of row y whose pixels may share area with element e, within the tolerances and
  // the rounding margin: outside them the overlap routine finds no vertex and gives 0. Without
  // runs (a size or gap no detector is typed with), the columns within reach of the element,
  // one wider on each side, so the pixel test decides at the edges.
  ColumnRange Candidates(float y, std::size_t e) const {
    if (absent_[e]) return {};
    const double dy = static_cast<double>(y) - y_[e];
    if (runs_) {
      const double grow = margin_ + mesh_.DX / 2.0 + mesh_.DY / 2.0;
      return Band(dy, e, ovrect_[e].LXTOL + grow, ovrect_[e].LYTOL + grow);
    }
    const double rest = static_cast<double>(reach2_[e]) - dy * dy;
    if (rest <= 0) return {};
    const double half = std::sqrt(rest);
    return ColumnsBetween(mesh_, x_[e] - half - mesh_.DX, x_[e] + half + mesh_.DX);
  }

  // The columns of the row at dy above element e whose pixel centres have |x'| <= along and
  // |y'| <= across in the element's frame.
  ColumnRange Band(double dy, std::size_t e, double along, double across) const {
    const double c = cosine_, s = sine_;
    const Interval a = Solve(c, dy * s, along);
    const Interval b = Solve(-s, dy * c, across);
    const double lo = std::max(a.lo, b.lo), hi = std::min(a.hi, b.hi);
    if (!(lo <= hi)) return {};
    return ColumnsBetween(mesh_, x_[e] + lo, x_[e] + hi);
  }

  // Runs of columns whose pixels lie wholly inside an element, in column order.
  std::vector<Run>& RowRuns(float y) {
    rowRuns_.clear();
    if (!runs_) return rowRuns_;
    const double hx = mesh_.DX / 2.0, hy = mesh_.DY / 2.0;
    const double c = std::fabs(cosine_), s = std::fabs(sine_);
    for (std::size_t e = 0; e < N; ++e) {
      if (absent_[e]) continue;
      const double along = ovrect_[e].LX / 2.0 - margin_ - hx * c - hy * s;
      const double across = ovrect_[e].LY / 2.0 - margin_ - hy * c - hx * s;
      const ColumnRange columns = Band(static_cast<double>(y) - y_[e], e, along, across);
      if (columns.first <= columns.last) rowRuns_.push_back({columns.first, columns.last, e});
    }
    std::sort(rowRuns_.begin(), rowRuns_.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });
    return rowRuns_;
  }

  void MeasurePixel(int j, int k, float y, const std::array<ColumnRange, N>& candidates) {
    const float x = mesh_.X(j);
    std::array<bool, N> near{};
    bool any = false;
    for (std::size_t e = 0; e < N; ++e) {
      const float dx = x - x_[e], dy = y - y_[e];
      near[e] =
          candidates[e].first <= j && j <= candidates[e].last && dx * dx + dy * dy < reach2_[e];
      any = any || near[e];
    }
    if (!any) return;
    const OverlapFigure pixel = PixelFigure(x, y, mesh_.DX, mesh_.DY);
    std::array<float, N> areas{};
    bool covered = false;
    for (std::size_t e = 0; e < N; ++e) {
      if (!near[e]) continue;
      areas[e] = PixelOverlapArea(ovrect_[e], pixel, figures_[e], sine_, cosine_);
      covered = covered || areas[e] != 0.0f;
    }
    if (!covered) return;
    const double intensity = Intensity(beam_, j, k);
    for (std::size_t e = 0; e < N; ++e) sums_[e] += intensity * areas[e];
  }

  const DetectorBeam& beam_;
  const MESH& mesh_;
  std::array<OVRECT, N> ovrect_{};
  float sine_ = 0, cosine_ = 1;
  std::array<float, N> reach2_{};
  std::array<bool, N> absent_{};
  std::array<float, N> x_{}, y_{};
  std::array<OverlapFigure, N> figures_{};
  bool runs_ = false;
  double margin_ = 0;
  std::array<double, N> sums_{};
  std::vector<Run> rowRuns_;
};

template <std::size_t N>
std::array<float, N> Scaled(const std::array<double, N>& sums, double factor) {
  std::array<float, N> signals{};
  for (std::size_t e = 0; e < N; ++e) signals[e] = static_cast<float>(sums[e] * factor);
  return signals;
}

}  // namespace

DetectorBeam BeamOf(const EngineContext& context) {
  return {context.mesh,        context.arrays.AX,   context.arrays.AY,
          context.beamst.AXON, context.beamst.AYON, context.beamst.NVIRON};
}

std::array<float, 4> MeasureQuadSignals(const DetectorBeam& beam, const RectangleDetector& d) {
  const float o = (d.lx + d.gw) / 2.0f, u = (d.ly + d.gw) / 2.0f;
  RectangleElements<4> elements(beam, d, {{{o, u}, {-o, u}, {-o, -u}, {o, -u}}});
  return Scaled(elements.Sums(), beam.nviron);
}

std::array<float, 2> MeasureSplitSignals(const DetectorBeam& beam, const RectangleDetector& d) {
  const float u = (d.ly + d.gw) / 2.0f;
  RectangleElements<2> elements(beam, d, {{{0.0f, -u}, {0.0f, u}}});
  return Scaled(elements.Sums(), beam.nviron);
}

std::array<double, 4> PhiSegmentWeights(const PhiDetector& d, float x0, float y0, float side,
                                        float height, float smallest) {
  const float t = DegreesToRadiansF(WithinOneTurn(d.theta));
  const float sine = std::sin(t), cosine = std::cos(t);
  const float half = d.gw / 2.0f;
  std::array<double, 4> weights{};
  // Depth first: lower left, lower right, upper left, upper right.
  struct Square {
    float x, y, w, h;
  };
  std::array<Square, 64> stack{};
  int top = 0;
  stack[top++] = {x0, y0, side, height};
  while (top > 0) {
    const Square sq = stack[--top];
    const std::array<float, 4> cx = {sq.x, sq.x + sq.w, sq.x, sq.x + sq.w};
    const std::array<float, 4> cy = {sq.y, sq.y, sq.y + sq.h, sq.y + sq.h};
    bool allBelow = true, allAbove = true, allOnLine = true;
    bool allInside = true, allOutside = true, allOnCircle = true;
    for (int c = 0; c < 4; ++c) {
      const float dx = cx[c] - d.dcx, dy = cy[c] - d.dcy;
      const float tc = sine * dx - cosine * dy;
      const float r = std::sqrt(dx * dx + dy * dy);
      allBelow = allBelow && tc >= half;
      allAbove = allAbove && tc <= -half;
      allOnLine = allOnLine && std::fabs(tc) <= half;
      allInside = allInside && r <= d.r - half;
      allOutside = allOutside && r >= d.r + half;
      allOnCircle = allOnCircle && r >= d.r - half && r <= d.r + half;
    }
    const bool sided = allBelow || allAbove;
    const bool ringed = allInside || allOutside;
    if ((!sided && allOnLine) || (sided && !ringed && allOnCircle)) continue;  // dead
    if (sided && ringed) {
      const int segment = (allInside ? 0 : 2) + (allBelow ? 0 : 1);
      weights[static_cast<std::size_t>(segment)] +=
          static_cast<double>(sq.w) * static_cast<double>(sq.h);
      continue;
    }
    if (sq.w <= smallest) continue;  // undecided at the finest level: dropped
    const float w = sq.w / 2.0f, h = sq.h / 2.0f;
    // Pushed in reverse so that the lower left comes off the stack first.
    stack[top++] = {sq.x + w, sq.y + h, w, h};
    stack[top++] = {sq.x, sq.y + h, w, h};
    stack[top++] = {sq.x + w, sq.y, w, h};
    stack[top++] = {sq.x, sq.y, w, h};
  }
  return weights;
}

std::array<float, 4> ComputePhiSignals(const DetectorBeam& beam, const PhiDetector& d) {
  const MESH& mesh = beam.mesh;
  std::array<double, 4> sums{};
  for (int k = 1; k <= mesh.NMAY; ++k) {
    const float y = mesh.Y(k);
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const float intensity = Intensity(beam, j, k);
      if (intensity == 0.0f) continue;
      const std::array<double, 4> weights = PhiSegmentWeights(
          d, mesh.X(j) - mesh.DX / 2.0f, y - mesh.DY / 2.0f, mesh.DX, mesh.DY, mesh.DX / 32.0f);
      for (std::size_t s = 0; s < 4; ++s) sums[s] += intensity * weights[s];
    }
  }
  return Scaled(sums, beam.nviron);
}

std::array<float, 2> MeasureDifferentialSignals(const DetectorBeam& beam, float theta) {
  const float t = DegreesToRadiansF(WithinOneTurn(theta));
  const float sine = std::sin(t), cosine = std::cos(t);
  const MESH& mesh = beam.mesh;
  std::array<double, 2> sums{};
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex ex = beam.axon ? beam.ax(j, k) : Complex();
      const Complex ey = beam.ayon ? beam.ay(j, k) : Complex();
      sums[0] += std::norm(ex * cosine + ey * sine);
      sums[1] += std::norm(ex * sine - ey * cosine);
    }
  }
  return Scaled(sums, static_cast<double>(mesh.DX) * mesh.DY * beam.nviron);
}

}  // namespace lumavert
