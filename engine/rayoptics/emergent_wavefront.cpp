/*
 * Rebuilds a field on a new mesh from scattered rays. The cells of a square fine grid are handed
 * out to the rays, a ray's amplitude is scaled by the number of cells it owns, and a mesh pixel
 * takes the mean field of the owned cells in its window. BuildEmergentWavefront runs these steps
 * in order, then scales the result to the known flux. A cell stores its owner as a ray number
 * counted from 1, with 0 for none, so the rays must keep their order from the spreading to the
 * resampling. Lengths are in vacuum wavelengths until ToEnvironmentUnits, the last step.
 */
#include "engine/rayoptics/emergent_wavefront.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <new>
#include <optional>
#include <string>

#include "engine/core/command_readers.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/platform/console.h"
#include "engine/platform/parallel_for.h"
#include "engine/rayoptics/ray_trace_report.h"
#include "engine/rayoptics/wavefront_analysis.h"
#include "engine/waveoptics/mesh_parameters_dialog.h"

namespace lumavert {
namespace {

// Starting value for running minima, and negated for maxima. A span or region that nothing has
// touched keeps its low end far above its high end.
constexpr float kUnboundedFloat = 3.4028235e38f;
constexpr int kSmallestMargin = 3;
constexpr int kLargestMargin = 9;
// The smallest fine cell, in vacuum wavelengths: rays that all share x' (or y') would otherwise
// give cells of no width.
constexpr double kMinimumCell = 0.01;

// The cell span [first, last] of a pixel's window along one axis; false when the window lies
// wholly outside the grid.
bool WindowCells(double centre, double width, double origin, double cell, int margin, int size,
                 int& first, int& last) {
  // With centre 0, width 4, origin -10, cell 1 and margin 3 this gives cells 11 to 15, both ends
  // included. The bounds stay doubles until they are clipped to the grid, because a pixel far away
  // could give a number too large for an int.
  const double lo = std::round((centre - width / 2 - origin) / cell) + margin;
  const double hi = std::round((centre + width / 2 - origin) / cell) + margin;
  if (lo >= size || hi <= 1) return false;
  first = static_cast<int>(std::max(lo, 1.0));
  last = static_cast<int>(std::min(hi, static_cast<double>(size)));
  return true;
}

// A ray's position in cell units: cell (c, r) has its centre at (c, r).
struct CellPoint {
  double u = 0, v = 0;
};

// Twice the signed area of the triangle o, a, b: positive when the path turns left at a, zero when
// the three lie on one line.
double Cross(const CellPoint& o, const CellPoint& a, const CellPoint& b) {
  return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u);
}

// The corners of the convex hull, counter-clockwise (the monotone chain); one point for rays that
// all coincide, the two ends for rays on one line.
std::vector<CellPoint> ConvexHull(std::vector<CellPoint> points) {
  const auto before = [](const CellPoint& a, const CellPoint& b) {
    return a.u < b.u || (a.u == b.u && a.v < b.v);
  };
  const auto same = [](const CellPoint& a, const CellPoint& b) { return a.u == b.u && a.v == b.v; };
  std::sort(points.begin(), points.end(), before);
  points.erase(std::unique(points.begin(), points.end(), same), points.end());
  if (points.size() < 3) return points;
  // Neither pass pushes a point more than once, so twice the number of points is room enough.
  // Popping on a zero cross product as well drops points that lie along an edge.
  std::vector<CellPoint> hull(2 * points.size());
  std::size_t k = 0;
  for (const CellPoint& p : points) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
    hull[k++] = p;
  }
  // The second pass runs back from right to left. This bound keeps it from popping the rightmost
  // point or anything of the lower chain before it.
  const std::size_t lower = k + 1;
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // The second pass ends by pushing the leftmost point again, which already opens the hull, so the
  // repeat is cut off.
  hull.resize(k - 1);
  return hull;
}

// Widens [low, high] to the u of the part of the edge p-q that lies within a <= v <= b.
void ExtendOverStrip(const CellPoint& p, const CellPoint& q, double a, double b, double& low,
                     double& high) {
  // The edge is followed as p + t (q - p), and the range of t is clipped to the strip. For p = (0,
  // 0), q = (10, 5) and a strip from 1 to 2, t runs from 0.2 to 0.4 and u from 2 to 4. A level
  // edge has no crossing to divide by: it counts whole or not at all. A hull of one point comes
  // through here as such an edge.
  double t0 = 0, t1 = 1;
  const double dv = q.v - p.v;
  if (dv == 0) {
    if (p.v < a || p.v > b) return;
  } else {
    double ta = (a - p.v) / dv, tb = (b - p.v) / dv;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return;
  }
  for (const double t : {t0, t1}) {
    const double u = p.u + t * (q.u - p.u);
    low = std::min(low, u);
    high = std::max(high, u);
  }
}

// The shoelace sum, with the last corner joined back to the first. A hull of one or two points
// gives zero.
double HullArea(const std::vector<CellPoint>& hull) {
  double twice = 0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const CellPoint& p = hull[i];
    const CellPoint& q = hull[(i + 1) % hull.size()];
    twice += p.u * q.v - q.u * p.v;
  }
  return std::abs(twice) / 2;
}

// The rows' spans of the hull widened by `w` cells along each axis: row r takes the hull's
// extent over the rows within w of it, widened by w.
RowSpans WidenedHull(const std::vector<CellPoint>& hull, double w, int size) {
  RowSpans spans;
  spans.low.resize(static_cast<std::size_t>(size));
  spans.high.resize(static_cast<std::size_t>(size));
  for (int r = 1; r <= size; ++r) {
    // Looking at the edges is enough, because a convex shape reaches its extremes within a strip
    // on its boundary. A row that no edge comes near keeps low above high, and so an empty span.
    double low = kUnboundedFloat, high = -kUnboundedFloat;
    for (std::size_t i = 0; i < hull.size(); ++i) {
      ExtendOverStrip(hull[i], hull[(i + 1) % hull.size()], r - w, r + w, low, high);
    }
    const std::size_t row = static_cast<std::size_t>(r - 1);
    spans.low[row] = low - w;
    spans.high[row] = high + w;
  }
  return spans;
}

// The rows' spans of the points within distance w of the hull (its Minkowski sum with a disk of
// radius w): on row r the extremes of the hull's edges moved out by w along their normals and of
// the circles of radius w about its corners.
RowSpans RoundedHull(const std::vector<CellPoint>& hull, double w, int size) {
  RowSpans spans;
  spans.low.assign(static_cast<std::size_t>(size), kUnboundedFloat);
  spans.high.assign(static_cast<std::size_t>(size), -kUnboundedFloat);
  const std::size_t n = hull.size();
  for (int r = 1; r <= size; ++r) {
    double& low = spans.low[static_cast<std::size_t>(r - 1)];
    double& high = spans.high[static_cast<std::size_t>(r - 1)];
    for (std::size_t i = 0; i < n; ++i) {
      const CellPoint& p = hull[i];
      const double dv = r - p.v;
      if (std::abs(dv) <= w) {
        // Half the chord that row r cuts from the corner's circle: with w = 5 and dv = 3 it
        // reaches 4 cells to either side.
        const double du = std::sqrt(w * w - dv * dv);
        low = std::min(low, p.u - du);
        high = std::max(high, p.u + du);
      }
      const CellPoint& q = hull[(i + 1) % n];
      const double length = std::hypot(q.u - p.u, q.v - p.v);
      // A one-point hull has its point as both ends of the edge, so there is no normal and the
      // circle alone gives the span. A two-point hull is walked there and back, which moves out
      // both of its sides.
      if (length == 0) continue;
      // Counter-clockwise corners: the outward normal lies to the right of p -> q.
      const double nu = (q.v - p.v) / length, nv = -(q.u - p.u) / length;
      const CellPoint a{p.u + w * nu, p.v + w * nv}, b{q.u + w * nu, q.v + w * nv};
      // With both strip limits at r, a sloping edge adds the single point where it crosses the
      // row.
      ExtendOverStrip(a, b, r, r, low, high);
    }
  }
  return spans;
}

// The sums of a resampled beam over the new mesh, in scan order.
ResampledBeam TallyResampledBeam(const MESH& mesh, const EngineArrays& arrays) {
  ResampledBeam beam;
  // The peak starts at the central sample, which ToEnvironmentUnits turns into position zero, so a
  // dark field reports its peak on the axis. Of equal peaks the first in scan order is kept.
  beam.jp = mesh.NMAXH + 1;
  beam.kp = mesh.NMAYH + 1;
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      // The power sum takes in the x and y components and leaves z to its own sum, whereas the
      // peak is searched in WRKY, which holds the intensity of the three together.
      beam.power += std::norm(arrays.AX(j, k)) + std::norm(arrays.AY(j, k));
      beam.zPower += std::norm(arrays.AZ(j, k));
      const float intensity = arrays.WRKY(j, k).real();
      if (intensity > beam.peak) {
        beam.peak = intensity;
        beam.jp = j;
        beam.kp = k;
      }
    }
  }
  return beam;
}

}  // namespace

RayRegion RegionOfRays(std::span<const EmergentRay> rays) {
  RayRegion region;
  region.xmin = region.ymin = kUnboundedFloat;
  region.xmax = region.ymax = -kUnboundedFloat;
  // Without rays the rectangle stays inverted, xmin above xmax, and the division by the ray count
  // below is not reached.
  if (rays.empty()) return region;
  double sx = 0, sy = 0;
  for (const EmergentRay& ray : rays) {
    sx += ray.x;
    sy += ray.y;
    region.xmin = std::min(region.xmin, ray.x);
    region.xmax = std::max(region.xmax, ray.x);
    region.ymin = std::min(region.ymin, ray.y);
    region.ymax = std::max(region.ymax, ray.y);
  }
  region.xc = sx / static_cast<double>(rays.size());
  region.yc = sy / static_cast<double>(rays.size());
  // The circle is centred on the mean ray position, not on the middle of the rectangle, so its
  // radius needs a second pass once the mean is known.
  for (const EmergentRay& ray : rays) {
    region.radius = std::max(region.radius, std::hypot(ray.x - region.xc, ray.y - region.yc));
  }
  return region;
}

FineGrid::FineGrid(const RayRegion& region, int size, int rays) : size_(size) {
  // Size over the root of the ray count is roughly the number of cells between neighbouring rays.
  // A size of 256 with 1000 rays gives 8, leaving 240 cells for the rays' extent. The second limit
  // serves small grids: a size of 5 gets a margin of 2 and keeps one cell.
  const int margin = static_cast<int>(size / std::sqrt(static_cast<double>(std::max(rays, 1))));
  margin_ = std::clamp(margin, kSmallestMargin, kLargestMargin);
  margin_ = std::max(1, std::min(margin_, (size - 1) / 2));
  const double cells = size - 2 * margin_;
  dx_ = std::max(static_cast<double>(region.xmax - region.xmin) / cells, kMinimumCell);
  dy_ = std::max(static_cast<double>(region.ymax - region.ymin) / cells, kMinimumCell);
  xmin_ = region.xmin;
  ymin_ = region.ymin;
  owners_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
  // Until BoundRegions narrows them, both regions span the full rows.
  for (RowSpans* spans : {&growth_, &support_}) {
    spans->low.assign(static_cast<std::size_t>(size), 1.0);
    spans->high.assign(static_cast<std::size_t>(size), static_cast<double>(size));
  }
}

// Gives a ray the four cells around its position. A ray 2.7 cells past xmin with a margin of 3
// stands at 5.7 and gets columns 5 and 6. The clamp stops at size - 1 so that the neighbour one
// further on is still in the grid. BoundRegions is called here because Grow and TrimToSupport
// depend on its spans.
void FineGrid::AssignNearestCells(std::span<const EmergentRay> rays) {
  BoundRegions(rays);
  std::int32_t number = 0;
  for (const EmergentRay& ray : rays) {
    ++number;
    const double u = std::trunc((ray.x - xmin_) / dx_) + margin_;
    const double v = std::trunc((ray.y - ymin_) / dy_) + margin_;
    const int c = static_cast<int>(std::clamp(u, 1.0, size_ - 1.0));
    const int r = static_cast<int>(std::clamp(v, 1.0, size_ - 1.0));
    // The cell at the lower corner goes to the latest ray that falls in it, while the three others
    // are taken only when still free.
    Owner(c, r) = number;
    for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
      std::int32_t& cell = Owner(c + dc, r + dr);
      if (cell == 0) cell = number;
    }
  }
}

// Uses the same offset and scale as AssignNearestCells but without truncation, so the hull runs
// through the true ray positions in cell units.
void FineGrid::BoundRegions(std::span<const EmergentRay> rays) {
  std::vector<CellPoint> points;
  points.reserve(rays.size());
  for (const EmergentRay& ray : rays) {
    points.push_back({(ray.x - xmin_) / dx_ + margin_, (ray.y - ymin_) / dy_ + margin_});
  }
  const std::vector<CellPoint> hull = ConvexHull(std::move(points));
  // The side of the square each ray stands for, in cells, from the area of the rays' hull.
  const double hullPitch =
      rays.empty() ? 0 : std::sqrt(HullArea(hull) / static_cast<double>(rays.size()));
  // Growth may go half a ray pitch past the hull, at least one cell: 100 rays over a hull of 10000
  // cells have a pitch of 10 and grow 5 cells out. Rays at the edge can thus gather cells outside
  // the hull too, and their amplitudes are not raised for want of them. The support, one cell
  // wide, later decides what is kept.
  growth_ = RoundedHull(hull, std::max(1.0, hullPitch / 2), size_);
  support_ = WidenedHull(hull, 1.0, size_);
}

bool FineGrid::Covers(double x, double y) const {
  // Along the row the point itself is compared, not the cell it falls in.
  const double c = (x - xmin_) / dx_ + margin_;
  const double r = std::round((y - ymin_) / dy_) + margin_;
  // Written as a negation so that a NaN row is refused as well, and tested before the cast to int.
  if (!(r >= 1 && r <= size_)) return false;
  return support_.Holds(c, static_cast<int>(r));
}

void FineGrid::TrimToSupport() {
  for (int r = 1; r <= size_; ++r) {
    for (int c = 1; c <= size_; ++c) {
      if (!support_.Holds(c, r)) Owner(c, r) = 0;
    }
  }
}

// Passes alternate between the two colours of a checkerboard: a pass visits cells whose c + r has
// the parity of the pass, and their four neighbours have the other. A cell filled in a pass is
// therefore not read in that same pass, and ownership spreads by at most one cell per pass
// whatever the scan order. The outermost rows and columns are left out because neighbours are read
// on both sides.
void FineGrid::Grow(ParkMiller& random) {
  for (int pass = 1; pass <= 2 * margin_; ++pass) {
    for (int r = 2; r <= size_ - 1; ++r) {
      for (int c = 2 + (pass + r) % 2; c <= size_ - 1; c += 2) {
        std::int32_t& cell = Owner(c, r);
        if (cell != 0 || !growth_.Holds(c, r)) continue;
        // One number is drawn for each free cell within the growth region, even if no neighbour is
        // owned. Moving the draw would shift the random sequence for the cells that follow.
        const double draw = random.Uniform();
        int owned = 0;
        for (const std::int32_t neighbour :
             {Owner(c + 1, r), Owner(c, r + 1), Owner(c - 1, r), Owner(c, r - 1)}) {
          if (neighbour == 0) continue;
          ++owned;
          // The single draw is held against 1, 1/2, 1/3 and 1/4 as owned neighbours turn up, and
          // the last one that passes wins. A draw of 0.4 with three owned neighbours passes the
          // first two tests and takes the second neighbour.
          if (draw <= 1.0 / owned) cell = neighbour;
        }
      }
    }
  }
}

std::vector<std::int32_t> FineGrid::CellCounts(int count) const {
  // Slot 0 stays zero, so that a ray's number indexes its own count directly.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(count) + 1, 0);
  for (const std::int32_t owner : owners_) {
    if (owner > 0 && owner <= count) ++counts[static_cast<std::size_t>(owner)];
  }
  return counts;
}

std::vector<float> AmplitudeFactors(const FineGrid& grid, std::span<const EmergentRay> rays,
                                    double pixelArea) {
  const int count = static_cast<int>(rays.size());
  const std::vector<std::int32_t> cells = grid.CellCounts(count);
  // Spreads a ray's share of one source pixel over the area of its cells. With a ratio of 1, a
  // pixel area of 4 and cells of 0.25 the scale is 16, and a ray owning 4 cells gets the factor 2.
  const double scale = pixelArea / (grid.dx() * grid.dy());
  std::vector<float> factors(rays.size(), 0.0f);
  for (int i = 0; i < count; ++i) {
    const std::int32_t n = cells[static_cast<std::size_t>(i) + 1];
    // A ray can lose its cells to others. Its factor stays zero, which avoids a division by zero,
    // and ScaleToFlux later restores the total.
    if (n == 0) continue;
    factors[static_cast<std::size_t>(i)] = static_cast<float>(
        std::sqrt(rays[static_cast<std::size_t>(i)].ratio * scale / static_cast<double>(n)));
  }
  return factors;
}

std::vector<float> SpreadRaysOverGrid(FineGrid& grid, std::span<const EmergentRay> rays,
                                      ParkMiller& random, double pixelArea) {
  grid.AssignNearestCells(rays);
  grid.Grow(random);
  std::vector<float> factors = AmplitudeFactors(grid, rays, pixelArea);
  // Trimming has to follow the factors: they count the cells grown past the support, and trimming
  // first would raise the amplitudes of rays at the edge.
  grid.TrimToSupport();
  return factors;
}

ResampledBeam ResampleOnMesh(const FineGrid& grid, std::span<const EmergentRay> rays,
                             std::span<const float> factors, const MESH& mesh,
                             EngineArrays& arrays) {
  // Pixels that the loops below skip are not written, so they must already be zero.
  for (ComplexArray* array : {&arrays.AX, &arrays.AY, &arrays.AZ, &arrays.WRKY}) {
    std::fill(array->data(), array->data() + array->size(), Complex{});
  }
  const int m = grid.margin(), size = grid.size();
  // Each block of rows writes its own values of k and reads the grid, rays and factors without
  // changing them, so the threads need no lock. The range is half open from 0, hence k from begin
  // + 1 to end.
  ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) {
      int r1 = 0, r2 = 0;
      if (!WindowCells(mesh.Y(k), mesh.DY, grid.ymin(), grid.dy(), m, size, r1, r2)) continue;
      for (int j = 1; j <= mesh.NMAX; ++j) {
        if (!grid.Covers(mesh.X(j), mesh.Y(k))) continue;
        int c1 = 0, c2 = 0;
        if (!WindowCells(mesh.X(j), mesh.DX, grid.xmin(), grid.dx(), m, size, c1, c2)) continue;
        std::complex<double> sx, sy, sz;
        int n = 0;
        for (int r = r1; r <= r2; ++r) {
          for (int c = c1; c <= c2; ++c) {
            const std::int32_t owner = grid.Owner(c, r);
            if (owner == 0) continue;
            ++n;
            const std::size_t i = static_cast<std::size_t>(owner) - 1;
            const double f = factors[i];
            sx += f * std::complex<double>(rays[i].ex);
            sy += f * std::complex<double>(rays[i].ey);
            sz += f * std::complex<double>(rays[i].ez);
          }
        }
        // The mean is taken over the owned cells alone, so gaps in the window do not dim the
        // pixel. A window without an owned cell stays dark.
        if (n == 0) continue;
        const Complex ex(sx / static_cast<double>(n)), ey(sy / static_cast<double>(n));
        const Complex ez(sz / static_cast<double>(n));
        arrays.AX(j, k) = ex;
        arrays.AY(j, k) = ey;
        arrays.AZ(j, k) = ez;
        arrays.WRKY(j, k) = Complex(std::norm(ex) + std::norm(ey) + std::norm(ez), 0.0f);
      }
    }
  });
  // Summed on one thread after the parallel loop, so the order of addition, and with it the
  // rounding, does not depend on the thread count.
  return TallyResampledBeam(mesh, arrays);
}

void ScaleToFlux(ResampledBeam& beam, double flux, float nviron, const MESH& mesh,
                 EngineArrays& arrays) {
  const double power = static_cast<double>(nviron) * mesh.DX * mesh.DY * beam.power;
  // Negated tests also turn away NaN. A dark beam or a flux that is not positive leaves the field
  // as it is.
  if (!(power > 0) || !(flux > 0)) return;
  // Power goes with the square of the field: a flux four times the present power gives a gain of
  // 2. The z component gets the same gain, although the power compared here is that of x and y.
  const float gain = static_cast<float>(std::sqrt(flux / power));
  for (int k = 1; k <= mesh.NMAY; ++k) {
    for (int j = 1; j <= mesh.NMAX; ++j) {
      const Complex ex = arrays.AX(j, k) *= gain;
      const Complex ey = arrays.AY(j, k) *= gain;
      const Complex ez = arrays.AZ(j, k) *= gain;
      arrays.WRKY(j, k) = Complex(std::norm(ex) + std::norm(ey) + std::norm(ez), 0.0f);
    }
  }
  // The earlier sums and peak belong to the unscaled field, so they are taken again.
  beam = TallyResampledBeam(mesh, arrays);
}

// The root of the mean cell count per ray: 3600 owned cells shared by 100 rays give 6. Called
// after SpreadRaysOverGrid, it counts what trimming has left.
double CellsPerRayPitch(const FineGrid& grid, int rays) {
  if (rays < 1) return 0;
  const std::vector<std::int32_t> counts = grid.CellCounts(rays);
  double owned = 0;
  for (std::size_t i = 1; i < counts.size(); ++i) owned += counts[i];
  return std::sqrt(owned / rays);
}

namespace {

void ReportRegion(EngineContext& context, const RayRegion& region, int rays) {
  const float lambda = context.geosys.LAMBDA;
  // Ray positions are in vacuum wavelengths, and LAMBDA turns them into lengths for the report.
  const auto user = [lambda](double length) { return static_cast<float>(length * lambda); };
  ShowAndLog(context, "");
  ShowAndLog(context, "     Emergent Beam:");
  ShowAndLog(context, "     " + std::string(14, '*'));
  ShowAndLogValues(context, R"f(5X, "Number of qualified rays that traverse the system:", I5)f",
                   {rays});
  ShowAndLog(context, "     Region within destination plane to which rays are confined:");
  ShowAndLogValues(context, R"f(5X, "Circle: Xc,Yc,Radius = ", 3G14.5)f",
                   {user(region.xc), user(region.yc), user(region.radius)});
  ShowAndLogValues(context, R"f(5X, "Rectangle: Xmin,Xmax = ", 2G14.5)f",
                   {user(region.xmin), user(region.xmax)});
  ShowAndLogValues(context, R"f(16X, "Ymin,Ymax = ", 2G14.5)f",
                   {user(region.ymin), user(region.ymax)});
}

// Too few fine cells per ray pitch: the cell counts of neighbouring rays, and so their
// amplitudes, differ from cell to cell. A finer grid (a larger NDIM) evens them out.
void ReportCoarseGrid(EngineContext& context, const FineGrid& grid, double pitch) {
  const int ndim = context.sizes.NDIM;
  const double cells = ndim - 2 * grid.margin();
  // The pitch grows in step with the cells between the margins, which are held fixed here. At an
  // NDIM of 256 with a margin of 8 and half the wanted pitch, 240 cells become 480. With the
  // margins that is 496, rounded up to 512 as a multiple of 32.
  const double wanted = 2 * grid.margin() + cells * kSmoothCellsPerPitch / pitch;
  // Rays piled up in a few cells (a focus) would ask for more than the field can show.
  const int suggestion = static_cast<int>(std::min(std::ceil(wanted / 32) * 32, 99999.0));
  ShowAndLog(context, "");
  ShowAndLogValues(
      context, R"f(5X, "Note: with NDIM=", I5, " the fine grid of the emergent wave-front has")f",
      {ndim});
  ShowAndLogValues(
      context, R"f(5X, "only", F5.1, " cells per ray pitch, too few to rebuild a smooth beam.")f",
      {static_cast<float>(pitch)});
  // The cells per pitch are printed with I1, so the constant must stay a single digit.
  ShowAndLogValues(
      context,
      R"f(5X, "An NDIM of", I6, " or more (", I1, " cells per pitch) rebuilds it smoother.")f",
      {suggestion, static_cast<int>(kSmoothCellsPerPitch)});
  // An NDIM above the run's bound cannot be given on the command line until the bound is raised.
  const int bound = context.sizes.NDIM0;
  if (bound > 0 && suggestion > bound) {
    ShowAndLogValues(context,
                     R"f(5X, "That is above NDIM0=", I6, ": raise NDIM0 in SETTINGS.LOG first.")f",
                     {bound});
  }
}

// The width of a window centred on the axis that holds the fine grid along one axis.
float WindowWidth(double low, double high, double margin) {
  // The edge farther from the axis decides, since the window is centred on the axis: rays from -3
  // to 10 with a margin of 1 need a half-width of 11 and so a width of 22.
  return static_cast<float>(2 *
                            std::round(std::max(std::abs(low - margin), std::abs(high + margin))));
}

// The new mesh from the user or the command file, checked, in vacuum wavelengths and widened to
// the window (wx, wy).
void AskEmergentMesh(EngineContext& context, const RayRegion& region, const FineGrid& grid) {
  MESH& mesh = context.mesh;
  const float n = context.beamst.NVIRON;
  const double mx = grid.margin() * grid.dx(), my = grid.margin() * grid.dy();
  const float wx = WindowWidth(region.xmin, region.xmax, mx);
  const float wy = WindowWidth(region.ymin, region.ymax, my);
  if (context.modes.INTERACTIVE) {
    const auto proposal = [n](double extent, float window) {
      // Proposes five times the rounded extent or the window, whichever is larger, times n because
      // the mesh is entered in wavelengths of the environment. An extent of 4.3 proposes 20 before
      // that factor.
      return std::max(static_cast<float>(5 * std::round(extent)), window) * n;
    };
    mesh.LMAX = proposal(region.xmax - region.xmin + 2 * mx, wx);
    mesh.LMAY = proposal(region.ymax - region.ymin + 2 * my, wy);
  } else {
    ReadMeshLines(context, mesh);
  }
  if (context.modes.ATTENDED) {
    Console& console = *context.io.console;
    console.Focus(Window::kGuidance);
    ShowMeshParametersDialog(context);
    console.Focus(Window::kDialogue);
  }
  // Echoed after the dialog, so the log records the values that go on to the check.
  WriteEchoLine(context, "NMAX,NMAY", "2I6", {mesh.NMAX, mesh.NMAY});
  WriteEchoLine(context, "LMAX,LMAY", "1P, 2G16.8", {mesh.LMAX, mesh.LMAY});
  RefuseUnusableMesh(context, mesh);
  // The window is brought to environment wavelengths for the comparison, and the larger width is
  // divided back to vacuum ones. With n = 1.5, a window of 20 and an entered 24, the 30 wins and
  // the mesh gets 20.
  mesh.Set(mesh.NMAX, mesh.NMAY, std::max(n * wx, mesh.LMAX) / n, std::max(n * wy, mesh.LMAY) / n);
}

// Back to wavelengths of the environment.
void ToEnvironmentUnits(EngineContext& context, const ResampledBeam& beam) {
  MESH& mesh = context.mesh;
  const float n = context.beamst.NVIRON;
  mesh.LMAX *= n;
  mesh.LMAY *= n;
  context.beamst.AZON = true;
  BSTATS& stats = context.bstats;
  // The statistics use DX and DY as they stand in vacuum wavelengths and apply n themselves, so
  // they must come before the two are rescaled at the end.
  stats.PEAK = beam.peak / n;
  stats.XPEAK = static_cast<float>(beam.jp - mesh.NMAXH - 1) * mesh.DX * n;
  stats.YPEAK = static_cast<float>(beam.kp - mesh.NMAYH - 1) * mesh.DY * n;
  stats.ZPOWER =
      static_cast<float>(static_cast<double>(mesh.DX * n) * (mesh.DY * n) * beam.zPower / n);
  // Field and intensity are both divided by n, so WRKY is no longer the plain squared field but n
  // times it. Summed over the larger cells it keeps the weight n DX DY that ScaleToFlux uses.
  EngineArrays& a = context.arrays;
  for (ComplexArray* array : {&a.AX, &a.AY, &a.AZ, &a.WRKY}) {
    for (int k = 1; k <= mesh.NMAY; ++k) {
      Complex* column = array->column(k);
      for (int j = 0; j < mesh.NMAX; ++j) column[j] /= n;
    }
  }
  mesh.DX *= n;
  mesh.DY *= n;
}

}  // namespace

void BuildEmergentWavefront(EngineContext& context, std::vector<EmergentRay>& rays, int limit) {
  const RayRegion region = RegionOfRays(rays);
  const int count = static_cast<int>(rays.size());
  ReportRegion(context, region, count);
  if (count >= limit) {
    ShowMessage(context, 1183);
    PauseWhenAttending(context);
  }
  AnalyzeEmergentWavefront(context, rays);

  std::vector<float> factors;
  std::optional<FineGrid> grid;
  // The grid holds size times size owner numbers, so a large NDIM can exhaust memory here. The
  // optional lets the grid be built inside the try block and used after it.
  try {
    grid.emplace(region, context.sizes.NDIM, count);
  } catch (const std::bad_alloc&) {
    AbortRun(context, "ABORT: No memory for the fine grid of the emergent wave-front");
  }
  // The pixel area is that of the mesh in force before AskEmergentMesh replaces it, so this call
  // cannot move below that one. From here to ResampleOnMesh the rays must not be reordered, since
  // owners and factors refer to them by position.
  factors = SpreadRaysOverGrid(*grid, rays, context.random,
                               static_cast<double>(context.mesh.DX) * context.mesh.DY);
  const double pitch = CellsPerRayPitch(*grid, count);
  if (pitch < kSmoothCellsPerPitch) ReportCoarseGrid(context, *grid, pitch);

  AskEmergentMesh(context, region, *grid);
  ResampledBeam beam = ResampleOnMesh(*grid, rays, factors, context.mesh, context.arrays);
  // Must come before ToEnvironmentUnits, because the power is worked out from DX and DY in vacuum
  // wavelengths.
  ScaleToFlux(beam, context.bstats.FLUX, context.beamst.NVIRON, context.mesh, context.arrays);
  context.beamst.AXON = context.beamst.AYON = true;
  ToEnvironmentUnits(context, beam);
}

}  // namespace lumavert
