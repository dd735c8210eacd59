// The system table SYSTAB and the emergent frame EMROT of the resident geometric-optical system.
//
// SYSTAB holds one row per surface, in the order the rays meet them, and ends with the
// Destination row (column 1 = 4); no count is kept. Lengths are in units of the vacuum wavelength
// LAMBDA (the user's value divided by LAMBDA), directions are unit vectors (direction cosines).
// Each surface kind fills only its own columns; a row is cleared before it is filled, so no
// column of an earlier system survives in it.
#pragma once

#include <array>

#include "engine/core/engine_arrays.h"

namespace lumavert {

inline constexpr int kSystemColumns = 55;

// 1-based columns of a SYSTAB row.
enum SystemColumn : int {
  kColType = 1,
  kColShape = 2,
  kColVertex = 3,  // VX, VY, VZ
  kColNormal = 6,  // unit normal at the vertex (3 columns)
  kColSign = 9,
  kColRc = 10,
  kColRc2 = 11,
  kColK = 12,
  kColA4 = 13,            // A4, A6, A8, A10: the terms' sag at the aperture edge
  kColCentre = 17,        // CX, CY, CZ: centre of curvature
  kColCylinderAxis = 20,  // 3 columns
  kColLa = 23,
  kColRmin = 24,
  kColRa = 25,
  kColRa2 = 26,
  kColZedge = 27,
  kColIndexN = 28,
  kColIndexK = 29,
  kColGrinOrigin = 30,  // Ox, Oy, Oz
  kColGrinAxis = 33,    // 3 columns
  kColR0 = 36,
  kColZ0 = 37,
  kColQ1 = 38,  // Q1 .. Q6
  kColW1 = 44,  // W1 .. W12
};

// Surface types (column 1) and shapes (column 2).
enum SurfaceType : int { kGlass = 1, kMirror = 2, kAperture = 3, kDestination = 4 };
enum SurfaceShape : int {
  kFlat = 1,
  kSpherical = 2,
  kConical = 3,
  kAspherical = 4,
  kCylindrical = 5,
  kAxicon = 6
};

using Vector3 = std::array<double, 3>;

// The unit vector of polar angle theta and azimuth phi (degrees).
Vector3 DirectionOf(float theta, float phi);

// The emergent frame for a Destination plane whose normal has the angles theta and phi: the
// rotation that turns the incident Z axis onto the normal about the axis perpendicular to both,
// stored column by column.
std::array<float, 9> EmergentRotation(float theta, float phi);

// The shape of a surface in the user's unit: R the absolute radius of curvature, s the sign,
// K the conic constant (tan of the half-angle for an axicon), A4..A10 the aspheric coefficients.
struct SurfaceProfile {
  SurfaceShape shape = kFlat;
  double sign = 0;
  double radius = 0;
  double conic = 0;
  std::array<double, 4> aspheric{};  // A4, A6, A8, A10
};

// The sag at r = ra (user's unit).
double EdgeSag(const SurfaceProfile& profile, double ra);

// Zeroes row `row` (1-based) of the table.
void ClearSystemRow(Array2D<double>& table, int row);

// Writes three consecutive columns from `first`.
void SetColumns(Array2D<double>& table, int row, int first, const Vector3& values);

}  // namespace lumavert
