/*
 * Builds 4x4 homogeneous transformations and applies them to vertex arrays. Vertices count as
 * columns with the translation in column 3, so in a product the rightmost factor acts first.
 * Scale, Translate and the two combined rotations leave their own step in pair.current; all but
 * Scale also multiply it onto the right of pair.total. Arrays are changed by the current step
 * alone, not by the total.
 */
#include "frontend/scene/core/matrix.h"

#include <cmath>

#include "common/numbers.h"

namespace lumavert::fe {
namespace {

// Arrays are touched only when both exist and agree in size; dst defaults to src.
CVertexArray* TargetArray(const CVertexArray* src, CVertexArray* dst) {
  if (src == nullptr) return nullptr;
  // Without a dst the source is overwritten in place through the cast, so src must not point to an
  // array that was defined const.
  return dst != nullptr ? (dst->size() == src->size() ? dst : nullptr)
                        : const_cast<CVertexArray*>(src);
}

void ApplyToArray(const CMatrix& matrix, const CVertexArray* src, CVertexArray* dst) {
  CVertexArray* target = TargetArray(src, dst);
  if (target == nullptr) return;
  // Apply returns a new vertex before the assignment, so working in place mixes no old and new
  // coordinates.
  for (std::size_t i = 0; i < src->size(); ++i) (*target)[i] = matrix.Apply((*src)[i]);
}

// Builds the product of up to three elementary rotations (the outermost first), each left out
// when its angle is zero, accumulates it and turns the arrays.
CMatrix Rotate(TransformPair& pair, const CMatrix& first, const CMatrix& second,
               const CMatrix& third, CVertexArray* src, CVertexArray* dst) {
  pair.current = first.Multiply(second).Multiply(third);
  pair.total = pair.total.Multiply(pair.current);
  ApplyToArray(pair.current, src, dst);
  return pair.current;
}

CMatrix RotationOrIdentity(CMatrix (*build)(double), double degrees) {
  return degrees != 0.0 ? build(degrees) : CMatrix();
}

// The rotation in the plane of axes i and j: m[i][i] = m[j][j] = cos, m[i][j] = sin,
// m[j][i] = −sin; with (i, j) = (1, 2), (2, 0), (0, 1) this is Rx, Ry, Rz.
CMatrix PlaneRotation(int i, int j, double degrees) {
  const double c = std::cos(degrees * kRadiansPerDegree);
  const double s = std::sin(degrees * kRadiansPerDegree);
  // Starting from the identity leaves the third axis and the translation alone. With this sign,
  // RotationZ(90) takes (1, 0, 0) to about (0, -1, 0).
  CMatrix r;
  r.m[i][i] = c;
  r.m[i][j] = s;
  r.m[j][i] = -s;
  r.m[j][j] = c;
  return r;
}

}  // namespace

CMatrix::CMatrix() : CMatrix(1.0) {}

CMatrix::CMatrix(double d) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? d : 0.0;
  }
}

CMatrix CMatrix::Transpose() const {
  CMatrix t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) t.m[r][c] = m[c][r];
  }
  return t;
}

CMatrix CMatrix::Multiply(const CMatrix& b) const {
  // The separate product lets a caller assign the result back to one of its factors, as is done
  // with pair.total.
  CMatrix product(0.0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * b.m[k][j];
      product.m[i][j] = sum;
    }
  }
  return product;
}

CVertex CMatrix::Apply(const CVertex& v) const {
  const double in[4] = {v.x, v.y, v.z, 1.0};
  double out[3];
  for (int i = 0; i < 3; ++i) {
    // The input's fourth component is 1, which adds column 3 as the translation; the bottom row is
    // not used.
    out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3] * in[3];
  }
  return {out[0], out[1], out[2]};
}

CMatrix CMatrix::RotationX(double degrees) { return PlaneRotation(1, 2, degrees); }

CMatrix CMatrix::RotationY(double degrees) { return PlaneRotation(2, 0, degrees); }

CMatrix CMatrix::RotationZ(double degrees) { return PlaneRotation(0, 1, degrees); }

CMatrix CMatrix::Scale(TransformPair& pair, double s, CVertexArray* array) {
  pair.current = CMatrix(0.0);
  // Zero, a negative factor or NaN leaves an all-zero current matrix and keeps the old screen
  // coordinates.
  if (!(s > 0.0)) return pair.current;
  // m[2][2] stays 0, so applying this matrix flattens z. The loop below sets only sx and sy and
  // keeps the model coordinates.
  pair.current.m[0][0] = s;
  pair.current.m[1][1] = s;
  pair.current.m[3][3] = 1.0;
  if (array != nullptr) {
    for (CVertex& v : *array) {
      v.sx = TruncateToScreen(s * v.x);
      v.sy = TruncateToScreen(s * v.y);
    }
  }
  return pair.current;
}

CMatrix CMatrix::Translate(TransformPair& pair, double tx, double ty, double tz, CVertexArray* src,
                           CVertexArray* dst) {
  pair.current = CMatrix();
  // A zero shift leaves the total as it was and writes nothing to dst, even when that is a
  // separate array.
  if (tx == 0.0 && ty == 0.0 && tz == 0.0) return pair.current;
  pair.current.m[0][3] = tx;
  pair.current.m[1][3] = ty;
  pair.current.m[2][3] = tz;
  // The total advances even when there is no array or the two sizes differ.
  pair.total = pair.total.Multiply(pair.current);
  CVertexArray* target = TargetArray(src, dst);
  if (target == nullptr) return pair.current;
  for (std::size_t i = 0; i < src->size(); ++i) {
    const CVertex& from = (*src)[i];
    CVertex& to = (*target)[i];
    to.x = from.x + tx;
    to.y = from.y + ty;
    to.z = from.z + tz;
  }
  return pair.current;
}

CMatrix CMatrix::RotateXYZ(TransformPair& pair, double ax, double ay, double az, CVertexArray* src,
                           CVertexArray* dst) {
  pair.current = CMatrix();
  if (ax == 0.0 && ay == 0.0 && az == 0.0) return pair.current;
  // Turns about x first, then y, then z, because the rightmost factor acts first.
  return Rotate(pair, RotationOrIdentity(RotationZ, az), RotationOrIdentity(RotationY, ay),
                RotationOrIdentity(RotationX, ax), src, dst);
}

CMatrix CMatrix::RotateAroundAxis(TransformPair& pair, double a1, double a2, double a3,
                                  CVertexArray* src, CVertexArray* dst) {
  pair.current = CMatrix();
  if (a1 == 0.0 && a2 == 0.0 && a3 == 0.0) return pair.current;
  // Turns about z by a1, then x by a2, then z by a3. With a2 = 0 both turns share the z axis and
  // add up: 30 and 40 give 70 degrees.
  return Rotate(pair, RotationOrIdentity(RotationZ, a3), RotationOrIdentity(RotationX, a2),
                RotationOrIdentity(RotationZ, a1), src, dst);
}

}  // namespace lumavert::fe
