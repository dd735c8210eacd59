/*
 * Checks the methods that write vertex positions into a mesh grid, from single rows and columns up
 * to whole bodies such as ellipsoids, boxes, prisms and arrows. A test makes a grid, calls one
 * fill method and compares chosen vertices with positions worked out by hand; closed bodies are
 * also checked as a whole through their normals or volume. The fills work on the current window of
 * the grid, which is the whole grid unless SetWorkbench narrows it. Input arrays of the wrong size
 * are reported through the geometry log, which GeometryLogCapture collects.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "tests/support/geometry_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::At;
using testing::ExpectClosedBody;
using testing::ExpectClosedBodyWithOutwardNormals;
using testing::ExpectNear;
using testing::GeometryLogCapture;
using testing::GridMesh;

// The last three arguments are the row and its first and last column. Column 2 of 0 to 4 lies
// halfway, which gives (2, 4, 0).
TEST(MeshFillTest, LinearRowRangesAndDegenerateSpans) {
  CMesh mesh = GridMesh(5, 2);
  mesh.pva[0].sx = 3;
  mesh.FillLinearRow(CVertex(0, 0, 0), CVertex(4, 8, 0), 0, 0, 4);
  ExpectNear(At(mesh, 0, 2), CVertex(2, 4, 0));
  EXPECT_EQ(mesh.pva[0].sx, 3);                                     // screen fields stay
  mesh.FillLinearRow(CVertex(9, 9, 9), CVertex(9, 9, 9), 0, 3, 1);  // reversed: nothing
  ExpectNear(At(mesh, 0, 2), CVertex(2, 4, 0));
  // With one column the interpolation step would divide 0 by 0, so the first end point is taken as
  // it is.
  mesh.FillLinearRow(CVertex(1, 1, 1), CVertex(5, 5, 5), 1, 2, 2);  // one column: no 0/0
  ExpectNear(At(mesh, 1, 2), CVertex(1, 1, 1));
  // A range far beyond the window ends on its last column with the value at c1.
  mesh.FillLinearCol(CVertex(0, 0, 0), CVertex(0, 0, 10), 4, 0, INT_MAX);
  // The range is cut to the window before the step is worked out. Dividing by INT_MAX steps
  // instead would leave row 1 almost at the start value.
  ExpectNear(At(mesh, 1, 4), CVertex(0, 0, 10));
  ExpectNear(At(mesh, 0, 4), CVertex(0, 0, 0));
}

TEST(MeshFillTest, PlaneMeshSpansTheWindow) {
  CMesh mesh = GridMesh(3, 3);
  // Cleared first, so that the check at the end sees exactly the bits PlaneMesh sets.
  mesh.flags = 0;
  mesh.PlaneMesh(4, 2);
  // The plane is centred on the origin: columns span x from -4/2 to 4/2 and rows span y from -2/2
  // to 2/2.
  ExpectNear(At(mesh, 0, 0), CVertex(-2, -1, 0));
  ExpectNear(At(mesh, 1, 1), CVertex(0, 0, 0));
  ExpectNear(At(mesh, 2, 2), CVertex(2, 1, 0));
  ExpectNear(At(mesh, 2, 0), CVertex(-2, 1, 0));
  EXPECT_EQ(mesh.flags, 0x42);
}

TEST(MeshFillTest, QuadFillsOnlyTheWindow) {
  CMesh mesh = GridMesh(4, 4);
  // The window covers rows 1 to 2 and columns 1 to 3; the corner points go to the window's
  // corners, not the grid's.
  mesh.SetWorkbench(1, 1, 2, 3);
  mesh.FillQuad(CVertex(0, 0, 1), CVertex(2, 0, 1), CVertex(0, 1, 1), CVertex(2, 1, 1));
  ExpectNear(At(mesh, 1, 1), CVertex(0, 0, 1));
  // Column 2 is the middle of the three window columns, so x is halfway between 0 and 2.
  ExpectNear(At(mesh, 1, 2), CVertex(1, 0, 1));
  ExpectNear(At(mesh, 2, 3), CVertex(2, 1, 1));
  ExpectNear(At(mesh, 0, 0), CVertex());
  ExpectNear(At(mesh, 3, 3), CVertex());
  ExpectNear(At(mesh, 2, 0), CVertex());
}

TEST(MeshFillTest, EllipseRowAndHalfTurns) {
  CMesh mesh = GridMesh(5, 2);
  mesh.FillEllipseRow(1, 2, 3, 0, 0, 4, 1.0);
  ExpectNear(At(mesh, 0, 0), CVertex(2, 0, 1));
  ExpectNear(At(mesh, 0, 1), CVertex(0, 3, 1));
  ExpectNear(At(mesh, 0, 2), CVertex(-2, 0, 1));
  ExpectNear(At(mesh, 0, 3), CVertex(0, -3, 1));
  ExpectNear(At(mesh, 0, 4), CVertex(2, 0, 1));
  // The last argument divides the full turn: with 2.0 the five columns cover half a turn and
  // column 4 ends at x = -1.
  mesh.FillEllipseRow(0, 1, 1, 1, 0, 4, 2.0);
  ExpectNear(At(mesh, 1, 4), CVertex(-1, 0, 0));
}

// An ellipsoid with z semi-axis a, x semi-axis b and y semi-axis c standing on z = 0.
TEST(MeshFillTest, SphereMeshLiesOnItsEllipsoid) {
  CMesh small = GridMesh(5, 3);
  // The first and last rows collapse to the poles at z = 0 and z = 2, and the middle row is the
  // equator.
  small.SphereMesh(1, 1, 1);
  ExpectNear(At(small, 0, 2), CVertex(0, 0, 0));
  ExpectNear(At(small, 1, 1), CVertex(0, 1, 1));
  ExpectNear(At(small, 2, 3), CVertex(0, 0, 2));

  CMesh mesh = GridMesh(13, 9);
  const double a = 1.5, b = 2.0, c = 0.75;
  mesh.SphereMesh(a, b, c);
  for (int i = 0; i < mesh.GridVertexCount(); ++i) {
    const CVertex& v = mesh.pva[i];
    // The centre lies at z = a, hence the shift of z before it is divided by its semi-axis.
    EXPECT_NEAR(std::pow(v.x / b, 2) + std::pow(v.y / c, 2) + std::pow((v.z - a) / a, 2), 1.0,
                1e-12);
  }
  ExpectClosedBodyWithOutwardNormals(mesh, CVertex(0, 0, a));
}

TEST(MeshFillTest, BoxDealsColumnStepsToTheSides) {
  CMesh mesh = GridMesh(9, 5);
  // Negative arguments select a box centred on the origin, and their magnitudes are edge lengths.
  // Rows 0 and 4 collapse to the centres of the two end faces.
  mesh.SphereMesh(-2, -2, -2);
  // Corner columns 0, 2, 4, 6, 8 on the side rows; the walls run from z = 1 down to z = −1.
  ExpectNear(At(mesh, 1, 0), CVertex(1, 1, 1));
  ExpectNear(At(mesh, 1, 2), CVertex(-1, 1, 1));
  ExpectNear(At(mesh, 2, 4), CVertex(-1, -1, 0));
  ExpectNear(At(mesh, 3, 6), CVertex(1, -1, -1));
  ExpectNear(At(mesh, 3, 8), CVertex(1, 1, -1));
  // Column 1 is halfway along the first side, between the corners (1, 1, 1) and (-1, 1, 1).
  ExpectNear(At(mesh, 1, 1), CVertex(0, 1, 1));
  ExpectNear(At(mesh, 0, 5), CVertex(0, 0, 1));
  ExpectNear(At(mesh, 4, 3), CVertex(0, 0, -1));
  // The leading sides get the spare steps, so the corners fall on columns 0, 2, 4, 5 and 6.
  CMesh uneven = GridMesh(7, 4);  // 6 steps: 2, 2, 1, 1
  // For the box the arguments are the edges along x, y and z, so the half edges are 1, 2 and 3.
  // The ellipsoid takes its z semi-axis first.
  uneven.SphereMesh(-2, -4, -6);
  ExpectNear(At(uneven, 1, 2), CVertex(-1, 2, 3));
  ExpectNear(At(uneven, 1, 4), CVertex(-1, -2, 3));
  ExpectNear(At(uneven, 2, 5), CVertex(1, -2, -3));
}

TEST(MeshFillTest, FillMeshNeedsEnoughVertices) {
  CMesh mesh = GridMesh(2, 2);
  GeometryLogCapture log;
  // Three values for four vertices are refused as a whole: one log line and no partial fill.
  mesh.FillMesh({CVertex(1, 1, 1), CVertex(2, 2, 2), CVertex(3, 3, 3)});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, 1);
  EXPECT_EQ(log.lines[0].text, "FillMesh: inappropriate array size 3 instead of 4");
  ExpectNear(At(mesh, 0, 0), CVertex());
  CVertexArray values{CVertex(1, 0, 0), CVertex(2, 0, 0), CVertex(3, 0, 0), CVertex(4, 0, 0)};
  values[3].sx = 6;
  mesh.FillMesh(values);
  ExpectNear(At(mesh, 1, 0), CVertex(3, 0, 0));
  EXPECT_EQ(At(mesh, 1, 1).sx, 6);  // whole vertices are copied
}

TEST(MeshFillTest, BandMeshReportsSizesAndFillsWhenLongEnough) {
  CMesh mesh = GridMesh(3, 2);
  GeometryLogCapture log;
  // The arrays hold the left and right edge, one vertex per row. The first is too long, which is
  // logged, but its leading entries still fill the mesh.
  mesh.FillBandMesh({CVertex(0, 0, 0), CVertex(0, 1, 0), CVertex(9, 9, 9)},
                    {CVertex(2, 0, 0), CVertex(2, 1, 4)});
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text,
            "FillBandMesh: first VertexArray bad size\n Size is 3, but should be 2");
  ExpectNear(At(mesh, 1, 1), CVertex(1, 1, 2));
  // An array that is too short is logged too, but the mesh keeps its earlier positions.
  mesh.FillBandMesh({CVertex(5, 5, 5), CVertex(5, 5, 5)}, {CVertex(5, 5, 5)});
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].text,
            "FillBandMesh: second VertexArray bad size\n Size is 1, but should be 2");
  ExpectNear(At(mesh, 1, 1), CVertex(1, 1, 2));
}

TEST(MeshFillTest, RotationMeshNeedsAProfileRowPerRow) {
  CMesh mesh = GridMesh(5, 3);
  mesh.objectName = "lens1";
  mesh.GetModel().SetName("CONVEX");
  GeometryLogCapture log;
  // One profile vertex for three rows is refused, and the message names both the mesh and its
  // model.
  mesh.FillRotationMesh({CVertex(1, 1, 0)}, 1.0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text,
            "CMesh::FillRotationMesh. pva-Array size mismatch. \n\t expected: 3 value: 1 "
            "meshname: lens1 model:CONVEX");
  mesh.FillRotationMesh({CVertex(0, 0, 0), CVertex(2, 1, 1), CVertex(0, 0, 2)}, 1.0);
  ExpectNear(At(mesh, 1, 0), CVertex(1, 0, 1));  // the profile's y is the x semi-axis
  ExpectNear(At(mesh, 1, 1), CVertex(0, 2, 1));
}

TEST(MeshFillTest, ProfileShapeScalesTheSection) {
  CMesh mesh = GridMesh(3, 3);
  const CVertexArray shape{CVertex(1, 0, 0), CVertex(0, 1, 0), CVertex(-1, 0, 0)};
  mesh.FillProfileShape({CVertex(0, 0, 0), CVertex(-4, 0, 1), CVertex(2, 0, 2)}, &shape);
  // The section is scaled by a quarter of the profile's x, and z comes from the profile: -4 / 4 =
  // -1 turns (0, 1) into (0, -1), and 2 / 4 = 0.5 gives the next check.
  ExpectNear(At(mesh, 1, 1), CVertex(0, -1, 1));
  ExpectNear(At(mesh, 2, 0), CVertex(0.5, 0, 2));
  const CVertexArray shortShape{CVertex(7, 7, 7)};
  // A shape with fewer vertices than columns leaves the mesh unchanged.
  mesh.FillProfileShape({CVertex(1, 1, 1), CVertex(1, 1, 1), CVertex(1, 1, 1)}, &shortShape);
  ExpectNear(At(mesh, 2, 0), CVertex(0.5, 0, 2));
}

TEST(MeshFillTest, PolyPrismFrustumWithCaps) {
  CMesh mesh = GridMesh(5, 5);
  mesh.PolyPrismMesh(1, 1, 0, 0, 2, nullptr, true, true);
  ExpectNear(At(mesh, 0, 1), CVertex(0, 0, 0));
  ExpectNear(At(mesh, 1, 0), CVertex(1, 0, 0));
  // The wall runs from row 1 to the apex on row 4, so row 2 is a third of the way up: semi-axis 1
  // - 1/3 and height 2 · 1/3.
  ExpectNear(At(mesh, 2, 1), CVertex(0, 2.0 / 3, 2.0 / 3));
  ExpectNear(At(mesh, 4, 0), CVertex(0, 0, 2));
  CMesh prism = GridMesh(5, 6);
  prism.PolyPrismMesh(1, 2, 1, 2, 3, nullptr, true, true);
  ExpectClosedBodyWithOutwardNormals(prism, CVertex(0, 0, 1.5));

  GeometryLogCapture log;
  CMesh shaped = GridMesh(3, 4);
  shaped.objectName = "prism";
  const CVertexArray badShape{CVertex(1, 0, 0)};
  shaped.PolyPrismMesh(1, 1, 1, 1, 1, &badShape, true, true);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].text, "InitPolyPrismMesh prism shape array bad sized: 1 !\n should be 3");
  ExpectNear(At(shaped, 1, 0), CVertex(1, 0, 0));  // built as a round frustum instead
}

TEST(MeshFillTest, ArrowAlongZ) {
  CMesh mesh = GridMesh(5, 6);
  // The head takes a quarter of the length 10, so the shaft ends at 7.5. Shaft and head each have
  // a row at that height, with semi-axes 0.1 and 0.3.
  mesh.ArrowMesh(0.1, 0.1, 0.3, 0.3, 10, 0.25);
  ExpectNear(At(mesh, 0, 0), CVertex(0, 0, 0));
  const double shaftHeights[] = {0, 3.75, 7.5};
  for (int i = 0; i < 3; ++i) ExpectNear(At(mesh, i + 1, 0), CVertex(0.1, 0, shaftHeights[i]));
  ExpectNear(At(mesh, 4, 1), CVertex(0, 0.3, 7.5));
  ExpectNear(At(mesh, 5, 2), CVertex(0, 0, 10));
  // Four columns make square sections (area 2r²): a square shaft and a square pyramid.
  EXPECT_NEAR(ExpectClosedBody(mesh), 2 * 0.01 * 7.5 + 2 * 0.09 * 2.5 / 3, 1e-12);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
