#include "engine/waveoptics/mesh_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumavert {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct AxisLocation {
  int lower = 0, upper = 0;
  float fraction = 0;
};

// One axis of LocateOnMesh: t = x/d, lower pixel trunc(t) (one less for negative x) shifted to
// the origin pixel, with the pixel just beyond either edge folded onto the last one.
std::optional<AxisLocation> LocateOnAxis(float x, float spacing, int half, int count) {
  if (count < 1 || !(spacing > 0.0f)) return std::nullopt;
  const float t = x / spacing;
  // Far off the mesh (or NaN): refuse before the truncation could overflow an int.
  if (!(std::fabs(t) <= static_cast<float>(count) + 2.0f)) return std::nullopt;
  int start = static_cast<int>(t);
  if (x < 0.0f) --start;
  AxisLocation axis;
  axis.fraction = t - static_cast<float>(start);
  axis.lower = start + half + 1;
  if (axis.lower < 0 || axis.lower > count) return std::nullopt;
  if (axis.lower == 0) axis.lower = count;
  axis.upper = axis.lower == count ? 1 : axis.lower + 1;
  return axis;
}

}  // namespace

float PhaseAngle(float x, float y) {
  // On the X axis the sign of a zero y must not matter: atan2(-0, -1) would give -pi, outside
  // (-pi, pi].
  if (y == 0.0f) return x < 0.0f ? std::numbers::pi_v<float> : 0.0f;
  return std::atan2(y, x);
}

std::optional<MeshLocation> LocateOnMesh(const MESH& mesh, float x, float y) {
  const auto alongX = LocateOnAxis(x, mesh.DX, mesh.NMAXH, mesh.NMAX);
  if (!alongX) return std::nullopt;
  const auto alongY = LocateOnAxis(y, mesh.DY, mesh.NMAYH, mesh.NMAY);
  if (!alongY) return std::nullopt;
  return MeshLocation{alongX->lower, alongY->lower,    alongX->upper,
                      alongY->upper, alongX->fraction, alongY->fraction};
}

Complex InterpolateOnMesh(const ComplexArray& b, const MeshLocation& at) {
  const float gx = 1.0f - at.FX;
  const float gy = 1.0f - at.FY;
  return gx * (gy * b(at.I, at.J) + at.FY * b(at.I, at.J1)) +
         at.FX * (gy * b(at.I1, at.J) + at.FY * b(at.I1, at.J1));
}

double ReduceToOneCycle(double cycles) { return cycles - std::trunc(cycles); }

Complex CyclePhaseFactor(double cycles) {
  const float angle = static_cast<float>(kTwoPi * ReduceToOneCycle(cycles));
  return {std::cos(angle), std::sin(angle)};
}

void CopyMeshCorner(const ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  for (int k = 1; k <= mesh.NMAY; ++k) std::copy_n(from.column(k), mesh.NMAX, to.column(k));
}

void CopyBeamArray(const ComplexArray& from, ComplexArray& to, const MESH& mesh) {
  if (from.rows() == to.rows() && from.cols() == to.cols()) {
    std::copy_n(from.data(), from.size(), to.data());
    return;
  }
  CopyMeshCorner(from, to, mesh);
}

}  // namespace lumavert
