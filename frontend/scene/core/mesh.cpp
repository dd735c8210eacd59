/*
 * Builds the vertex grid of a mesh with its edges and triangles, and maps positions in the
 * workbench window to array indices. CreateMesh fixes the counts and opens the window to the whole
 * grid; SetWorkbench may then narrow it, and the colour, vertex and enable setters work through
 * the window index functions. The reference point and the vector tips sit behind the grid and are
 * found by counting back from the end of pva.
 */
#include "frontend/scene/core/mesh.h"

#include <algorithm>
#include <cstdint>

#include "frontend/scene/core/geometry_log.h"
#include "frontend/scene/core/model3d.h"

namespace lumavert::fe {
namespace {

// Takes 64 bits so that a window origin plus a large offset cannot overflow before it is clamped.
// std::clamp needs lo ≤ hi, so callers rule out empty ranges first.
int ClampInt(std::int64_t v, int lo, int hi) {
  return static_cast<int>(std::clamp<std::int64_t>(v, lo, hi));
}

// Window bounds of one dimension: clamped into 0..count − 1, or the empty 0..−1 without cells.
int ClampWindowMin(int v, int count) { return count > 0 ? ClampInt(v, 0, count - 1) : 0; }
int ClampWindowMax(int v, int count) { return count > 0 ? ClampInt(v, 0, count - 1) : -1; }

std::uint32_t PackColour(int r, int g, int b) {
  return static_cast<std::uint8_t>(r) + 256u * static_cast<std::uint8_t>(g) +
         65536u * static_cast<std::uint8_t>(b);
}

}  // namespace

CMesh::CMesh() : model(std::make_unique<CModel3D>()) {
  CreateMesh(0, 0, 1);
  flags = MeshFlag::kNew;
}

CMesh::CMesh(const CMesh& other) : model(std::make_unique<CModel3D>(*other.model)) {
  CopyFieldsFrom(other);
}

CMesh& CMesh::operator=(const CMesh& other) {
  if (this == &other) return *this;
  *model = *other.model;
  CopyFieldsFrom(other);
  return *this;
}

// Everything but the model, which the copy constructor creates and assignment assigns into.
void CMesh::CopyFieldsFrom(const CMesh& other) {
  spacing = other.spacing;
  rowMax = other.rowMax;
  rowMin = other.rowMin;
  colMax = other.colMax;
  colMin = other.colMin;
  extraCount = other.extraCount;
  pva = other.pva;
  psa = other.psa;
  pfa = other.pfa;
  order = other.order;
  flags = other.flags;
  rows = other.rows;
  cols = other.cols;
  scale = other.scale;
  modelName = other.modelName;
  objectName = other.objectName;
  red = other.red;
  green = other.green;
  blue = other.blue;
  greyBase = other.greyBase;
  greyRange = other.greyRange;
  boundsMax = other.boundsMax;
  boundsMin = other.boundsMin;
  iconRotation = other.iconRotation;
  iconTranslation = other.iconTranslation;
  RefreshColour();
}

CMesh::~CMesh() = default;

bool CMesh::CreateMesh(int cols, int rows, int extra) {
  const int m = std::max(cols, 0);
  const int n = std::max(rows, 0);
  const int e = std::max(extra, 0);
  // The product is taken in 64 bits: 65536 × 65536 would overflow an int before the limit could
  // reject it. Past this test n * m fits an int.
  if (std::int64_t{n} * m + 2 + e > kMaxVertices) {
    LogGeometryMessage(kLogError, "CMesh::CreateMesh. A grid of " + std::to_string(n) +
                                      " rows and " + std::to_string(m) + " columns with " +
                                      std::to_string(e) + " extra vertices is too large (" +
                                      std::to_string(kMaxVertices) + " vertices at most): object " +
                                      objectName + ", model " + modelName + ".");
    return false;
  }
  // Everything is made aside first, so an allocation failure leaves the mesh untouched.
  const int gridVertices = n * m;
  // Vertices survive by array index, not by row and column: when 4 columns become 5, the old (1,
  // 0) at index 4 turns into (0, 4).
  CVertexArray vertices(pva.begin(), pva.begin() + std::min<std::size_t>(pva.size(), gridVertices));
  vertices.resize(static_cast<std::size_t>(gridVertices) + 2 + e);
  CSegmentArray segments = BuildSegments(n, m);
  CFacetArray facets = pfa;
  std::vector<int> facetOrder;
  BuildFacets(n, m, facets, facetOrder);

  // Only integer assignments and swaps follow, and none of them can throw. The new counts must be
  // stored before ResetWorkbench, which reads them.
  this->cols = m;
  this->rows = n;
  extraCount = e;
  ResetWorkbench();
  pva.swap(vertices);
  psa.swap(segments);
  pfa.swap(facets);
  order.swap(facetOrder);
  return true;
}

// Horizontal edges (r, c)–(r, c + 1) first, then vertical (r, c)–(r + 1, c), then the diagonals
// (r, c)–(r + 1, c + 1).
CSegmentArray CMesh::BuildSegments(int rows, int m) {
  const int horizontal = rows * std::max(m - 1, 0);
  const int vertical = std::max(rows - 1, 0) * m;
  const int diagonal = std::max(rows - 1, 0) * std::max(m - 1, 0);
  CSegmentArray segments(static_cast<std::size_t>(horizontal + vertical + diagonal));
  for (int k = 0; k < horizontal; ++k) {
    // The quotient skips the last vertex of each row, which has no right neighbour: with m = 4,
    // edge 3 starts at 3 + 3 / 3 = 4, the start of row 1. For m = 1 the loop has no passes, so
    // nothing divides by zero.
    segments[k].from = k + k / (m - 1);
    segments[k].to = segments[k].from + 1;
  }
  for (int k = horizontal; k < horizontal + vertical; ++k) {
    segments[k].from = k - horizontal;
    segments[k].to = segments[k].from + m;
  }
  for (int j = 0; j < diagonal; ++j) {
    CSegment& segment = segments[horizontal + vertical + j];
    segment.from = j + j / (m - 1);
    segment.to = segment.from + m + 1;
  }
  return segments;
}

// Cell q = r·(M − 1) + c holds the upper triangle 2q: (r, c), (r, c + 1), (r + 1, c + 1) and the
// lower triangle 2q + 1: (r + 1, c), (r, c), (r + 1, c + 1); both run the same way round, so
// their planes share the orientation of the grid.
void CMesh::BuildFacets(int rows, int m, CFacetArray& facets, std::vector<int>& order) {
  const int cells = std::max(rows - 1, 0) * std::max(m - 1, 0);
  const int horizontal = rows * std::max(m - 1, 0);
  const int vertical = std::max(rows - 1, 0) * m;
  facets.resize(static_cast<std::size_t>(2 * cells));
  order.resize(facets.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  for (int q = 0; q < cells; ++q) {
    const int r = q / (m - 1);
    const int diagonal = horizontal + vertical + q;
    // With 3 rows and 4 columns, cell q = 4 is (1, 1): the upper triangle gets segments 4, 15, 21
    // with corners 5, 6, 10, the lower one 7, 14, 21 with corners 9, 5, 10. Adding r is needed
    // because a row has m vertical edges but m − 1 cells.
    facets[2 * q].segments = {q, horizontal + q + r + 1, diagonal};
    facets[2 * q + 1].segments = {q + m - 1, horizontal + q + r, diagonal};
  }
}

// Every index is checked before use because the arrays are public. On false, corners may be partly
// written.
bool CMesh::GetFacetCorners(int f, int corners[3]) const {
  if (f < 0 || f >= FacetCount()) return false;
  const std::vector<int>& segments = pfa[f].segments;
  if (segments.size() < 3) return false;
  const int vertexCount = static_cast<int>(pva.size());
  for (int i = 0; i < 3; ++i) {
    if (segments[i] < 0 || segments[i] >= static_cast<int>(psa.size())) return false;
    const CSegment& segment = psa[segments[i]];
    corners[i] = i < 2 ? segment.from : segment.to;
    if (corners[i] < 0 || corners[i] >= vertexCount) return false;
  }
  return true;
}

void CMesh::ResetWorkbench() {
  rowMin = 0;
  colMin = 0;
  rowMax = rows - 1;
  colMax = cols - 1;
}

void CMesh::SetWorkbench(int r0, int c0, int r1, int c1) {
  // The ends are clamped separately and never swapped, so rows 7 to 3 leave a window of zero rows,
  // while −3 to 99 of 10 rows become 0 to 9.
  rowMin = ClampWindowMin(r0, rows);
  colMin = ClampWindowMin(c0, cols);
  rowMax = ClampWindowMax(r1, rows);
  colMax = ClampWindowMax(c1, cols);
}

int CMesh::GetWindowRows() const { return std::max(rowMax - rowMin + 1, 0); }

int CMesh::GetWindowCols() const { return std::max(colMax - colMin + 1, 0); }

bool CMesh::IsWindowWhole() const { return GetWindowRows() == rows && GetWindowCols() == cols; }

int CMesh::GetWindowVertexIndex(int r, int c) const {
  if (rowMax < 0 || colMax < 0) return -1;
  // Offsets past the window stop at its last row or column, but negative ones stop at 0, not at
  // rowMin: with rowMin = 2, r = −1 reaches grid row 1.
  return cols * ClampInt(std::int64_t{rowMin} + r, 0, rowMax) +
         ClampInt(std::int64_t{colMin} + c, 0, colMax);
}

// A window reaching the last grid row or column has no cell there; it is clamped to the last
// cell instead of running into the next row's facets.
int CMesh::GetUpperFacetIndex(int r, int c) const {
  if (pfa.empty()) return -1;
  // Facets exist only with at least 2 rows and 2 columns, so the upper bounds here are not
  // negative. With 5 columns, cell (2, 3) gives 2 · (4 · 2 + 3) = 22, and its lower triangle is
  // 23.
  const int cellRow = ClampInt(std::int64_t{rowMin} + r, 0, std::min(rowMax, rows - 2));
  const int cellCol = ClampInt(std::int64_t{colMin} + c, 0, std::min(colMax, cols - 2));
  return 2 * ((cols - 1) * cellRow + cellCol);
}

int CMesh::GetLowerFacetIndex(int r, int c) const {
  const int upper = GetUpperFacetIndex(r, c);
  return upper < 0 ? -1 : upper + 1;
}

// Tips are stored as positions, not as offsets. Moving the reference point alone therefore changes
// the vectors read back, so set it before IncidentVector and EmergentVector.
void CMesh::Centre(const CVertex& v) { pva[ReferenceIndex()] = v; }

CVertex CMesh::GetReferencePoint() const { return pva[ReferenceIndex()]; }

void CMesh::IncidentVector(const CVertex& v) {
  pva[ReferenceIndex() - 1] = pva[ReferenceIndex()] + v;
}

CVertex CMesh::GetIncidentVector() const {
  return pva[ReferenceIndex() - 1] - pva[ReferenceIndex()];
}

void CMesh::EmergentVector(const CVertex& v, int n) {
  if (n < 0 || n >= extraCount) {
    LogGeometryMessage(kLogError, "CMesh::EmergentVector. Object " + objectName + " of model " +
                                      modelName + " has no emergent vector " + std::to_string(n) +
                                      " (0 to " + std::to_string(extraCount - 1) + ").");
    return;
  }
  // Emergent tips run backwards from the incident tip, with n = extraCount − 1 directly behind the
  // grid. A larger n would overwrite grid vertices, hence the check above.
  pva[ReferenceIndex() - 2 - n] = pva[ReferenceIndex()] + v;
}

CVertex CMesh::GetEmergentVector(int n) const {
  if (n < 0 || n >= extraCount) return {};
  return pva[ReferenceIndex() - 2 - n] - pva[ReferenceIndex()];
}

CVertex CMesh::ComputeCentre() const {
  const int windowRows = GetWindowRows();
  const int windowCols = GetWindowCols();
  if (windowRows == 0 || windowCols == 0) return {};
  CVertex sum;
  for (int r = 0; r < windowRows; ++r) {
    for (int c = 0; c < windowCols; ++c) sum = sum + WindowVertex(r, c);
  }
  return sum * (1.0 / (static_cast<double>(windowRows) * windowCols));
}

void CMesh::SetRGB(int r, int g, int b) {
  // Facet colours set earlier stay as they are, and colour itself follows at the next
  // RefreshColour.
  if (IsWindowWhole()) {
    red = static_cast<std::uint8_t>(r);
    green = static_cast<std::uint8_t>(g);
    blue = static_cast<std::uint8_t>(b);
    return;
  }
  if (pfa.empty()) return;
  const int packed = static_cast<int>(PackColour(r, g, b));
  // The loops run over window vertices, not cells. At the last grid row or column the index
  // functions clamp, so the last cells are simply painted again.
  for (int wr = 0; wr < GetWindowRows(); ++wr) {
    for (int wc = 0; wc < GetWindowCols(); ++wc) {
      pfa[GetUpperFacetIndex(wr, wc)].colour = packed;
      pfa[GetLowerFacetIndex(wr, wc)].colour = packed;
    }
  }
}

// A single vertex beyond the window is clamped to its last row or column rather than ignored. Mask
// 5 copies x and z and leaves y.
void CMesh::SetVertex(const CVertex& v, int row, int col, int mask) {
  auto assign = [&](CVertex& target) {
    if (mask & 1) target.x = v.x;
    if (mask & 2) target.y = v.y;
    if (mask & 4) target.z = v.z;
  };
  if (row >= 0 && col >= 0) {
    if (GetWindowVertexIndex(row, col) >= 0) assign(WindowVertex(row, col));
    return;
  }
  for (int r = 0; r < GetWindowRows(); ++r) {
    for (int c = 0; c < GetWindowCols(); ++c) assign(WindowVertex(r, c));
  }
}

void CMesh::EnableFacettes(int r0, int c0, int r1, int c1, bool enable) {
  if (pfa.empty()) return;
  // Limited to the window, so a huge range costs no more than the window itself.
  for (int r = std::max(r0, 0); r <= std::min(r1, GetWindowRows() - 1); ++r) {
    for (int c = std::max(c0, 0); c <= std::min(c1, GetWindowCols() - 1); ++c) {
      pfa[GetUpperFacetIndex(r, c)].Enable(enable);
      pfa[GetLowerFacetIndex(r, c)].Enable(enable);
    }
  }
}

void CMesh::RefreshColour() { colour = PackColour(red, green, blue); }

}  // namespace lumavert::fe
