/*
 * Checks how a mesh reaches the canvas: the brush, pen and raster operation of its facets, the
 * facets left out, the depth order and the screen rectangle. The tests build a small grid, project
 * it, call DrawMesh and read the calls back from a RecordingCanvas. ProjectMesh has to run before
 * drawn points are compared, because it writes the screen fields they come from. DrawMesh also
 * changes the mesh: it clears the ABCD flag and packs the colour channels into one value.
 */
#include "frontend/scene/core/mesh_drawing.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/geometry_test_support.h"
#include "tests/support/recording_canvas.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GridMesh;
using testing::RecordingCanvas;

// Two cells: the first lies in z = 0 and faces the viewer (plane c < 0, s = −nz = 1, lit); the
// second stands edge-on in the plane x = 1 (nz = 0, unlit).
CMesh LitAndUnlitMesh() {
  // Row 0 holds vertices 0 to 2 and row 1 holds 3 to 5, so the first cell uses 0, 1, 3, 4 and the
  // second 1, 2, 4, 5.
  CMesh mesh = GridMesh(3, 2);
  mesh.pva[0] = CVertex(0, 0, 0);
  mesh.pva[1] = CVertex(1, 0, 0);
  mesh.pva[2] = CVertex(1, 0, -1);
  mesh.pva[3] = CVertex(0, -1, 0);
  mesh.pva[4] = CVertex(1, -1, 0);
  mesh.pva[5] = CVertex(1, -1, -1);
  mesh.flags = MeshFlag::Shadow | MeshFlag::ABCD | MeshFlag::Ortho;
  ProjectMesh(mesh, 10.0);
  return mesh;
}

// The flags are added to those of LitAndUnlitMesh. The lit colour belongs to facets 0 and 1, the
// unlit one to facets 2 and 3.
struct ShadeCase {
  int flags;
  Rgb lit;
  Rgb unlit;
  RasterOp op;
};

class FlatShadingTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(FlatShadingTest, LitAndUnlitFacets) {
  CMesh mesh = LitAndUnlitMesh();
  mesh.flags |= GetParam().flags;
  RecordingCanvas canvas;
  DrawMesh(canvas, mesh, false);
  ASSERT_EQ(canvas.calls.size(), 4u);
  for (int f = 0; f < 4; ++f) {
    const RecordingCanvas::Call& call = canvas.calls[f];
    const Rgb expected = f < 2 ? GetParam().lit : GetParam().unlit;
    EXPECT_EQ(call.brush, (CanvasBrush{true, expected})) << f;
    EXPECT_EQ(call.pen, (CanvasPen{true, expected, 1})) << f;
    EXPECT_EQ(call.op, GetParam().op);
  }
  // Facet 0 has corners 0, 1 and 4. At scale 10 vertex 4, (1, -1), becomes (10, -10), so the y
  // axis is not flipped.
  EXPECT_EQ(canvas.calls[0].points, (std::vector<ScreenPoint>{{0, 0}, {10, 0}, {10, -10}}));
  EXPECT_EQ(mesh.flags & MeshFlag::ABCD, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FlatShadingTest,
    ::testing::Values(ShadeCase{MeshFlag::Transparent, Rgb{254, 254, 254}, Rgb{200, 200, 200},
                                RasterOp::kMaskPen},
                      ShadeCase{0, Rgb{0, 255, 0}, Rgb{0, 0, 0}, RasterOp::kCopy}),
    [](const auto& info) { return ::lumavert::testing::CaseName("flags", info.param.flags); });

TEST(MeshDrawingTest, HideSkipsFacetsFacingAway) {
  CMesh mesh = LitAndUnlitMesh();
  mesh.flags |= MeshFlag::Hide;
  RecordingCanvas canvas;
  DrawMesh(canvas, mesh, false);
  EXPECT_EQ(canvas.calls.size(), 2u);  // the edge-on cell has c = 0
}

TEST(MeshDrawingTest, ShadedColourOfHalfLitFacets) {
  CMesh mesh;
  mesh.flags = MeshFlag::Shadow;
  CFacet facet;
  facet.nz = -0.5;
  // A facet colour of 0 leaves the mesh's own green of 255 in force: 0.5 · 255 = 127.5, cut to
  // 127.
  EXPECT_EQ(ShadedColour(mesh, facet), (Rgb{0, 127, 0}));
  facet.colour = 200;
  // The packed colour keeps red in its low byte, so 200 is pure red and half of it is 100.
  EXPECT_EQ(ShadedColour(mesh, facet), (Rgb{100, 0, 0}));
  // Facing away: the product is negative and only its low byte is used.
  facet.colour = 0;
  // The product is -127.5, cut to -127, whose low byte is 256 - 127 = 129.
  facet.nz = 0.5;
  EXPECT_EQ(ShadedColour(mesh, facet), (Rgb{0, 129, 0}));
  // NaN must not reach the integer conversion, which C++ leaves undefined for it; the expected
  // colour is black.
  facet.nz = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ShadedColour(mesh, facet), (Rgb{0, 0, 0}));
}

TEST(MeshDrawingTest, UnshadedMeshUsesOneSetOfTools) {
  CMesh mesh = LitAndUnlitMesh();
  // Assigning rather than adding drops Shadow, so the mesh colour replaces the colours per facet.
  mesh.flags = MeshFlag::Color | MeshFlag::ABCD;
  mesh.red = 10;
  mesh.green = 20;
  mesh.blue = 30;
  // A disabled facet is not drawn, which leaves three of the four calls.
  mesh.pfa[3].Enable(false);
  RecordingCanvas plain;
  DrawMesh(plain, mesh, false);
  ASSERT_EQ(plain.calls.size(), 3u);
  EXPECT_EQ(mesh.colour, 10u + 256u * 20 + 65536u * 30);
  for (const auto& call : plain.calls) {
    EXPECT_EQ(call.brush, (CanvasBrush{true, Rgb{10, 20, 30}}));
    EXPECT_FALSE(call.pen.visible);
  }
  RecordingCanvas selected;
  DrawMesh(selected, mesh, true);
  EXPECT_EQ(selected.calls[0].pen, (CanvasPen{true, Rgb{0, 0, 0}, 1}));
  mesh.flags = 0;
  RecordingCanvas hollow;
  DrawMesh(hollow, mesh, false);
  EXPECT_FALSE(hollow.calls[0].brush.filled);
}

TEST(MeshDrawingTest, DepthSortOrdersBackToFront) {
  CMesh mesh = GridMesh(3, 2);
  mesh.pva[4].z = 3.0;  // vertex (1, 1): a corner of every facet
  mesh.pva[5].z = 6.0;
  mesh.DepthSort();
  // The centre is the mean of the corners: facet 0 has depths 0, 0, 3 and facet 3 has 3, 0, 6.
  EXPECT_DOUBLE_EQ(mesh.pfa[0].centre.z, 1.0);
  EXPECT_DOUBLE_EQ(mesh.pfa[3].centre.z, 3.0);
  for (std::size_t k = 1; k < mesh.order.size(); ++k) {
    EXPECT_LE(mesh.pfa[mesh.order[k - 1]].centre.z, mesh.pfa[mesh.order[k]].centre.z);
  }
  mesh.flags |= MeshFlag::Convex | MeshFlag::Z;
  const std::vector<int> before = mesh.order;
  // This lifts facets 0 and 1 to a depth of 103 / 3, so a new sort would move them to the end and
  // the comparison below would fail.
  mesh.pva[0].z = 100.0;
  RecordingCanvas canvas;
  DrawMesh(canvas, mesh, false);
  EXPECT_EQ(mesh.order, before);  // convex meshes keep their order and their Z request
  EXPECT_NE(mesh.flags & MeshFlag::Z, 0);
}

// Many NaN depths among numbers: the sort must stay within the array (a comparison that is not
// a strict weak ordering lets introsort run past its ends) and put the numbers in order.
TEST(MeshDrawingTest, DepthSortWithNaNDepthsIsAValidOrdering) {
  CMesh mesh = GridMesh(40, 40);
  for (int i = 0; i < mesh.GridVertexCount(); ++i) {
    // One NaN corner makes the whole facet centre NaN, so NaN depths are spread all over the
    // array.
    mesh.pva[i].z = i % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : (i * 37) % 101;
  }
  mesh.DepthSort();
  std::vector<bool> seen(mesh.pfa.size());
  bool numbersStarted = false;
  double last = -1.0;
  for (int f : mesh.order) {
    ASSERT_FALSE(seen[f]);
    seen[f] = true;
    const double z = mesh.pfa[f].centre.z;
    if (std::isnan(z)) {
      // NaN depths sort ahead of the numbers, so none may follow once a number was seen.
      EXPECT_FALSE(numbersStarted);
      continue;
    }
    numbersStarted = true;
    EXPECT_LE(last, z);
    last = z;
  }
}

TEST(MeshDrawingTest, BoundsAndScreenRect) {
  CMesh empty;
  empty.pva.back() = CVertex(5, 5, 5);
  empty.boundsMax = CVertex(1, 1, 1);
  empty.ComputeBounds();
  EXPECT_EQ(empty.boundsMax.x, 1.0);  // extra vertices never widen the bounds

  CMesh mesh = GridMesh(2, 2);
  mesh.pva[0] = CVertex(-1, 2, 3);
  mesh.pva[3] = CVertex(4, -2, 0);
  mesh.pva.back() = CVertex(100, 100, 100);
  ProjectMesh(mesh, 2.0);
  EXPECT_EQ(mesh.flags & MeshFlag::Ortho, 0);
  EXPECT_EQ(mesh.boundsMin.x, -1.0);
  EXPECT_EQ(mesh.boundsMax.x, 4.0);
  EXPECT_EQ(mesh.boundsMin.sy, -4);
  EXPECT_EQ(mesh.boundsMax.z, 3.0);
  // The right and bottom edges are exclusive: x runs from -1 · 2 = -2 to 4 · 2 + 1 = 9, y from -4
  // to 2 · 2 + 1 = 5.
  EXPECT_EQ(mesh.GetScreenRect(), (CMesh::ScreenRect{-2, -4, 9, 5}));

  CMesh pixel = GridMesh(2, 1);
  // Even a mesh that projects to one point gets a rectangle one pixel wide and high.
  pixel.pva[0] = pixel.pva[1] = CVertex(0.5, 0.7, 0);
  ProjectMesh(pixel, 10.0);
  EXPECT_EQ(pixel.GetScreenRect(), (CMesh::ScreenRect{5, 7, 6, 8}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
