// Gradient-index (GRIN) media: the index model of a medium, its gradient, and the stepper that
// carries a ray along its curved path to the next surface.
//
// Lengths in vacuum wavelengths. The index is n(X) = N0 fr fz with d = X - O, w = A.d, fr a
// polynomial in u = (|d|^2 - w^2)/Rn^2 and fz one in v = w/Z0 (Rn or Z0 of 0 switches its factor
// off). The ray equation d(nT)/ds = grad n is integrated with fourth-order Runge-Kutta steps in
// arc length s; the field is turned with the ray so that it stays transverse, and n |E|^2 is kept.
#pragma once

#include <array>

#include "engine/rayoptics/surface_geometry.h"

namespace lumavert {

// GRINMED: the medium opened by a glass surface.
struct GrinMedium {
  std::array<double, 6> Q{};
  std::array<double, 12> W{};
  Vector3 O{};  // origin on the axis
  Vector3 A{};  // unit axis
  double R0 = 0;
  double N0 = 0;
  double Rn = 0;  // radial scale: R0, or 0 when every Q is 0
  double Z0 = 0;
};

GrinMedium LoadGrinMedium(const SurfaceRecord& surface);

// True when X lies within the medium's cylinder.
bool InsideGrinCylinder(const GrinMedium& medium, const Vector3& x);

// 0 with n and g = |grad n|; 1 when a profile factor is not positive (n not set) or n < 1 (n set,
// g not).
int GrinIndexAt(const GrinMedium& medium, const Vector3& x, double& n, double& g);

// 0 with k, the part of grad ln n normal to the unit direction u; 1 when a profile factor is not
// positive.
int GrinIndexGradient(const GrinMedium& medium, const Vector3& x, const Vector3& u, Vector3& k);

enum GrinResult : int { kGrinSurfaceReached = 0, kGrinAperturePassed = 1, kGrinBlocked = 2 };

// The most steps one call takes before it gives the ray up as blocked.
inline constexpr long kMaxGrinSteps = 2000000;

// Carries the ray from P to `surface`. `rmin` is the surface's inner radius, `len` the travel
// bound (raised to at least 100 and written back). On kGrinSurfaceReached P, U, E, the optical
// path, n and g (the gradient magnitude at P) are updated and `normal` is the unit normal there.
int TraceRayInGrinMedium(const GrinMedium& medium, const SurfaceRecord& surface, Vector3& p,
                         Vector3& u, ComplexVector3& e, Vector3& normal, double& opl, double& n,
                         double& g, double rmin, double& len);

}  // namespace lumavert
