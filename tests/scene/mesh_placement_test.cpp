/*
 * Checks the methods that move, turn and scale a finished mesh: Translate, the rotations,
 * ScaleMesh, PlaceMesh and AlignIncident. Most tests start from ScatteredMesh, whose irregular
 * vertices show up swapped axes or wrong signs, and compare positions before and after the call.
 * Besides the grid, a mesh carries a reference point and the tips of its incident and emergent
 * vectors. These extra vertices follow a translation or rotation when the window is the whole
 * grid, but stay behind when it is partial.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/numbers.h"
#include "frontend/scene/core/mesh.h"
#include "tests/support/case_names.h"
#include "tests/support/geometry_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ExpectNear;
using testing::GridMesh;

// A 3 by 4 grid with distinct, asymmetric vertices, reference point (1, 1, 1), incident tip at
// (1, 1, −9) and emergent tip at (1, 1, 11).
CMesh ScatteredMesh() {
  // The grid has 4 columns and 3 rows, so row r begins at vertex 4r.
  CMesh mesh = GridMesh(4, 3);
  for (int i = 0; i < mesh.GridVertexCount(); ++i) {
    mesh.pva[i] = CVertex(0.3 * i - 1.0, std::sin(i) * 2.0, 0.1 * i * i);
  }
  // The reference point has to be set first, because the two vector calls store their tips
  // relative to it.
  mesh.Centre(CVertex(1, 1, 1));
  mesh.IncidentVector(CVertex(0, 0, -10));
  mesh.EmergentVector(CVertex(0, 0, 10), 0);
  // Starting without flags lets the tests see which ones a placement call sets.
  mesh.flags = 0;
  return mesh;
}

// A pair of calls of which the second must undo the first; the name becomes part of the test name.
struct InverseCase {
  std::string name;
  std::function<void(CMesh&)> forward;
  std::function<void(CMesh&)> inverse;
};

class TransformInverseTest : public ::testing::TestWithParam<InverseCase> {};

TEST_P(TransformInverseTest, RestoresEveryVertex) {
  CMesh mesh = ScatteredMesh();
  // The copy takes in the extra vertices, so the reference point and the tips must come back as
  // well.
  const CVertexArray original = mesh.pva;
  GetParam().forward(mesh);
  bool moved = false;
  for (std::size_t i = 0; i < original.size(); ++i) {
    moved = moved || (mesh.pva[i] - original[i]).Length() > 1e-6;
  }
  // Without this check a pair of calls that both do nothing would pass.
  EXPECT_TRUE(moved);
  GetParam().inverse(mesh);
  for (std::size_t i = 0; i < original.size(); ++i) ExpectNear(mesh.pva[i], original[i], 1e-12);
}

// A rotation matrix is orthonormal, so its transpose is its inverse.
CMatrix Inverse(const CMatrix& rotation) { return rotation.Transpose(); }

// Turns about different axes do not commute, so negating the RotateAxis angles would not undo it
// and the transposed matrix is used. An Euler turn is undone by negating the angles and reversing
// their order: (30, 60, -15) becomes (15, -60, -30).
INSTANTIATE_TEST_SUITE_P(
    Transforms, TransformInverseTest,
    ::testing::Values(
        InverseCase{"Translate", [](CMesh& m) { m.Translate(CVertex(1, -2, 3)); },
                    [](CMesh& m) { m.Translate(CVertex(-1, 2, -3)); }},
        InverseCase{"RotateAxis", [](CMesh& m) { m.RotateAxis(10, -25, 40); },
                    [](CMesh& m) {
                      TransformPair pair;
                      m.Transform(Inverse(CMatrix::RotateXYZ(pair, 10, -25, 40)));
                    }},
        InverseCase{"RotateEuler", [](CMesh& m) { m.RotateMesh(CVertex(30, 60, -15), 1); },
                    [](CMesh& m) { m.RotateEuler(15, -60, -30); }},
        InverseCase{"ScaleMesh", [](CMesh& m) { m.ScaleMesh(2.5); },
                    [](CMesh& m) { m.ScaleMesh(1.0 / m.scale); }},
        InverseCase{"PartialWindowScale",
                    [](CMesh& m) {
                      // The inverse sets no window of its own and relies on this one, so both
                      // calls scale the same vertices.
                      m.SetWorkbench(1, 1, 2, 2);
                      m.ScaleMesh(3.0);
                    },
                    [](CMesh& m) { m.ScaleMesh(1.0 / 3.0); }},
        InverseCase{"PlaceMesh",
                    [](CMesh& m) { m.PlaceMesh(CVertex(4, 5, 6), CVertex(1, 2, 2), false); },
                    [](CMesh& m) {
                      // Back to the origin, undo the turn, back to the old reference point.
                      m.Translate(CVertex(-4, -5, -6));
                      // The direction (1, 2, 2) has length 3 and its part in the xz plane has
                      // length √(1 + 4) = √5. The angle a turns about y and b about x; both are in
                      // radians, hence the conversion to degrees below.
                      const double a = -std::asin(1.0 / std::sqrt(5.0));
                      const double b = std::acos(std::sqrt(5.0) / 3.0);
                      TransformPair pair;
                      m.Transform(Inverse(CMatrix::RotateXYZ(pair, b * kDegreesPerRadian,
                                                             a * kDegreesPerRadian, 0)));
                      m.Translate(CVertex(1, 1, 1));
                    }}),
    [](const ::testing::TestParamInfo<InverseCase>& info) { return info.param.name; });

TEST(MeshPlacementTest, TranslateWithPartialWindowLeavesTheRest) {
  CMesh mesh = ScatteredMesh();
  const CVertexArray original = mesh.pva;
  // The window is row 0 with its four columns, so vertices 0 to 3 move and vertex 4 is the first
  // that must not.
  mesh.SetWorkbench(0, 0, 0, 3);
  mesh.pva[0].sx = 5;
  mesh.Translate(CVertex(0, 0, 1));
  EXPECT_DOUBLE_EQ(mesh.pva[2].z, original[2].z + 1);
  // Moving a vertex clears its screen fields, and the Ortho flag checked below goes with a
  // projection that is now due.
  EXPECT_EQ(mesh.pva[0].sx, 0);
  EXPECT_DOUBLE_EQ(mesh.pva[4].z, original[4].z);
  ExpectNear(mesh.GetReferencePoint(), CVertex(1, 1, 1));
  // The bounds are shifted by the same vector, not computed anew: vertex 3 is now at z = 0.9 + 1 =
  // 1.9.
  ExpectNear(mesh.boundsMax, CVertex(0, 0, 1));
  EXPECT_EQ(mesh.flags, MeshFlag::Ortho);
}

TEST(MeshPlacementTest, RotationsSetFlagsEvenWithoutTurning) {
  CMesh mesh = ScatteredMesh();
  mesh.pva[0].sy = 3;
  const CVertexArray original = mesh.pva;
  // Zero angles still set the flags and clear the screen fields, though no position changes.
  mesh.RotateAxis(0, 0, 0);
  EXPECT_EQ(mesh.flags, 0xC2);
  EXPECT_EQ(mesh.pva[0].sy, 0);
  ExpectNear(mesh.pva[5], original[5]);
  mesh.pva[0] = CVertex(1, 0, 0);
  mesh.RotateAxis(0, 0, 90);
  // A positive angle about z takes (x, y) to (y, -x) at 90 degrees.
  ExpectNear(mesh.pva[0], CVertex(0, -1, 0));
  ExpectNear(mesh.GetReferencePoint(), CVertex(1, -1, 1));  // whole window: extras turn too
}

TEST(MeshPlacementTest, ScaleMeshAboutTheReferencePoint) {
  CMesh mesh = GridMesh(2, 2);
  mesh.Centre(CVertex(1, 1, 1));
  mesh.IncidentVector(CVertex(-1, 0, 0));
  mesh.pva[0] = CVertex(2, 1, 1);
  mesh.ScaleMesh(2.0);
  // Only the distance from the reference point is scaled: 1 + 2 · (2 - 1) = 3.
  ExpectNear(mesh.pva[0], CVertex(3, 1, 1));
  EXPECT_DOUBLE_EQ(mesh.scale, 2.0);
  EXPECT_DOUBLE_EQ(mesh.spacing, 100.0);
  // The incident vector keeps its length, unlike the grid.
  ExpectNear(mesh.GetIncidentVector(), CVertex(-1, 0, 0));
  // A factor must be greater than zero. NaN fails any comparison, so it has to be refused along
  // with 0 and -1.
  for (double s : {0.0, -1.0, std::nan("")}) {
    mesh.ScaleMesh(s);
    ExpectNear(mesh.pva[0], CVertex(3, 1, 1));
    EXPECT_DOUBLE_EQ(mesh.scale, 2.0);
    EXPECT_DOUBLE_EQ(mesh.spacing, 100.0);
  }
}

// The point p is the target of the reference point. The vector d is a direction, or with relative
// set a second point that the axis aims at from p.
struct PlaceCase {
  CVertex p, d;
  bool relative;
};

class PlaceMeshTest : public ::testing::TestWithParam<PlaceCase> {};

// The reference point lands on p and a vertex one unit along the local z axis from it lands one
// unit along the direction from p; a partial window gives its vertices the same placement.
TEST_P(PlaceMeshTest, ReferencePointAndAxisFollowTheDirection) {
  const auto& [p, d, relative] = GetParam();
  const CVertex direction = relative ? d - p : d;
  CMesh mesh = ScatteredMesh();
  const CVertex ref = mesh.GetReferencePoint();
  mesh.pva[5] = ref + CVertex(0, 0, 1);
  CMesh partial = mesh;
  // Rows 1 to 2 hold vertices 4 to 11. Vertex 0 and the reference point lie outside this window
  // and must stay put.
  partial.SetWorkbench(1, 0, 2, 3);
  mesh.PlaceMesh(p, d, relative);
  partial.PlaceMesh(p, d, relative);
  ExpectNear(mesh.GetReferencePoint(), p);
  ExpectNear(mesh.pva[5], p + direction * (1.0 / direction.Length()));
  // The distance to the reference point is unchanged, so the mesh was turned but not stretched.
  EXPECT_NEAR((mesh.pva[7] - p).Length(), (ScatteredMesh().pva[7] - ref).Length(), 1e-12);
  for (int i = 4; i < mesh.GridVertexCount(); ++i) ExpectNear(partial.pva[i], mesh.pva[i]);
  ExpectNear(partial.pva[0], ScatteredMesh().pva[0]);
  ExpectNear(partial.GetReferencePoint(), ref);
  EXPECT_EQ(mesh.flags & 0x42, 0x42);
}

// Directions along the y axis have no part in the xz plane, so the angle about y cannot be had
// from a quotient there. The first case points straight back, and the relative one gives (0, 0,
// 5), which needs no turn.
INSTANTIATE_TEST_SUITE_P(Directions, PlaceMeshTest,
                         ::testing::Values(PlaceCase{CVertex(0, 0, 0), CVertex(0, 0, -5), false},
                                           PlaceCase{CVertex(1, 2, 3), CVertex(1, 2, 8), true},
                                           PlaceCase{CVertex(-2, 0, 1), CVertex(3, -4, 12), false},
                                           PlaceCase{CVertex(0, 1, 0), CVertex(0, 7, 0), false},
                                           PlaceCase{CVertex(0, 1, 0), CVertex(0, -7, 0), false},
                                           PlaceCase{CVertex(5, 5, 5), CVertex(-1, 0.5, -2),
                                                     false}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               info.index, info.param.relative ? "Relative" : "Absolute");
                         });

TEST(MeshPlacementTest, PlaceMeshBackwardsTurnsHalfwayAboutY) {
  CMesh mesh = ScatteredMesh();
  // With the reference point at the origin the call does not shift the mesh, so only the turn
  // shows.
  mesh.Centre(CVertex(0, 0, 0));
  mesh.pva[3] = CVertex(1, 2, 3);
  mesh.PlaceMesh(CVertex(0, 0, 0), CVertex(0, 0, -5), false);
  // A half turn about x would also reverse the z axis, but would give (1, -2, -3).
  ExpectNear(mesh.pva[3], CVertex(-1, 2, -3));
}

TEST(MeshPlacementTest, PlaceMeshWithoutDirectionOnlyMoves) {
  CMesh mesh = ScatteredMesh();
  const CVertex before = mesh.pva[3];
  // Here d - p is the zero vector, which cannot be normalised. The mesh only moves, from (1, 1, 1)
  // to (2, 2, 2), and no NaN may appear.
  mesh.PlaceMesh(CVertex(2, 2, 2), CVertex(2, 2, 2), true);
  ExpectNear(mesh.pva[3], before + CVertex(1, 1, 1));
  EXPECT_TRUE(testing::AllFinite(mesh));
}

// The incident vector points from the reference point back towards where the beam comes from, so
// its reverse must run along the beam.
struct AlignCase {
  CVertex incident, beam;
};

class AlignIncidentTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignIncidentTest, ReversedIncidentVectorFollowsTheBeam) {
  CMesh mesh = ScatteredMesh();
  mesh.IncidentVector(GetParam().incident);
  const double spread = (mesh.pva[7] - mesh.GetReferencePoint()).Length();
  mesh.AlignIncident(CVertex(10, 20, 30), GetParam().beam);
  ExpectNear(mesh.GetReferencePoint(), CVertex(10, 20, 30));
  const CVertex reversed = -mesh.GetIncidentVector();
  // Both sides are brought to unit length, because the beams differ in length and only the
  // direction has to agree.
  ExpectNear(reversed * (1.0 / reversed.Length()),
             GetParam().beam * (1.0 / GetParam().beam.Length()));
  EXPECT_NEAR((mesh.pva[7] - mesh.GetReferencePoint()).Length(), spread, 1e-12);
}

// The first case is aligned from the start and needs no turn; the others need a quarter turn about
// different axes.
INSTANTIATE_TEST_SUITE_P(Beams, AlignIncidentTest,
                         ::testing::Values(AlignCase{CVertex(-10, 0, 0), CVertex(1, 0, 0)},
                                           AlignCase{CVertex(0, 0, -10), CVertex(1, 0, 0)},
                                           AlignCase{CVertex(0, 0, -10), CVertex(0, 1, 0)},
                                           AlignCase{CVertex(0, 0, -10), CVertex(0, -3, 0)},
                                           AlignCase{CVertex(0, -10, 0), CVertex(-2, 0, 0)},
                                           AlignCase{CVertex(-10, 0, 0), CVertex(0, 0, 1)}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               "from", info.param.incident.x, info.param.incident.y,
                               info.param.incident.z, "beam", info.param.beam.x, info.param.beam.y,
                               info.param.beam.z);
                         });

TEST(MeshPlacementTest, AlignIncidentIgnoresAVanishingDirection) {
  CMesh mesh = ScatteredMesh();
  const CVertexArray original = mesh.pva;
  // The beam is too short to give a direction, so the whole call is dropped, including the move to
  // (5, 5, 5).
  mesh.AlignIncident(CVertex(5, 5, 5), CVertex(1e-6, 0, 0));
  for (std::size_t i = 0; i < original.size(); ++i) ExpectNear(mesh.pva[i], original[i]);
  EXPECT_EQ(mesh.flags, 0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
