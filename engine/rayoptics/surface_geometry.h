// The geometry of one surface of a geometric-optical system as the ray tracer sees it: its local
// frame, its sag, the crossing of a straight ray with it and the unit normal at the crossing.
//
// Lengths are in vacuum wavelengths (LAMBDA), as SYSTAB holds them. The local frame of a point X
// is w = a.(X - V) along the surface axis a (the normal at the vertex V), y = b.(X - V) along the
// generating lines b of a cylindrical surface (0 for every other shape) and rho2, the squared
// distance from the axis (from the plane of a and b for a cylinder). Beyond the rim (rho2 >= RA2)
// a surface continues as the plane w = ZEDGE. f = sag - w is positive in front of the surface, on
// the side the ray comes from. Every normal delivered points to the side the ray leaves into.
//
// The tolerances are single-precision constants compared with double quantities.
#pragma once

#include <array>
#include <complex>

#include "common/vec3.h"
#include "engine/core/engine_arrays.h"
#include "engine/rayoptics/system_table.h"

namespace lumavert {

inline constexpr double kRayTolerance = static_cast<double>(1e-5f);    // 9.99999975e-6
inline constexpr double kCrossingMargin = static_cast<double>(0.01f);  // in wavelengths
inline constexpr double kForwardTolerance = static_cast<double>(1e-6f);
inline constexpr double kUnbounded = 3.4028235e38;  // the largest single-precision value

using ComplexVector3 = std::array<std::complex<double>, 3>;

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vector3 operator*(double s, const Vector3& a) { return {s * a[0], s * a[1], s * a[2]}; }

// CURSURF: one SYSTAB row as the tracer uses it. `type` is G, M, A or D; `shape` F, S, C, A, L
// or X; a column value that names neither makes the letter '?', and the tracer blocks the ray
// there.
struct SurfaceRecord {
  int row = 0;
  char type = '?';
  char shape = '?';
  Vector3 V{};   // vertex
  Vector3 a{};   // axis: the unit normal at the vertex
  double s = 0;  // +1, -1, or 0 for a flat surface
  double RC = 0, RC2 = 0;
  double K = 0;               // conic constant; for the axicon the tangent of its half-angle
  std::array<double, 4> A{};  // A4, A6, A8, A10: each term's sag at the rim
  Vector3 C{};                // centre point on the axis
  Vector3 b{};                // generating lines of a cylinder; zero for every other shape
  double LA = 0;
  double Rmin = 0;
  double RA = 0, RA2 = 0;
  double ZEDGE = 0;
  // GRIN medium opened by a glass surface (column k negative): columns 28 to 55 as stored.
  double n = 0, k = 0;
  Vector3 grinOrigin{}, grinAxis{};
  double R0 = 0, Z0 = 0;
  std::array<double, 6> Q{};
  std::array<double, 12> W{};

  bool Known() const { return type != '?' && shape != '?'; }
};

// Row `row` (1-based) of SYSTAB.
SurfaceRecord LoadSurface(const Array2D<double>& table, int row);

// RAYSTATE: the ray-versus-surface quantities of the current surface, for the ray point P and
// unit direction U with d = V - P.
struct RayState {
  double ZEDGE = 0, RA = 0, RA2 = 0, LA = 0;
  double ua = 0, ub = 0;  // a.U, b.U
  double ad = 0, bd = 0;  // a.d, b.d
  double Ud = 0;          // U.d
  double rho2P = 0;       // squared distance of P from the axis (axis plane for a cylinder)
};

struct SurfaceFrame {
  double w = 0, y = 0, rho2 = 0;
};

double SurfaceSag(const SurfaceRecord& surface, double rho2, double y);
SurfaceFrame PointInSurfaceFrame(const SurfaceRecord& surface, const Vector3& x);

// Looks in [tlo, thi] for a parameter where the ray P + tU lies within the rim radius of the axis
// and behind the surface; on success sets thi to it and returns true; otherwise leaves thi alone.
bool FindSurfaceCrossing(const SurfaceRecord& surface, const RayState& state, const Vector3& p,
                         const Vector3& u, double tlo, double& thi);

// Moves P to the crossing of the ray with the surface, adds t n to the optical path and gives the
// unit normal there (the axis for an aperture or the Destination plane, whose radius checks it
// makes instead). False when the surface blocks the ray; P and the path are then unchanged.
bool CrossSurface(const SurfaceRecord& surface, RayState& state, Vector3& p, const Vector3& u,
                  double& opl, double n, Vector3& normal);

// The unit normal at a point X on a conic, aspheric or cylindrical surface, given the point's
// squared radial distance from the axis.
Vector3 ConicNormal(const SurfaceRecord& surface, const Vector3& x, double rho2);
// The unit normal at a point X on an axicon; `apex` is the distance from the apex plane within
// which the axis serves.
Vector3 AxiconNormal(const SurfaceRecord& surface, const Vector3& x, double apex);

}  // namespace lumavert
