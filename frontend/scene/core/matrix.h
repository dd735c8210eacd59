// 4 by 4 homogeneous transforms of model space and the transform builders with which meshes and
// views move, turn and project vertex arrays.
//
// Conventions: vectors are columns, w = m·(x, y, z, 1); the fourth component of the result is
// dropped, never divided by. Angles are in degrees. Each elementary rotation Rx, Ry, Rz(θ) turns
// a vertex by −θ in the right-handed sense (Rz(90°) maps (1, 0, 0) to (0, −1, 0)); every caller
// in the workbench relies on this sign.
#pragma once

#include <vector>

#include "frontend/scene/core/vertex.h"

namespace lumavert::fe {

using CVertexArray = std::vector<CVertex>;

struct TransformPair;

class CMatrix {
 public:
  CMatrix();                   // identity
  explicit CMatrix(double d);  // d on the diagonal, 0 elsewhere

  CMatrix Transpose() const;
  CMatrix Multiply(const CMatrix& b) const;  // this × b
  CVertex Apply(const CVertex& v) const;     // screen fields of the result are 0
  bool operator==(const CMatrix& other) const = default;

  // Transform builders. Each stores the matrix it builds in pair.current and returns a copy of
  // it; translations and rotations that are built also accumulate total := total × current. A
  // missing dst means src is transformed in place; arrays are changed only when both exist and
  // have the same size.

  // Projection: current := diag(s, s, 0, 1) and every vertex gets sx = trunc(s·x),
  // sy = trunc(s·y); model coordinates stay. For s ≤ 0 or NaN the zero matrix is returned and
  // the array is left alone. total is never touched.
  static CMatrix Scale(TransformPair& pair, double s, CVertexArray* array);
  // Adds (tx, ty, tz) to x, y, z; screen fields stay. All zero: identity, nothing else done.
  static CMatrix Translate(TransformPair& pair, double tx, double ty, double tz, CVertexArray* src,
                           CVertexArray* dst = nullptr);
  // Rz(az)·Ry(ay)·Rx(ax): a vertex is turned about x first, then y, then z.
  static CMatrix RotateXYZ(TransformPair& pair, double ax, double ay, double az,
                           CVertexArray* src = nullptr, CVertexArray* dst = nullptr);
  // z-x-z Euler rotation Rz(a3)·Rx(a2)·Rz(a1), a1 acting first.
  static CMatrix RotateAroundAxis(TransformPair& pair, double a1, double a2, double a3,
                                  CVertexArray* src = nullptr, CVertexArray* dst = nullptr);

  static CMatrix RotationX(double degrees);
  static CMatrix RotationY(double degrees);
  static CMatrix RotationZ(double degrees);

  int rows = 4;
  int cols = 4;
  double m[4][4];
};

// The current matrix receives what a builder makes; the total accumulates every translation and
// rotation built on the pair. Both start as identities.
struct TransformPair {
  CMatrix current;
  CMatrix total;
};

}  // namespace lumavert::fe
