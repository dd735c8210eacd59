/*
 * Projects a mesh to the screen and paints its triangles on a canvas. ProjectMesh writes the
 * screen coordinates and derives the bounds from them; DrawMesh reads those coordinates, so it
 * must come later. The mesh's flags carry the state between calls: facet planes and depth order
 * are recomputed while drawing only when their flags ask for it.
 */
#include "frontend/scene/core/mesh_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "frontend/scene/core/plane.h"

namespace lumavert::fe {
namespace {

// Values outside 0..255 wrap instead of saturating: 300 gives 44.
std::uint8_t LowByte(double value) { return static_cast<std::uint8_t>(TruncateToScreen(value)); }

Rgb Unpack(std::uint32_t colour) {
  return {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
          static_cast<std::uint8_t>(colour >> 16)};
}

constexpr CanvasPen kBlackPen{true, Rgb{0, 0, 0}, 1};

void RefreshFrom(CVertex& bound, const CVertex& v, bool greater) {
  auto better = [greater](auto candidate, auto current) {
    return greater ? candidate > current : candidate < current;
  };
  if (better(v.x, bound.x)) bound.x = v.x;
  if (better(v.y, bound.y)) bound.y = v.y;
  if (better(v.z, bound.z)) bound.z = v.z;
  if (better(v.sx, bound.sx)) bound.sx = v.sx;
  if (better(v.sy, bound.sy)) bound.sy = v.sy;
}

}  // namespace

void CMesh::ComputeBounds() {
  const int gridVertices = std::min(GridVertexCount(), static_cast<int>(pva.size()));
  // An empty grid keeps its old bounds. Otherwise both start from a real vertex, because starting
  // at zero would stretch the box of a distant mesh to the origin.
  if (gridVertices < 1) return;
  boundsMax = boundsMin = pva[0];
  for (int i = 0; i < gridVertices; ++i) {
    RefreshFrom(boundsMax, pva[i], true);
    RefreshFrom(boundsMin, pva[i], false);
  }
}

CMesh::ScreenRect CMesh::GetScreenRect() const {
  // Right and bottom are exclusive: vertices at sx 10 to 20 give left 10 and right 21.
  return {boundsMin.sx, boundsMin.sy, boundsMax.sx + 1, boundsMax.sy + 1};
}

void CMesh::ComputeFacetPlanes() {
  int corners[3];
  for (int f = 0; f < FacetCount(); ++f) {
    if (!GetFacetCorners(f, corners)) continue;
    const PlaneCoefficients plane =
        PlaneFromPoints(pva[corners[0]], pva[corners[1]], pva[corners[2]]);
    CFacet& facet = pfa[f];
    facet.a = plane.a;
    facet.b = plane.b;
    facet.c = plane.c;
    facet.d = plane.d;
    facet.nz = plane.nz;
  }
  flags &= ~MeshFlag::ABCD;
}

// Ascending by depth. A depth that is not a number sorts before every number and ties with
// another NaN, so the comparison stays a strict weak ordering the sort can rely on.
void CMesh::DepthSort() {
  int corners[3];
  for (int f = 0; f < FacetCount(); ++f) {
    if (!GetFacetCorners(f, corners)) continue;
    pfa[f].centre.z =
        (pva[corners[0]].z + pva[corners[1]].z + pva[corners[2]].z) * 0.3333333333333333;
  }
  if (order.size() != pfa.size()) {
    order.resize(pfa.size());
    std::iota(order.begin(), order.end(), 0);
  }
  auto depthLess = [this](int left, int right) {
    const double l = pfa[left].centre.z;
    const double r = pfa[right].centre.z;
    if (std::isnan(l)) return !std::isnan(r);
    if (std::isnan(r)) return false;
    return l < r;
  };
  // Facets of equal depth may come out in either order, since std::sort is not stable.
  std::sort(order.begin(), order.end(), depthLess);
}

void ProjectMesh(CMesh& mesh, double zoom) {
  TransformPair pair;
  CMatrix::Scale(pair, zoom, mesh.GetVertexArray());
  // The bounds read sx and sy, so they must follow the scaling.
  mesh.ComputeBounds();
  mesh.flags &= ~MeshFlag::Ortho;
}

Rgb ShadedColour(const CMesh& mesh, const CFacet& facet) {
  const double s = -facet.nz;
  if (mesh.flags & MeshFlag::Transparent) {
    // With s from 0 to 1, the defaults 200 and 54 give greys from 200 to 254, within a byte; nz =
    // −0.5 gives 227.
    const std::uint8_t g = LowByte(mesh.greyRange * s + mesh.greyBase);
    return {g, g, g};
  }
  const Rgb base = facet.colour != 0 ? Unpack(static_cast<std::uint32_t>(facet.colour))
                                     : Rgb{mesh.red, mesh.green, mesh.blue};
  return {LowByte(base.red * s), LowByte(base.green * s), LowByte(base.blue * s)};
}

void DrawMesh(MeshCanvas& canvas, CMesh& mesh, bool selected) {
  mesh.RefreshColour();
  // Planes come before painting: the hide test needs c, and shading needs nz.
  if (mesh.flags & MeshFlag::ABCD) mesh.ComputeFacetPlanes();
  // A convex mesh is not sorted and keeps its Z flag, so a sort still happens if Convex is cleared
  // later. With back faces hidden, the front faces of a convex body do not cover one another, so
  // their order does not matter.
  if (!(mesh.flags & MeshFlag::Convex) && (mesh.flags & MeshFlag::Z)) {
    mesh.DepthSort();
    mesh.flags &= ~MeshFlag::Z;
  }
  const bool shadow = mesh.flags & MeshFlag::Shadow;
  const bool outlined = (mesh.flags & MeshFlag::Wire) || selected;
  // Without shading one set of tools serves the whole mesh.
  CanvasPen pen = outlined ? kBlackPen : CanvasPen{};
  CanvasBrush brush{(mesh.flags & MeshFlag::Color) != 0, Unpack(mesh.colour)};
  const RasterOp op =
      shadow && (mesh.flags & MeshFlag::Transparent) ? RasterOp::kMaskPen : RasterOp::kCopy;
  int corners[3];
  for (int f : mesh.order) {
    if (!mesh.GetFacetCorners(f, corners)) continue;
    const CFacet& facet = mesh.pfa[f];
    if (!facet.IsEnabled()) continue;
    // Vertices are projected along z, so the sign of c alone tells which way a facet faces;
    // edge-on facets, with c = 0, are dropped too.
    if ((mesh.flags & MeshFlag::Hide) && facet.c >= 0.0) continue;
    if (shadow) {
      const Rgb shade = ShadedColour(mesh, facet);
      brush = CanvasBrush{true, shade};
      // The pen takes the facet's own shade, so its edges do not stand out.
      if (!outlined) pen = CanvasPen{true, shade, 1};
    }
    std::array<ScreenPoint, 3> points;
    for (int i = 0; i < 3; ++i) points[i] = {mesh.pva[corners[i]].sx, mesh.pva[corners[i]].sy};
    canvas.Polygon(points, pen, brush, op);
  }
}

void DrawSceneFrame(MeshCanvas& canvas, const CMesh::ScreenRect& bounds, const CanvasPen& pen) {
  const ScreenPoint corners[5] = {{bounds.left, bounds.top},
                                  {bounds.right, bounds.top},
                                  {bounds.right, bounds.bottom},
                                  {bounds.left, bounds.bottom},
                                  {bounds.left, bounds.top}};
  canvas.Polyline(corners, pen);
}

}  // namespace lumavert::fe
