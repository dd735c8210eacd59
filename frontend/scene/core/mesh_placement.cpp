// Moving, turning, scaling and placing meshes. Every operation acts on the workbench window and,
// when the window covers the whole grid, carries the extra vertices (reference point, incident
// and emergent tips) along. None of them projects: they set Ortho (and ABCD, Z where planes or
// depths change) so the view and the drawing catch up.
#include <algorithm>
#include <cmath>
#include <optional>

#include "common/numbers.h"
#include "frontend/scene/core/mesh.h"

namespace lumavert::fe {
namespace {

constexpr double kAlignTolerance = 1e-5;
// The turn about z waits for a larger product of the projected lengths than the other two.
constexpr double kAlignZThreshold = 4.0;

// Rounding can push a cosine a hair beyond ±1, where acos and asin give NaN.
double ClampUnit(double v) { return std::clamp(v, -1.0, 1.0); }

template <typename Change>
void ForEachMoved(CMesh& mesh, CVertexArray& vertices, Change change) {
  for (int r = 0; r < mesh.GetWindowRows(); ++r) {
    for (int c = 0; c < mesh.GetWindowCols(); ++c) {
      CVertex& v = vertices[mesh.GetWindowVertexIndex(r, c)];
      v = change(v);
    }
  }
  if (!mesh.IsWindowWhole()) return;
  for (std::size_t i = static_cast<std::size_t>(mesh.GridVertexCount()); i < vertices.size(); ++i) {
    vertices[i] = change(vertices[i]);
  }
}

}  // namespace

void CMesh::ApplyToWindow(const CMatrix& m) {
  ForEachMoved(*this, pva, [&m](const CVertex& v) { return m.Apply(v); });
}

void CMesh::MoveWindow(const CVertex& t) {
  ForEachMoved(*this, pva, [&t](const CVertex& v) { return v + t; });
}

void CMesh::Translate(const CVertex& t) {
  MoveWindow(t);
  boundsMin = boundsMin + t;
  boundsMax = boundsMax + t;
  flags |= MeshFlag::Ortho;
}

void CMesh::RotateAxis(double ax, double ay, double az) {
  TransformPair pair;
  ApplyToWindow(CMatrix::RotateXYZ(pair, ax, ay, az));
  flags |= MeshFlag::kTurned;
}

void CMesh::RotateEuler(double a1, double a2, double a3) {
  TransformPair pair;
  ApplyToWindow(CMatrix::RotateAroundAxis(pair, a1, a2, a3));
  flags |= MeshFlag::kTurned;
}

void CMesh::RotateMesh(const CVertex& angles, int variant) {
  if (variant == 0) {
    RotateAxis(angles.x, angles.y, angles.z);
  } else {
    RotateEuler(angles.x, angles.y, angles.z);
  }
}

void CMesh::Transform(const CMatrix& m) { ApplyToWindow(m); }

// The whole grid is scaled about the reference point, whatever the window; the extra vertices
// stay, so the incident and emergent vectors keep their lengths.
void CMesh::ScaleMesh(double s) {
  if (!(s > 0.0)) return;
  if (GridVertexCount() > 0) {
    const CVertex ref = GetReferencePoint();
    for (int i = 0; i < GridVertexCount(); ++i) pva[i] = ref + (pva[i] - ref) * s;
    flags |= MeshFlag::kMoved;
    scale *= s;
  }
  spacing *= s;
}

// v' = p + Ry(a)·Rx(b)·(v − ref): the local z axis ends up along D and the reference point at p.
// A zero direction has no angle to turn to; the mesh is then only moved.
void CMesh::PlaceMesh(const CVertex& p, const CVertex& d, bool relative) {
  const CVertex direction = relative ? d - p : d;
  const double length = direction.Length();
  const double h = std::hypot(direction.x, direction.z);
  double azimuth = 0.0;
  double elevation = 0.0;
  if (length > 0.0 && std::isfinite(length)) {
    azimuth = h > 0.0 ? -std::asin(ClampUnit(direction.x / h)) : -kPi / 2;
    if (direction.z < 0.0) azimuth = kPi - azimuth;
    elevation = std::acos(ClampUnit(h / length));
    if (direction.y < 0.0) elevation = -elevation;
  }
  const CVertex ref = GetReferencePoint();
  TransformPair pair;
  if (IsWindowWhole()) {
    CMatrix::Translate(pair, -ref.x, -ref.y, -ref.z, &pva);
    CMatrix::RotateXYZ(pair, elevation * kDegreesPerRadian, azimuth * kDegreesPerRadian, 0, &pva);
    CMatrix::Translate(pair, p.x, p.y, p.z, &pva);
  } else {
    CMatrix::Translate(pair, p.x, p.y, p.z, nullptr);
    CMatrix::RotateXYZ(pair, elevation * kDegreesPerRadian, azimuth * kDegreesPerRadian, 0);
    CMatrix::Translate(pair, -ref.x, -ref.y, -ref.z, nullptr);
    ApplyToWindow(pair.total);
  }
  flags |= MeshFlag::kMoved;
}

namespace {

// The signed angle, in degrees, that turns the plane projection (u1, u2) of the incident
// direction onto (w1, w2) of the beam; none when the projections are too short to tell.
std::optional<double> ProjectedTurn(double u1, double u2, double w1, double w2, double threshold) {
  const double p = std::hypot(u1, u2) * std::hypot(w1, w2);
  if (!(p > threshold)) return std::nullopt;
  double theta = std::acos(ClampUnit((u1 * w1 + u2 * w2) / p)) * kDegreesPerRadian;
  if (u1 * w2 - u2 * w1 > 0.0) theta = -theta;
  return std::abs(theta) < kAlignTolerance ? 0.0 : theta;
}

}  // namespace

// Turns the projections of the reversed incident vector onto those of the beam direction in the
// xy, zx and yz planes, once each, then moves the reference point to the position.
void CMesh::AlignIncident(const CVertex& position, const CVertex& direction) {
  if (direction.Length() < kAlignTolerance) return;
  const CVertex& b = direction;
  Translate(-GetReferencePoint());
  CVertex i = -GetIncidentVector();
  if (auto theta = ProjectedTurn(i.x, i.y, b.x, b.y, kAlignZThreshold)) RotateAxis(0, 0, *theta);
  i = -GetIncidentVector();
  if (auto theta = ProjectedTurn(i.z, i.x, b.z, b.x, kAlignTolerance)) RotateAxis(0, *theta, 0);
  i = -GetIncidentVector();
  if (auto theta = ProjectedTurn(i.y, i.z, b.y, b.z, kAlignTolerance)) RotateAxis(*theta, 0, 0);
  Translate(position);
}

}  // namespace lumavert::fe
