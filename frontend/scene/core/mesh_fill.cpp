// Fill primitives and shapes: they give the vertices of the current workbench window their
// coordinates (x, y, z; screen fields stay) and leave the rest of the grid alone. Profiles have
// one entry per window row; a row's ring is (p.y·cos φ, p.x·sin φ, p.z) over the columns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/numbers.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/safe_ratio.h"

namespace lumavert::fe {
namespace {

// Index arguments outside the window are clamped onto its edge, so several values of a range can
// land on one vertex and only the last of them counts. This walks lo..hi (first..last being the
// values that reach distinct vertices) calling visit only for those last writes, which keeps a
// huge range from costing more than the window itself.
template <typename Visit>
void ForEachLastWrite(std::int64_t lo, std::int64_t hi, std::int64_t first, std::int64_t last,
                      Visit visit) {
  // An empty range writes nothing. With first..last = 0..3, the range -2..9 visits 0, 1, 2 and
  // then 9, which lands on the vertex of 3.
  if (lo > hi) return;
  const std::int64_t begin = std::max(lo, first);
  const std::int64_t end = std::min(hi, last);
  // The range lies wholly beyond one edge, so all its values share a vertex and hi, the last of
  // them, decides it.
  if (begin > end) {
    visit(hi);
    return;
  }
  for (std::int64_t i = begin; i < end; ++i) visit(i);
  visit(hi > last ? hi : end);
}

void SetPosition(CVertex& target, const CVertex& position) {
  target.x = position.x;
  target.y = position.y;
  target.z = position.z;
}

CVertex StepBetween(const CVertex& a, const CVertex& b, std::int64_t count) {
  const double n = static_cast<double>(count);
  return {SafeRatio(b.x - a.x, n), SafeRatio(b.y - a.y, n), SafeRatio(b.z - a.z, n)};
}

}  // namespace

// Even steps lead from a at c0 to b at c1: x from 0 to 6 over columns 0..3 gives 0, 2, 4, 6. A
// reversed range writes nothing. The 64-bit difference keeps c1 - c0 from overflowing an int.
void CMesh::FillLinearRow(const CVertex& a, const CVertex& b, int row, int c0, int c1) {
  if (GetWindowVertexIndex(row, 0) < 0) return;
  const CVertex step = StepBetween(a, b, std::abs(std::int64_t{c1} - c0));
  // The step belongs to the full range, so a line longer than the window is cut and not squeezed.
  // The edge vertex is computed from the unclamped c and so receives b.
  ForEachLastWrite(c0, c1, -colMin, colMax - colMin, [&](std::int64_t c) {
    SetPosition(WindowVertex(row, static_cast<int>(c)), a + step * static_cast<double>(c - c0));
  });
}

void CMesh::FillLinearCol(const CVertex& a, const CVertex& b, int col, int r0, int r1) {
  if (GetWindowVertexIndex(0, col) < 0) return;
  const CVertex step = StepBetween(a, b, std::abs(std::int64_t{r1} - r0));
  ForEachLastWrite(r0, r1, -rowMin, rowMax - rowMin, [&](std::int64_t r) {
    SetPosition(WindowVertex(static_cast<int>(r), col), a + step * static_cast<double>(r - r0));
  });
}

void CMesh::FillQuad(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4) {
  const int lastRow = GetWindowRows() - 1;
  const int lastCol = GetWindowCols() - 1;
  if (lastRow < 0 || lastCol < 0) return;
  FillLinearRow(p1, p2, 0, 0, lastCol);
  FillLinearRow(p3, p4, lastRow, 0, lastCol);
  FillLinearCol(p1, p3, 0, 0, lastRow);
  FillLinearCol(p2, p4, lastCol, 0, lastRow);
  // The inner rows read their ends from the side columns, which must be filled first. The ends are
  // references into the row being overwritten; that works because b is read before the first write
  // and column 0 gets its own position back.
  for (int i = 1; i < lastRow; ++i) {
    FillLinearRow(WindowVertex(i, 0), WindowVertex(i, lastCol), i, 0, lastCol);
  }
}

// Sets the flags that FillQuad leaves to its caller.
void CMesh::FillPlane(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4) {
  FillQuad(p1, p2, p3, p4);
  flags |= MeshFlag::kMoved;
}

// The range c0..c1 sweeps 360 / turns degrees, so 1 closes the ring and 2 gives half of it. With
// columns 0..4 and turns = 1 the step is 90 degrees and column 4 meets column 0.
void CMesh::FillEllipseRow(double z, double rx, double ry, int row, int c0, int c1, double turns) {
  if (GetWindowVertexIndex(row, 0) < 0) return;
  const double stepDegrees =
      SafeRatio(SafeRatio(360.0, static_cast<double>(std::int64_t{c1} - c0)), turns);
  ForEachLastWrite(c0, c1, -colMin, colMax - colMin, [&](std::int64_t c) {
    const double phi = static_cast<double>(c - c0) * stepDegrees * kRadiansPerDegree;
    SetPosition(WindowVertex(row, static_cast<int>(c)),
                CVertex(rx * std::cos(phi), ry * std::sin(phi), z));
  });
}

// A longer profile is accepted and its surplus ignored; a shorter one is logged and leaves the
// mesh untouched. The message needs model to be set.
void CMesh::FillRotationMesh(const CVertexArray& profile, double turns) {
  const int windowRows = GetWindowRows();
  if (static_cast<int>(profile.size()) < windowRows) {
    LogGeometryMessage(kLogError,
                       FormatC("CMesh::FillRotationMesh. pva-Array size mismatch. \n\t expected: "
                               "%d value: %lld meshname: ",
                               windowRows, static_cast<long long>(profile.size())) +
                           objectName + " model:" + model->GetName());
    return;
  }
  for (int i = 0; i < windowRows; ++i) {
    const CVertex& p = profile[i];
    FillEllipseRow(p.z, p.y, p.x, i, 0, GetWindowCols() - 1, turns);
  }
}

void CMesh::FillMesh(const CVertexArray& array) {
  const int windowRows = GetWindowRows();
  const int windowCols = GetWindowCols();
  const std::int64_t needed = std::int64_t{windowRows} * windowCols;
  if (needed > static_cast<std::int64_t>(array.size())) {
    LogGeometryMessage(kLogError,
                       std::string("FillMesh: inappropriate array size ") +
                           FormatC("%lld instead of %lld", static_cast<long long>(array.size()),
                                   static_cast<long long>(needed)));
    return;
  }
  // Entries are read row by row with the window's width as stride: at 3 columns, row 1, column 2
  // comes from entry 5.
  for (int r = 0; r < windowRows; ++r) {
    for (int c = 0; c < windowCols; ++c) WindowVertex(r, c) = array[r * windowCols + c];
  }
}

void CMesh::FillBandMesh(const CVertexArray& a1, const CVertexArray& a2) {
  const int windowRows = GetWindowRows();
  const int windowCols = GetWindowCols();
  // A longer array is reported and used; a shorter one is reported and stops the fill.
  for (const auto& [array, which] : {std::pair{&a1, "first"}, std::pair{&a2, "second"}}) {
    const long long size = static_cast<long long>(array->size());
    if (size == windowRows) continue;
    LogGeometryMessage(kLogError, std::string("FillBandMesh: ") + which +
                                      " VertexArray bad size\n" +
                                      FormatC(" Size is %lld, but should be %d", size, windowRows));
    if (size < windowRows) return;
  }
  for (int i = 0; i < windowRows; ++i) {
    // Column 0 lies on a1 and the last column on a2; five columns stand at 0, 0.25, 0.5, 0.75 and
    // 1 of the span.
    const CVertex span = a2[i] - a1[i];
    for (int c = 0; c < windowCols; ++c) {
      SetPosition(WindowVertex(i, c), a1[i] + span * SafeRatio(c, windowCols - 1));
    }
  }
}

// With a shape, the row's x scales it and its z places it, while its y is not used. Too few
// entries in either array end the fill without a message.
void CMesh::FillProfileShape(const CVertexArray& profile, const CVertexArray* shape) {
  if (shape == nullptr) {
    FillRotationMesh(profile, 1.0);
    return;
  }
  const int windowRows = GetWindowRows();
  const int windowCols = GetWindowCols();
  if (static_cast<int>(shape->size()) < windowCols ||
      static_cast<int>(profile.size()) < windowRows) {
    return;
  }
  // The largest |x| maps to scale 1: x values 2, 4, 0 give k = 0.5, 1, 0, and the last row shrinks
  // to a point. A negative x mirrors the shape. When every x is 0 the shape is used unscaled.
  double largest = 0.0;
  for (int i = 0; i < windowRows; ++i) largest = std::max(largest, std::abs(profile[i].x));
  for (int i = 0; i < windowRows; ++i) {
    const double k = largest > 0.0 ? profile[i].x / largest : 1.0;
    for (int j = 0; j < windowCols; ++j) {
      SetPosition(WindowVertex(i, j), CVertex(k * (*shape)[j].x, k * (*shape)[j].y, profile[i].z));
    }
  }
}

void CMesh::PlaneMesh(double w, double h) {
  FillPlane(CVertex(-w / 2, -h / 2, 0), CVertex(w / 2, -h / 2, 0), CVertex(-w / 2, h / 2, 0),
            CVertex(w / 2, h / 2, 0));
}

// The signs choose the body: an ellipsoid when no size is negative, else a box centred on the
// origin. For the ellipsoid a is the half-height and b, c the x and y radii; for the box |a|, |b|,
// |c| are full lengths along x, y, z.
void CMesh::SphereMesh(double a, double b, double c) {
  const int windowRows = GetWindowRows();
  const int lastCol = GetWindowCols() - 1;
  if (a >= 0.0 && b >= 0.0 && c >= 0.0) {
    // An ellipsoid standing on z = 0: row r at polar angle r·π/(R − 1) from the bottom.
    for (int r = 0; r < windowRows; ++r) {
      const double cosine = std::cos(SafeRatio(r * kPi, windowRows - 1));
      const double t = -a * cosine;
      const double s = std::sqrt(std::max(0.0, 1.0 - cosine * cosine));
      FillEllipseRow(a + t, s * b, s * c, r, 0, lastCol, 1.0);
    }
    return;
  }
  // A box: the column steps are dealt out to the four side walls in turn.
  a = std::abs(a);
  b = std::abs(b);
  c = std::abs(c);
  if (lastCol < 0) return;
  int corner[5] = {0, 0, 0, 0, lastCol};
  for (int side = 0; side < 3; ++side) {
    // lastCol = 10 gives two steps a side and one more for each of the first two, so the corners
    // are 0, 3, 6, 8, 10.
    corner[side + 1] = corner[side] + lastCol / 4 + (side < lastCol % 4 ? 1 : 0);
  }
  const CVertex lid(0, 0, c / 2);
  const CVertex bottom(0, 0, -c / 2);
  FillLinearRow(lid, lid, 0, 0, lastCol);
  FillLinearRow(bottom, bottom, windowRows - 1, 0, lastCol);
  if (windowRows <= 2) return;
  for (int j = 1; j <= windowRows - 2; ++j) {
    // The wall rows run from c/2 down to -c/2, level with the centres of lid and bottom: with c =
    // 4 and five rows, z is 2, 0, -2.
    const double z = c / 2 - (j - 1) * SafeRatio(c, windowRows - 3);
    const CVertex walls[5] = {CVertex(a / 2, b / 2, z), CVertex(-a / 2, b / 2, z),
                              CVertex(-a / 2, -b / 2, z), CVertex(a / 2, -b / 2, z),
                              CVertex(a / 2, b / 2, z)};
    for (int side = 0; side < 4; ++side) {
      FillLinearRow(walls[side], walls[side + 1], j, corner[side], corner[side + 1]);
    }
  }
}

void CMesh::PolyPrismMesh(double d0, double d1, double d2, double d3, double h,
                          const CVertexArray* shape, bool startCap, bool endCap) {
  const int windowRows = GetWindowRows();
  const int windowCols = GetWindowCols();
  h = std::max(h, 0.0);
  // A cap takes one row of its own; an end whose sizes are both 0 is a point already and needs
  // none. With six rows and both caps, k0 = 1 and k1 = 5, so n = 3 and rows 1 to 4 stand at f = 0,
  // 1/3, 2/3, 1.
  const int k0 = (d0 == 0.0 && d1 == 0.0) || !startCap ? 0 : 1;
  const int k1 = (d2 == 0.0 && d3 == 0.0) || !endCap ? windowRows : windowRows - 1;
  CVertexArray section;
  if (shape != nullptr && static_cast<int>(shape->size()) == windowCols) {
    for (const CVertex& s : *shape) section.emplace_back(s.x, s.y, 0.0);
  } else if (shape != nullptr) {
    LogGeometryMessage(kLogError, "InitPolyPrismMesh " + objectName +
                                      FormatC(" shape array bad sized: %lld !\n should be %d",
                                              static_cast<long long>(shape->size()), windowCols));
    // A shape of the wrong size is dropped, and the body is built with round sections instead.
    shape = nullptr;
  }
  const double n = k1 - k0 - 1;
  CVertexArray profile(static_cast<std::size_t>(std::max(windowRows, 0)));
  for (int i = 0; i < windowRows; ++i) {
    if (i < k0) continue;
    if (i >= k1) {
      profile[i] = CVertex(0, 0, h);
      continue;
    }
    const double f = SafeRatio(i - k0, n);
    profile[i] = CVertex(d0 + f * (d2 - d0), d1 + f * (d3 - d1), f * h);
  }
  FillProfileShape(profile, shape != nullptr ? &section : nullptr);
}

// d5 is the head's share of the length: d4 = 10 and d5 = 0.3 leave a shaft of 7.
void CMesh::ArrowMesh(double d0, double d1, double d2, double d3, double d4, double d5) {
  const int windowRows = GetWindowRows();
  if (windowRows < 2) return;  // no room for the head base and the tip
  const double length = std::abs(d4);
  const double shaft = (1.0 - d5) * length;
  const int k = d0 == 0.0 && d1 == 0.0 ? 0 : 1;
  const double n = windowRows - k - 3;
  CVertexArray profile(static_cast<std::size_t>(windowRows));
  // With seven rows and k = 1, rows 1 to 4 stand at 0, 1/3, 2/3 and 1 of the shaft. The next row
  // has the head's base sizes at the same z, so the step between them is flat.
  for (int i = k; i < windowRows - 2; ++i)
    profile[i] = CVertex(d0, d1, SafeRatio(i - k, n) * shaft);
  profile[windowRows - 2] = CVertex(d2, d3, shaft);
  profile[windowRows - 1] = CVertex(0, 0, length);
  FillRotationMesh(profile, 1.0);
}

}  // namespace lumavert::fe
