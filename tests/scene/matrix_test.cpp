/*
 * Pins the conventions of the 4×4 matrices and of the plane through three points. The static
 * builders return a matrix, can move a vertex array on the way, and translations and rotations are
 * also collected in the total of a TransformPair, so tests inspect the returned matrix, the
 * vertices and the total separately. Matrices act on column vectors, which means the rightmost
 * factor is applied first.
 */
#include "frontend/scene/core/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/scene/core/plane.h"
#include "tests/support/geometry_test_support.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::ExpectNear;

void ExpectMatrixNear(const CMatrix& a, const CMatrix& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-12) << r << "," << c;
  }
}

// Entry [r][c] is 4r + c, so no two entries are equal and swapped indices are noticed. In a times
// its transpose, entry [1][2] is row 1 times row 2 of a: 32 + 45 + 60 + 77 = 214. A default matrix
// is the identity, and a number fills the diagonal.
TEST(MatrixTest, ProductTransposeAndApply) {
  CMatrix a;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) a.m[r][c] = r * 4 + c;
  }
  const CMatrix t = a.Transpose();
  EXPECT_DOUBLE_EQ(t.m[0][3], 12.0);
  EXPECT_DOUBLE_EQ(t.m[3][0], 3.0);
  const CMatrix p = a.Multiply(t);
  EXPECT_DOUBLE_EQ(p.m[0][0], 0 + 1 + 4 + 9);
  EXPECT_DOUBLE_EQ(p.m[1][2], 4 * 8 + 5 * 9 + 6 * 10 + 7 * 11);
  ExpectMatrixNear(a.Multiply(CMatrix()), a);
  EXPECT_DOUBLE_EQ(CMatrix(3.0).m[2][2], 3.0);
  EXPECT_DOUBLE_EQ(CMatrix(3.0).m[2][1], 0.0);
}

// The last row would give a fourth component of 5·2 + 7 = 17. It is ignored, so x stays 2 + 1 = 3
// rather than 3/17. The result also starts with a fresh screen position instead of copying sx = 9.
TEST(MatrixTest, ApplyDropsTheFourthComponentInsteadOfDividing) {
  CMatrix m;
  m.m[0][3] = 1.0;
  m.m[3][0] = 5.0;
  m.m[3][3] = 7.0;
  CVertex v(2.0, 3.0, 4.0);
  v.sx = 9;
  const CVertex r = m.Apply(v);
  ExpectNear(r, CVertex(3.0, 3.0, 4.0));
  EXPECT_EQ(r.sx, 0);
}

// The screen position is the scaled x and y cut toward zero: 12.5 gives 12 and −3.7 gives −3,
// where rounding down would give −4. The model coordinates stay as they are, and a projection does
// not enter pair.total.
TEST(MatrixTest, ScaleProjectsOrthographically) {
  TransformPair pair;
  CVertexArray vertices{CVertex(1.25, -0.37, 5.0)};
  const CMatrix m = CMatrix::Scale(pair, 10.0, &vertices);
  EXPECT_EQ(vertices[0].sx, 12);
  EXPECT_EQ(vertices[0].sy, -3);
  EXPECT_DOUBLE_EQ(vertices[0].x, 1.25);
  EXPECT_DOUBLE_EQ(m.m[2][2], 0.0);
  EXPECT_DOUBLE_EQ(m.m[3][3], 1.0);
  EXPECT_EQ(pair.total, CMatrix());
}

// NaN is in the list because it fails every ordered comparison: a guard written as s <= 0 would
// let it through.
TEST(MatrixTest, ScaleWithoutPositiveFactorLeavesScreenFields) {
  for (double s : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    TransformPair pair;
    CVertexArray vertices{CVertex(1.0, 1.0, 1.0)};
    vertices[0].sx = 4;
    EXPECT_EQ(CMatrix::Scale(pair, s, &vertices), CMatrix(0.0));
    EXPECT_EQ(vertices[0].sx, 4);
  }
}

// The total starts as a non-identity matrix, so resetting it would be noticed as well as changing
// it.
TEST(MatrixTest, ZeroRotationChangesNothing) {
  TransformPair pair;
  pair.total = CMatrix(2.0);
  CVertexArray vertices{CVertex(1.0, 2.0, 3.0)};
  vertices[0].sx = 3;
  EXPECT_EQ(CMatrix::RotateXYZ(pair, 0, 0, 0, &vertices), CMatrix());
  EXPECT_EQ(pair.total, CMatrix(2.0));
  EXPECT_EQ(vertices[0].sx, 3);
}

// A positive angle turns clockwise when seen from the positive axis: +90° about z takes (1, 0, 0)
// to (0, −1, 0).
TEST(MatrixTest, RotationSignAndOrder) {
  TransformPair pair;
  CVertexArray vertices{CVertex(1.0, 0.0, 0.0)};
  CMatrix::RotateXYZ(pair, 0, 0, 90, &vertices);
  ExpectNear(vertices[0], CVertex(0.0, -1.0, 0.0));
  // x first, then y, then z.
  ExpectMatrixNear(
      CMatrix::RotateXYZ(pair, 10, 20, 30),
      CMatrix::RotationZ(30).Multiply(CMatrix::RotationY(20)).Multiply(CMatrix::RotationX(10)));
  // The three angles turn about z, x and z again. With the middle one at 0 the outer two add up,
  // so (90, 0, 0) and (0, 0, 90) give the same matrix.
  const CMatrix euler = CMatrix::RotateAroundAxis(pair, 90, 0, 0);
  ExpectMatrixNear(euler, CMatrix::RotateAroundAxis(pair, 0, 0, 90));
  ExpectMatrixNear(CMatrix::RotateAroundAxis(pair, 0, 90, 0), CMatrix::RotateXYZ(pair, 90, 0, 0));
  ExpectMatrixNear(
      CMatrix::RotateAroundAxis(pair, 10, 20, 30),
      CMatrix::RotationZ(30).Multiply(CMatrix::RotationX(20)).Multiply(CMatrix::RotationZ(10)));
}

// New steps are multiplied on the right of the total, so applying it to a vertex performs the
// latest rotation first and the earlier translation last. The Scale call is there to show that it
// leaves the total alone.
TEST(MatrixTest, TotalAccumulatesTranslationsAndRotations) {
  TransformPair pair;
  const CMatrix t = CMatrix::Translate(pair, 1, 2, 3, nullptr);
  const CMatrix r = CMatrix::RotateXYZ(pair, 0, 30, 0);
  CMatrix::Scale(pair, 4.0, nullptr);
  ExpectMatrixNear(pair.total, t.Multiply(r));
  CVertex v(1.0, 1.0, 1.0);
  ExpectNear(pair.total.Apply(v), t.Apply(r.Apply(v)));
}

// Two source vertices against one destination: neither array is touched, not even for the vertex
// they have in common, yet the total still takes up both steps.
TEST(MatrixTest, UnequalArraysBuildButDoNotMove) {
  TransformPair pair;
  CVertexArray src{CVertex(1, 0, 0), CVertex(0, 1, 0)};
  CVertexArray dst{CVertex(5, 5, 5)};
  CMatrix::Translate(pair, 1, 1, 1, &src, &dst);
  CMatrix::RotateXYZ(pair, 0, 0, 45, &src, &dst);
  ExpectNear(src[0], CVertex(1, 0, 0));
  ExpectNear(dst[0], CVertex(5, 5, 5));
  EXPECT_NE(pair.total, CMatrix());
}

// With a separate destination the source stays unchanged, and only the coordinates are written, so
// the destination's own sy of 8 survives.
TEST(MatrixTest, TranslateIntoSeparateDestinationKeepsScreenFields) {
  TransformPair pair;
  CVertexArray src{CVertex(1, 2, 3)};
  CVertexArray dst{CVertex()};
  dst[0].sy = 8;
  CMatrix::Translate(pair, 1, -2, 0.5, &src, &dst);
  ExpectNear(dst[0], CVertex(2, 0, 3.5));
  ExpectNear(src[0], CVertex(1, 2, 3));
  EXPECT_EQ(dst[0].sy, 8);
}

TEST(MatrixTest, TransformFollowedByItsInverseRestoresEveryVertex) {
  CVertexArray vertices{CVertex(1, 2, 3), CVertex(-4, 0.5, 7), CVertex(0, 0, -2)};
  const CVertexArray original = vertices;
  TransformPair pair;
  CMatrix::Translate(pair, 3, -1, 2, &vertices);
  CMatrix::RotateXYZ(pair, 15, -40, 70, &vertices);
  CMatrix::RotateAroundAxis(pair, 25, 35, -45, &vertices);
  // The inverse of a rotation is its transpose; undo in reverse order.
  const CMatrix euler =
      CMatrix::RotationZ(-45).Multiply(CMatrix::RotationX(35)).Multiply(CMatrix::RotationZ(25));
  const CMatrix xyz =
      CMatrix::RotationZ(70).Multiply(CMatrix::RotationY(-40)).Multiply(CMatrix::RotationX(15));
  // These products rely on the angle orders pinned in RotationSignAndOrder; if a builder's order
  // changes, both tests must follow.
  for (CVertex& v : vertices) v = xyz.Transpose().Apply(euler.Transpose().Apply(v));
  CMatrix::Translate(pair, -3, 1, -2, &vertices);
  for (std::size_t i = 0; i < vertices.size(); ++i) ExpectNear(vertices[i], original[i]);
}

TEST(PlaneTest, PlaneThroughThreePoints) {
  const PlaneCoefficients unit =
      PlaneFromPoints(CVertex(0, 0, 0), CVertex(1, 0, 0), CVertex(0, 1, 0));
  EXPECT_DOUBLE_EQ(unit.a, 0.0);
  EXPECT_DOUBLE_EQ(unit.b, 0.0);
  EXPECT_DOUBLE_EQ(unit.c, 1.0);
  EXPECT_DOUBLE_EQ(unit.d, 0.0);
  EXPECT_DOUBLE_EQ(unit.nz, 1.0);
  // The points lie on one line, so the cross product is zero. nz must then be 0, not the NaN that
  // 0/0 would give.
  const PlaneCoefficients line =
      PlaneFromPoints(CVertex(0, 0, 0), CVertex(1, 1, 1), CVertex(2, 2, 2));
  EXPECT_DOUBLE_EQ(line.c, 0.0);
  EXPECT_DOUBLE_EQ(line.nz, 0.0);
  // Every corner satisfies the plane equation; the normal is the cross product.
  const CVertex p1(1, 2, 3), p2(4, -1, 0), p3(2, 5, -2);
  const PlaneCoefficients tilted = PlaneFromPoints(p1, p2, p3);
  for (const CVertex& p : {p1, p2, p3}) {
    EXPECT_NEAR(tilted.a * p.x + tilted.b * p.y + tilted.c * p.z + tilted.d, 0.0, 1e-12);
  }
  // a, b and c are not normalised, while nz is the z part of the unit normal: here 12/√864, about
  // 0.408.
  const double n = std::sqrt(tilted.a * tilted.a + tilted.b * tilted.b + tilted.c * tilted.c);
  EXPECT_NEAR(tilted.nz, tilted.c / n, 1e-15);
  EXPECT_DOUBLE_EQ(tilted.a, 24.0);  // (3,-3,-3) × (1,3,-5)
  EXPECT_DOUBLE_EQ(tilted.b, 12.0);
  EXPECT_DOUBLE_EQ(tilted.c, 12.0);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
