#include "engine/waveoptics/beam_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/platform/parallel_for.h"
#include "engine/platform/processor_features.h"
#include "engine/waveoptics/fourier_transform.h"
#include "engine/waveoptics/mesh_geometry.h"
#include "engine/waveoptics/sample_norm_lanes.h"

namespace lumavert {
namespace {

// Whether `fresh` was made for these arrays, this mesh and these components.
bool FreshFor(const FreshColumnSums& fresh, const MESH& mesh, const BEAMST& beamst,
              const ComplexArray& ax, const ComplexArray& ay) {
  return fresh.axon == beamst.AXON && fresh.ayon == beamst.AYON &&
         (!beamst.AXON || fresh.ax == ax.data()) && (!beamst.AYON || fresh.ay == ay.data()) &&
         std::memcmp(&fresh.mesh, &mesh, sizeof(MESH)) == 0 &&
         fresh.columns.size() == static_cast<std::size_t>(std::max(mesh.NMAY, 0));
}

// A component at or below this power is numerical dust and is dropped.
constexpr float kLeastPower = 1e-10f;

// Adds one pixel of intensities px and py at (xj, yk) to the sums s; T is double, or a vector of
// doubles that carries one column per lane through the same operations. The values come by
// reference: a vector passed by value from a function built for AVX to one built without it would
// change how it is passed, which clang refuses even where the call is inlined.
template <class T, class X>
[[gnu::always_inline]] inline void AddPixel(T& spx, T& spy, T& sx, T& sy, T& sxx, T& syy,
                                            const T& px, const T& py, const X& xj, const T& yk) {
  const T p = px + py;
  spx += px;
  spy += py;
  sx += p * xj;
  sy += p * yk;
  sxx += p * xj * xj;
  syy += p * yk * yk;
}

// The sums of one column of the mesh from its pixel `from` (0-based) on, pixel by pixel in order,
// added to `s`, from the X positions of its pixels (MESH::X in double precision). The presence of
// each component is a template argument, so that the loop carries no test of its own; an absent
// component counts as zero.
template <bool kX, bool kY>
void SumColumnFrom(const MESH& mesh, const double* xs, const Complex* x, const Complex* y, int k,
                   int from, IntensitySums& s) {
  const double yk = mesh.Y(k);
  for (int j = from; j < mesh.NMAX; ++j) {
    const double px = kX ? std::norm(std::complex<double>(x[j])) : 0.0;
    const double py = kY ? std::norm(std::complex<double>(y[j])) : 0.0;
    AddPixel(s.px, s.py, s.sx, s.sy, s.sxx, s.syy, px, py, xs[j], yk);
  }
}

template <bool kX, bool kY>
IntensitySums SumColumn(const MESH& mesh, const double* xs, const Complex* x, const Complex* y,
                        int k) {
  IntensitySums s;
  SumColumnFrom<kX, kY>(mesh, xs, x, y, k, 0, s);
  return s;
}

#if LUMAVERT_WIDE_LANES
// SumColumn of columns k .. k+3 at once, one column per lane, so that the four columns' sums
// are formed side by side instead of each waiting on its own previous addition. Every lane makes
// SumColumn's operations in SumColumn's order, nothing fused: the same sums to the last bit.
template <bool kX, bool kY>
LUMAVERT_TARGET(LUMAVERT_SET_AVX)
void SumFourColumns(const MESH& mesh, const double* xs, const Complex* const* x,
                    const Complex* const* y, int k, IntensitySums* out) {
  DoubleLanes4 spx{}, spy{}, sx{}, sy{}, sxx{}, syy{};
  const DoubleLanes4 yk{mesh.Y(k), mesh.Y(k + 1), mesh.Y(k + 2), mesh.Y(k + 3)};
  int j = 0;
  for (; j + 2 <= mesh.NMAX; j += 2) {
    DoubleLanes4 px0{}, px1{}, py0{}, py1{};
    if constexpr (kX) NormsOfFour(x, j, px0, px1);
    if constexpr (kY) NormsOfFour(y, j, py0, py1);
    AddPixel(spx, spy, sx, sy, sxx, syy, px0, py0, Lanes<DoubleLanes4>::Broadcast(xs[j]), yk);
    AddPixel(spx, spy, sx, sy, sxx, syy, px1, py1, Lanes<DoubleLanes4>::Broadcast(xs[j + 1]), yk);
  }
  for (int c = 0; c < 4; ++c) {
    IntensitySums& s = out[c];
    s = {spx[c], spy[c], sx[c], sy[c], sxx[c], syy[c]};
    // An odd last pixel.
    SumColumnFrom<kX, kY>(mesh, xs, kX ? x[c] : nullptr, kY ? y[c] : nullptr, k + c, j, s);
  }
}
#endif

}  // namespace

std::vector<double> ColumnPositions(const MESH& mesh) {
  std::vector<double> xs(static_cast<std::size_t>(std::max(mesh.NMAX, 0)));
  for (int j = 1; j <= mesh.NMAX; ++j) xs[j - 1] = mesh.X(j);
  return xs;
}

void SumColumns(const MESH& mesh, const double* xs, const Complex* const* x,
                const Complex* const* y, int k, int count, IntensitySums* out) {
  const bool useX = x != nullptr, useY = y != nullptr;
  int c = 0;
#if LUMAVERT_WIDE_LANES
  if ((useX || useY) && LanesSupported(InstructionSet::kAvx)) {
    const auto sumFour = useX ? (useY ? SumFourColumns<true, true> : SumFourColumns<true, false>)
                              : SumFourColumns<false, true>;
    const Complex* none[4] = {};
    for (; c + 4 <= count; c += 4) {
      sumFour(mesh, xs, useX ? x + c : none, useY ? y + c : none, k + c, out + c);
    }
  }
#endif
  const auto sumColumn = useX ? (useY ? SumColumn<true, true> : SumColumn<true, false>)
                              : (useY ? SumColumn<false, true> : SumColumn<false, false>);
  for (; c < count; ++c) {
    out[c] = sumColumn(mesh, xs, useX ? x[c] : nullptr, useY ? y[c] : nullptr, k + c);
  }
}

IntensitySums SumIntensities(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                             const ComplexArray& ay, const FreshColumnSums* fresh) {
  const bool useX = beamst.AXON && CornerFits(ax, mesh);
  const bool useY = beamst.AYON && CornerFits(ay, mesh);
  IntensitySums s;
  if (fresh != nullptr && !fresh->columns.empty() && FreshFor(*fresh, mesh, beamst, ax, ay)) {
    for (const IntensitySums& column : fresh->columns) s += column;
    return s;
  }
  std::vector<IntensitySums> columns(static_cast<std::size_t>(std::max(mesh.NMAY, 0)));
  const std::vector<double> xs = ColumnPositions(mesh);
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    constexpr int kGroup = 4;
    for (int k = begin + 1; k <= end; k += kGroup) {
      const int count = std::min(kGroup, end + 1 - k);
      const Complex* x[kGroup] = {};
      const Complex* y[kGroup] = {};
      for (int c = 0; c < count; ++c) {
        if (useX) x[c] = ax.column(k + c);
        if (useY) y[c] = ay.column(k + c);
      }
      SumColumns(mesh, xs.data(), useX ? x : nullptr, useY ? y : nullptr, k, count,
                 &columns[k - 1]);
    }
  });
  for (const IntensitySums& column : columns) s += column;
  return s;
}

namespace {

void ResetStepState(BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep, ABERR& aberr) {
  propstep.ZDIR = 1.0f;
  propstep.QWX = 1.0f;
  propstep.QWY = 1.0f;
  propstep.PROPZ = propstep.FRESNEL = propstep.XFRESNEL = propstep.FRAUNHOFER = false;
  propstep.LENSON = propstep.LENSQUAD = propstep.LENSFL = propstep.QUASIV = false;
  aberr.ABTYPE = "None   ";
  beamst.AZON = false;
  beamst.RAYSON = false;
  bstats.XPOWER = bstats.YPOWER = bstats.CENX = bstats.CENY = bstats.DIAM = 0.0f;
}

// Drops a component without power: the flag goes and the whole array is zeroed, outside the
// corner too, so that no stale samples come back if the mesh later grows.
void DropIfPowerless(float& power, bool& present, ComplexArray& a) {
  if (power > kLeastPower) return;
  power = 0.0f;
  present = false;
  std::fill_n(a.data(), a.size(), Complex{});
}

}  // namespace

bool ComputeBeamStatistics(MESH const& mesh, BEAMST& beamst, BSTATS& bstats, PROPSTEP& propstep,
                           ABERR& aberr, ComplexArray& ax, ComplexArray& ay,
                           const FreshColumnSums* fresh) {
  ResetStepState(beamst, bstats, propstep, aberr);
  if (!beamst.AXON && !beamst.AYON) return false;

  const IntensitySums s = SumIntensities(mesh, beamst, ax, ay, fresh);
  const double total = s.px + s.py;
  double cenx = 0, ceny = 0, second = 0;
  if (total > 0) {
    cenx = s.sx / total;
    ceny = s.sy / total;
    second = s.sxx / total + s.syy / total - cenx * cenx - ceny * ceny;
  }
  bstats.CENX = static_cast<float>(cenx);
  bstats.CENY = static_cast<float>(ceny);
  // Twice the root of twice the radial second moment; a single-pixel beam can round the moment
  // below zero, and then it has no width.
  bstats.DIAM = second > 0 ? static_cast<float>(2.0 * std::sqrt(2.0 * second)) : 0.0f;
  const double scale = static_cast<double>(beamst.NVIRON) * mesh.DX * mesh.DY;
  bstats.XPOWER = static_cast<float>(s.px * scale);
  bstats.YPOWER = static_cast<float>(s.py * scale);
  DropIfPowerless(bstats.XPOWER, beamst.AXON, ax);
  DropIfPowerless(bstats.YPOWER, beamst.AYON, ay);
  // A mesh left empty has no centroid or width: what the sums made of the rounding left behind
  // is not shown as one.
  if (!beamst.AXON && !beamst.AYON) bstats.CENX = bstats.CENY = bstats.DIAM = 0.0f;
  return true;
}

bool ComputeBeamStatistics(EngineContext& context) {
  FreshColumnSums& fresh = context.arrays.columnSums;
  const bool present =
      ComputeBeamStatistics(context.mesh, context.beamst, context.bstats, context.propstep,
                            context.aberr, context.arrays.AX, context.arrays.AY, &fresh);
  fresh.columns.clear();
  return present;
}

OneOverERadii MeasureOneOverERadii(const MESH& mesh, const BEAMST& beamst, const ComplexArray& ax,
                                   const ComplexArray& ay) {
  const IntensitySums s = SumIntensities(mesh, beamst, ax, ay);
  const double p = s.px + s.py;
  if (!(p > 0.0)) return {};
  const double cx = s.sx / p, cy = s.sy / p;
  return {2.0 * std::sqrt(std::max(0.0, s.sxx / p - cx * cx)),
          2.0 * std::sqrt(std::max(0.0, s.syy / p - cy * cy))};
}

}  // namespace lumavert
