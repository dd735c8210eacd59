// CMesh: the geometry of one scene object. A rectangular grid of N rows by M columns of vertices
// (vertex (r, c) at index r·M + c) tied into 2·(M − 1)·(N − 1) triangles, followed by the extra
// vertices: E emergent-vector tips, the incident-vector tip and, last, the reference point.
//
// Most operations address the grid through the workbench window, a sub-rectangle of rows and
// columns; window vertex (r, c) is the grid vertex at GetWindowVertexIndex(r, c). Lengths are in
// the model's units, angles in degrees. The builders live in mesh_fill.cpp (rows, rings, shapes),
// lens_mesh.cpp (optical elements), mesh_placement.cpp (moves and turns) and mesh_drawing.cpp
// (projection bounds, depth order, painting).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/scene/core/matrix.h"
#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

class CModel3D;

// One edge of the grid.
struct CSegment {
  int from = 0;
  int to = 0;
  std::vector<int> facets;  // created empty; kept for the facets that share the edge
};

// One triangle. Its corners, in drawing and plane order, are `from` of its first segment, `from`
// of its second and `to` of its third.
struct CFacet {
  bool IsEnabled() const { return (flags & 1) != 0; }
  void Enable(bool enable) { flags = enable ? (flags | 1) : (flags & ~1); }

  std::vector<int> segments;  // three segment indices
  int colour = 0;             // 0: the mesh colour; else red + 256·green + 65536·blue
  double nz = 0.0;            // z of the unit normal
  CVertex centre;             // centre.z is the depth the facets are sorted by
  double a = 0.0;             // plane a·x + b·y + c·z + d = 0
  double b = 0.0;
  double c = 0.0;
  double d = 0.0;
  int flags = 1;  // bit 0: enabled
};

using CSegmentArray = std::vector<CSegment>;
using CFacetArray = std::vector<CFacet>;

// Drawing and state flags of a mesh, spelled as the model language spells them.
struct MeshFlag {
  static constexpr int Hide = 0x01;         // facets with plane c ≥ 0 are not drawn
  static constexpr int Ortho = 0x02;        // screen coordinates are out of date
  static constexpr int Transparent = 0x04;  // shaded facets in grey through a mask
  static constexpr int Color = 0x08;        // unshaded facets filled with the mesh colour
  static constexpr int Wire = 0x10;         // facet edges in black
  static constexpr int Shadow = 0x20;       // facets shaded one by one from their normal
  static constexpr int ABCD = 0x40;         // facet planes are out of date
  static constexpr int Z = 0x80;            // facet order is out of date
  static constexpr int Convex = 0x100;      // never depth-sorted
  static constexpr int kNew = Hide | Ortho | Transparent | Color | Shadow;
  static constexpr int kMoved = Ortho | ABCD;
  static constexpr int kTurned = Ortho | ABCD | Z;
};

class CMesh {
 public:
  CMesh();
  CMesh(const CMesh& other);
  CMesh& operator=(const CMesh& other);
  ~CMesh();

  // --- Topology and window -------------------------------------------------------------------
  // The most vertices (grid and extra) a mesh may have. A vertex with its share of segments and
  // facets takes about 450 bytes, so this keeps one mesh under half a gigabyte; a model asking for
  // more gets a logged error instead of taking the front end down.
  static constexpr std::int64_t kMaxVertices = std::int64_t{1} << 20;

  // Gives the mesh M columns, N rows and E emergent vectors: resizes the vertex array to
  // N·M + 2 + E (surviving vertices keep their coordinates, the extra vertices are zeroed) and
  // rebuilds segments, facets and the drawing order. Negative counts count as 0. A grid of more
  // than kMaxVertices is refused with a logged error naming the object and its model; false then,
  // and the mesh is left as it was. When memory runs out the allocation failure propagates and
  // the mesh is also left as it was.
  bool CreateMesh(int cols, int rows, int extra);
  void ResetWorkbench();
  void SetWorkbench(int r0, int c0, int r1, int c1);
  int GetWindowRows() const;
  int GetWindowCols() const;
  // Grid index of window vertex (r, c), clamped to 0..rowMax and 0..colMax; −1 when the grid is
  // empty.
  int GetWindowVertexIndex(int r, int c) const;
  // Facet indices of window cell (r, c), clamped to existing cells; −1 when there are no facets.
  int GetUpperFacetIndex(int r, int c) const;
  int GetLowerFacetIndex(int r, int c) const;
  CVertexArray* GetVertexArray() { return &pva; }
  int GridVertexCount() const { return rows * cols; }
  int FacetCount() const { return static_cast<int>(pfa.size()); }
  bool IsWindowWhole() const;
  // The three corner indices of facet f in drawing order; false when f or its lists are invalid.
  bool GetFacetCorners(int f, int corners[3]) const;

  // --- Extra vertices ------------------------------------------------------------------------
  void Centre(const CVertex& v);
  CVertex GetReferencePoint() const;
  void IncidentVector(const CVertex& v);
  CVertex GetIncidentVector() const;
  // n runs over 0..extraCount − 1. Setting another n changes nothing and is logged as an error;
  // reading one gives the zero vector.
  void EmergentVector(const CVertex& v, int n);
  CVertex GetEmergentVector(int n) const;
  // Mean of the window vertices; the zero vertex for an empty window.
  CVertex ComputeCentre() const;

  // --- Setters -------------------------------------------------------------------------------
  void SetRGB(int r, int g, int b);
  // row < 0 or col < 0: every window vertex. Mask bits 0, 1, 2 copy x, y, z from v.
  void SetVertex(const CVertex& v, int row, int col, int mask);
  void EnableFacettes(int r0, int c0, int r1, int c1, bool enable);
  void RefreshColour();

  // --- Fill primitives and shapes (mesh_fill.cpp) ----------------------------------------------
  void FillLinearRow(const CVertex& a, const CVertex& b, int row, int c0, int c1);
  void FillLinearCol(const CVertex& a, const CVertex& b, int col, int r0, int r1);
  void FillQuad(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4);
  void FillPlane(const CVertex& p1, const CVertex& p2, const CVertex& p3, const CVertex& p4);
  void FillEllipseRow(double z, double rx, double ry, int row, int c0, int c1, double turns);
  void FillRotationMesh(const CVertexArray& profile, double turns);
  void FillMesh(const CVertexArray& array);
  void FillBandMesh(const CVertexArray& a1, const CVertexArray& a2);
  void FillProfileShape(const CVertexArray& profile, const CVertexArray* shape);
  void PlaneMesh(double w, double h);
  void SphereMesh(double a, double b, double c);
  void PolyPrismMesh(double d0, double d1, double d2, double d3, double h,
                     const CVertexArray* shape, bool startCap, bool endCap);
  void ArrowMesh(double d0, double d1, double d2, double d3, double d4, double d5);

  // --- Lens and element meshes (lens_mesh.cpp) -----------------------------------------------
  void ConvexLens(double r, double d);
  void ConcavLens(double r, double d);
  void GeneralLens(double a, double b, double R, double k, double t, double A4 = 0.0,
                   double A6 = 0.0, double A8 = 0.0, double A10 = 0.0);
  void GeneralCylinderLens(double a, double b, double R, double k);
  void AstigmaticLens(double a, double b, double t);
  void CylindricalLens(double r, double d);
  void ToricLens(double r1, double r2, double d);
  void SplitLens(double r, double d, double dx, double dy);
  void Polarizator(double p1, double p2, double p3, double p4);

  // --- Placement and transforms (mesh_placement.cpp) -----------------------------------------
  void Translate(const CVertex& t);
  void RotateAxis(double ax, double ay, double az);
  void RotateEuler(double a1, double a2, double a3);
  void RotateMesh(const CVertex& angles, int variant);
  void Transform(const CMatrix& m);
  void ScaleMesh(double s);
  void PlaceMesh(const CVertex& p, const CVertex& d, bool relative);
  void AlignIncident(const CVertex& position, const CVertex& direction);

  // --- Projection support (mesh_drawing.cpp) -------------------------------------------------
  void ComputeBounds();
  struct ScreenRect {
    int left, top, right, bottom;
    bool operator==(const ScreenRect&) const = default;
  };
  ScreenRect GetScreenRect() const;
  void DepthSort();
  void ComputeFacetPlanes();

  CModel3D& GetModel() { return *model; }
  const CModel3D& GetModel() const { return *model; }

  double spacing = 50.0;
  int rowMax = -1;
  int rowMin = 0;
  int colMax = -1;
  int colMin = 0;
  int extraCount = 1;
  CVertexArray pva;
  CSegmentArray psa;
  CFacetArray pfa;
  std::vector<int> order;
  int flags = MeshFlag::kNew;
  int rows = 0;
  int cols = 0;
  double scale = 1.0;
  std::unique_ptr<CModel3D> model;
  std::string modelName = "model?";
  std::string objectName = "newmesh";
  std::uint8_t red = 0;
  std::uint8_t green = 255;
  std::uint8_t blue = 0;
  std::uint8_t greyBase = 200;
  std::uint8_t greyRange = 54;
  std::uint32_t colour = 0x00FF00;
  CVertex boundsMax;
  CVertex boundsMin;
  CVertex iconRotation;
  CVertex iconTranslation;

 private:
  void CopyFieldsFrom(const CMesh& other);
  CVertex& WindowVertex(int r, int c) { return pva[GetWindowVertexIndex(r, c)]; }
  const CVertex& WindowVertex(int r, int c) const { return pva[GetWindowVertexIndex(r, c)]; }
  int ReferenceIndex() const { return static_cast<int>(pva.size()) - 1; }
  static CSegmentArray BuildSegments(int rows, int cols);
  // Facets already in `facets` keep their colour and enable bit.
  static void BuildFacets(int rows, int cols, CFacetArray& facets, std::vector<int>& order);
  // Applies m to every window vertex and, when the window is whole, to the extra vertices.
  void ApplyToWindow(const CMatrix& m);
  // Adds t to every window vertex and, when the window is whole, to the extra vertices.
  void MoveWindow(const CVertex& t);
  // Logs "<element> Can't construct mesh: Less then <minimum> rows !" when the grid is short.
  bool HasRowsFor(int minimum, const char* element);
  // Reference point on the axis at centreZ; the planes and the projection are out of date.
  void FinishElement(double centreZ);
};

}  // namespace lumavert::fe
