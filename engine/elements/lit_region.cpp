#include "engine/elements/lit_region.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/platform/parallel_for.h"
#include "engine/platform/processor_features.h"
#include "engine/platform/vector_lanes.h"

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
  std::vector<float> nx, ny, lit, zf, xlo, xhi, alo, ahi, blo, bhi;
  std::vector<double> z;
  explicit RowScratch(int n)
      : nx(Padded(n)),
        ny(Padded(n)),
        lit(Padded(n)),
        zf(Padded(n)),
        xlo(Padded(n)),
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

// The extents' values of the pixels of a row: each pixel's X and grating-frame cosines where it is
// lit, the neutral +-1e30 where not. A function of its own, with its arrays apart, for the compiler
// to take the loop into vector registers.
[[gnu::always_inline]] inline void PlaceLitPixels(int n, const float* __restrict lit,
                                                  const float* __restrict zf, float y, float dx,
                                                  int origin, const EulerFrame<float>& g,
                                                  float* __restrict xlo, float* __restrict xhi,
                                                  float* __restrict alo, float* __restrict ahi,
                                                  float* __restrict blo, float* __restrict bhi) {
  const float gx0 = g.x[0], gx1 = g.x[1], gx2 = g.x[2];
  const float gy0 = g.y[0], gy1 = g.y[1], gy2 = g.y[2];
  for (int i = 0; i < n; ++i) {
    const bool on = lit[i] != 0.0f;
    const float x = static_cast<float>(i + 1 - origin) * dx;
    const float a = gx0 * x + gx1 * y + gx2 * zf[i];
    const float b = gy0 * x + gy1 * y + gy2 * zf[i];
    xlo[i] = on ? x : 1e30f;
    xhi[i] = on ? x : -1e30f;
    alo[i] = on ? a : 1e30f;
    ahi[i] = on ? a : -1e30f;
    blo[i] = on ? b : 1e30f;
    bhi[i] = on ? b : -1e30f;
  }
}

// The pixels of one row tested and their extents merged into `row`. kX, kY: whether AX, AY are
// switched on, fixed so that the per-pixel loop holds no branch. Always inlined into the
// functions below, each compiled for the vector registers of a processor.
template <bool kX, bool kY>
[[gnu::always_inline]] inline void AddRow(const MESH& mesh, const Complex* ex, const Complex* ey,
                                          float y, double scale, const EulerFrame<float>& g,
                                          RowScratch& s, LitExtent& row) {
  const int n = mesh.NMAX;
  const std::size_t padded = RowScratch::Padded(n);
  const float dx = mesh.DX;
  const int origin = mesh.NMAXH + 1;
  float* __restrict nx = s.nx.data();
  float* __restrict ny = s.ny.data();
  float* __restrict zf = s.zf.data();
  float* __restrict xlo = s.xlo.data();
  float* __restrict xhi = s.xhi.data();
  float* __restrict alo = s.alo.data();
  float* __restrict ahi = s.ahi.data();
  float* __restrict blo = s.blo.data();
  float* __restrict bhi = s.bhi.data();
  float* __restrict lit = s.lit.data();
  double* __restrict zs = s.z.data();
  // Three loops, each of values of one size, which the compiler takes into vector registers where
  // one loop of floats and doubles would stay scalar. The power as a scan adds it up:
  // 0 + |AX|^2 (+ |AY|^2), each norm in single precision.
  for (int i = 0; i < n; ++i) {
    nx[i] = kX ? std::norm(ex[i]) : 0.0f;
    ny[i] = kY ? std::norm(ey[i]) : 0.0f;
  }
  for (int i = 0; i < n; ++i) {
    const double p = (0.0 + double{nx[i]}) + double{ny[i]};
    const float x = static_cast<float>(i + 1 - origin) * dx;
    const double z2 = std::max(0.0, 1 - double{x} * x - double{y} * y);
    const bool on = p != 0 && !(p * scale < 0.25e-9 * z2);
    const double z = std::sqrt(z2);
    lit[i] = on ? 1.0f : 0.0f;
    zs[i] = on ? z : 1.0;
    zf[i] = static_cast<float>(z);
  }
  PlaceLitPixels(n, lit, zf, y, dx, origin, g, xlo, xhi, alo, ahi, blo, bhi);
  for (std::size_t i = static_cast<std::size_t>(n); i < padded; ++i) {
    xlo[i] = alo[i] = blo[i] = 1e30f;
    xhi[i] = ahi[i] = bhi[i] = -1e30f;
    zs[i] = 1.0;
  }
  for (std::size_t i = 0; i < padded; i += kLanes) {
    for (int l = 0; l < kLanes; ++l) {
      row.x0[l] = Low(row.x0[l], xlo[i + l]);
      row.x1[l] = High(row.x1[l], xhi[i + l]);
      row.a0[l] = Low(row.a0[l], alo[i + l]);
      row.a1[l] = High(row.a1[l], ahi[i + l]);
      row.b0[l] = Low(row.b0[l], blo[i + l]);
      row.b1[l] = High(row.b1[l], bhi[i + l]);
      row.zmin[l] = Low(row.zmin[l], zs[i + l]);
    }
  }
  // Each row has extents of its own: a lane of x0 short of 1e30 has seen a lit pixel.
  bool any = false;
  for (int l = 0; l < kLanes; ++l) any |= row.x0[l] < 1e30f;
  if (!any) return;
  row.y0 = Low(row.y0, y);
  row.y1 = High(row.y1, y);
}

// Rows begin+1 .. end of the spectrum, the extents of row k in rows[k - 1].
struct RowsToScan {
  const MESH& mesh;
  const Complex* ax;  // column 1 of AX, or null when AX is off
  const Complex* ay;
  std::size_t xPitch, yPitch;  // between columns
  double scale;
  const EulerFrame<float>& g;
  LitExtent* rows;
};

template <bool kX, bool kY>
[[gnu::always_inline]] inline void AddRowsOf(const RowsToScan& r, int begin, int end) {
  RowScratch scratch(r.mesh.NMAX);
  for (int k = begin + 1; k <= end; ++k) {
    const std::size_t column = static_cast<std::size_t>(k - 1);
    AddRow<kX, kY>(r.mesh, kX ? r.ax + column * r.xPitch : nullptr,
                   kY ? r.ay + column * r.yPitch : nullptr, r.mesh.Y(k), r.scale, r.g, scratch,
                   r.rows[k - 1]);
  }
}

[[gnu::always_inline]] inline void AddRows(const RowsToScan& r, int begin, int end) {
  if (r.ax != nullptr && r.ay != nullptr) {
    AddRowsOf<true, true>(r, begin, end);
  } else if (r.ax != nullptr) {
    AddRowsOf<true, false>(r, begin, end);
  } else if (r.ay != nullptr) {
    AddRowsOf<false, true>(r, begin, end);
  } else {
    AddRowsOf<false, false>(r, begin, end);
  }
}

// The same loops for three processors: every operation is the plain IEEE one (nothing fused, the
// roots correctly rounded), so all give the same extents.
void AddRowsPlain(const RowsToScan& r, int begin, int end) { AddRows(r, begin, end); }
#if LUMAVERT_WIDE_LANES
LUMAVERT_TARGET(LUMAVERT_SET_AVX2) void AddRowsAvx2(const RowsToScan& r, int begin, int end) {
  AddRows(r, begin, end);
}
LUMAVERT_TARGET(LUMAVERT_SET_AVX512_WIDE)
void AddRowsAvx512(const RowsToScan& r, int begin, int end) { AddRows(r, begin, end); }
#endif

void ScanRows(const RowsToScan& r, int begin, int end) {
#if LUMAVERT_WIDE_LANES
  if (LanesSupported(InstructionSet::kAvx512Wide)) return AddRowsAvx512(r, begin, end);
  if (LanesSupported(InstructionSet::kAvx2)) return AddRowsAvx2(r, begin, end);
#endif
  AddRowsPlain(r, begin, end);
}

}  // namespace

// Past every direction sine of the band, with room for the rounding of its ends.
constexpr float kEveryDirection = 2.0f;

LitRegion FindLitRegion(const EngineContext& context, float entryFactor,
                        const EulerFrame<float>& g) {
  const MESH& mesh = context.mesh;
  const EngineArrays& a = context.arrays;
  const bool on1 = context.beamst.AXON, on2 = context.beamst.AYON;
  const double scale = double{entryFactor} * entryFactor * mesh.DX * mesh.DY;
  std::vector<LitExtent> rows(static_cast<std::size_t>(std::max(mesh.NMAY, 0)));
  const RowsToScan scan{mesh,
                        on1 ? a.AX.column(1) : nullptr,
                        on2 ? a.AY.column(1) : nullptr,
                        static_cast<std::size_t>(a.AX.rows()),
                        static_cast<std::size_t>(a.AY.rows()),
                        scale,
                        g,
                        rows.data()};
  ParallelFor(mesh.NMAY, KernelThreadCount(),
              [&](int begin, int end) { ScanRows(scan, begin, end); });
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
  // The band reaches a sample past the Nyquist line at +LMAX/2 (+LMAY/2), where the spectrum's
  // period brings the first column (row) round (SpectralBand): light there lights that sample as
  // well, a whole band's width away in direction, which the directions' bounds below leave out.
  const bool firstX = x0 <= mesh.X(1) + 0.5f * dx, firstY = y0 <= mesh.Y(1) + 0.5f * dy;
  if (firstX) lit.x1 = std::max(lit.x1, mesh.X(1) + mesh.LMAX + dx);
  if (firstY) lit.y1 = std::max(lit.y1, mesh.Y(1) + mesh.LMAY + dy);
  if (zmin < 0.1 || firstX || firstY) return lit;
  // A neighbour of a lit pixel turns its direction by at most dx + dy across and
  // (dx + dy)/Z along Z; twice that, to be safe.
  const float reach = static_cast<float>(2 * (dx + dy) * (1 + 1 / zmin));
  // No direction sine lies beyond 1: a reach past that (spectral pixels of 1e30 on a mesh of
  // 1e-30 wavelengths) leaves every direction in the band, and the order bounds made of it stay
  // within an integer.
  const auto within = [](float sine) {
    return std::clamp(sine, -kEveryDirection, kEveryDirection);
  };
  lit.a0 = within(a0 - reach);
  lit.a1 = within(a1 + reach);
  lit.b0 = within(b0 - reach);
  lit.b1 = within(b1 + reach);
  lit.banded = true;
  return lit;
}

}  // namespace lumavert
