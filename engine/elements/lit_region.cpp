#include "engine/elements/lit_region.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/waveoptics/parallel_for.h"

namespace lumavert {
namespace {

// The pixels of a row go through the lanes in blocks of this many.
constexpr int kLanes = 8;

// The extent of the lit pixels of one row, or of several rows merged, lane by lane. Minima and
// maxima do not depend on the order in which the pixels come, so the lanes give the extents of a
// pixel-by-pixel scan: a value replaces the extent only when strictly beyond it, and the extents
// start at +-1e30, which also stand for the pixels that are not lit.
struct LitExtent {
  float x0[kLanes], x1[kLanes], a0[kLanes], a1[kLanes], b0[kLanes], b1[kLanes];
  double zmin[kLanes];
  float y0 = 1e30f, y1 = -1e30f;

  LitExtent() {
    std::fill(std::begin(x0), std::end(x0), 1e30f);
    std::fill(std::begin(a0), std::end(a0), 1e30f);
    std::fill(std::begin(b0), std::end(b0), 1e30f);
    std::fill(std::begin(x1), std::end(x1), -1e30f);
    std::fill(std::begin(a1), std::end(a1), -1e30f);
    std::fill(std::begin(b1), std::end(b1), -1e30f);
    std::fill(std::begin(zmin), std::end(zmin), 1.0);
  }
};

float Low(float a, float b) { return b < a ? b : a; }
float High(float a, float b) { return a < b ? b : a; }
double Low(double a, double b) { return b < a ? b : a; }

// One row's pixels: per pixel, its coordinates where it is lit and the neutral +-1e30 where not,
// worked out in loops without branches that the compiler runs in vector registers.
struct RowScratch {
  std::vector<float> xlo, xhi, alo, ahi, blo, bhi;
  std::vector<double> z;
  explicit RowScratch(int n)
      : xlo(Padded(n)),
        xhi(Padded(n)),
        alo(Padded(n)),
        ahi(Padded(n)),
        blo(Padded(n)),
        bhi(Padded(n)),
        z(Padded(n)) {}
  static std::size_t Padded(int n) {
    return static_cast<std::size_t>((std::max(n, 0) + kLanes - 1) / kLanes * kLanes);
  }
};

void AddRow(const MESH& mesh, const Complex* ex, const Complex* ey, float y, double scale,
            const EulerFrame<float>& g, RowScratch& s, LitExtent& row) {
  const int n = mesh.NMAX;
  const std::size_t padded = RowScratch::Padded(n);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    // The power as a scan adds it up: 0 + |AX|^2 (+ |AY|^2), each norm in single precision.
    const float nx = ex != nullptr ? ex[i].real() * ex[i].real() + ex[i].imag() * ex[i].imag() : 0;
    const float ny = ey != nullptr ? ey[i].real() * ey[i].real() + ey[i].imag() * ey[i].imag() : 0;
    const double p = (0.0 + double{nx}) + double{ny};
    const float x = mesh.X(i + 1);
    const double z2 = std::max(0.0, 1 - double{x} * x - double{y} * y);
    const bool lit = p != 0 && !(p * scale < 0.25e-9 * z2);
    any |= lit;
    const double z = std::sqrt(z2);
    const float zf = static_cast<float>(z);
    const float a = g.x[0] * x + g.x[1] * y + g.x[2] * zf;
    const float b = g.y[0] * x + g.y[1] * y + g.y[2] * zf;
    s.xlo[i] = lit ? x : 1e30f;
    s.xhi[i] = lit ? x : -1e30f;
    s.alo[i] = lit ? a : 1e30f;
    s.ahi[i] = lit ? a : -1e30f;
    s.blo[i] = lit ? b : 1e30f;
    s.bhi[i] = lit ? b : -1e30f;
    s.z[i] = lit ? z : 1.0;
  }
  if (!any) return;
  row.y0 = Low(row.y0, y);
  row.y1 = High(row.y1, y);
  for (std::size_t i = static_cast<std::size_t>(n); i < padded; ++i) {
    s.xlo[i] = s.alo[i] = s.blo[i] = 1e30f;
    s.xhi[i] = s.ahi[i] = s.bhi[i] = -1e30f;
    s.z[i] = 1.0;
  }
  for (std::size_t i = 0; i < padded; i += kLanes) {
    for (int l = 0; l < kLanes; ++l) {
      row.x0[l] = Low(row.x0[l], s.xlo[i + l]);
      row.x1[l] = High(row.x1[l], s.xhi[i + l]);
      row.a0[l] = Low(row.a0[l], s.alo[i + l]);
      row.a1[l] = High(row.a1[l], s.ahi[i + l]);
      row.b0[l] = Low(row.b0[l], s.blo[i + l]);
      row.b1[l] = High(row.b1[l], s.bhi[i + l]);
      row.zmin[l] = Low(row.zmin[l], s.z[i + l]);
    }
  }
}

}  // namespace

LitRegion FindLitRegion(const EngineContext& context, float entryFactor,
                        const EulerFrame<float>& g) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  const double scale = double{entryFactor} * entryFactor * mesh.DX * mesh.DY;
  std::vector<LitExtent> rows(static_cast<std::size_t>(std::max(mesh.NMAY, 0)));
  ParallelFor(mesh.NMAY, KernelThreadCount(), [&](int begin, int end) {
    RowScratch scratch(mesh.NMAX);
    for (int k = begin + 1; k <= end; ++k) {
      AddRow(mesh, on1 ? a.AX.column(k) : nullptr, on2 ? a.AY.column(k) : nullptr, mesh.Y(k), scale,
             g, scratch, rows[static_cast<std::size_t>(k - 1)]);
    }
  });
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
  double zmin = 1;
  for (const LitExtent& row : rows) {
    y0 = Low(y0, row.y0);
    y1 = High(y1, row.y1);
    for (int l = 0; l < kLanes; ++l) {
      x0 = Low(x0, row.x0[l]);
      x1 = High(x1, row.x1[l]);
      a0 = Low(a0, row.a0[l]);
      a1 = High(a1, row.a1[l]);
      b0 = Low(b0, row.b0[l]);
      b1 = High(b1, row.b1[l]);
      zmin = Low(zmin, row.zmin[l]);
    }
  }
  LitRegion lit;
  if (x1 < x0) return lit;
  const float dx = mesh.DX, dy = mesh.DY;
  lit.x0 = x0 - dx;
  lit.x1 = x1 + dx;
  lit.y0 = y0 - dy;
  lit.y1 = y1 + dy;
  if (zmin < 0.1) return lit;
  // A neighbour of a lit pixel turns its direction by at most dx + dy across and
  // (dx + dy)/Z along Z; twice that, to be safe.
  const float reach = static_cast<float>(2 * (dx + dy) * (1 + 1 / zmin));
  lit.a0 = a0 - reach;
  lit.a1 = a1 + reach;
  lit.b0 = b0 - reach;
  lit.b1 = b1 + reach;
  lit.banded = true;
  return lit;
}

}  // namespace lumavert
