// The rules a geometric-optical system's values must meet before the engine takes them: one
// definition, which the engine applies as it reads a system (GEOP NSYS) and the front end applies
// to a system's block where it is typed, so that a value the front end accepts is one the engine
// runs and a value it marks is one the engine refuses.
//
// Values arrive as the engine reads them from a command file: single-precision numbers in the
// unit of the system's LAMBDA, angles in degrees. The arithmetic of each rule is the engine's
// (the same precisions, the same order), so both programs decide a value on the edge alike.
#pragma once

#include <array>
#include <cmath>

#include "common/numbers.h"
#include "common/vec3.h"

namespace lumavert::system_rules {

// The unit vector of polar angle theta and azimuth phi (degrees), computed in single precision.
inline Vec3d DirectionOf(float theta, float phi) {
  // Angles of many turns are taken within one turn first, exactly, as every angle a file gives.
  const float t = DegreesToRadiansF(WithinOneTurn(theta));
  const float p = DegreesToRadiansF(WithinOneTurn(phi));
  return {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

// A normal whose cosine with the light's direction is this or less faces against the light.
inline constexpr double kMinimumNormalCosine = -0.95;
// An axicon half-angle of at most this (degrees) is no cone.
inline constexpr float kSmallestAxiconAngle = 0.00001f;

// The vacuum wavelength LAMBDA that normalises the system's lengths.
inline bool LambdaAccepted(float lambda) { return lambda > 0; }

// The frame each surface leaves to the next: the vertex the next one must not lie behind and the
// direction the light goes on in (a mirror turns it back), and whether the medium behind it is
// a gradient index, which the destination plane may not follow.
struct SurfaceChain {
  Vec3d vertex{0, 0, 0};
  Vec3d direction{0, 0, 1};
  bool gradientMedium = false;

  // The vertex (of any surface but the destination plane) lies not behind the previous one along
  // the light.
  bool VertexAccepted(float vx, float vy, float vz) const {
    const Vec3d step = {vx - vertex[0], vy - vertex[1], vz - vertex[2]};
    return Dot(step, direction) >= 0;
  }
  // The normal does not face against the light.
  bool NormalAccepted(float theta, float phi) const {
    return Dot(DirectionOf(theta, phi), direction) > kMinimumNormalCosine;
  }
  // The destination plane must not follow a gradient-index medium.
  bool DestinationAccepted() const { return !gradientMedium; }
  // A surface other than the destination plane has been taken: its vertex and normal become the
  // frame of the next.
  void Pass(const Vec3d& surfaceVertex, const Vec3d& normal, bool mirror, bool gradient) {
    vertex = surfaceVertex;
    direction = mirror ? Vec3d{-normal[0], -normal[1], -normal[2]} : normal;
    gradientMedium = gradient;
  }
};

// A spherical, conical, aspherical or cylindrical surface's radius of curvature.
inline bool RadiusOfCurvatureAccepted(float rc) { return rc != 0; }
// A cylinder's half-length LA.
inline bool CylinderHalfLengthAccepted(float la) { return la > 0; }
// An axicon's signed half-angle: 0 < |angle| <= 90 (90 a flat).
inline bool AxiconHalfAngleAccepted(float alpha) {
  return std::abs(alpha) > kSmallestAxiconAngle && std::abs(alpha) <= 90;
}

// Whether a shape's aperture is bounded by a rim: beyond RC/sqrt(K+1) a conic surface (K + 1 > 0)
// has no sag, so the aperture would reach past it. Flat and axicon surfaces take any radius.
inline bool ApertureHasRim(bool anyRadius, double conic) { return !anyRadius && conic + 1 > 0; }
// The largest aperture radius of a rimmed surface of radius of curvature |RC| and conic K.
inline double RimRadius(double radius, double conic) {
  return std::sqrt(radius * radius / (conic + 1));
}
// A glass or mirror surface's aperture radius RA: above 0, and within the rim of a curved
// surface ((K + 1)·RA² ≤ RC²). `radius` is |RC|, `conic` K, `anyRadius` a flat or axicon.
inline bool ApertureRadiusAccepted(double ra, double radius, double conic, bool anyRadius) {
  return ra > 0 && (anyRadius || (conic + 1) * ra * ra <= radius * radius);
}
// An annular stop's radii: 0 <= Rmin < Rmax.
inline bool AnnulusAccepted(float rmin, float rmax) { return rmin >= 0 && rmin < rmax; }

// A homogeneous medium's refractive index.
inline bool RefractiveIndexAccepted(float n) { return n >= 1; }
// A gradient-index medium's base index N0, cylinder radius R0 and axial scale Z0.
inline bool GradientBaseAccepted(float n0, float r0, float z0) {
  return z0 >= 0 && n0 >= 1 && r0 > 0;
}
// Axial coefficients W need an axial scale Z0 above 0.
inline bool GradientAxialScaleAccepted(bool anyAxialCoefficient, float z0) {
  return !(anyAxialCoefficient && z0 == 0);
}
// A mirror's complex index (n, k).
inline bool MirrorIndexAccepted(float n, float k) { return n >= 0 && k >= 0; }

}  // namespace lumavert::system_rules
