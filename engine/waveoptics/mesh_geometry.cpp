#include "engine/waveoptics/mesh_geometry.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "engine/platform/parallel_for.h"
#include "engine/waveoptics/fourier_transform.h"

namespace lumavert {
namespace {

// The share of the spectrum's power in the band's outer part above which a field is sharp.
constexpr double kBandEdgePowerShare = 1e-6;

}  // namespace

float PhaseAngle(float x, float y) {
  // On the X axis the sign of a zero y must not matter: atan2(-0, -1) would give -pi, outside
  // (-pi, pi].
  if (y == 0.0f) return x < 0.0f ? kPiF : 0.0f;
  return std::atan2(y, x);
}

double ReduceToOneCycle(double cycles) { return cycles - std::trunc(cycles); }

namespace {

// The power of the field on the mesh's outermost rows and columns (each sample once), on its
// first and last columns, on its first and last rows, and in all, summed in one order.
struct EdgeLight {
  double edge = 0, columns = 0, rows = 0, total = 0;
};

EdgeLight EdgeLightOf(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  EdgeLight light;
  if (mesh.NMAX < 1 || mesh.NMAY < 1) return light;
  for (const ComplexArray* a : {x, y}) {
    if (a == nullptr) continue;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      const Complex* column = a->column(k);
      double sum = 0;
      for (int j = 0; j < mesh.NMAX; ++j) sum += std::norm(column[j]);
      light.total += sum;
      const double ends = std::norm(column[0]) + std::norm(column[mesh.NMAX - 1]);
      light.columns += ends;
      if (k == 1 || k == mesh.NMAY) {
        light.edge += sum;
        light.rows += sum;
      } else {
        light.edge += ends;
      }
    }
  }
  return light;
}

constexpr double kEdgeLitShare = 1e-10;

}  // namespace

bool FieldCutByMeshEdge(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  const EdgeLight light = EdgeLightOf(mesh, x, y);
  return light.total > 0 && light.edge > kEdgeLitShare * light.total;
}

std::array<bool, 2> FieldCutAlongAxes(const MESH& mesh, const ComplexArray* x,
                                      const ComplexArray* y) {
  const EdgeLight light = EdgeLightOf(mesh, x, y);
  const double least = kEdgeLitShare * light.total;
  return {light.total > 0 && light.columns > least, light.total > 0 && light.rows > least};
}

bool FieldNearMeshEdge(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  constexpr double kNearEdgeShare = 1e-10;
  if (mesh.NMAX < 1 || mesh.NMAY < 1) return false;
  const int m = kNearEdgePixels;
  double near = 0, total = 0;
  for (const ComplexArray* a : {x, y}) {
    if (a == nullptr) continue;
    for (int k = 1; k <= mesh.NMAY; ++k) {
      const Complex* column = a->column(k);
      double sum = 0, rim = 0;
      for (int j = 0; j < mesh.NMAX; ++j) {
        const double p = std::norm(column[j]);
        sum += p;
        if (j < m || j >= mesh.NMAX - m) rim += p;
      }
      total += sum;
      near += k <= m || k > mesh.NMAY - m ? sum : rim;
    }
  }
  return total > 0 && near > kNearEdgeShare * total;
}

bool SpectrumNearBandEdge(const MESH& spectral, const ComplexArray* x, const ComplexArray* y) {
  if (spectral.NMAX < 1 || spectral.NMAY < 1) return false;
  // A sample lies in the outer part where its distance from the zero direction exceeds
  // (1 - kBandEdgeShare) of half the samples along that axis.
  const double inX = (1 - kBandEdgeShare) * 0.5 * spectral.NMAX;
  const double inY = (1 - kBandEdgeShare) * 0.5 * spectral.NMAY;
  const int originX = spectral.NMAXH + 1, originY = spectral.NMAYH + 1;
  double outer = 0, total = 0;
  for (const ComplexArray* a : {x, y}) {
    if (a == nullptr) continue;
    for (int k = 1; k <= spectral.NMAY; ++k) {
      const Complex* column = a->column(k);
      const bool outerRow = std::abs(k - originY) > inY;
      double sum = 0, rim = 0;
      for (int j = 1; j <= spectral.NMAX; ++j) {
        const double p = std::norm(column[j - 1]);
        sum += p;
        if (std::abs(j - originX) > inX) rim += p;
      }
      total += sum;
      outer += outerRow ? sum : rim;
    }
  }
  return total > 0 && outer > kBandEdgePowerShare * total;
}

namespace {

// An upper bound of the share SpectrumNearBandEdge measures, without a transform: the power of
// the field's second differences along each axis, taken round the period, is the spectrum's power
// weighted by (2 sin(pi k/N))^4, which is at least 11.66 in the band's outer quarter along that
// axis. A smooth field (a Gaussian of 40 pixels' radius: 1e-7) is told apart in one pass.
double BandEdgeShareBound(const MESH& mesh, const ComplexArray* x, const ComplexArray* y) {
  const int nx = mesh.NMAX, ny = mesh.NMAY;
  double total = 0, differences = 0;
  for (const ComplexArray* a : {x, y}) {
    if (a == nullptr) continue;
    for (int k = 1; k <= ny; ++k) {
      const Complex* c = a->column(k);
      const Complex* before = a->column(k == 1 ? ny : k - 1);
      const Complex* after = a->column(k == ny ? 1 : k + 1);
      float power = 0, along = 0;
      const auto add = [&](int j, Complex left, Complex right) {
        const Complex twice = c[j] + c[j];
        power += std::norm(c[j]);
        along += std::norm(left + right - twice) + std::norm(before[j] + after[j] - twice);
      };
      add(0, c[nx - 1], c[1]);
      for (int j = 1; j < nx - 1; ++j) add(j, c[j - 1], c[j + 1]);
      add(nx - 1, c[nx - 2], c[0]);
      total += power;
      differences += along;
    }
  }
  return total > 0 ? differences / (11.66 * total) : 0.0;
}

}  // namespace

bool FieldNearBandEdge(const MESH& mesh, const BEAMST& beamst, const ComplexArray& x,
                       const ComplexArray& y) {
  if (mesh.NMAX < 3 || mesh.NMAY < 3) return false;
  if (BandEdgeShareBound(mesh, beamst.AXON ? &x : nullptr, beamst.AYON ? &y : nullptr) <=
      kBandEdgePowerShare) {
    return false;
  }
  ComplexArray cx, cy;
  if (beamst.AXON) cx = x;
  if (beamst.AYON) cy = y;
  MESH spectral = mesh;
  if (!FourierTransformBeam(spectral, beamst, cx, cy, 1)) return false;
  return SpectrumNearBandEdge(spectral, beamst.AXON ? &cx : nullptr, beamst.AYON ? &cy : nullptr);
}

Complex CyclePhaseFactor(double cycles) {
  const float angle = static_cast<float>(kTwoPi * ReduceToOneCycle(cycles));
  return {std::cos(angle), std::sin(angle)};
}

// Large copies are shared among the threads: one thread alone does not reach the memory's
// bandwidth.
void CopyMeshCorner(const ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  ParallelFor(mesh.NMAY, TransformThreadCount(mesh.NMAX, mesh.NMAY), [&](int begin, int end) {
    for (int k = begin + 1; k <= end; ++k) std::copy_n(from.column(k), mesh.NMAX, to.column(k));
  });
}

void CopyBeamArray(const ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  if (from.rows() == to.rows() && from.cols() == to.cols()) {
    const int columns = from.cols();
    ParallelFor(columns, TransformThreadCount(from.rows(), columns), [&](int begin, int end) {
      std::copy(from.column(begin + 1), from.column(end) + from.rows(), to.column(begin + 1));
    });
    return;
  }
  CopyMeshCorner(from, to, mesh);
}

NarrowAxes NarrowAlong(const MESH& mesh, const MeshSpan& spread) {
  const bool x = mesh.NMAX > 1 && spread.xs < 2;
  const bool y = mesh.NMAY > 1 && spread.ys < 2;
  return {x, y};
}

MeshSpan ApertureSpan(const MESH& mesh, float cx, float cy,
                      const std::function<bool(float x, float y)>& within) {
  const auto nearest = [](float at, float spacing, int half, int count) {
    return static_cast<int>(
        std::clamp(NearestIndex(at, spacing, half), 1.0, static_cast<double>(count)));
  };
  const float x = mesh.X(nearest(cx, mesh.DX, mesh.NMAXH, mesh.NMAX)) - cx;
  const float y = mesh.Y(nearest(cy, mesh.DY, mesh.NMAYH, mesh.NMAY)) - cy;
  MeshSpan spread;
  for (int j = 1; j <= mesh.NMAX && spread.xs < 2; ++j) {
    if (within(mesh.X(j) - cx, y)) ++spread.xs;
  }
  for (int k = 1; k <= mesh.NMAY && spread.ys < 2; ++k) {
    if (within(x, mesh.Y(k) - cy)) ++spread.ys;
  }
  return spread;
}

}  // namespace lumavert
