/*
 * Builds lens and polarizer surfaces into small vertex grids and compares the vertices with closed
 * formulas or hand-computed profiles. Rows run along the outline of a body and columns run around
 * its axis, so most shapes are checked by reading column 0 row by row. Further checks cover the
 * reference point, whether the body closes, and the refusal of grids with too few rows. GridMesh
 * takes the columns first and then the rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "frontend/scene/core/mesh.h"
#include "tests/support/case_names.h"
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

// Column 0 of a body of revolution lies at φ = 0, where a ring of radius ρ at height z gives the
// vertex (ρ, 0, z).
void ExpectProfile(const CMesh& mesh, const std::vector<double>& radii,
                   const std::vector<double>& heights, double tolerance = 1e-5) {
  // Guards the indexing of radii below; heights is not checked and must have the same length. A
  // failed ASSERT leaves only this helper, so the calling test carries on.
  ASSERT_EQ(static_cast<int>(radii.size()), mesh.rows);
  for (int i = 0; i < mesh.rows; ++i) {
    EXPECT_NEAR(At(mesh, i, 0).x, radii[i], tolerance) << "row " << i;
    EXPECT_NEAR(At(mesh, i, 0).z, heights[i], tolerance) << "row " << i;
  }
}

// With radius 1 and thickness 8 a cap is 3·8/8 = 3 high, and halfway out it reaches (1 −
// cos(π/4))·3 = 0.87868. The straight rim spans z = 3 to 5 and the upper cap ends at 8. A seventh
// row goes into the middle of the rim, at z = 4.
TEST(LensMeshTest, ConvexLensProfile) {
  CMesh mesh = GridMesh(9, 6);
  // Cleared first so that the exact comparison of the flags below shows what ConvexLens leaves
  // there, whatever GridMesh set.
  mesh.flags = 0;
  mesh.ConvexLens(1, 8);
  ExpectProfile(mesh, {0, 0.5, 1, 1, 1, 0}, {0, 0.87868, 3, 3, 5, 8});
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 4));
  EXPECT_EQ(mesh.flags, 0x42);
  ExpectClosedBodyWithOutwardNormals(mesh, CVertex(0, 0, 4));
  CMesh odd = GridMesh(9, 7);
  odd.ConvexLens(1, 8);
  ExpectProfile(odd, {0, 0.5, 1, 1, 1, 1, 0}, {0, 0.87868, 3, 3, 4, 5, 8});
  // Each cap is the cosine bump z = (1 − cos(π·s/(2r)))·3d/8 over its radius s.
  CMesh fine = GridMesh(17, 20);
  fine.ConvexLens(2, 4);
  // Rows 0 to 9 of the 20 form the lower cap. With r = 2 and d = 4 the formula becomes (1 −
  // cos(π·s/4))·1.5.
  for (int i = 0; i < 10; ++i) {
    const CVertex& v = At(fine, i, 0);
    EXPECT_NEAR(v.z, (1 - std::cos(M_PI * v.x / 4)) * 1.5, 1e-12);
  }
  ExpectClosedBodyWithOutwardNormals(fine, CVertex(0, 0, 2));
}

// The faces curve inward: the lower one is at z = 3 in the centre and falls as 3·cos(π·s/2) to 0
// at the rim, giving 2.12132 at s = 0.5. The upper one runs from 8 at the rim to 5, so the lens is
// 2 thick in the centre and 8 at the edge.
TEST(LensMeshTest, ConcaveLensProfile) {
  CMesh mesh = GridMesh(9, 6);
  mesh.ConcavLens(1, 8);
  ExpectProfile(mesh, {0, 0.5, 1, 1, 1, 0}, {3, 2.12132, 0, 0, 8, 5});
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 4));
  ExpectClosedBody(mesh);
}

// a is the outer radius of the surface, radius the signed radius of curvature R, and k the conic
// constant.
struct SphereCase {
  double a, radius, k;
  int rows;
};

class GeneralLensSagTest : public ::testing::TestWithParam<SphereCase> {};

// Every ring of radius ρ lies at the conic sag ρ²/(R + √(R² − (1 + k)ρ²)); for k = 0 this is
// the sphere's R − √(R² − ρ²), for k = −1 the paraboloid's ρ²/(2R). A negative R mirrors it.
TEST_P(GeneralLensSagTest, RingsLieOnTheConic) {
  const auto [a, radius, k, rows] = GetParam();
  CMesh mesh = GridMesh(7, rows);
  mesh.GeneralLens(a, a, radius, k, 0);
  const double r = std::abs(radius);
  const double sign = radius < 0 ? -1.0 : 1.0;
  for (int i = 0; i < rows; ++i) {
    const double rho = At(mesh, i, 0).x;
    // Rings are spaced evenly in radius, not in arc length: a = 1 with 5 rows gives steps of 0.25.
    EXPECT_NEAR(rho, a * i / (rows - 1), 1e-12);
    const double closedForm = k == 0.0 ? r - std::sqrt(r * r - rho * rho)
                                       : rho * rho / (r + std::sqrt(r * r - (1 + k) * rho * rho));
    EXPECT_NEAR(At(mesh, i, 0).z, sign * closedForm, 1e-12) << "row " << i;
    // Column 2 lies off the x axis, so its distance from the axis shows that the ring is round;
    // column 0 alone could not.
    EXPECT_NEAR(std::hypot(At(mesh, i, 2).x, At(mesh, i, 2).y), rho, 1e-12);
  }
  ExpectNear(mesh.GetReferencePoint(), CVertex());
}

// The cases keep (1 + k)·a² below R², for example 1.5 against 16 in the last one. A case beyond
// that would make the expected root NaN, and clipping is covered by GeneralLensExamples instead.
INSTANTIATE_TEST_SUITE_P(Surfaces, GeneralLensSagTest,
                         ::testing::Values(SphereCase{1, 2, 0, 5}, SphereCase{1, -2, 0, 5},
                                           SphereCase{3, 10, 0, 11}, SphereCase{2.5, 3, 0, 8},
                                           SphereCase{1, 2, -1, 6}, SphereCase{1, 2, -2.5, 6},
                                           SphereCase{1, 4, 0.5, 9}),
                         [](const auto& info) {
                           return ::lumavert::testing::CaseName(
                               "a", info.param.a, "R", info.param.radius, "k", info.param.k, "rows",
                               info.param.rows);
                         });

TEST(LensMeshTest, GeneralLensExamples) {
  CMesh sphere = GridMesh(5, 5);
  sphere.GeneralLens(1, 1, 2, 0, 0);
  ExpectProfile(sphere, {0, 0.25, 0.5, 0.75, 1}, {0, 0.01569, 0.06351, 0.14595, 0.26795});

  CMesh clipped = GridMesh(5, 5);
  // The outer radius 3 exceeds R = 2, where the sphere ends. The first four rings therefore spread
  // over 0 to 2 in steps of 2/3, and the last row continues as a flat rim at radius 3 and height
  // 2.
  clipped.GeneralLens(3, 3, 2, 0, 0);
  ExpectProfile(clipped, {0, 2.0 / 3, 4.0 / 3, 2, 3},
                {0, 2 - std::sqrt(4 - 4.0 / 9), 2 - std::sqrt(4 - 16.0 / 9), 2, 2}, 1e-12);

  CMesh backed = GridMesh(9, 7);
  // A thickness of 0.5 spends the last two of the 7 rows on the back: a ring at 0.26795 + 0.5 =
  // 0.76795 and its centre at the same height. The reference point moves to half the thickness.
  backed.GeneralLens(1, 1, 2, 0, 0.5);
  ExpectProfile(backed, {0, 0.25, 0.5, 0.75, 1, 1, 0},
                {0, 0.01569, 0.06351, 0.14595, 0.26795, 0.76795, 0.76795});
  ExpectNear(backed.GetReferencePoint(), CVertex(0, 0, 0.25));
  ExpectClosedBody(backed);

  CMesh aspheric = GridMesh(5, 5);
  // With k = −1 the base is ρ²/4, and the two extra coefficients weight ρ⁴ and ρ⁶. At ρ = 0.5 that
  // makes 0.0625 + 0.03125 + 0.00390625.
  aspheric.GeneralLens(1, 1, 2, -1, 0, 0.5, 0.25);
  EXPECT_NEAR(At(aspheric, 4, 0).z, 0.25 + 0.5 + 0.25, 1e-12);
  EXPECT_NEAR(At(aspheric, 2, 0).z, 0.0625 + 0.5 * 0.0625 + 0.25 * 0.015625, 1e-12);
}

// For a = b = 1 the radius of curvature is 5, so the height is ρ²/10, for example 0.025 at ρ =
// 0.5.
TEST(LensMeshTest, EllipticalRingsOfTheAstigmaticLens) {
  CMesh mesh = GridMesh(5, 5);
  mesh.AstigmaticLens(1, 1, 0);
  ExpectProfile(mesh, {0, 0.25, 0.5, 0.75, 1}, {0, 0.00625, 0.025, 0.05625, 0.1});
  CMesh elliptic = GridMesh(5, 3);
  elliptic.AstigmaticLens(1, 2, 0);
  // x semi-axis b, y semi-axis a, height u/(2R) at u = a·b with R = 5b.
  ExpectNear(At(elliptic, 2, 0), CVertex(2, 0, 0.1));
  ExpectNear(At(elliptic, 2, 1), CVertex(0, 1, 0.1));
}

// A negative first argument selects the cylinder. Its size 1 bounds y along the rows and the
// second argument bounds x along the columns, and z depends on y alone: 4 − √15 at both ends.
TEST(LensMeshTest, CylindricalVariantOfTheGeneralLens) {
  CMesh mesh = GridMesh(3, 5);
  mesh.GeneralLens(-1, 2, 4, 0, 0);
  const double ys[] = {-1, -0.5, 0, 0.5, 1};
  for (int r = 0; r < 5; ++r) {
    const double z = 4 - std::sqrt(16 - ys[r] * ys[r]);
    ExpectNear(At(mesh, r, 0), CVertex(-2, ys[r], z), 1e-12);
    ExpectNear(At(mesh, r, 1), CVertex(0, ys[r], z), 1e-12);
    ExpectNear(At(mesh, r, 2), CVertex(2, ys[r], z), 1e-12);
  }
}

TEST(LensMeshTest, CylindricalLens) {
  CMesh mesh = GridMesh(5, 5);
  mesh.CylindricalLens(1, 2);
  ExpectNear(At(mesh, 1, 1), CVertex(0, 1, 0));
  ExpectNear(At(mesh, 2, 1), CVertex(0, -1, 1.25));
  // The last row collapses into one point at the full height 2, which closes the body at the top;
  // the reference point sits at half that height.
  for (int c = 0; c < 5; ++c) ExpectNear(At(mesh, 4, c), CVertex(0, 0, 2));
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 1));
}

struct ShortGridCase {
  int rows;
  std::function<void(CMesh&)> build;
  const char* message;
};

class ShortGridTest : public ::testing::TestWithParam<ShortGridCase> {};

// The flags are zeroed and the vertices copied before the call, so that a builder which writes
// anything before checking the row count is caught.
TEST_P(ShortGridTest, RefusesWithItsMessageAndChangesNothing) {
  CMesh mesh = GridMesh(6, GetParam().rows);
  mesh.flags = 0;
  const CVertexArray before = mesh.pva;
  GeometryLogCapture log;
  GetParam().build(mesh);
  // This must be an ASSERT, because the next lines index log.lines[0], which does not exist when
  // nothing was logged.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, 1);
  EXPECT_EQ(log.lines[0].text, GetParam().message);
  for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(mesh.pva[i], before[i]);
  EXPECT_EQ(mesh.flags, 0);
}

// Each grid has one row fewer than its message demands, which pins the exact limit. The messages
// are compared literally, spelling included.
INSTANTIATE_TEST_SUITE_P(
    Elements, ShortGridTest,
    ::testing::Values(ShortGridCase{3, [](CMesh& m) { m.CylindricalLens(1, 2); },
                                    "CYLIND_LENS Can't construct mesh: Less then 4 rows !"},
                      ShortGridCase{4, [](CMesh& m) { m.ToricLens(1, 3, 4); },
                                    "TORIC_LENS Can't construct mesh: Less then 5 rows !"},
                      ShortGridCase{3, [](CMesh& m) { m.SplitLens(1, 2, 3, 4); },
                                    "SPLIT_LENS Can't construct mesh: Less then 4 rows !"},
                      ShortGridCase{7, [](CMesh& m) { m.Polarizator(1, 2, 3, 4); },
                                    "POLARIZATOR Can't construct mesh: Less then 8 rows !"}),
    [](const auto& info) {
      // Two cases share a row count of 3, and GoogleTest needs unique names, so the index is part
      // of the name.
      return ::lumavert::testing::CaseName(info.index, "rows", info.param.rows);
    });

// The ring crest lies midway between the radii 1 and 3, at height 4, on a base of thickness 1.
// Rows 2 and 3 coincide at (3, 1).
TEST(LensMeshTest, ToricLensProfile) {
  CMesh mesh = GridMesh(9, 8);
  mesh.ToricLens(1, 3, 4);
  ExpectProfile(mesh, {0, 3, 3, 3, 2, 1, 1, 0}, {0, 0, 1, 1, 4, 1, 1, 1});
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 2));
}

// The disc of radius 2 and thickness 0.5 spans z = ±0.25, and the ring of radius 1 and height 3
// spans z = ±1.5.
TEST(LensMeshTest, PolarizatorProfile) {
  CMesh mesh = GridMesh(9, 8);
  mesh.Polarizator(2, 1, 0.5, 3);
  ExpectProfile(mesh, {0, 2, 2, 1, 1, 2, 2, 0}, {-0.25, -0.25, -1.5, -1.5, 1.5, 1.5, 0.25, 0.25});
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 0.75));
  // A disc inside a wider ring is a simple outline; its body closes and faces outward.
  CMesh mounted = GridMesh(9, 8);
  mounted.Polarizator(1, 2, 0.5, 3);
  ExpectClosedBody(mounted);
  // The two extra rows go into the wall at radius 1, which now has the heights −1.5, −1.5, 0 and
  // 1.5.
  CMesh longer = GridMesh(9, 10);
  longer.Polarizator(2, 1, 0.5, 3);
  ExpectProfile(longer, {0, 2, 2, 1, 1, 1, 1, 2, 2, 0},
                {-0.25, -0.25, -1.5, -1.5, -1.5, 0, 1.5, 1.5, 0.25, 0.25});
}

TEST(LensMeshTest, SplitLensFillsTwoHalves) {
  CMesh mesh = GridMesh(10, 6);
  // The value 7 marks vertices that SplitLens leaves unfilled. Columns 0 and 4 keep it as it is,
  // while columns 5 and 9 show it turned and shifted because the second half is moved as a whole.
  for (CVertex& v : mesh.pva) v = CVertex(7, 7, 7);
  mesh.SplitLens(1, 2, 0.5, -0.25);
  const CVertex shift(0.5, -0.25, 0);
  for (int r = 0; r < mesh.rows; ++r) {
    ExpectNear(At(mesh, r, 0), CVertex(7, 7, 7));
    ExpectNear(At(mesh, r, 4), CVertex(7, 7, 7));
    // Turned by 180° about z: (7, 7) goes to (−7, −7), then shifted.
    ExpectNear(At(mesh, r, 5), CVertex(-7, -7, 7) + shift);
    ExpectNear(At(mesh, r, 9), CVertex(-7, -7, 7) + shift);
  }
  // Row 1 is the bottom ring of radius 1: the first half spreads 0° to 180° over columns 1 to 3,
  // the second is turned to 180° to 360° and shifted.
  ExpectNear(At(mesh, 1, 1), CVertex(1, 0, 0));
  ExpectNear(At(mesh, 1, 2), CVertex(0, 1, 0));
  ExpectNear(At(mesh, 1, 3), CVertex(-1, 0, 0));
  ExpectNear(At(mesh, 1, 6), CVertex(-1, 0, 0) + shift);
  // The turned half reaches (0, −1) in its middle column, and the shift takes it to (0.5, −1.25).
  ExpectNear(At(mesh, 1, 7), CVertex(0, -1, 0) + shift);
  ExpectNear(mesh.GetReferencePoint(), CVertex(0, 0, 1));
  EXPECT_NE(mesh.flags & MeshFlag::Z, 0);
  EXPECT_EQ(mesh.GetWindowCols(), 10);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
